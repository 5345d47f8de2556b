// SPDX-License-Identifier: MIT
// Judging the script's facts. The script only says what it found; what
// counts as a problem and what to do about it is decided here, so the
// advice can improve without the script changing.
#include "livecheck/CheckReport.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace mailvane::livecheck {

namespace {

// Binary units: a kilobyte is 1024 bytes and a megabyte 1,048,576, the sizes php.ini's K and M
// suffixes stand for. file_kb converts to bytes on this scale, and byte counts convert back to
// megabytes on it too.
constexpr std::int64_t kKilobyte = 1024;
constexpr std::int64_t kMegabyte = 1024 * 1024;

// The answer's members read with a default, so that a missing one reads
// as "not found" rather than failing the whole report.
class Facts {
public:
    // Keeps only a reference to the parsed answer. The JsonValue must therefore outlive every
    // Facts made from it, including those that Part hands back for its members.
    explicit Facts(const JsonValue& value) : value_(value) {}

    const JsonValue* Get(const char* name) const { return value_.Member(name); }
    bool Flag(const char* name) const {
        const JsonValue* v = Get(name);
        // A missing member, or one whose Boolean() is empty, reads false, so an absent fact counts
        // the same as a negative one.
        return v != nullptr && v->Boolean().value_or(false);
    }
    // Unlike Flag, this keeps "not reported" (nullopt) apart from false. SmtpLine relies on this
    // so that an unreported stage is not taken for a failed one.
    std::optional<bool> OptionalFlag(const char* name) const {
        const JsonValue* v = Get(name);
        return v == nullptr ? std::nullopt : v->Boolean();
    }
    std::int64_t Number(const char* name) const {
        const JsonValue* v = Get(name);
        // A missing or non-numeric member reads 0, and the double is truncated toward zero. A
        // negative value such as -1 survives the cast, and Size, UploadLines and MemoryLine read
        // it as "no limit".
        return v == nullptr ? 0 : static_cast<std::int64_t>(v->Number().value_or(0));
    }
    std::string Text(const char* name) const {
        const JsonValue* v = Get(name);
        // A missing or non-string member reads as an empty string, which PhpLine and SmtpLine then
        // show as is.
        return v == nullptr ? std::string() : v->String().value_or("");
    }
    // A member that is an object, or nothing (null or missing).
    std::optional<Facts> Part(const char* name) const {
        const JsonValue* v = Get(name);
        // Arrays, strings and every other non-object member count as absent, just like null. The
        // Facts returned for an object refers into the same answer tree.
        if (v == nullptr || v->Type() != JsonValue::Kind::Object)
            return std::nullopt;
        return Facts(*v);
    }

private:
    const JsonValue& value_;
};

// Every size of the report in one unit, megabytes (as php.ini's limits are
// mostly given), with up to two decimals: "10 MB", "15.06 MB".
std::string Size(std::int64_t bytes) {
    // A negative size stands for a limit that is not set.
    if (bytes < 0)
        return "no limit";
    // Hundredths of a megabyte, rounded up so a need is never shown below
    // itself; a whole number of megabytes shows without decimals.
    const std::int64_t hundredths = (bytes * 100 + kMegabyte - 1) / kMegabyte;
    // Worked: 1,000,000 bytes gives (100,000,000 + 1,048,575) / 1,048,576 = 96 hundredths, shown
    // as "0.96 MB". 1,572,864 bytes gives exactly 150, shown as "1.5 MB", because a trailing zero
    // in the hundredths is dropped. 10,485,760 bytes gives 1000, shown as "10 MB".
    std::string text = std::to_string(hundredths / 100);
    if (const std::int64_t rest = hundredths % 100; rest != 0) {
        text += '.';
        text += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0)
            text += static_cast<char>('0' + rest % 10);
    }
    return text + " MB";
}

// The php.ini form of a size, rounded up to whole megabytes.
std::string IniSize(std::int64_t bytes) {
    // Rounds up so a suggested setting is never below the need: 1,000,000 bytes becomes "1M" and
    // 10,485,761 bytes becomes "11M".
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte) + "M";
}

