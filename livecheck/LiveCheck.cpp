// SPDX-License-Identifier: MIT
// Running a check and telling apart the ways it can come to nothing: no
// key in the file, no script at the URL, or a script that took the post
// for a visitor's (another build's key, or a clock more than five minutes
// off, which the answer's Date header shows).
#include "livecheck/LiveCheck.h"

#include "livecheck/CheckRequest.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdlib>

namespace mailvane::livecheck {

// False when there are no lines.
bool CheckResult::AnyProblem() const {
    return std::any_of(Lines.begin(), Lines.end(),
                       [](const ReportLine& line) { return line.Of == Level::Problem; });
}

// Warnings alone still give 0.
int CheckResult::ExitCode() const {
    if (Outcome != CheckOutcome::Checked)
        return 2;
    return AnyProblem() ? 1 : 0;
}

std::string CheckResult::Text() const {
    if (Outcome != CheckOutcome::Checked)
        return "could not check: " + Message + "\n";
    std::string text;
    for (const ReportLine& line : Lines)
        text += FormatReportLine(line) + "\n";
    return text;
}

FormPoster PlatformPoster() {
    return [](const std::string& url, const std::string& body) {
        // kCheckSeconds bounds the whole request.
        return platform::PostForm(url, body, kCheckSeconds);
    };
}

std::optional<std::int64_t> HttpDateSeconds(const std::string& date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // "Www, DD Mmm YYYY HH:MM:SS GMT"
    if (date.size() != 29 || date.compare(25, 4, " GMT") != 0 || date[3] != ',')
        return std::nullopt;
    // Reads a fixed-width decimal field, giving -1 if any character in it is not a digit.
    const auto number = [&date](std::size_t at, std::size_t length) -> int {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (date[i] < '0' || date[i] > '9')
                return -1;
            value = value * 10 + (date[i] - '0');
        }
        return value;
    };
    const int day = number(5, 2);
    const int year = number(12, 4);
    const int hour = number(17, 2);
    const int minute = number(20, 2);
    const int second = number(23, 2);
    int month = 0;
    // Leaves month at 0 to 11, or at 12 when the three letters name no month.
    while (month < 12 && date.compare(8, 3, kMonths[month]) != 0)
        ++month;
    if (day < 1 || day > 31 || year < 1970 || month == 12 || hour > 23 || minute > 59 ||
        second > 60)
        return std::nullopt;
    // Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
    const int y = year - (month < 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int shifted = (month + 10) % 12;
    const int dayOfYear = (153 * shifted + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For "Thu, 01 Jan 1970 00:00:00 GMT": y = 1969, era = 4, yearOfEra = 369, shifted = 10,
    // dayOfYear = 306, dayOfEra = 135080. So days = 584388 + 135080 - 719468 = 0. Since year is at
    // least 1970, y is never negative and the divisions stay exact floors.
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

namespace {

CheckResult NoCheck(CheckOutcome outcome, std::string message) {
    CheckResult result;
    result.Outcome = outcome;
    result.Message = std::move(message);
    return result;
}

// Why a script that answered as to a visitor did not take the signature.
std::string RefusedMessage(const CheckSettings& s, const platform::HttpAnswer& answer,
                           std::int64_t now) {
    std::string message = "the script at " + s.Url +
                          " answered as it answers a visitor, so it refused the signature: ";
    // When the Date header is missing, has another form, or lies within 300 seconds of now, the
    // message blames the key instead of the clock.
    const std::optional<std::int64_t> server = HttpDateSeconds(answer.Date);
    if (server && std::llabs(*server - now) > 300)
        return message + "the server's clock and this computer's differ by " +
               std::to_string(std::llabs(*server - now)) +
               " seconds, more than the 300 the script allows; set the right time on the one "
               "that is wrong";
    return message + "the script there was not built with the key of " + s.ScriptPath +
           " (another build's), or is not a script of this program; upload " + s.ScriptPath +
           " to that address, or name the file that was uploaded";
}

} // namespace

CheckResult RunLiveCheck(const CheckSettings& s, const FormPoster& post, std::int64_t now) {
    // The URL is checked before the file is read, so a bad address gives NoAnswer even when the
    // script file is missing too.
    const std::optional<std::string> path = CheckUrlPath(s.Url);
    if (!path)
        return NoCheck(CheckOutcome::NoAnswer,
                       s.Url + " is not an http:// or https:// address of the form's script");
    const Result<std::string> script = platform::ReadWholeFile(s.ScriptPath);
    if (!script)
        return NoCheck(CheckOutcome::NoKey,
                       "cannot read " + s.ScriptPath + ": " + script.ErrorMessage());
    const std::optional<std::string> key = CheckKeyOfScript(script.Value());
    if (!key)
        return NoCheck(CheckOutcome::NoKey,
                       s.ScriptPath +
                           " holds no check key: give the script as this program wrote it (a "
                           "build of this version or later), and upload a new build if the one "
                           "online is older");
    // The signature covers now and the path alone, so the same field would be refused at another
    // path or once the script's time window has passed.
    const std::string field = SignedCheckField(
        *key, now, *path, s.SendTest ? CheckRequest::SendTest : CheckRequest::Report);
    const Result<platform::HttpAnswer> answered = post(s.Url, CheckFormBody(field));
    if (!answered)
        return NoCheck(CheckOutcome::NoAnswer,
                       "no answer from " + s.Url + ": " + answered.ErrorMessage());
    const platform::HttpAnswer& answer = answered.Value();
    // Redirects are reported rather than followed, since the signature names only the path that
    // was posted to.
    if (answer.Status >= 300 && answer.Status < 400)
        return NoCheck(
            CheckOutcome::NoAnswer,
            s.Url + " redirects to " +
                (answer.Location.empty() ? std::string("another address") : answer.Location) +
                ": check the address it redirects to");
    // Statuses 200 and 429 both go on to the test of the body.
    if (answer.Status != 200 && answer.Status != 429)
        return NoCheck(CheckOutcome::NoAnswer, s.Url + " answered with status " +
                                                   std::to_string(answer.Status) +
                                                   ": is the script uploaded at that address?");
    // rfind at position 0 is a prefix test, so "application/json; charset=utf-8" counts as JSON.
    const bool json = answer.ContentType.rfind("application/json", 0) == 0;
    if (json) {
        if (const std::optional<JsonValue> value = ParseJson(answer.Body)) {
            if (std::optional<std::vector<ReportLine>> lines = ReportFromAnswer(*value)) {
                CheckResult result;
                result.Outcome = CheckOutcome::Checked;
                result.Lines = std::move(*lines);
                return result;
            }
        }
        return NoCheck(CheckOutcome::NoAnswer,
                       s.Url + " answered with JSON that is not a check's answer: is it the "
                               "form's script?");
    }
    // A 200 or 429 answer that is not JSON is taken for the page a visitor gets.
    return NoCheck(CheckOutcome::Refused, RefusedMessage(s, answer, now));
}

} // namespace mailvane::livecheck
