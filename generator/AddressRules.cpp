// SPDX-License-Identifier: MIT
// The owner's addresses: PHP's FILTER_VALIDATE_EMAIL rule, the plain form
// the script needs with the reason for every refusal, comma lists, the
// ASCII form of international domains, and the free-mail and
// reserved-domain warnings.
#include "generator/AddressRules.h"

#include "generator/Punycode.h"
#include "generator/TextEscaping.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace mailvane {

namespace {

// The atom characters other than ASCII letters and digits; IsAtomChar accepts a byte when it is
// one of these or a letter or digit.
constexpr std::string_view kAtomSymbols = "!#$%&'*+-/=?^_`{|}~";

bool IsAtomChar(char c) {
    return IsAsciiLetterOrDigit(c) || kAtomSymbols.find(c) != std::string_view::npos;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Gives the byte as 0 to 255, so comparisons such as >= 0x80 or <= 0x7E hold whether plain char is
// signed or not.
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Always yields at least one piece: an empty text gives one empty piece, "a,,b" gives "a", "" and
// "b", and a trailing separator gives an empty last piece.
StringList SplitAt(const std::string& text, char separator) {
    StringList pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// --- FILTER_VALIDATE_EMAIL ----------------------------------------------------

// PHP counts the local part's length in units: one character, or a
// backslash and the character it escapes, each with a double quote on
// either side or none. The most units that can cover the text from its
// start up to each offset (-1: none can).
std::vector<int> MostUnitsUpTo(const std::string& s, int cap) {
    // most[k] is the highest unit count that ends exactly at offset k. Only offsets some sequence
    // of units can reach get a value; the rest stay -1.
    std::vector<int> most(s.size() + 1, -1);
    most[0] = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (most[i] < 0)
            continue;
        // Capped, so a long text stops growing at `cap`; FilterVarAcceptsEmail only asks whether
        // 255 was reached.
        const int count = std::min(most[i] + 1, cap);
        // Tries the unit without an opening quote and, when s[i] is a quote, also with one. For
        // "\"a\"" the quoted try sets most[2] to 1 and then most[3] to 1: three bytes, one unit.
        for (std::size_t open = 0; open <= (s[i] == '"' ? 1u : 0u); ++open) {
            const std::size_t j = i + open;
            if (j >= s.size())
                continue;
            std::size_t core = 0;
            // An escape pair is a backslash and any byte up to 0x7E, two bytes in one unit. A lone
            // backslash or a bare quote starts no unit, so this try yields nothing.
            if (s[j] == '\\' && j + 1 < s.size() && Byte(s[j + 1]) <= 0x7E)
                core = 2;
            else if (s[j] != '\\' && s[j] != '"')
                core = 1;
            if (core == 0)
                continue;
            const std::size_t after = j + core;
            most[after] = std::max(most[after], count);
            // The closing quote is optional, so both the offset before it and the one after it are
            // reachable with the same count.
            if (after < s.size() && s[after] == '"')
                most[after + 1] = std::max(most[after + 1], count);
        }
    }
    return most;
}

// The bytes allowed bare inside a quoted string: every byte 0x01 to 0x7F except tab, LF, CR,
// space, the double quote and the backslash.
bool IsQuotedStringChar(unsigned char c) {
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) ||
           c == 0x21 || (c >= 0x23 && c <= 0x5B) || (c >= 0x5D && c <= 0x7F);
}

// The local part as PHP reads it: atoms or quoted strings joined by dots.
// Returns the offset of the '@' after it, or npos.
std::size_t LocalPartEnd(const std::string& s) {
    // Reads one word per pass, either a quoted string or a run of atom characters, and continues
    // only over a dot. A dot must therefore be followed by another word: "a.@b" and ".a@b" give
    // npos.
    std::size_t i = 0;
    for (;;) {
        if (i < s.size() && s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') {
                // Inside quotes a backslash escapes the next byte when it is at most 0x7F. The
                // escaped byte may be a quote, so \" does not close the string.
                if (s[i] == '\\' && i + 1 < s.size() && Byte(s[i + 1]) <= 0x7F)
                    i += 2;
                else if (IsQuotedStringChar(Byte(s[i])))
                    ++i;
                else
                    return std::string::npos;
            }
            // The text ended before the closing quote.
            if (i >= s.size())
                return std::string::npos;
            ++i;
        } else {
            const std::size_t start = i;
            while (i < s.size() && IsAtomChar(s[i]))
                ++i;
            // An empty atom, from a leading dot, two dots in a row or a dot before the '@',
            // refuses the whole text.
            if (i == start)
                return std::string::npos;
        }
        if (i < s.size() && s[i] == '.') {
            ++i;
            continue;
        }
        // The '@' must come right after the last word. For "a.b@c" the walk reads a, the dot and
        // b, and returns 3.
        return i < s.size() && s[i] == '@' ? i : std::string::npos;
    }
}