ReportLine PhpLine(const Facts& f) {
    const std::string version = f.Text("php_version");
    const std::string text = version + " (" + f.Text("php_sapi") + ")";
    int major = 0;
    int minor = 0;
    // The major number is read from the start of the text and the minor from just after the first
    // dot, with atoi stopping at the next non-digit, so "8.1.27" gives 8 and 1. A version without
    // a dot, including an empty or missing php_version, keeps 0.0 and is reported as too old.
    const std::size_t dot = version.find('.');
    if (dot != std::string::npos) {
        major = std::atoi(version.c_str());
        minor = std::atoi(version.c_str() + dot + 1);
    }
    if (major < 7 || (major == 7 && minor < 4))
        return {Level::Problem, "PHP",
                text + ": the script needs PHP 7.4 or later; ask the host for a newer PHP"};
    return {Level::Ok, "PHP", text};
}

ReportLine MailFunctionLine(const Facts& f) {
    const bool exists = f.Flag("mail_function");
    // When the facts carry an smtp part, mail() is not used, so its state is only noted and never
    // a problem.
    if (f.Part("smtp"))
        return {Level::Ok, "mail()",
                std::string(exists ? "exists" : "is disabled") +
                    ", and is not needed: the form sends through its SMTP server"};
    if (exists)
        return {Level::Ok, "mail()", "exists"};
    return {Level::Problem, "mail()",
            "is disabled on this host (disable_functions), so no mail goes out: send through "
            "your mailbox's SMTP server (--smtp) or ask the host to allow mail()"};
}

ReportLine SmtpLine(const Facts& smtp) {
    const std::string server = smtp.Text("server");
    const std::string error = smtp.Text("error");
    const std::string why = error.empty() ? std::string() : " (" + error + ")";
    // The checks follow the order of an SMTP session: connect, then TLS, then login. The first
    // failed stage is the one reported, and the script's error text goes with it. Later stages are
    // then not judged.
    if (!smtp.Flag("reached"))
        return {Level::Problem, "SMTP",
                server + " was not reached" + why +
                    ": check the server's name and port, and that the host lets PHP connect "
                    "out to it"};
    // tls and login stay nullopt when the script did not report them. In that case they count
    // neither as a failure nor as a success, and they are left out of the text.
    const std::optional<bool> tls = smtp.OptionalFlag("tls");
    if (tls.has_value() && !*tls)
        return {Level::Problem, "SMTP",
                server + " was reached, but TLS was not set up" + why +
                    ": check the security (starttls on port 587, tls on 465) and the server's "
                    "certificate"};
    const std::optional<bool> login = smtp.OptionalFlag("login");
    if (login.has_value() && !*login)
        return {Level::Problem, "SMTP",
                server + " was reached" + (tls ? ", TLS set up" : "") +
                    ", but the login was refused" + why +
                    ": check the login name and the password (its file on the server, or "
                    "MAILVANE_SMTP_PASSWORD)"};
    // Every reported stage passed, yet the script still gave an error, so the failure is put down
    // to the rest of the conversation.
    if (!error.empty())
        return {Level::Problem, "SMTP",
                server + " was reached, but the conversation failed" + why +
                    ": ask the mailbox provider which settings its SMTP server takes"};
    std::string text = server + " was reached";
    if (tls)
        text += ", TLS set up";
    if (login)
        text += ", login taken";
    return {Level::Ok, "SMTP", text};
}

// A folder the script writes into. A missing state folder is made by the
// script at the first post, so it is only a warning.
ReportLine FolderLine(const char* item, const Facts& folder, bool missingIsProblem,
                      const std::string& name) {
    const std::string path = folder.Text("path");
    // With a name the line reads like "PHP's temporary folder /path"; without one it shows just
    // the path.
    const std::string where = name.empty() ? path : name + " " + path;
    // Each check returns at once, so only the first failing condition is reported. The order is:
    // relative path, hidden by open_basedir, missing, inside the document root, not writable.
    // missingIsProblem only changes the level of the missing case.
    if (!folder.Flag("absolute"))
        return {Level::Problem, item,
                where + " is not an absolute path: give the folder's full path on the server"};
    if (folder.Flag("hidden_by_open_basedir"))
        return {Level::Problem, item,
                where + " is outside open_basedir, so PHP may not use it: add it to open_basedir "
                        "or choose a folder inside it"};
    if (!folder.Flag("exists"))
        return {missingIsProblem ? Level::Problem : Level::Warning, item,
                where + " does not exist: create it on the server, outside the document root, "
                        "writable by the web server's user"};
    if (folder.Flag("in_document_root"))
        return {Level::Problem, item,
                where + " lies inside the document root, where anyone could download its files: "
                        "move it outside"};
    if (!folder.Flag("writable"))
        return {Level::Problem, item,
                where + " cannot be written by the web server's user: give that user write "
                        "permission"};
    return {Level::Ok, item, where + " exists, can be written and lies outside the document root"};
}

