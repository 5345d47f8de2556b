// SPDX-License-Identifier: MIT
// The build operation: refuse unusable inputs, ask for the script's path,
// show the snippet and write the script.
#include "generator/Build.h"

#include "generator/FormSnippet.h"
#include "generator/HandlerScript.h"
#include "generator/InputChecks.h"
#include "generator/KeptKeys.h"
#include "generator/RobotLayers.h"
#include "platform/Platform.h"

namespace mailvane {

namespace {

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += "0123456789abcdef"[value >> 4];
        hex += "0123456789abcdef"[value & 0xF];
    }
    return hex;
}

// The check key a script at the path already holds, so that a rebuild
// keeps answering the owner's copy of the old one; a new one otherwise.
Result<std::string> CheckKeyFor(BuildHost& host, const std::string& path) {
    if (platform::FileExists(path)) {
        const Result<std::string> old = platform::ReadWholeFile(path);
        if (old) {
            const std::optional<std::string> kept = KeptKey(old.Value(), kCheckKeyVariable);
            if (kept && kept->size() == 64)
                return *kept;
        }
    }
    const Result<std::string> key = host.RandomBytes(32);
    if (!key)
        return key;
    return Hex(key.Value());
}

} // namespace

Result<std::string> BuildHost::RandomBytes(std::size_t count) {
    return platform::RandomBytes(count);
}

BuildResult Build(BuildHost& host) {
    BuildResult result;
    host.ClearSnippetView();
    BuildInputs inputs = host.CurrentInputs();

    if (const std::optional<Refusal> refusal = FirstRefusal(inputs)) {
        host.ShowError(refusal->Message);
        result.Outcome = BuildOutcome::Refused;
        result.Field = refusal->Field;
        result.ErrorMessage = refusal->Message;
        return result;
    }

    // The script is written with the numbers, never the texts as typed.
    const RobotNumbers robotNumbers = ReadRobotNumbers(inputs.Robots);

    const std::optional<std::string> path = host.AskScriptPath();
    if (!path) {
        host.ShowFormCodePage();
        result.Outcome = BuildOutcome::Cancelled;
        return result;
    }
    result.ScriptPath = *path;

    // A secret of its own for every build, from the system's random
    // source, so no two scripts accept each other's tokens.
    if (inputs.Robots.NeedsSecret()) {
        const Result<std::string> key = host.RandomBytes(32);
        if (!key) {
            result.Outcome = BuildOutcome::FileError;
            result.ErrorMessage = key.ErrorMessage();
            return result;
        }
        inputs.Robots.Secret = Hex(key.Value());
    }
    const Result<std::string> checkKey = CheckKeyFor(host, *path);
    if (!checkKey) {
        result.Outcome = BuildOutcome::FileError;
        result.ErrorMessage = checkKey.ErrorMessage();
        return result;
    }
    inputs.CheckKey = checkKey.Value();

    for (const std::string& line : BuildFormSnippet(inputs, ScriptFileName(*path)))
        host.AppendSnippetLine(line);

    StringList scratch = BuildHandlerScript(inputs, robotNumbers);
    const Status written = platform::WriteFileAtomically(*path, JoinScriptLines(scratch));
    if (!written) {
        // The snippet stays in the view and the page stays where it was,
        // so the user sees the error against the settings that caused it.
        result.Outcome = BuildOutcome::FileError;
        result.ErrorMessage = written.ErrorMessage();
        return result;
    }
    scratch.clear();
    host.ShowFormCodePage();
    result.Outcome = BuildOutcome::Built;
    return result;
}

} // namespace mailvane
