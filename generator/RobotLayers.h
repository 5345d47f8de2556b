// SPDX-License-Identifier: MIT
// The robot layers in the snippet and the handler script: the token the
// page fetches, the checks that take a post for a robot's (honeypot,
// allowed sites, time on the page, links) and the hourly limit per visitor
// address, and the site list's form.
#pragma once

#include "generator/BuildInputs.h"

#include <optional>
#include <string>

namespace mailvane {

// The robot options' numbers as the script is written with them: the
// typed texts read as numbers once the build's checks have accepted them
// (whole numbers in decimal digits), 0 where a text is empty. The script
// never holds the text as typed: PHP would read "010" as octal 8.
struct RobotNumbers {
    unsigned long MinSeconds = 0;
    unsigned long MaxLinks = 0;
    unsigned long RateLimit = 0;
};

RobotNumbers ReadRobotNumbers(const RobotOptions& robots);

// An allowed site as the script compares it: "scheme://host[:port]" with
// an http or https scheme, in lower case, the scheme's own port left out;
// nothing for any other text (a path, a query, user info, no host).
std::optional<std::string> NormaliseSite(const std::string& site);

// The script decides whether a post is a robot's: a layer beyond the
// honeypot is on, or the honeypot must be told apart from the hourly limit
// or its catch kept in the archive.
bool RobotVerdictOn(const BuildInputs& in);

// Right after the script's opening tag: the secret, the layers' functions
// and the answer to the page's request for a token. Nothing when every
// layer is off.
void AppendRobotPreamble(StringList& script, const BuildInputs& in);

// Before the test of the required fields ($filled is that test's
// condition): $robot names the layer that took the post for a robot's (""
// for none), $refusal is the line the error page gives a post the time
// layer refused, and $limited is whether the visitor is over its hourly
// limit (the answer then has status 429). A robot's post counts toward
// the limit like one that is mailed.
void AppendRobotChecks(StringList& script, const BuildInputs& in, const RobotNumbers& numbers,
                       const std::string& filled);

// What the test that sends a post straight to the error page adds to its
// condition for a post the time layer refused: "" or ` || $refusal !== ""`.
std::string RobotRefusalCondition(const BuildInputs& in);

// What the reverse lookup of the visitor's host waits for, so that it runs
// only for a post that is mailed or archived: "" or conditions, each
// followed by " && ".
std::string HostLookupCondition(const BuildInputs& in);

// The error page's lines for a post the time layer refused: why, and what
// the visitor wrote, escaped with the page's htmlspecialchars arguments.
void AppendRefusalReport(StringList& script, const BuildInputs& in, const std::string& indent,
                         const std::string& escape);

// The sending lines between these two run only for a post that is neither
// over the limit nor a robot's; a robot's counts as sent, and goes into
// the archive's spam folder when there is an archive ($delivery is then
// set before the opening).
void AppendRobotGateOpening(StringList& script, const BuildInputs& in);
void AppendRobotGateClosing(StringList& script, const BuildInputs& in);

// An id of the snippet with the build's own part added.
std::string IdWithSuffix(const std::string& id, const BuildInputs& in);

// The PHP variable of the script's secret.
inline constexpr const char* kSecretVariable = "mailvane_secret";

} // namespace mailvane
