// SPDX-License-Identifier: MIT
// The owner's check of the live form, whole: read the key from the
// owner's copy of the script, post the signed field to the URL, and make
// the report of the answer, or say why there is none.
#pragma once

#include "core/Result.h"
#include "livecheck/CheckReport.h"
#include "platform/http/HttpPost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mailvane::livecheck {

// How long the whole request may take.
inline constexpr int kCheckSeconds = 20;

enum class CheckOutcome {
    // The script answered: the lines say what it found.
    Checked,
    // No check: the script file holds no key, or can't be read.
    NoKey,
    // No check: the URL is no http(s):// address, or nothing answered it
    // as a script does.
    NoAnswer,
    // No check: the script answered as to a visitor, so it did not take
    // the signature.
    Refused,
};

struct CheckResult {
    CheckOutcome Outcome = CheckOutcome::NoAnswer;
    std::vector<ReportLine> Lines;
    // Without a check: why not, and what to do.
    std::string Message;

    bool AnyProblem() const;
    // 0: checked, no problem; 1: checked, a problem; 2: no check.
    int ExitCode() const;
    // The report as printed: one line per item, or the message.
    std::string Text() const;
};

struct CheckSettings {
    std::string Url;
    std::string ScriptPath;
    bool SendTest = false;
};

// Posts the form; PostForm through platform/ unless a test gives its own.
using FormPoster =
    std::function<Result<platform::HttpAnswer>(const std::string& url, const std::string& body)>;
FormPoster PlatformPoster();

// Runs the check at `now` (Unix seconds).
CheckResult RunLiveCheck(const CheckSettings& settings, const FormPoster& post, std::int64_t now);

// The seconds of an HTTP date ("Thu, 17 Dec 2026 16:37:18 GMT"), or
// nothing for another form.
std::optional<std::int64_t> HttpDateSeconds(const std::string& date);

} // namespace mailvane::livecheck