std::vector<ReportLine> UploadLines(const Facts& f) {
    const std::int64_t files = f.Number("files");
    // file_kb is the per-file limit in kilobytes, and each is that limit in bytes, so 2048 gives
    // 2,097,152.
    const std::int64_t each = f.Number("file_kb") * kKilobyte;
    const std::int64_t upload = f.Number("upload_max_filesize");
    const std::int64_t post = f.Number("post_max_size");
    const std::int64_t count = f.Number("max_file_uploads");
    const std::string limits = "upload_max_filesize " + Size(upload) + ", post_max_size " +
                               Size(post) + ", max_file_uploads " + std::to_string(count);
    // With no attachments, the php.ini limits are only listed and nothing is judged.
    if (files <= 0)
        return {{Level::Ok, "uploads", "the form takes no attachments (" + limits + ")"}};
    std::vector<ReportLine> lines;
    if (!f.Flag("file_uploads"))
        lines.push_back({Level::Problem, "uploads",
                         "file_uploads is off, so no attachment arrives: set file_uploads = On"});
    // A negative upload_max_filesize counts as no limit and is skipped. Any other value below one
    // attachment's size, zero included, is a problem.
    if (upload >= 0 && upload < each)
        lines.push_back({Level::Problem, "uploads",
                         "upload_max_filesize is " + Size(upload) + ", below the " + Size(each) +
                             " an attachment may have: raise it to " + IniSize(each) +
                             " (php.ini or .user.ini), or allow smaller attachments"});
    // The text fields and the form's own parts come on top of the files.
    const std::int64_t whole = files * each + 64 * kKilobyte;
    // Only a positive post_max_size is compared. Worked: 3 attachments of 2048 KB give 6,291,456 +
    // 65,536 = 6,356,992 bytes, shown as "6.07 MB" and suggested as "7M".
    if (post > 0 && post < whole)
        lines.push_back({Level::Problem, "uploads",
                         "post_max_size is " + Size(post) + ", below the " + Size(whole) +
                             " a post with " + std::to_string(files) +
                             " attachments may need: raise it to " + IniSize(whole)});
    // A missing max_file_uploads reads 0, so it is reported whenever the form takes attachments.
    if (count < files)
        lines.push_back({Level::Problem, "uploads",
                         "max_file_uploads is " + std::to_string(count) + ", below the " +
                             std::to_string(files) + " attachments the form takes: raise it"});
    // Each failed check adds a line of its own, and several can appear together. The Ok summary is
    // added only when none did.
    if (lines.empty())
        lines.push_back(
            {Level::Ok, "uploads",
             std::to_string(files) + " attachments of " + Size(each) + " fit (" + limits + ")"});
    return lines;
}

ReportLine MemoryLine(const Facts& f) {
    const std::int64_t limit = f.Number("memory_limit");
    const std::int64_t files = f.Number("files") * f.Number("file_kb") * kKilobyte;
    // A post is read, encoded and sent: a few copies of the attachments
    // on top of what PHP itself takes.
    const std::int64_t needed = 16 * kMegabyte + 4 * files;
    // The no-limit case is checked before the comparison; otherwise a negative limit would always
    // look too small.
    if (limit < 0)
        return {Level::Ok, "memory_limit", "no limit"};
    // Worked: 3 attachments of 2048 KB make 6 MB, so the need is 16 + 4 × 6 = 40 MB, suggested as
    // "40M". A shortfall is only a warning, and a missing memory_limit reads 0 and warns.
    if (limit < needed)
        return {Level::Warning, "memory_limit",
                Size(limit) + " may not be enough for a post (" + Size(needed) +
                    "): raise memory_limit to " + IniSize(needed)};
    return {Level::Ok, "memory_limit", Size(limit)};
}

