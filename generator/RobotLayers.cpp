// SPDX-License-Identifier: MIT
// The robot layers of the snippet and the script. The PHP functions come
// from generator/php, where php-cli tests run them as they are; this file
// writes the lines that call them with the build's values.
#include "generator/RobotLayers.h"

#include "generated/PhpFragments.h"
#include "generator/TextEscaping.h"

#include <algorithm>
#include <iterator>

namespace mailvane {

namespace {

template <std::size_t N> void AppendFragment(StringList& s, const char* const (&lines)[N]) {
    s.insert(s.end(), std::begin(lines), std::end(lines));
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsHostCharacter(char c) {
    return IsAsciiLetterOrDigit(c) || c == '-' || c == '.';
}

// A server variable read so that it can't warn.
std::string PhpServerValue(const char* name) {
    const std::string value = std::string("$_SERVER['") + name + "']";
    return "isset(" + value + ") && is_string(" + value + ") ? " + value + " : \"\"";
}

// Only texts the checks accepted get here: digits, short enough not to
// overflow. Anything else reads as 0.
unsigned long ReadCount(const std::string& text) {
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

bool RateLimitOn(const BuildInputs& in) {
    return !in.Robots.RateLimit.empty();
}

// The script's own copy of the snippet's part: fetches a token from the
// form's action (so from the same site) into the hidden field, and only
// then lets the form be sent. Fetched again every six hours, so a page
// left open overnight still posts a token under a day old.
const char* const kTokenScript[] = {
    "<script>",
    "(function () {",
    "  var field = document.getElementById(\"mailvane-token\");",
    "  var send = field.form.querySelector('input[type=\"submit\"]');",
    "  function load() {",
    "    fetch(\"@ACTION@?mailvane-token\", {cache: \"no-store\", credentials: \"same-origin\"})",
    "      .then(function (answer) { return answer.ok ? answer.text() : \"\"; })",
    "      .then(function (token) {",
    ("        if (/^[0-9]+\\.[0-9a-f]{64}$/.test(token)) { field.value = token; send.disabled = "
     "false; }"),
    "      });",
    "  }",
    "  load();",
    "  setInterval(load, 216e5);",
    "})();",
    "</script>",
};

} // namespace

RobotNumbers ReadRobotNumbers(const RobotOptions& robots) {
    return {ReadCount(robots.MinSeconds), ReadCount(robots.MaxLinks), ReadCount(robots.RateLimit)};
}

std::optional<std::string> NormaliseSite(const std::string& site) {
    const std::string lower = Lower(site);
    std::string scheme;
    if (lower.rfind("http://", 0) == 0)
        scheme = "http";
    else if (lower.rfind("https://", 0) == 0)
        scheme = "https";
    else
        return std::nullopt;
    const std::string rest = lower.substr(scheme.size() + 3);
    std::string host;
    std::string port;
    if (!rest.empty() && rest[0] == '[') {
        // An IPv6 literal: hex digits, colons and dots in brackets.
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close < 3)
            return std::nullopt;
        host = rest.substr(0, close + 1);
        for (char c : host.substr(1, host.size() - 2))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) && c != ':' && c != '.')
                return std::nullopt;
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':')
                return std::nullopt;
            port = rest.substr(close + 2);
            if (port.empty())
                return std::nullopt;
        }
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            port = rest.substr(colon + 1);
            if (port.empty())
                return std::nullopt;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.' ||
            host.find("..") != std::string::npos ||
            !std::all_of(host.begin(), host.end(), IsHostCharacter))
            return std::nullopt;
    }
    if (!port.empty()) {
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int number = std::stoi(port);
        if (number < 1 || number > 65535)
            return std::nullopt;
        port = std::to_string(number);
        if ((scheme == "http" && number == 80) || (scheme == "https" && number == 443))
            port.clear();
    }
    return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

bool RobotVerdictOn(const BuildInputs& in) {
    return in.Robots.AnyRobotLayer() ||
           (in.Delivery.Honeypot && (RateLimitOn(in) || !in.Delivery.ArchiveDir.empty()));
}

void AppendRobotPreamble(StringList& s, const BuildInputs& in) {
    const RobotOptions& r = in.Robots;
    if (r.NeedsSecret())
        s.push_back("$mailvane_secret = \"" + EscapeForPhpString(r.Secret) + "\";");
    if (!r.Sites.empty())
        AppendFragment(s, php_fragments::kRobotSites);
    if (!r.MaxLinks.empty())
        AppendFragment(s, php_fragments::kRobotLinks);
    if (RateLimitOn(in))
        AppendFragment(s, php_fragments::kRobotRate);
    if (r.MinSeconds.empty())
        return;
    AppendFragment(s, php_fragments::kRobotToken);
    // The page's script asks with a GET naming the token; the answer is
    // the token alone, never kept by a cache.
    s.push_back(std::string("if (isset($_GET['") + kTokenField + "'])) {");
    s.push_back("  header('Content-Type: text/plain; charset=US-ASCII');");
    s.push_back("  header('Cache-Control: no-store');");
    s.push_back("  echo mailvane_token_make($mailvane_secret, time());");
    s.push_back("  exit;");
    s.push_back("}");
}

