// SPDX-License-Identifier: MIT
// The build operation: what the caller's window or tool provides
// (BuildHost), how a build ends (BuildOutcome, BuildResult), and Build,
// which checks the settings, asks for the script's path and writes both
// outputs.
#pragma once

#include "core/Result.h"
#include "generator/BuildInputs.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mailvane {

// What the window (or the command-line tool) provides to a build.
class BuildHost {
public:
    virtual ~BuildHost() = default;
    virtual BuildInputs CurrentInputs() = 0;
    // A refusal the user can fix (modal error box in the program).
    virtual void ShowError(const std::string& message) = 0;
    // The script path, or nothing when the user cancels.
    virtual std::optional<std::string> AskScriptPath() = 0;
    virtual void ClearSnippetView() = 0;
    virtual void AppendSnippetLine(const std::string& line) = 0;
    virtual void ShowFormCodePage() = 0;
    // Bytes for the build's keys; the system's cryptographic random source
    // unless a host (a test that keeps whole builds) gives its own.
    virtual Result<std::string> RandomBytes(std::size_t count);
};

// How a build ends. A refusal of the inputs is shown to the user through
// BuildHost::ShowError; the result names the setting it is about.
enum class BuildOutcome { Built, Refused, Cancelled, FileError };

// The setting a refusal is about, so that a window can show it: each
// refusal names one.
enum class InputField {
    None,
    RecipientList,
    RequiredFields,
    SingleAddress,
    RecipientAddress,
    SubjectPrefix,
    RecipientName,
    SenderAddress,
    ThankYouUrl,
    SmtpServer,
    SmtpPort,
    SmtpSecurity,
    SmtpUser,
    SmtpPasswordFile,
    ArchiveFolder,
    MinSeconds,
    MaxLinks,
    RateLimit,
    StateFolder,
    AllowedSites,
    TrustedProxies,
    ScriptFile,
    FormField,
    Consent,
    ConsentLink,
    Language,
    FormText,
    Attachments,
    AttachmentSize,
    AttachmentTypes
};

struct BuildResult {
    BuildOutcome Outcome = BuildOutcome::Built;
    // For a refusal: the setting it is about.
    InputField Field = InputField::None;
    // For a refusal: its text, already shown through BuildHost::ShowError.
    // For FileError: the message, naming the file; the caller shows it.
    std::string ErrorMessage;
    std::string ScriptPath;
    // For Built: what the owner should know of the settings that built,
    // one line each (an address at a free-mail provider as the sender, an
    // address at a reserved domain).
    std::vector<std::string> Warnings;

    bool Refused() const { return Outcome == BuildOutcome::Refused; }
};

BuildResult Build(BuildHost& host);

} // namespace mailvane