// Letters and digits, with runs of hyphens only between them; the last
// label must start with a letter.
bool IsFilterLabel(const std::string& label, bool last) {
    // Besides these checks, IsFilterHostName caps every label at 63 bytes.
    if (label.empty() || label.front() == '-' || label.back() == '-')
        return false;
    // Only the last label must start with a letter: "1a.com" passes, but "example.123" does not.
    if (last && !((label[0] >= 'a' && label[0] <= 'z') || (label[0] >= 'A' && label[0] <= 'Z')))
        return false;
    return std::all_of(label.begin(), label.end(),
                       [](char c) { return IsAsciiLetterOrDigit(c) || c == '-'; });
}

bool IsFilterHostName(const std::string& domain) {
    const StringList labels = SplitAt(domain, '.');
    // A single label such as "localhost" is refused. An empty domain also yields one piece and is
    // refused here.
    if (labels.size() < 2)
        return false;
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (labels[k].size() > 63 || !IsFilterLabel(labels[k], k + 1 == labels.size()))
            return false;
    return true;
}

bool IsFilterIpv4(const std::string& text) {
    const StringList octets = SplitAt(text, '.');
    if (octets.size() != 4)
        return false;
    for (const std::string& octet : octets) {
        // One to three decimal digits with no leading zero, so "01" is refused. Three digits also
        // keep stoi far from overflow.
        if (octet.empty() || octet.size() > 3 || (octet.size() > 1 && octet[0] == '0') ||
            !std::all_of(octet.begin(), octet.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (std::stoi(octet) > 255)
            return false;
    }
    return true;
}

// Groups of one to four hex digits joined by single colons; `groups` gets
// their number. An empty text is no groups.
bool HexGroups(const std::string& text, std::size_t& groups) {
    // An empty text counts as zero groups, which is how an empty side of "::" passes. A leading,
    // trailing or doubled colon leaves an empty group and fails.
    groups = 0;
    if (text.empty())
        return true;
    for (const std::string& group : SplitAt(text, ':')) {
        if (group.empty() || group.size() > 4 ||
            !std::all_of(group.begin(), group.end(), IsHexDigit))
            return false;
        ++groups;
    }
    return true;
}

// How often a hex digit stands right before one of `ends`.
std::size_t GroupEnds(const std::string& text, std::string_view ends) {
    std::size_t count = 0;
    // Counts the places where a group ends. IsFilterIpv6 appends "]" so that the last group is
    // counted too: "1:2::3]" gives 3.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        count += IsHexDigit(text[i]) && ends.find(text[i + 1]) != std::string_view::npos;
    return count;
}

bool StartsWithIpv6Tag(const std::string& text) {
    if (text.size() < 5)
        return false;
    // The "IPv6:" tag is matched without regard to ASCII case.
    std::string tag = text.substr(0, 5);
    for (char& c : tag)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tag == "ipv6:";
}

bool IsFilterIpv6(const std::string& rest) {
    std::size_t groups = 0;
    // Without "::" the text needs exactly eight groups. With it there must be fewer than seven
    // groups in all and at most six on each side. A second "::" leaves an empty group on the right
    // side and fails HexGroups.
    const std::size_t gap = rest.find("::");
    if (gap == std::string::npos)
        return HexGroups(rest, groups) && groups == 8;
    std::size_t before = 0;
    std::size_t after = 0;
    return GroupEnds(rest + "]", ":]") < 7 && HexGroups(rest.substr(0, gap), before) &&
           before <= 6 && HexGroups(rest.substr(gap + 2), after) && after <= 6;
}

bool IsFilterIpv6WithIpv4(const std::string& rest) {
    const std::size_t lastColon = rest.rfind(':');
    if (lastColon == std::string::npos || !IsFilterIpv4(rest.substr(lastColon + 1)))
        return false;
    const std::string head = rest.substr(0, lastColon + 1);
    std::size_t groups = 0;
    const std::size_t gap = head.find("::");
    if (gap == std::string::npos)
        return HexGroups(head.substr(0, head.size() - 1), groups) && groups == 6;
    // X::Y: Y's groups each end in a colon.
    const std::string tail = head.substr(gap + 2);
    std::size_t before = 0;
    std::size_t after = 0;
    // The groups after "::" must each end in a colon right before the quad. GroupEnds counts only
    // hex digits before colons, so the dotted quad adds nothing to the count of fewer than five.
    if (!tail.empty() && tail.back() != ':')
        return false;
    return GroupEnds(rest, ":") < 5 && HexGroups(head.substr(0, gap), before) && before <= 4 &&
           HexGroups(tail.empty() ? tail : tail.substr(0, tail.size() - 1), after) && after <= 4;
}

bool IsFilterAddressLiteral(const std::string& domain) {
    // The address literal must be wrapped in brackets. With the "IPv6:" tag the rest may be plain
    // IPv6 or IPv6 ending in a dotted quad; without the tag only a dotted quad is taken.
    if (domain.size() < 2 || domain.front() != '[' || domain.back() != ']')
        return false;
    const std::string inner = domain.substr(1, domain.size() - 2);
    if (StartsWithIpv6Tag(inner)) {
        const std::string rest = inner.substr(5);
        return IsFilterIpv6(rest) || IsFilterIpv6WithIpv4(rest);
    }
    return IsFilterIpv4(inner);
}

// --- the owner's addresses ------------------------------------------------------

std::string Shown(const std::string& value) {
    // The value is put between apostrophes after passing through WithControlsWritten, so every
    // refusal quotes the owner's input the same way.
    std::string shown(1, '\'');
    shown += WithControlsWritten(value);
    shown += '\'';
    return shown;
}

// The character at `at` as the owner typed it: a whole UTF-8 sequence
// where there is one, a space by its name.
std::string CharacterAt(const std::string& text, std::size_t at) {
    // Precondition: `at` < text.size().
    if (text[at] == ' ')
        return "a space";
    std::size_t length = 1;
    // The sequence grows only from a lead byte of 0xC0 or more, over continuation bytes
    // (10xxxxxx), up to four bytes. The bytes C3 A9 are shown together; a stray continuation byte
    // is shown alone.
    while (at + length < text.size() && length < 4 && (Byte(text[at + length]) & 0xC0) == 0x80 &&
           Byte(text[at]) >= 0xC0)
        ++length;
    return Shown(text.substr(at, length));
}

AddressProblem Problem(std::string rule, std::string instead) {
    return {std::move(rule), std::move(instead)};
}

constexpr const char* kLikeThis = "please give an address such as owner@example.com";

std::optional<AddressProblem> LocalPartProblem(const std::string& local) {
    // The checks run in a fixed order and the first one that fails is reported. `local` is never
    // empty here, because CheckAddress refuses an empty local part first, which makes front() and
    // back() below valid.
    const auto foreign =
        std::find_if(local.begin(), local.end(), [](char c) { return Byte(c) >= 0x80; });
    if (foreign != local.end())
        return Problem("has " + CharacterAt(local, std::size_t(foreign - local.begin())) +
                           " before the @, a character outside ASCII, which not every mail "
                           "server takes",
                       "please give an address whose part before the @ is plain ASCII (the "
                       "part after it may be an international domain)");
    // The quote and the backslash are not atom characters, so quoted local parts, which PHP
    // accepts, are refused here for the plain form.
    for (std::size_t i = 0; i < local.size(); ++i) {
        const char c = local[i];
        if (IsAtomChar(c) || c == '.')
            continue;
        std::string instead = "please take it out: before the @ an address holds letters, "
                              "digits, dots and !#$%&'*+-/=?^_`{|}~";
        // A semicolon most likely separates several addresses, so that case gets its own advice.
        if (c == ';')
            instead = "please separate several addresses with commas";
        return Problem("has " + CharacterAt(local, i) + " before the @", instead);
    }
    if (local.front() == '.' || local.back() == '.')
        return Problem(std::string("has a dot at the ") + (local.front() == '.' ? "start" : "end") +
                           " of the part before the @",
                       "please take the dot out");
    if (local.find("..") != std::string::npos)
        return Problem("has two dots in a row before the @", "please take one out");
    // mail() hands the envelope address to the shell through escapeshellcmd,
    // which leaves a pair of apostrophes unescaped: the shell would then
    // strip them and sendmail would get another address.
    if (std::count(local.begin(), local.end(), '\'') > 1)
        return Problem("has more than one apostrophe ('), which the server's mail program "
                       "would take out",
                       "please give an address with one apostrophe at most");
    // The local part is pure ASCII by now, so 64 bytes means 64 characters.
    if (local.size() > 64)
        return Problem("has more than 64 characters before the @", "please give a shorter address");
    return std::nullopt;
}

std::optional<AddressProblem> DomainProblem(const std::string& domain) {
    // Gets the ASCII form from CheckAddress, which is never empty, so front() and back() below are
    // valid. A '[' gets its own advice, because it starts an address literal.
    for (std::size_t i = 0; i < domain.size(); ++i) {
        const char c = domain[i];
        if (IsAsciiLetterOrDigit(c) || c == '-' || c == '.')
            continue;
        if (c == '[')
            return Problem("is written with an address in brackets after the @",
                           "please give the domain name instead, such as example.com");
        return Problem("has " + CharacterAt(domain, i) + " after the @",
                       "please take it out: after the @ an address holds letters, digits, '-' "
                       "and '.'");
    }
    if (domain.front() == '.')
        return Problem("has a dot right after the @", "please take the dot out");
    if (domain.back() == '.')
        return Problem("ends with a dot", "please take the dot out");
    if (domain.find("..") != std::string::npos)
        return Problem("has an empty part between two dots after the @ ('..')",
                       "please take out the extra dot or put in the missing part");
    const StringList labels = SplitAt(domain, '.');
    // Labels can't be empty here: the dot checks above already refused empty ones.
    if (labels.size() < 2)
        return Problem("has no dot after the @: that is no domain on the internet",
                       "please give the whole domain, such as example.com");
    for (const std::string& label : labels) {
        if (label.front() == '-' || label.back() == '-')
            return Problem("has the part " + Shown(label) +
                               " after the @, which starts or ends with '-'",
                           "please correct that part");
        if (label.size() > 63)
            return Problem("has a part after the @ longer than 63 characters",
                           "please give the domain as it is registered");
    }
    // Emptiness and hyphens are already refused, so this refuses only a last label that doesn't
    // start with a letter, such as "123".
    if (!IsFilterLabel(labels.back(), true))
        return Problem("ends in " + Shown(labels.back()) +
                           ", which is no top-level domain (one starts with a letter)",
                       "please give the whole domain, such as example.com");
    return std::nullopt;
}

} // namespace

bool FilterVarAcceptsEmail(const std::string& s) {
    // Over 320 bytes is refused before any counting.
    if (s.size() > 320)
        return false;
    const std::vector<int> units = MostUnitsUpTo(s, 255);
    for (std::size_t i = 0; i <= s.size(); ++i) {
        // Refused when some prefix reaches 255 units, or when text of 65 units or more comes
        // before an '@'. For example, 65 atom characters followed by "@x.com" are refused.
        if (units[i] >= 255 || (units[i] >= 65 && i < s.size() && s[i] == '@'))
            return false;
    }
    // The domain is whatever follows the '@' that ends the local part. The domain check itself
    // admits no '@'.
    const std::size_t at = LocalPartEnd(s);
    if (at == std::string::npos)
        return false;
    const std::string domain = s.substr(at + 1);
    return IsFilterHostName(domain) || IsFilterAddressLiteral(domain);
}

AddressVerdict CheckAddress(const std::string& address) {
    AddressVerdict verdict;
    // Checks run from the coarsest to the finest, and the first failure is returned with Ascii
    // left empty. So an empty Ascii always means a refusal.
    if (address.empty()) {
        verdict.Problem = Problem("is empty", kLikeThis);
        return verdict;
    }
    const std::size_t open = address.find('<');
    if (open != std::string::npos || address.find('>') != std::string::npos) {
        // The '>' is looked for after the '<' when there is one. Only when both are found is the
        // text between them offered as the address to give instead.
        const std::size_t close = address.find('>', open == std::string::npos ? 0 : open);
        std::string instead = "please give the address alone";
        if (open != std::string::npos && close != std::string::npos)
            instead += ": " + WithControlsWritten(address.substr(open + 1, close - open - 1));
        instead += " (the name the mail shows is the visitor's)";
        verdict.Problem = Problem("is a name with an address in <>", instead);
        return verdict;
    }
    const std::size_t at = address.find('@');
    if (at == std::string::npos) {
        verdict.Problem = Problem("has no @", kLikeThis);
        return verdict;
    }
    if (address.find('@', at + 1) != std::string::npos) {
        verdict.Problem = Problem("has more than one @", kLikeThis);
        return verdict;
    }
    const std::string local = address.substr(0, at);
    const std::string typedDomain = address.substr(at + 1);
    if (local.empty() || typedDomain.empty()) {
        verdict.Problem = Problem(
            local.empty() ? "has nothing before the @" : "has nothing after the @", kLikeThis);
        return verdict;
    }
    // The assignment inside the condition stores the problem and tests it in one step.
    if ((verdict.Problem = LocalPartProblem(local)))
        return verdict;
    // An empty Ascii is how DomainToAscii reports failure. Its Problem text is passed on in the
    // refusal.
    const AsciiDomain domain = DomainToAscii(typedDomain);
    if (domain.Ascii.empty()) {
        verdict.Problem = Problem("has a domain with no ASCII form: " + domain.Problem,
                                  "please correct the part after the @");
        return verdict;
    }
    if ((verdict.Problem = DomainProblem(domain.Ascii)))
        return verdict;
    // The 254 limit applies to the address as it will be used, with its domain in ASCII form.
    const std::string ascii = local + "@" + domain.Ascii;
    if (ascii.size() > 254) {
        verdict.Problem = Problem("is longer than 254 characters", "please give a shorter one");
        return verdict;
    }
    // The checks above are meant to leave nothing PHP would refuse; should
    // one slip through, the script would still lose the mail.
    if (!FilterVarAcceptsEmail(ascii)) {
        verdict.Problem = Problem("is not an address PHP's mail functions accept", kLikeThis);
        return verdict;
    }
    // Only a fully accepted address sets Ascii.
    verdict.Ascii = ascii;
    return verdict;
}

AddressListVerdict CheckAddressList(const std::string& what, const std::string& list) {
    // A name may hold a comma ("Doe, Jo" <jo@example.com>): such a value is
    // one name with its address, not a list.
    const bool named = list.find_first_of("<>") != std::string::npos;
    // Without angle brackets the value is split at commas; an empty value still gives one empty
    // piece, which is refused as "is empty".
    const StringList pieces = named ? StringList{list} : SplitAt(list, ',');
    AddressListVerdict verdict;
    for (const std::string& piece : pieces) {
        // "a@example.com, b@example.com" is how lists are written.
        const std::size_t first = piece.find_first_not_of(' ');
        const std::string address =
            first == std::string::npos
                ? ""
                : piece.substr(first, piece.find_last_not_of(' ') - first + 1);
        const AddressVerdict one = CheckAddress(address);
        if (one.Problem) {
            std::string refusal = what + " " + Shown(list);
            if (pieces.size() > 1)
                refusal += address.empty()
                               ? " has an empty address between two commas, please separate "
                                 "the addresses with one comma each"
                               : ": the address " + Shown(address) + " " + one.Problem->Rule +
                                     ", " + one.Problem->Instead;
            else
                refusal += " " + one.Problem->Rule + ", " + one.Problem->Instead;
            verdict.Refusal = refusal;
            // A refusal never leaves a partial list in Ascii.
            verdict.Ascii.clear();
            return verdict;
        }
        verdict.Ascii += (verdict.Ascii.empty() ? "" : ", ") + one.Ascii;
    }
    return verdict;
}

std::optional<std::string> SenderAddressRefusal(const std::string& address) {
    std::optional<AddressProblem> problem = CheckAddress(address).Problem;
    // A comma already fails CheckAddress, but this replaces that message with the clearer one
    // about lists.
    if (address.find(',') != std::string::npos)
        problem =
            Problem("is a list of addresses", "please give one address: a mail has one sender");
    if (!problem)
        return std::nullopt;
    return "The sender address " + Shown(address) + " " + problem->Rule + ", " + problem->Instead;
}

std::optional<std::string> SingleAddressRefusal(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Single)
        return std::nullopt;
    // A refusal here covers every address in a comma list, not only the first.
    return CheckAddressList("The single address", in.SingleAddress).Refusal;
}

