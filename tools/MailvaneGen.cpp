// SPDX-License-Identifier: MIT
// mailvane-gen: builds the contact-form snippet and handler script without
// a window. The snippet goes to standard output, the script to the named
// file, exactly as the program's own build would write them.
#include "generator/FormGenerator.h"
#include "platform/Platform.h"
#include "platform/Version.h"
#include "tools/ToolOutput.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;
constexpr int kExitRefused = 2;

constexpr const char* kUsage =
    "usage: mailvane-gen --script FILE [--to ADDRESS] [--choice]\n"
    "                    [--recipient NAME ADDRESS]... [--require LIST] [--prefix TEXT]\n"
    "                    [--sender ADDRESS] [--utf8] [--honeypot] [--modern] [--thank-you URL]\n"
    "       mailvane-gen --help | --version\n"
    "\n"
    "  --script FILE               where the PHP handler script is written (required)\n"
    "  --to ADDRESS                the address mails go to in single mode (default empty)\n"
    "  --choice                    let the visitor pick one of the recipients\n"
    "  --recipient NAME ADDRESS    add a recipient for --choice (repeatable, in order)\n"
    "  --require LIST              comma list of name,email,subject,message that must be\n"
    "                              filled (default all four; an empty list means none)\n"
    "  --prefix TEXT               put before the mail subject (default \"[webform]\")\n"
    "  --help                      show this text and exit\n"
    "  --version                   show the version and exit\n"
    "\n"
    "Delivery options (all off unless given):\n"
    "  --sender ADDRESS            send the mail from this address of your site (header\n"
    "                              and envelope); the visitor's address goes into Reply-To\n"
    "  --utf8                      the mail, the form and the pages in UTF-8, so any\n"
    "                              language arrives readable\n"
    "  --honeypot                  add a hidden field robots fill in; their posts send nothing\n"
    "  --modern                    write the form as plain HTML5 with labels and the\n"
    "                              browser's own check of the required fields\n"
    "  --thank-you URL             after sending, go to this page (http://, https:// or /path)\n"
    "\n"
    "The form snippet is printed on standard output.\n"
    "Exit codes: 0 built, 1 file error, 2 refused, 64 usage error.\n";

using mailvane::tools::kExitUsage;
using mailvane::tools::WriteOut;

int UsageError(const std::string& what) {
    return mailvane::tools::UsageError("mailvane-gen", kUsage, what);
}

// Parses "name,email,subject,message" in any order and subset. The whole
// list may be empty; a single empty item is a typo and is refused.
std::optional<mailvane::RequireFlags> ParseRequireList(const std::string& list) {
    mailvane::RequireFlags flags{false, false, false, false};
    if (list.empty())
        return flags;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string item =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item == "name")
            flags.Name = true;
        else if (item == "email")
            flags.Address = true;
        else if (item == "subject")
            flags.Subject = true;
        else if (item == "message")
            flags.Message = true;
        else
            return std::nullopt;
        if (comma == std::string::npos)
            return flags;
        start = comma + 1;
    }
}

// Collects the snippet so it is printed only once the script is written.
class CommandLineHost : public mailvane::BuildHost {
public:
    CommandLineHost(mailvane::BuildInputs inputs, std::string scriptPath)
        : inputs_(std::move(inputs)), scriptPath_(std::move(scriptPath)) {}

    mailvane::BuildInputs CurrentInputs() override { return inputs_; }
    void ShowError(const std::string& message) override { WriteOut(stderr, message + "\n"); }
    std::optional<std::string> AskScriptPath() override { return scriptPath_; }
    void ClearSnippetView() override { snippet_.clear(); }
    void AppendSnippetLine(const std::string& line) override { snippet_.push_back(line); }
    void ShowFormCodePage() override {}

    const mailvane::StringList& Snippet() const { return snippet_; }

private:
    mailvane::BuildInputs inputs_;
    std::string scriptPath_;
    mailvane::StringList snippet_;
};

} // namespace

int main(int argc, char** argv) {
    mailvane::platform::InitPlatform(argc, argv);

    mailvane::BuildInputs inputs;
    std::optional<std::string> scriptPath;
    const std::vector<std::string> args = mailvane::platform::Parameters();

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto needs = [&](std::size_t count) { return i + count < args.size(); };
        if (option == "--help" || option == "-h") {
            WriteOut(stdout, kUsage);
            return kExitOk;
        } else if (option == "--version") {
            WriteOut(stdout, std::string("mailvane-gen ") + mailvane::kVersion + "\n");
            return kExitOk;
        } else if (option == "--script") {
            if (!needs(1))
                return UsageError("--script needs a file name");
            scriptPath = args[++i];
            if (scriptPath->empty())
                return UsageError("--script needs a file name");
        } else if (option == "--to") {
            if (!needs(1))
                return UsageError("--to needs an address");
            inputs.SingleAddress = args[++i];
        } else if (option == "--choice") {
            inputs.Mode = mailvane::RecipientMode::Choice;
        } else if (option == "--recipient") {
            if (!needs(2))
                return UsageError("--recipient needs a name and an address");
            inputs.Recipients.push_back({args[i + 1], args[i + 2]});
            i += 2;
        } else if (option == "--require") {
            if (!needs(1))
                return UsageError("--require needs a list");
            const std::optional<mailvane::RequireFlags> flags = ParseRequireList(args[++i]);
            if (!flags)
                return UsageError("--require takes a comma list of name,email,subject,message");
            inputs.Require = *flags;
        } else if (option == "--prefix") {
            if (!needs(1))
                return UsageError("--prefix needs a text");
            inputs.SubjectPrefix = args[++i];
        } else if (option == "--sender") {
            if (!needs(1))
                return UsageError("--sender needs an address");
            inputs.Delivery.SenderAddress = args[++i];
        } else if (option == "--utf8") {
            inputs.Delivery.Utf8 = true;
        } else if (option == "--honeypot") {
            inputs.Delivery.Honeypot = true;
        } else if (option == "--modern") {
            inputs.Delivery.ModernHtml = true;
        } else if (option == "--thank-you") {
            if (!needs(1))
                return UsageError("--thank-you needs a URL");
            inputs.Delivery.ThankYouUrl = args[++i];
        } else {
            return UsageError("unknown argument: " + option);
        }
    }
    if (!scriptPath)
        return UsageError("--script FILE is required");

    CommandLineHost host(std::move(inputs), *scriptPath);
    const mailvane::BuildResult result = mailvane::Build(host);
    switch (result.Outcome) {
    case mailvane::BuildOutcome::Built:
        for (const std::string& line : host.Snippet())
            WriteOut(stdout, line + "\n");
        return std::fflush(stdout) == 0 ? kExitOk : kExitFileError;
    case mailvane::BuildOutcome::FileError:
        WriteOut(stderr, "mailvane-gen: " + result.ErrorMessage + "\n");
        return kExitFileError;
    case mailvane::BuildOutcome::RefusedNoRecipients:
    case mailvane::BuildOutcome::RefusedNoValidation:
    case mailvane::BuildOutcome::RefusedEmptyAddress:
    case mailvane::BuildOutcome::RefusedControlCharacter:
    case mailvane::BuildOutcome::RefusedSenderAddress:
    case mailvane::BuildOutcome::RefusedThankYouUrl:
        return kExitRefused;
    case mailvane::BuildOutcome::Cancelled:
        break;
    }
    return kExitFileError;
}
