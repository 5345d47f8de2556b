// SPDX-License-Identifier: MIT
// The robot layers' lists: top-level domains, a site's other names and the
// trusted proxies' networks.
#include "generator/RobotLists.h"

#include "generated/TopLevelDomains.h"
#include "generator/Punycode.h"

#include <algorithm>
#include <cstdio>

namespace mailvane {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A decimal number of at most `digits` digits and at most `most`.
std::optional<int> ReadNumber(const std::string& text, std::size_t digits, int most) {
    // Both the length and the digits are checked before std::stoi, so it never sees more than
    // `digits` digits and can't overflow; a leading zero is refused, so "0" passes but "010" does
    // not.
    if (text.empty() || text.size() > digits || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    const int value = std::stoi(text);
    if (value > most || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    return value;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Empty parts are kept: "1..2" gives "1", "", "2" and "" gives one empty part, which
    // ReadNumber and the group checks then refuse.
    for (std::size_t at = text.find(by); at != std::string::npos; at = text.find(by, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

bool IsIpv4(const std::string& text) {
    const std::vector<std::string> parts = Split(text, '.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const auto& part) {
               return ReadNumber(part, 3, 255).has_value();
           });
}

// An IPv6 address in its text forms: eight groups of up to four hex
// digits, one "::" standing for one or more groups of zeros, and an IPv4
// address in place of the last two groups.
bool IsIpv6(const std::string& text) {
    // A second "::" is refused; searching from gap + 1 also catches ":::", whose second pair
    // overlaps the first.
    const std::size_t gap = text.find("::");
    if (gap != std::string::npos && text.find("::", gap + 1) != std::string::npos)
        return false;
    std::vector<std::string> groups;
    // An empty side of the "::" adds no group, so "::1" yields the single group "1".
    const auto read = [&groups](const std::string& part) {
        if (part.empty())
            return true;
        for (const std::string& group : Split(part, ':'))
            groups.push_back(group);
        return true;
    };
    if (gap == std::string::npos)
        read(text);
    else {
        read(text.substr(0, gap));
        read(text.substr(gap + 2));
    }
    std::size_t width = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string& group = groups[i];
        // Only the last group may be a dotted IPv4 address, and it counts as two groups.
        if (i + 1 == groups.size() && group.find('.') != std::string::npos) {
            if (!IsIpv4(group))
                return false;
            width += 2;
            continue;
        }
        if (group.empty() || group.size() > 4 ||
            !std::all_of(group.begin(), group.end(), IsHexDigit))
            return false;
        ++width;
    }
    // Without "::" exactly eight groups are needed; with it fewer than eight, since "::" stands
    // for at least one group: "1::2" has width 2 and passes, "::" alone has width 0 and passes
    // too.
    return gap == std::string::npos ? width == 8 : width < 8;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A site's scheme, host and port ("" for the scheme's own).
struct SiteParts {
    std::string Scheme;
    std::string Host;
    std::string Port;
};

SiteParts ReadSite(const std::string& site) {
    SiteParts parts;
    const std::size_t colon = site.find("://");
    parts.Scheme = site.substr(0, colon);
    std::string rest = site.substr(colon + 3);
    const std::size_t close = rest.rfind(']');
    const std::size_t port = rest.rfind(':');
    if (port != std::string::npos && (close == std::string::npos || port > close)) {
        parts.Port = rest.substr(port + 1);
        rest.resize(port);
    }
    parts.Host = rest;
    return parts;
}

// Other names of a host: the one with "www." and the one without, for a
// name that is no address ("localhost" gives "www.localhost" too, which
// browsers also take for this machine).
std::vector<std::string> HostNames(const std::string& host) {
    std::vector<std::string> names{host};
    if (host.empty() || host.front() == '[' || IsIpv4(host))
        return names;
    if (host.rfind("www.", 0) == 0) {
        if (host.size() > 4)
            names.push_back(host.substr(4));
    } else {
        names.push_back("www." + host);
    }
    return names;
}

} // namespace

const std::vector<std::string>& LinkTopLevelDomains() {
    // Built once, on the first call. Each label is kept as the table spells it, and a label past
    // ASCII also gets its xn-- form when DomainToAscii can give one. The list is then sorted and
    // duplicates are removed.
    static const std::vector<std::string> domains = [] {
        std::vector<std::string> list;
        for (const char* label : kTopLevelDomains) {
            const std::string text = label;
            list.push_back(text);
            if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
                const std::string ascii = DomainToAscii(text).Ascii;
                if (!ascii.empty())
                    list.push_back(ascii);
            }
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return list;
    }();
    return domains;
}

std::vector<std::string> SiteVariants(const std::string& site) {
    const SiteParts parts = ReadSite(site);
    std::vector<std::string> variants;
    for (const char* scheme : {"https", "http"})
        for (const std::string& host : HostNames(parts.Host))
            variants.push_back(std::string(scheme) + "://" + host +
                               (parts.Port.empty() ? "" : ":" + parts.Port));
    return variants;
}

std::vector<std::string> SiteHosts(const std::string& site) {
    return HostNames(ReadSite(site).Host);
}

std::optional<ProxyNetwork> ReadProxyNetwork(const std::string& text) {
    const std::size_t slash = text.find('/');
    const std::string address = Lower(text.substr(0, slash));
    // A colon marks IPv6. The address is lower-cased first, so its hex digits are compared in one
    // case; without a prefix the whole address (32 or 128 bits) is taken.
    const bool six = address.find(':') != std::string::npos;
    if (six ? !IsIpv6(address) : !IsIpv4(address))
        return std::nullopt;
    ProxyNetwork network{address, six ? 128 : 32};
    if (slash != std::string::npos) {
        // The prefix follows ReadNumber's rules: "/0" is accepted, "/08" and "/129" are refused.
        const std::optional<int> prefix = ReadNumber(text.substr(slash + 1), 3, six ? 128 : 32);
        if (!prefix)
            return std::nullopt;
        network.Prefix = *prefix;
    }
    return network;
}

std::string PhpSpacedList(const std::vector<std::string>& texts) {
    std::string list = "\"";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            list += ' ';
        for (const char c : texts[i]) {
            const auto byte = static_cast<unsigned char>(c);
            // Bytes past ASCII, control bytes, '"', '\\' and '$' are written as \xHH so that PHP
            // neither ends the string nor interpolates a variable; the buffer of 5 holds the four
            // characters and the terminator.
            if (byte >= 0x80 || c == '"' || c == '\\' || c == '$' || byte < 0x20) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                list += escape;
            } else {
                list += c;
            }
        }
    }
    return list + "\"";
}

} // namespace mailvane
