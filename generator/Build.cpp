// SPDX-License-Identifier: MIT
// The build operation: refuse unusable inputs, ask for the script's path,
// show the snippet and write the script.
#include "generator/Build.h"

#include "generator/AddressRules.h"
#include "generator/FormSnippet.h"
#include "generator/HandlerScript.h"
#include "generator/InputChecks.h"
#include "generator/RobotLayers.h"
#include "platform/Platform.h"

namespace mailvane {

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

    if (std::optional<std::string> warning = FreeMailSenderWarning(inputs))
        result.Warnings.push_back(std::move(*warning));
    // Every use of an address (To, From, the envelope, the Message-ID, the
    // SMTP recipients) takes the form mail servers take.
    inputs = WithAddressesInAsciiForm(std::move(inputs));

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
        const Result<std::string> key = platform::RandomBytes(32);
        if (!key) {
            result.Outcome = BuildOutcome::FileError;
            result.ErrorMessage = key.ErrorMessage();
            return result;
        }
        inputs.Robots.Secret.clear();
        for (const char byte : key.Value()) {
            const auto value = static_cast<unsigned char>(byte);
            inputs.Robots.Secret += "0123456789abcdef"[value >> 4];
            inputs.Robots.Secret += "0123456789abcdef"[value & 0xF];
        }
    }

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
