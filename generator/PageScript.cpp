// SPDX-License-Identifier: MIT
// The page's script of the time layer and its place in the snippet.
#include "generator/PageScript.h"

#include "generator/TextEscaping.h"
#include "generator/Texts.h"

#include <algorithm>
#include <iterator>

namespace mailvane {

namespace {

// A text inside a script's string in double quotes, in a page: "<" too is
// written as an escape, so no text can end the script element.
std::string ScriptQuoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        if (c == '<')
            quoted += "\\u003c";
        else
            quoted += c;
    }
    return quoted;
}

// The script finds its form from its own script element, never by an id,
// so two forms on one page (two builds, or one snippet pasted twice) each
// fetch their own token. In a later copy of a snippet already on the page
// every id, and each label's for and aria-describedby naming it, gets a
// number of its own, so a label never focuses the other copy's field. The
// token comes from the form's action (so from the same site) into the
// hidden field, and only then may the form be sent. It is fetched again
// every six hours, so a page left open overnight still posts a token
// under a day old; a fetch that fails is tried again, sooner at first,
// with a line next to the button while the form can't be sent yet.
const char* const kScriptLines[] = {
    "(function () {",
    "  var form = document.currentScript;",
    "  while (form && form.tagName !== \"FORM\") { form = form.previousElementSibling; }",
    "  if (!form) { return; }",
    "  var named = Array.prototype.slice.call(form.querySelectorAll(\"[id]\"));",
    "  if (form.id) { named.unshift(form); }",
    "  named.forEach(function (element) {",
    "    var id = element.id, n = 2;",
    "    if (document.getElementById(id) === element) { return; }",
    "    while (document.getElementById(id + \"-\" + n)) { n++; }",
    "    element.id = id + \"-\" + n;",
    "    Array.prototype.forEach.call(form.querySelectorAll(\"[for],[aria-describedby]\"), "
    "function (other) {",
    "      if (other.htmlFor === id) { other.htmlFor = element.id; }",
    "      var told = other.getAttribute(\"aria-describedby\");",
    "      if (told) { other.setAttribute(\"aria-describedby\", told.split(\" \").map("
    "function (part) { return part === id ? element.id : part; }).join(\" \")); }",
    "    });",
    "  });",
    "  var field = form.elements[\"mailvane-token\"];",
    "  var send = form.querySelector('input[type=\"submit\"]');",
    "  var line = form.querySelector(\".mailvane-script-line\");",
    "  var pause = 2e3, timer = 0, fetched = 0;",
    "  function later(wait) { clearTimeout(timer); timer = setTimeout(load, wait); }",
    "  function failed() {",
    "    if (send.disabled) { line.textContent = \" @RETRY@\"; }",
    "    later(pause);",
    "    pause = Math.min(pause * 2, 6e4);",
    "  }",
    "  function load() {",
    "    fetch(\"@ACTION@?mailvane-token\", {cache: \"no-store\", credentials: \"same-origin\"})",
    "      .then(function (answer) { return answer.ok ? answer.text() : \"\"; })",
    "      .then(function (token) {",
    "        if (!/^[0-9]+\\.[0-9a-f]{64}$/.test(token)) { failed(); return; }",
    "        field.value = token;",
    "        send.disabled = false;",
    "        line.textContent = \"\";",
    "        pause = 2e3;",
    "        fetched = Date.now();",
    "        later(216e5);",
    "      }, failed);",
    "  }",
    "  document.addEventListener(\"visibilitychange\", function () {",
    "    if (!document.hidden && fetched && Date.now() - fetched > 216e5) { load(); }",
    "  });",
    "  load();",
    "})();",
};

void Replace(std::string& line, const std::string& marker, const std::string& text) {
    const std::size_t at = line.find(marker);
    if (at != std::string::npos)
        line.replace(at, marker.size(), text);
}

} // namespace

std::string PageScriptText(const BuildInputs& in, const std::string& action) {
    std::string text;
    for (const char* scriptLine : kScriptLines) {
        std::string line = scriptLine;
        Replace(line, "@ACTION@", ScriptQuoted(action));
        Replace(line, "@RETRY@", ScriptQuoted(FormText(in.Form, "token_retry")));
        text += line + "\n";
    }
    return text;
}

void AddTokenToSnippet(StringList& lines, const BuildInputs& in, const std::string& action) {
    const auto submit = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("<input type=\"submit\"") != std::string::npos;
    });
    if (submit == lines.end())
        return;
    const std::size_t tag = submit->find("<input type=\"submit\"");
    const std::size_t close = submit->find('>', tag);
    submit->insert(close, " disabled");
    submit->insert(close + 10, std::string(" <span class=\"") + kScriptLineClass +
                                   "\" role=\"status\">" +
                                   EscapeForHtml(FormText(in.Form, "script_needed")) + "</span>");
    lines.insert(submit,
                 std::string("<input type=\"hidden\" name=\"") + kTokenField + "\" value=\"\">");
    const auto end = std::find(lines.begin(), lines.end(), "</form>");
    const auto after = end == lines.end() ? end : std::next(end);
    if (!in.Robots.ScriptFile.empty()) {
        lines.insert(after, "<script src=\"" + PercentEncodeFileName(in.Robots.ScriptFile) +
                                "\"></script>");
        return;
    }
    StringList script{"<script>"};
    const std::string text = PageScriptText(in, action);
    for (std::size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        script.push_back(text.substr(from, at - from));
    script.push_back("</script>");
    lines.insert(after, script.begin(), script.end());
}

} // namespace mailvane
