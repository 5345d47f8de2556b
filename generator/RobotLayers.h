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

// First thing in the branch that sends: $robot names the layer that took
// the post for a robot's ("" for none), $limited is whether the visitor
// address is over its hourly limit (the answer then has status 429).
void AppendRobotChecks(StringList& script, const BuildInputs& in, const RobotNumbers& numbers);

// The sending lines between these two run only for a post that is neither
// a robot's nor over the limit; a robot's counts as sent, and goes into
// the archive's spam folder when there is an archive ($delivery is then
// set before the opening).
void AppendRobotGateOpening(StringList& script, const BuildInputs& in);
void AppendRobotGateClosing(StringList& script, const BuildInputs& in);

// The token in the snippet: a hidden field before the send button, which
// stays disabled until the page's script has put a token in the field.
void AddTokenToSnippet(StringList& lines, const std::string& action);

} // namespace mailvane
