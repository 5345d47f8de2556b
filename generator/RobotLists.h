// SPDX-License-Identifier: MIT
// The lists the robot layers compare a post with, as the script holds
// them: the top-level domains a bare domain must end in, every origin and
// host a listed site goes by, and the trusted proxies' networks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mailvane {

// Every top-level domain of the public suffix list embedded at build time,
// in lower case, and for a label beyond ASCII its xn-- form as well.
const std::vector<std::string>& LinkTopLevelDomains();

// The origins a site (as NormaliseSite gives it) is reached by: http and
// https, and its host with and without "www." (not for an address). A
// site with a port of its own keeps that port under both schemes.
std::vector<std::string> SiteVariants(const std::string& site);
// The hosts of those origins, as a link in a message names them.
std::vector<std::string> SiteHosts(const std::string& site);

// A trusted proxy's ADDRESS[/PREFIX] as the script compares it: the
// address in its usual text (IPv4 dotted, IPv6 in lower case) and the
// prefix length (32 or 128 without one); nothing for any other text.
struct ProxyNetwork {
    std::string Address;
    int Prefix = 0;
};
std::optional<ProxyNetwork> ReadProxyNetwork(const std::string& text);

// A list of texts as a PHP double-quoted string, separated by spaces, each
// byte past ASCII written as \xHH so the script stays ASCII.
std::string PhpSpacedList(const std::vector<std::string>& texts);

} // namespace mailvane
