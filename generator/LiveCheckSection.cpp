// SPDX-License-Identifier: MIT
// The check's lines in the handler script: the key, the settings the
// answer compares the host with, and the call that answers.
#include "generator/LiveCheckSection.h"

#include "generated/PhpFragments.h"
#include "generator/Attachments.h"
#include "generator/MailSending.h"
#include "generator/TextEscaping.h"

#include <string>

namespace mailvane {

namespace {

// The number of files a visitor may attach and the most kilobytes each,
// for the comparison with the host's upload limits; none without
// attachments.
struct AttachmentLimits {
    unsigned long Files = 0;
    unsigned long Kilobytes = 0;
};

// The build refuses counts and sizes out of range before the script is
// written, so the numbers here are the ones the form takes.
AttachmentLimits AttachmentsOf(const BuildInputs& in) {
    if (!AttachmentsOn(in))
        return {};
    return {AttachmentCount(in.Attachments), AttachmentKb(in.Attachments)};
}

// The address a test mail goes to: the single one, or the first
// recipient's, who gets every post the list doesn't name.
std::string OwnerAddress(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Single)
        return in.SingleAddress;
    return in.Recipients.empty() ? std::string() : in.Recipients.front().Address;
}

std::string Quoted(const std::string& value) {
    std::string quoted(1, '"');
    quoted += EscapeForPhpString(value);
    quoted += '"';
    return quoted;
}

} // namespace

void AppendLiveCheck(StringList& s, const BuildInputs& in) {
    const AttachmentLimits attachments = AttachmentsOf(in);
    s.push_back(std::string("$") + kCheckKeyVariable + " = " + Quoted(in.CheckKey) + ";");
    s.push_back(std::string("if (isset($_POST['") + kCheckField + "'])) {");
    StringList delivery;
    AppendDeliveryOptions(delivery, in.Delivery);
    for (const std::string& line : delivery)
        s.push_back("  " + line);
    s.push_back(std::string("  mailvane_check_answer($") + kCheckKeyVariable + ", $_POST['" +
                kCheckField + "'], $delivery, [");
    s.push_back("    'owner' => " + Quoted(OwnerAddress(in)) + ",");
    s.push_back("    'prefix' => " + Quoted(in.SubjectPrefix) + ",");
    // null: the script keeps no state (no hourly limit); "": PHP's
    // temporary folder.
    s.push_back("    'state' => " +
                (in.Robots.RateLimit.empty() ? std::string("null") : Quoted(in.Robots.StateDir)) +
                ",");
    s.push_back("    'files' => " + std::to_string(attachments.Files) + ",");
    s.push_back("    'file_kb' => " + std::to_string(attachments.Kilobytes) + ",");
    s.push_back("  ]);");
    s.push_back("}");
}

void AppendLiveCheckFunctions(StringList& s, const BuildInputs&) {
    s.push_back("");
    for (const char* line : php_fragments::kLiveCheck)
        s.push_back(line);
}

} // namespace mailvane
