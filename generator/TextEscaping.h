// SPDX-License-Identifier: MIT
// Text rules shared by the snippet, the script and the input checks:
// escaping for PHP strings and HTML, option texts as a browser submits
// them, file names as URL path segments, and control bytes.
#pragma once

#include <string>

namespace mailvane {

// Owner-typed values land inside PHP double-quoted strings, where a quote
// would end the string and a dollar sign would start an interpolation.
std::string EscapeForPhpString(const std::string& value);

// Names shown in the form must be submitted back byte for byte, so the
// four characters HTML gives meaning to inside text and attributes are
// written as entities; the browser decodes them before posting.
std::string EscapeForHtml(const std::string& value);

// A recipient name the way a browser submits an option's text: ASCII
// whitespace (space, tab, CR, LF, FF) cut from both ends and every inner
// run of it made one space.
std::string NormaliseOptionText(const std::string& text);

// A file name as a URL path segment: every byte outside A-Z a-z 0-9 - . _ ~
// written as %XX (upper-case hex), so '#', '?' and the like stay part of it.
std::string PercentEncodeFileName(const std::string& name);

bool IsAsciiLetterOrDigit(char c);
// A C0 control byte or DEL.
bool IsControl(char c);
bool HoldsControl(const std::string& value);

// A value as a refusal shows it: control bytes written out (\n, \x01), so
// the message stays on one line and shows what is wrong.
std::string WithControlsWritten(const std::string& value);

} // namespace mailvane
