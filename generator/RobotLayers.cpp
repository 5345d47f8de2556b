// SPDX-License-Identifier: MIT
// The robot layers of the snippet and the script. The PHP functions come
// from generator/php, where php-cli tests run them as they are; this file
// writes the lines that call them with the build's values.
#include "generator/RobotLayers.h"

#include "generated/PhpFragments.h"
#include "generator/FormFields.h"
#include "generator/Punycode.h"
#include "generator/RobotLists.h"
#include "generator/TextEscaping.h"
#include "generator/Texts.h"

#include <algorithm>
#include <iterator>

namespace mailvane {

namespace {

template <std::size_t N> void AppendFragment(StringList& s, const char* const (&lines)[N]) {
    s.insert(s.end(), std::begin(lines), std::end(lines));
}

// A text inside a PHP string in single quotes.
std::string PhpSingleQuoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (c == '\\' || c == '\'')
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// Replaces a fragment's English text with the form's own wording of it
// (the same text for an English form, whose lines then stay as they were).
void ReplaceText(std::string& line, const std::string& english, const std::string& wording) {
    const std::size_t at = line.find(english);
    if (at != std::string::npos)
        line.replace(at, english.size(), wording);
}

// The token fragment with the refusals in the form's language.
void AppendTokenFragment(StringList& s, const FormOptions& form) {
    const FormOptions english;
    for (const char* fragmentLine : php_fragments::kRobotToken) {
        std::string line = fragmentLine;
        for (const char* key : {"robot_too_fast", "robot_token_missing", "robot_token_stale"})
            ReplaceText(line, PhpSingleQuoted(FormText(english, key)),
                        PhpSingleQuoted(FormText(form, key)));
        s.push_back(std::move(line));
    }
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

// The listed sites as the script compares them, each under every name.
std::vector<std::string> NormalSites(const RobotOptions& r) {
    std::vector<std::string> sites;
    for (const std::string& site : r.Sites)
        sites.push_back(NormaliseSite(site).value_or(site));
    return sites;
}

// What `names` gives for each listed site, each text once, in order.
std::vector<std::string> ForEachSite(const RobotOptions& r,
                                     std::vector<std::string> (*names)(const std::string&)) {
    std::vector<std::string> all;
    for (const std::string& site : NormalSites(r))
        for (std::string& name : names(site))
            if (std::find(all.begin(), all.end(), name) == all.end())
                all.push_back(std::move(name));
    return all;
}

// A PHP array whose keys are the texts, for isset().
std::string PhpKeySet(const std::vector<std::string>& texts) {
    return texts.empty() ? std::string("array()")
                         : "array_flip(explode(' ', " + PhpSpacedList(texts) + "))";
}

// A refusal line of the form's language as a PHP string.
std::string PhpText(const BuildInputs& in, const char* key, const TextValues& values = {}) {
    std::string quoted(1, '"');
    quoted += EscapeForPhpString(WithValues(FormText(in.Form, key), values));
    quoted += '"';
    return quoted;
}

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
        // Browsers send a host that isn't ASCII in its xn-- form, mapped as
        // the owner's mail domains are; a site is typed in UTF-8 only.
        if (std::any_of(host.begin(), host.end(), [](char c) { return (c & 0x80) != 0; })) {
            if (!DecodeUtf8(host))
                return std::nullopt;
            host = DomainToAscii(host).Ascii;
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
    if (!r.MaxLinks.empty()) {
        AppendFragment(s, php_fragments::kRobotLinks);
        s.push_back("$mailvane_tlds = " + PhpKeySet(LinkTopLevelDomains()) + ";");
        s.push_back("$mailvane_hosts = " + PhpKeySet(ForEachSite(r, SiteHosts)) + ";");
    }
    if (RateLimitOn(in))
        AppendFragment(s, php_fragments::kRobotRate);
    if (RateLimitOn(in) && !r.TrustedProxies.empty())
        AppendFragment(s, php_fragments::kRobotProxy);
    if (r.MinSeconds.empty())
        return;
    AppendTokenFragment(s, in.Form);
    // The page's script asks with a GET naming the token; the answer is
    // the token alone, never kept by a cache.
    s.push_back(std::string("if (isset($_GET['") + kTokenField + "'])) {");
    s.push_back("  header('Content-Type: text/plain; charset=US-ASCII');");
    s.push_back("  header('Cache-Control: no-store');");
    s.push_back("  echo mailvane_token_make($mailvane_secret, time());");
    s.push_back("  exit;");
    s.push_back("}");
}

void AppendRobotChecks(StringList& s, const BuildInputs& in, const RobotNumbers& numbers,
                       const std::string& filled) {
    const RobotOptions& r = in.Robots;
    // $refusal is the line the error page gives a post a layer refused that
    // a person can trip: each of those answers the visitor, and only the
    // honeypot and a forged token keep the neutral page.
    if (r.AnyRobotLayer() || RobotVerdictOn(in))
        s.push_back("$refusal = \"\";");
    if (RobotVerdictOn(in)) {
        s.push_back("$robot = \"\";");
        if (in.Delivery.Honeypot)
            s.push_back(std::string("if (isset($_POST['") + kHoneypotField + "']) && $_POST['" +
                        kHoneypotField + "'] !== \"\") { $robot = \"honeypot\"; }");
        if (!r.Sites.empty()) {
            std::string list;
            for (const std::string& site : ForEachSite(r, SiteVariants))
                list += (list.empty() ? "\"" : ", \"") + EscapeForPhpString(site) + "\"";
            s.push_back("$origin = " + PhpServerValue("HTTP_ORIGIN") + ";");
            s.push_back("$referer = " + PhpServerValue("HTTP_REFERER") + ";");
            s.push_back("if ($robot === \"\" && mailvane_site_refused($origin, $referer, array(" +
                        list + "))) { $robot = \"site\"; $refusal = " +
                        PhpText(in, "robot_site", {{"{site}", NormalSites(r).front()}}) + "; }");
        }
        if (!r.MinSeconds.empty())
            s.push_back(std::string("if ($robot === \"\" && ($problem = "
                                    "mailvane_token_problem(isset($_POST['") +
                        kTokenField + "']) ? $_POST['" + kTokenField +
                        "'] : null, $mailvane_secret, time(), " +
                        std::to_string(numbers.MinSeconds) +
                        ")) !== \"\") { $robot = \"time\"; $refusal = "
                        "mailvane_token_refusal($problem); }");
        if (!r.MaxLinks.empty())
            s.push_back(
                "if ($robot === \"\" && mailvane_link_count(array($name, $email, $subject1, "
                "$message" +
                OwnLinkValues(in) + "), $mailvane_tlds, $mailvane_hosts) > " +
                std::to_string(numbers.MaxLinks) + ") { $robot = \"links\"; $refusal = " +
                (numbers.MaxLinks == 0
                     ? PhpText(in, "robot_links_none")
                     : PhpText(in, "robot_links", {{"{max}", std::to_string(numbers.MaxLinks)}})) +
                "; }");
        s.push_back("if ($robot !== \"\") { error_log(\"mailvane: the \" . $robot . \" layer "
                    "refused a post\" . ($refusal !== \"\" ? \" and told the visitor why\" : "
                    "\"\")); }");
    }
    if (!RateLimitOn(in))
        return;
    // A robot's post counts like one that is mailed, so a robot can't tell
    // from the answers whether its posts get through; a post the error
    // page answered uses up nothing, so a person told to wait or to take
    // out a link isn't locked out for it. When the counters can't be kept,
    // the mail still goes and the log says why.
    const std::string dir = EscapeForPhpString(r.StateDir);
    std::string address = PhpServerValue("REMOTE_ADDR");
    if (!r.TrustedProxies.empty()) {
        std::string proxies;
        for (const std::string& proxy : r.TrustedProxies) {
            const std::optional<ProxyNetwork> network = ReadProxyNetwork(proxy);
            if (network)
                proxies += (proxies.empty() ? "\"" : ", \"") + network->Address + "/" +
                           std::to_string(network->Prefix) + "\"";
        }
        address = "mailvane_client_address(" + address + ", " +
                  PhpServerValue("HTTP_X_FORWARDED_FOR") + ", " +
                  PhpServerValue("HTTP_FORWARDED") + ", array(" + proxies + "))";
    }
    s.push_back("$limited = false;");
    s.push_back("if ($oversize === \"\"" +
                std::string(r.AnyRobotLayer() ? " && $refusal === \"\"" : "") + " && (" +
                std::string(RobotVerdictOn(in) ? "$robot !== \"\" || " : "") + filled + ")) {");
    s.push_back("  $state = mailvane_state_folder(\"" + dir + "\", __FILE__, $mailvane_secret, " +
                PhpServerValue("DOCUMENT_ROOT") + ");");
    s.push_back("  $taken = $state === null ? null : mailvane_rate_take($state, $mailvane_secret, (" +
                address + "), " + std::to_string(numbers.RateLimit) + ", time());");
    s.push_back(
        "  if ($taken === null) { error_log(\"mailvane: the hourly counters could not be "
        "kept in \" . ($state === null ? " +
        (r.StateDir.empty() ? std::string("\"PHP's temporary folder\"") : "\"" + dir + "\"") +
        " : $state) . \", so this mail went without the limit\"); }");
    s.push_back("  $limited = $taken === false;");
    s.push_back("  if ($limited) { http_response_code(429); }");
    s.push_back("}");
}

std::string RobotRefusalCondition(const BuildInputs& in) {
    return in.Robots.AnyRobotLayer() ? " || $refusal !== \"\"" : "";
}

std::string HostLookupCondition(const BuildInputs& in) {
    std::string condition;
    if (RateLimitOn(in))
        condition += "!$limited && ";
    if (RobotVerdictOn(in) && in.Delivery.ArchiveDir.empty())
        condition += "$robot === \"\" && ";
    if (!RobotVerdictOn(in) && in.Delivery.Honeypot)
        condition += std::string("!(isset($_POST['") + kHoneypotField + "']) && $_POST['" +
                     kHoneypotField + "'] !== \"\") && ";
    return condition;
}

void AppendRefusalReport(StringList& s, const BuildInputs& in, const std::string& indent,
                         const std::string& escape) {
    if (!in.Robots.AnyRobotLayer())
        return;
    const auto shown = [&escape](const char* variable) {
        return std::string("htmlspecialchars(") + variable + ", " + escape + ")";
    };
    s.push_back(indent + "if ($refusal !== \"\") {");
    s.push_back(indent + "  echo " + shown("$refusal") + " . \"<br>\";");
    s.push_back(indent + "  echo \"What you wrote, to copy before you go back:<br>\";");
    s.push_back(indent + "  echo \"<b>Subject:</b> \" . " + shown("$subject1") + " . \"<br>\";");
    s.push_back(indent + "  echo \"<pre style=\\\"white-space: pre-wrap;\\\">\" . " +
                shown("$message") + " . \"</pre>\";");
    s.push_back(indent + "}");
}

void AppendRobotGateOpening(StringList& s, const BuildInputs& in) {
    const bool verdict = RobotVerdictOn(in);
    const bool limit = RateLimitOn(in);
    // Over the limit comes first: the trapped posts of a robot meet it as
    // its other posts do.
    if (limit)
        s.push_back("if ($limited) {");
    if (limit)
        s.push_back("  $sent = false;");
    if (verdict)
        s.push_back(limit ? "} elseif ($robot !== \"\") {" : "if ($robot !== \"\") {");
    if (verdict && !in.Delivery.ArchiveDir.empty())
        s.push_back("  mailvane_archive_spam($delivery, $robot, $to, $subject, $body, $name, "
                    "$email);");
    if (verdict)
        s.push_back("  $sent = true;");
    if (verdict || limit)
        s.push_back("} else {");
}

void AppendRobotGateClosing(StringList& s, const BuildInputs& in) {
    if (RobotVerdictOn(in) || RateLimitOn(in))
        s.push_back("}");
}

std::string IdWithSuffix(const std::string& id, const BuildInputs& in) {
    return in.Robots.IdSuffix.empty() ? id : id + "-" + in.Robots.IdSuffix;
}

} // namespace mailvane