std::optional<std::string> RecipientAddressRefusal(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Choice)
        return std::nullopt;
    // The first recipient, in list order, whose value is refused decides the message.
    for (const Recipient& r : in.Recipients)
        if (std::optional<std::string> refusal =
                CheckAddressList("The recipient email address", r.Address).Refusal)
            return refusal;
    return std::nullopt;
}

std::optional<std::string> SenderRefusal(const BuildInputs& in) {
    // The sender is optional: an empty one is never refused.
    if (in.Delivery.SenderAddress.empty())
        return std::nullopt;
    return SenderAddressRefusal(in.Delivery.SenderAddress);
}

BuildInputs WithAddressesInAsciiForm(BuildInputs in) {
    // An address that had failed its check would come out empty here, which is why the refusals
    // must pass first. The sender is a single address and goes through CheckAddress, not
    // CheckAddressList.
    if (in.Mode == RecipientMode::Single)
        in.SingleAddress = CheckAddressList("", in.SingleAddress).Ascii;
    else
        for (Recipient& r : in.Recipients)
            r.Address = CheckAddressList("", r.Address).Ascii;
    if (!in.Delivery.SenderAddress.empty())
        in.Delivery.SenderAddress = CheckAddress(in.Delivery.SenderAddress).Ascii;
    return in;
}