void AppendRobotChecks(StringList& s, const BuildInputs& in, const RobotNumbers& numbers) {
    const RobotOptions& r = in.Robots;
    if (RobotVerdictOn(in)) {
        s.push_back("$robot = \"\";");
        if (in.Delivery.Honeypot)
            s.push_back(std::string("if (isset($_POST['") + kHoneypotField + "']) && $_POST['" +
                        kHoneypotField + "'] !== \"\") { $robot = \"honeypot\"; }");
        if (!r.Sites.empty()) {
            std::string list;
            for (const std::string& site : r.Sites) {
                const std::string normal = NormaliseSite(site).value_or(site);
                list += (list.empty() ? "\"" : ", \"") + EscapeForPhpString(normal) + "\"";
            }
            s.push_back("$origin = " + PhpServerValue("HTTP_ORIGIN") + ";");
            s.push_back("$referer = " + PhpServerValue("HTTP_REFERER") + ";");
            s.push_back("if ($robot === \"\" && mailvane_site_refused($origin, $referer, array(" +
                        list + "))) { $robot = \"site\"; }");
        }
        if (!r.MinSeconds.empty())
            s.push_back(
                std::string("if ($robot === \"\" && mailvane_token_refused(isset($_POST['") +
                kTokenField + "']) ? $_POST['" + kTokenField +
                "'] : null, $mailvane_secret, time(), " + std::to_string(numbers.MinSeconds) +
                ")) { $robot = \"time\"; }");
        if (!r.MaxLinks.empty())
            s.push_back(
                "if ($robot === \"\" && mailvane_link_count(array($name, $email, $subject1, "
                "$message)) > " +
                std::to_string(numbers.MaxLinks) + ") { $robot = \"links\"; }");
    }
    if (!RateLimitOn(in))
        return;
    // Only a post that would be mailed is counted; when the counters can't
    // be kept, the mail still goes and the log says why.
    const std::string dir = EscapeForPhpString(r.StateDir);
    const bool verdict = RobotVerdictOn(in);
    const std::string indent = verdict ? "  " : "";
    s.push_back("$limited = false;");
    if (verdict)
        s.push_back("if ($robot === \"\") {");
    s.push_back(indent + "$state = mailvane_state_folder(\"" + dir +
                "\", __FILE__, $mailvane_secret, " + PhpServerValue("DOCUMENT_ROOT") + ");");
    s.push_back(
        indent + "$taken = $state === null ? null : mailvane_rate_take($state, $mailvane_secret, " +
        PhpServerValue("REMOTE_ADDR") + ", " + std::to_string(numbers.RateLimit) + ", time());");
    s.push_back(
        indent +
        "if ($taken === null) { error_log(\"mailvane: the hourly counters could not be "
        "kept in \" . ($state === null ? " +
        (r.StateDir.empty() ? std::string("\"PHP's temporary folder\"") : "\"" + dir + "\"") +
        " : $state) . \", so this mail went without the limit\"); }");
    s.push_back(indent + "$limited = $taken === false;");
    s.push_back(indent + "if ($limited) { http_response_code(429); }");
    if (verdict)
        s.push_back("}");
}

void AppendRobotGateOpening(StringList& s, const BuildInputs& in) {
    const bool verdict = RobotVerdictOn(in);
    const bool limit = RateLimitOn(in);
    if (verdict)
        s.push_back("if ($robot !== \"\") {");
    if (verdict && !in.Delivery.ArchiveDir.empty())
        s.push_back("  mailvane_archive_spam($delivery, $robot, $to, $subject, $body, $name, "
                    "$email);");
    if (verdict)
        s.push_back("  $sent = true;");
    if (limit)
        s.push_back(verdict ? "} elseif ($limited) {" : "if ($limited) {");
    if (limit)
        s.push_back("  $sent = false;");
    if (verdict || limit)
        s.push_back("} else {");
}

void AppendRobotGateClosing(StringList& s, const BuildInputs& in) {
    if (RobotVerdictOn(in) || RateLimitOn(in))
        s.push_back("}");
}

void AddTokenToSnippet(StringList& lines, const std::string& action) {
    const auto submit = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("<input type=\"submit\"") != std::string::npos;
    });
    if (submit == lines.end())
        return;
    const std::size_t tag = submit->find("<input type=\"submit\"");
    submit->insert(submit->find('>', tag), " disabled");
    const auto field =
        lines.insert(submit, std::string("<input type=\"hidden\" id=\"") + kTokenField +
                                 "\" name=\"" + kTokenField + "\" value=\"\">");
    const auto end = std::find(field, lines.end(), "</form>");
    StringList script;
    for (const char* line : kTokenScript) {
        std::string text = line;
        const std::size_t at = text.find("@ACTION@");
        if (at != std::string::npos)
            text.replace(at, 8, action);
        script.push_back(text);
    }
    lines.insert(end == lines.end() ? end : std::next(end), script.begin(), script.end());
}

} // namespace mailvane
