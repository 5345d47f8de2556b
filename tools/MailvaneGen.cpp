// SPDX-License-Identifier: MIT
// mailvane-gen: builds the contact-form snippet and handler script without
// a window. The snippet goes to standard output, the script to the named
// file, exactly as the program's own build would write them. The options
// are described once (GenOptions); the parser and --help both read them.
#include "generator/FormGenerator.h"
#include "livecheck/LiveCheck.h"
#include "platform/Platform.h"
#include "tools/GenOptions.h"
#include "tools/ToolOutput.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Exit codes for the build path: 0 on success, 1 when the snippet cannot be flushed or the build
// ends in any other unbuilt outcome, and 2 when the build is refused. Usage mistakes return the
// shared kExitUsage of 64 instead.
constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;
constexpr int kExitRefused = 2;

using mailvane::tools::CommandLine;
using mailvane::tools::Group;
using mailvane::tools::Option;
using mailvane::tools::Shown;
using mailvane::tools::Values;
using mailvane::tools::WriteOut;

// Prints the message under the program name, then the full usage text, on standard error, and
// returns the usage exit code.
int UsageError(const std::string& what) {
    return mailvane::tools::UsageError("mailvane-gen", mailvane::tools::UsageText().c_str(), what);
}

// Collects the snippet so it is printed only once the script is written.
class CommandLineHost : public mailvane::BuildHost {
public:
    // The host returns the given inputs to Build and answers the path prompt with the fixed script
    // path, so it never asks anything.
    CommandLineHost(mailvane::BuildInputs inputs, std::string scriptPath)
        : inputs_(std::move(inputs)), scriptPath_(std::move(scriptPath)) {}

    mailvane::BuildInputs CurrentInputs() override { return inputs_; }
    void ShowError(const std::string& message) override { WriteOut(stderr, message + "\n"); }
    std::optional<std::string> AskScriptPath() override { return scriptPath_; }
    // These only touch the in-memory snippet, so nothing reaches stdout unless main prints it
    // after a successful build.
    void ClearSnippetView() override { snippet_.clear(); }
    void AppendSnippetLine(const std::string& line) override { snippet_.push_back(line); }
    // With no window there is no page to switch to.
    void ShowFormCodePage() override {}

    const mailvane::StringList& Snippet() const { return snippet_; }

private:
    mailvane::BuildInputs inputs_;
    std::string scriptPath_;
    mailvane::StringList snippet_;
};

// Prints the report, or why there is none, and exits as it says.
int CheckLiveForm(const CommandLine& line) {
    const mailvane::livecheck::CheckSettings settings{*line.CheckUrl, *line.ScriptPath,
                                                      line.SendTest};
    const mailvane::livecheck::CheckResult result = mailvane::livecheck::RunLiveCheck(
        settings, mailvane::livecheck::PlatformPoster(), std::time(nullptr));
    // Only a completed check prints to stdout, and any other outcome's text goes to stderr. The
    // exit code comes from the result either way.
    WriteOut(result.Outcome == mailvane::livecheck::CheckOutcome::Checked ? stdout : stderr,
             result.Text());
    return result.ExitCode();
}

} // namespace

int main(int argc, char** argv) {
    mailvane::platform::InitPlatform(argc, argv);

    CommandLine line;
    std::vector<const Option*> given;
    const std::vector<std::string> args = mailvane::platform::Parameters();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Option* option = mailvane::tools::FindOption(args[i]);
        if (option == nullptr)
            return UsageError("unknown argument: " + args[i]);
        // An option with a Reply prints it and exits at once, ignoring every argument after it.
        if (option->Reply != nullptr) {
            WriteOut(stdout, option->Reply());
            return kExitOk;
        }
        // Each option takes a fixed number of following values. With four arguments, an option at
        // index 3 that needs one value fails because 3 + 1 >= 4.
        const std::size_t count = mailvane::tools::ValueCount(*option);
        if (i + count >= args.size())
            return UsageError(std::string(option->Name) + " needs " + option->Needs);
        const Values values(args.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            args.begin() + static_cast<std::ptrdiff_t>(i + 1 + count));
        // Skipping the consumed values keeps them from being read as option names.
        i += count;
        if (const std::optional<std::string> error = option->Apply(line, values))
            return UsageError(*error);
        // Options are recorded by pointer so the required and dependent rules below can be checked
        // by name once all arguments are read.
        given.push_back(option);
    }
    const auto wasGiven = [&given](const char* name) {
        return std::any_of(given.begin(), given.end(),
                           [name](const Option* o) { return std::string(o->Name) == name; });
    };
    // Checking after parsing makes argument order irrelevant, and the first option that breaks a
    // rule is the one reported.
    for (const Option& o : mailvane::tools::Options()) {
        if (o.Usage == Shown::Required && !wasGiven(o.Name))
            return UsageError(mailvane::tools::NameAndArguments(o) + " is required");
        if (o.Requires != nullptr && wasGiven(o.Name) && !wasGiven(o.Requires))
            return UsageError(std::string(o.Name) + " needs " + o.Requires);
    }

    // Check mode rejects any non-check option other than --script before anything runs.
    if (line.CheckUrl) {
        for (const Option* o : given)
            if (o->In != Group::Check && std::string(o->Name) != "--script")
                return UsageError(std::string(o->Name) + " is a build option: --check takes "
                                                         "only --script and --send-test");
        return CheckLiveForm(line);
    }

    // Each name must match a form field. Every field with that name is marked required, and a name
    // that matches none is a usage error.
    for (const std::string& name : line.RequiredFields) {
        bool found = false;
        for (mailvane::FormField& field : line.Inputs.Form.Fields)
            if (field.Name == name)
                found = field.Required = true;
        if (!found)
            return UsageError(mailvane::tools::kRequireUsage);
    }

    // Inputs are moved into the host; the script path is a separate member, so reading it here is
    // unaffected.
    CommandLineHost host(std::move(line.Inputs), *line.ScriptPath);
    const mailvane::BuildResult result = mailvane::Build(host);
    // Warnings go to stderr, so stdout carries only the snippet lines.
    if (result.Outcome == mailvane::BuildOutcome::Built) {
        for (const std::string& warning : result.Warnings)
            WriteOut(stderr, "mailvane-gen: warning: " + warning + "\n");
        for (const std::string& snippetLine : host.Snippet())
            WriteOut(stdout, snippetLine + "\n");
        // A failed flush counts as a file error because the snippet may be incomplete.
        return std::fflush(stdout) == 0 ? kExitOk : kExitFileError;
    }
    if (result.Refused())
        return kExitRefused;
    // Only a FileError prints its message here. Every other unbuilt outcome exits with 1 silently.
    if (result.Outcome == mailvane::BuildOutcome::FileError)
        WriteOut(stderr, "mailvane-gen: " + result.ErrorMessage + "\n");
    return kExitFileError;
}