namespace {

// The domain after an address's last '@', in its ASCII form and lower case;
// nothing for a text without an '@'. The warnings compare it with names.
std::optional<std::string> LowerAsciiDomain(const std::string& address) {
    const std::size_t at = address.rfind('@');
    if (at == std::string::npos)
        return std::nullopt;
    std::string domain = DomainToAscii(address.substr(at + 1)).Ascii;
    for (char& c : domain)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return domain;
}

} // namespace

std::optional<std::string> FreeMailProvider(const std::string& address) {
    const std::optional<std::string> found = LowerAsciiDomain(address);
    if (!found)
        return std::nullopt;
    const std::string& domain = *found;
    static constexpr std::array<const char*, 12> kDomains = {
        "gmail.com", "googlemail.com", "outlook.com", "aol.com",        "icloud.com", "me.com",
        "web.de",    "mail.ru",        "proton.me",   "protonmail.com", "qq.com",     "163.com"};
    // These names count only as whole domains: "gmail.com" matches, "mail.gmail.com" does not.
    for (const char* known : kDomains)
        if (domain == known)
            return std::string(known);
    // Each of these under any top-level domain: hotmail.co.uk, yahoo.fr.
    static constexpr std::array<const char*, 5> kFamilies = {"hotmail", "live", "yahoo", "gmx",
                                                             "yandex"};
    for (const char* family : kFamilies) {
        const std::string prefix = std::string(family) + ".";
        // A family matches only at the start with something after its dot: "yahoo.fr" gives
        // "yahoo.*", while "mail.yahoo.com" and "yahoo." alone do not match.
        if (domain.size() > prefix.size() && domain.compare(0, prefix.size(), prefix) == 0)
            return prefix + "*";
    }
    return std::nullopt;
}

