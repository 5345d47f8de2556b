// SPDX-License-Identifier: MIT
// The build operation: refuse unusable inputs, ask for the script's path,
// show the snippet and write the script.
#include "generator/Build.h"

#include "generator/AddressRules.h"
#include "generator/FormFields.h"
#include "generator/FormSnippet.h"
#include "generator/HandlerScript.h"
#include "generator/InputChecks.h"
#include "generator/KeptKeys.h"
#include "generator/RobotLayers.h"
#include "platform/Platform.h"

namespace mailvane {

namespace {

// So many bytes from the system's random source, as lower-case hex.
Result<std::string> RandomHex(std::size_t bytes) {
    const Result<std::string> random = platform::RandomBytes(bytes);
    if (!random)
        return random;
    std::string hex;
    for (const char byte : random.Value()) {
        const auto value = static_cast<unsigned char>(byte);
        hex += "0123456789abcdef"[value >> 4];
        hex += "0123456789abcdef"[value & 0xF];
    }
    return hex;
}

} // namespace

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

    if (FormNeedsUtf8(inputs.Form))
        inputs.Delivery.Utf8 = true;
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

    // The secret of the script this build replaces is kept, so pages
    // opened before the rebuild still send and every copy of the script
    // takes the others' tokens; a first build (or one asked for a new
    // secret) draws one from the system's random source.
    RobotOptions& robots = inputs.Robots;
    if (robots.NeedsSecret()) {
        std::optional<std::string> kept;
        if (!robots.NewSecret) {
            if (const Result<std::string> old = platform::ReadWholeFile(*path))
                kept = KeptKey(old.Value(), kSecretVariable);
        }
        if (kept && kept->size() == 64) {
            robots.Secret = *kept;
        } else {
            const Result<std::string> key = RandomHex(32);
            if (!key) {
                result.Outcome = BuildOutcome::FileError;
                result.ErrorMessage = key.ErrorMessage();
                return result;
            }
            robots.Secret = key.Value();
        }
    }
    // The snippet's ids carry a part of their own, so forms of two builds
    // can stand on one page.
    if (robots.AnyRobotLayer() || !robots.RateLimit.empty()) {
        const Result<std::string> suffix = RandomHex(4);
        if (!suffix) {
            result.Outcome = BuildOutcome::FileError;
            result.ErrorMessage = suffix.ErrorMessage();
            return result;
        }
        robots.IdSuffix = suffix.Value();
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