ReportLine OpenBasedirLine(const Facts& f) {
    // When open_basedir is not set, the hidden flags are not looked at and the line is Ok.
    if (!f.Flag("open_basedir"))
        return {Level::Ok, "open_basedir", "not set"};
    std::string hidden;
    // The parts are checked in a fixed order and their names joined with ", ". With everything
    // hidden, the text reads "hides the archive folder, the state folder, the SMTP password file
    // from PHP". FolderLine also reports each folder's hidden flag, so a hidden folder shows up on
    // both lines.
    for (const char* name : {"archive", "state"}) {
        const std::optional<Facts> folder = f.Part(name);
        // name is a const char*, so it is compared by contents through std::string rather than by
        // pointer.
        if (folder && folder->Flag("hidden_by_open_basedir"))
            hidden += (hidden.empty() ? "" : ", ") + std::string(name == std::string("archive")
                                                                     ? "the archive folder"
                                                                     : "the state folder");
    }
    if (f.Flag("password_file_hidden"))
        hidden += (hidden.empty() ? "" : ", ") + std::string("the SMTP password file");
    if (!hidden.empty())
        return {Level::Problem, "open_basedir",
                "hides " + hidden + " from PHP: add its folder to open_basedir"};
    return {Level::Ok, "open_basedir", "set, and hides nothing the form uses"};
}

ReportLine DisplayErrorsLine(const Facts& f) {
    if (f.Flag("display_errors"))
        return {Level::Warning, "display_errors",
                "on: PHP's warnings reach your visitors' pages: set display_errors = Off "
                "(php.ini or .user.ini)"};
    return {Level::Ok, "display_errors", "off"};
}

ReportLine HttpsLine(const Facts& f) {
    // A direct HTTPS connection is checked before the proxy's forwarded one. Only when neither is
    // reported does the line warn.
    if (f.Flag("https"))
        return {Level::Ok, "HTTPS", "the form's script was reached over HTTPS"};
    if (f.Flag("forwarded_https"))
        return {Level::Ok, "HTTPS", "the form's script was reached over HTTPS, through a proxy"};
    return {Level::Warning, "HTTPS",
            "the form's script was reached over plain HTTP, so visitors' messages cross the "
            "net unencrypted: serve the form and its script over HTTPS, and check the https:// "
            "address"};
}

} // namespace

// Returns nullopt when the check marker is absent, so a caller can tell "not a check answer" apart
// from a report. Otherwise the lines come in a fixed order: PHP; mail(); SMTP, archive and state
// folders if reported; one or more upload lines; memory_limit; open_basedir; display_errors;
// HTTPS; and the test mail if reported.
std::optional<std::vector<ReportLine>> ReportFromAnswer(const JsonValue& answer) {
    const JsonValue* mark = answer.Member("mailvane_check");
    // Number() yields an optional, so a missing or non-numeric marker compares unequal to 1.0 and
    // is rejected like any other value.
    if (mark == nullptr || mark->Number() != 1.0)
        return std::nullopt;
    const Facts f(answer);
    std::vector<ReportLine> lines;
    lines.push_back(PhpLine(f));
    lines.push_back(MailFunctionLine(f));
    if (const std::optional<Facts> smtp = f.Part("smtp"))
        lines.push_back(SmtpLine(*smtp));
    if (const std::optional<Facts> archive = f.Part("archive"))
        lines.push_back(FolderLine("archive folder", *archive, true, ""));
    if (const std::optional<Facts> state = f.Part("state"))
        lines.push_back(FolderLine("state folder", *state, f.Flag("state_configured") == false,
                                   f.Flag("state_configured") ? "" : "PHP's temporary folder"));
    for (ReportLine& line : UploadLines(f))
        lines.push_back(std::move(line));
    lines.push_back(MemoryLine(f));
    lines.push_back(OpenBasedirLine(f));
    lines.push_back(DisplayErrorsLine(f));
    lines.push_back(HttpsLine(f));
    // The test_mail part appears only when the answer reports a send attempt. A missing "sent"
    // reads false and is reported as a problem.
    if (const std::optional<Facts> mail = f.Part("test_mail")) {
        if (mail->Flag("sent"))
            lines.push_back({Level::Ok, "test mail",
                             "handed over for the owner's address: see that it arrives (and not "
                             "in the spam folder)"});
        else
            lines.push_back({Level::Problem, "test mail",
                             "was not handed over: the server's PHP error log has a line "
                             "starting \"mailvane:\" that says why"});
    }
    return lines;
}

// Every level other than Ok and Warning reads "problem".
const char* LevelName(Level level) {
    return level == Level::Ok ? "ok" : level == Level::Warning ? "warning" : "problem";
}

std::string FormatReportLine(const ReportLine& line) {
    std::string level = LevelName(line.Of);
    // Pads the level name to nine characters so the items line up in a column: "ok" gets seven
    // spaces, while "warning" and "problem" get two. A longer name would be cut to nine
    // characters.
    level.resize(9, ' ');
    return level + line.Item + ": " + line.Text;
}

} // namespace mailvane::livecheck