std::optional<std::string> FreeMailSenderWarning(const BuildInputs& in) {
    // Giving a sender address removes the cause, so no warning follows.
    if (!in.Delivery.SenderAddress.empty())
        return std::nullopt;
    StringList senders;
    if (in.Mode == RecipientMode::Single)
        senders.push_back(SplitAt(in.SingleAddress, ',').front());
    else
        for (const Recipient& r : in.Recipients)
            senders.push_back(SplitAt(r.Address, ',').front());
    for (std::string sender : senders) {
        // An all-spaces text is cleared by the first erase. The second then erases from 0, because
        // npos + 1 wraps to 0.
        sender.erase(0, sender.find_first_not_of(' '));
        sender.erase(sender.find_last_not_of(' ') + 1);
        if (const std::optional<std::string> provider = FreeMailProvider(sender))
            return "The address " + Shown(sender) + " is at the free-mail provider " + *provider +
                   " and, without a sender address, the mail says it is from there: mail that "
                   "says it is from that provider but leaves a web server fails its DMARC check "
                   "and may be refused; give a sender address of the site's own domain, or send "
                   "through the provider's SMTP server";
    }
    return std::nullopt;
}

std::optional<std::string> ReservedDomain(const std::string& address) {
    std::optional<std::string> found = LowerAsciiDomain(address);
    if (!found)
        return std::nullopt;
    std::string& domain = *found;
    // A fully qualified name's final dot names the same domain.
    if (!domain.empty() && domain.back() == '.')
        domain.pop_back();
    // A name matches itself or any name under it after a dot: "mail.example.com" is under
    // example.com, but "myexample.com" is not.
    const auto isOrUnder = [&domain](std::string_view name) {
        return domain == name ||
               (domain.size() > name.size() &&
                domain.compare(domain.size() - name.size(), name.size(), name) == 0 &&
                domain[domain.size() - name.size() - 1] == '.');
    };
    // The second-level names are checked before the top-level ones; a match returns the name
    // itself, and a top-level match returns it with a leading dot, such as ".test".
    for (const char* second : {"example.com", "example.net", "example.org"})
        if (isOrUnder(second))
            return std::string(second);
    for (const char* top : {"example", "test", "invalid", "localhost"})
        if (isOrUnder(top))
            return "." + std::string(top);
    return std::nullopt;
}

std::optional<std::string> ReservedDomainWarning(const BuildInputs& in) {
    StringList addresses;
    // Unlike the free-mail warning, every address of each list is checked, and the sender goes
    // last.
    if (in.Mode == RecipientMode::Single)
        addresses = SplitAt(in.SingleAddress, ',');
    else
        for (const Recipient& r : in.Recipients)
            for (std::string& one : SplitAt(r.Address, ','))
                addresses.push_back(std::move(one));
    if (!in.Delivery.SenderAddress.empty())
        addresses.push_back(in.Delivery.SenderAddress);
    for (std::string address : addresses) {
        // The same trimming as in FreeMailSenderWarning; an empty result has no '@' and finds
        // nothing.
        address.erase(0, address.find_first_not_of(' '));
        address.erase(address.find_last_not_of(' ') + 1);
        if (const std::optional<std::string> reserved = ReservedDomain(address))
            return "The address " + Shown(address) + " is at the reserved domain " + *reserved +
                   ", which is kept for examples and tests and takes no mail: the form would "
                   "mail nowhere; give the address that is to get the form's mail";
    }
    return std::nullopt;
}

} // namespace mailvane
