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
#include "generator/PageScript.h"
#include "generator/RobotLayers.h"
#include "generator/TextEscaping.h"
#include "platform/Platform.h"

#include <optional>
#include <string>
#include <utility>

namespace mailvane {

namespace {

// So many bytes from the host's random source, as lower-case hex.
Result<std::string> RandomHex(BuildHost& host, std::size_t bytes) {
    const Result<std::string> random = host.RandomBytes(bytes);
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

// The 64-digit key the old script holds, or "" when it holds none.
std::string KeptWholeKey(const std::optional<std::string>& oldScript, const char* phpVariable) {
    if (!oldScript)
        return {};
    const std::optional<std::string> kept = KeptKey(*oldScript, phpVariable);
    return kept && kept->size() == 64 ? *kept : std::string();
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

    if (FormNeedsUtf8(inputs.Form))
        inputs.Delivery.Utf8 = true;
    if (std::optional<std::string> warning = FreeMailSenderWarning(inputs))
        result.Warnings.push_back(std::move(*warning));
    if (std::optional<std::string> warning = ReservedDomainWarning(inputs))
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
    if (!inputs.Robots.ScriptFile.empty() && inputs.Robots.ScriptFile == ScriptFileName(*path)) {
        result.Outcome = BuildOutcome::FileError;
        result.ErrorMessage = "The page script file '" + inputs.Robots.ScriptFile +
                              "' can't have the handler script's own name";
        return result;
    }

    // The script this build replaces, read once: the keys it holds are
    // kept.
    std::optional<std::string> oldScript;
    if (platform::FileExists(*path)) {
        if (Result<std::string> old = platform::ReadWholeFile(*path))
            oldScript = std::move(old.Value());
    }

    // The secret of the old script is kept, so pages opened before the
    // rebuild still send and every copy of the script takes the others'
    // tokens; a first build (or one asked for a new secret) draws one from
    // the system's random source.
    RobotOptions& robots = inputs.Robots;
    if (robots.NeedsSecret()) {
        const std::string kept =
            robots.NewSecret ? std::string() : KeptWholeKey(oldScript, kSecretVariable);
        if (!kept.empty()) {
            robots.Secret = kept;
        } else {
            const Result<std::string> key = RandomHex(host, 32);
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
        const Result<std::string> suffix = RandomHex(host, 4);
        if (!suffix) {
            result.Outcome = BuildOutcome::FileError;
            result.ErrorMessage = suffix.ErrorMessage();
            return result;
        }
        robots.IdSuffix = suffix.Value();
    }
    // The check key of the old script is kept too, so the owner's copy of
    // it keeps checking the rebuilt script.
    if (std::string kept = KeptWholeKey(oldScript, kCheckKeyVariable); !kept.empty()) {
        inputs.CheckKey = std::move(kept);
    } else {
        const Result<std::string> checkKey = RandomHex(host, 32);
        if (!checkKey) {
            result.Outcome = BuildOutcome::FileError;
            result.ErrorMessage = checkKey.ErrorMessage();
            return result;
        }
        inputs.CheckKey = checkKey.Value();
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
    // The page's script as a file of its own beside the handler script,
    // for pages whose Content-Security-Policy takes no inline script.
    if (!robots.ScriptFile.empty()) {
        const std::string name = ScriptFileName(*path);
        const std::string beside = path->substr(0, path->size() - name.size()) + robots.ScriptFile;
        const Status page = platform::WriteFileAtomically(
            beside, PageScriptText(inputs, PercentEncodeFileName(name)));
        if (!page) {
            result.Outcome = BuildOutcome::FileError;
            result.ErrorMessage = page.ErrorMessage();
            return result;
        }
    }
    host.ShowFormCodePage();
    result.Outcome = BuildOutcome::Built;
    return result;
}

} // namespace mailvane
