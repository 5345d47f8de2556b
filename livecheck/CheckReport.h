// SPDX-License-Identifier: MIT
// The report of a check: the script's answer (its facts about the host,
// as JSON) judged item by item into lines of ok, warning or problem, each
// saying what to do.
#pragma once

#include "livecheck/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace mailvane::livecheck {

enum class Level { Ok, Warning, Problem };

struct ReportLine {
    Level Of = Level::Ok;
    // What the line is about: "PHP", "mail()", "SMTP", "archive folder", ...
    std::string Item;
    // What was found and, unless it is ok, what to do.
    std::string Text;
};

// The lines for the script's answer, in a fixed order; nothing when the
// value is not a check's answer.
std::optional<std::vector<ReportLine>> ReportFromAnswer(const JsonValue& answer);

// "ok", "warning" or "problem".
const char* LevelName(Level level);

// One line as printed: the level, padded, then "ITEM: TEXT".
std::string FormatReportLine(const ReportLine& line);

} // namespace mailvane::livecheck
