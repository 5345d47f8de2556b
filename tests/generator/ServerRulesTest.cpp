// SPDX-License-Identifier: MIT
// The rules the build and the script both hold, each as one table run
// through the C++ and through the script's own PHP (generator/php, under
// php-cli): which addresses FILTER_VALIDATE_EMAIL accepts, which paths are
// absolute on the server, which hosts are this machine; and the script's
// test of a path inside the document root.
#include "generator/ServerRules.h"

#include "generator/AddressRules.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace mailvane {
namespace {

// The search follows PATH as a shell does. For "/usr/bin::/bin" it tries /usr/bin/php, then ./php
// for the empty entry, then /bin/php, and it returns the first one that is executable. An unset
// PATH falls back to "/usr/bin:/bin".
std::optional<std::string> FindPhp() {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = (colon == 0 ? "." : rest.substr(0, colon)) + "/php";
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Each byte becomes two lowercase hex digits, high nibble first ("a@" gives "6140"). The cast to
// unsigned char keeps bytes of 0x80 and up from indexing with a negative value. Hex lets NULs,
// spaces and newlines pass through the judge's line-per-case input, and hex2bin turns them back
// into bytes there.
std::string Hex(const std::string& bytes) {
    std::string hex;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 0xF];
    }
    return hex;
}

// Each case as "KIND HEX" on a line; PHP answers 1 or 0 per line, with
// the fragments the script is made of.
constexpr const char* kPhpJudge = R"(<?php
foreach (['message', 'send', 'smtp'] as $fragment) {
  require getenv('FRAGMENTS') . '/' . $fragment . '.php';
}
while (($line = fgets(STDIN)) !== false) {
  list($kind, $hex) = explode(' ', rtrim($line, "\n"));
  $value = hex2bin($hex);
  switch ($kind) {
    case 'email': $yes = filter_var($value, FILTER_VALIDATE_EMAIL) !== false; break;
    case 'absolute': $yes = mailvane_is_absolute($value); break;
    case 'loopback': $yes = mailvane_is_loopback($value); break;
    default:
      list($path, $root, $windows) = explode("\0", $value);
      $yes = mailvane_path_within($path, $root, $windows === 'windows');
  }
  echo $yes ? "1\n" : "0\n";
}
)";

// Kind picks the judge's branch: "email", "absolute" or "loopback". Any other kind reaches the
// default branch, which expects a path, a root and a flag joined by NULs.
struct Case {
    const char* Kind;
    std::string Value;
};

// PHP's verdicts, or nothing (and the test skipped) without php-cli.
std::optional<std::vector<bool>> PhpVerdicts(const std::vector<Case>& cases) {
    const std::optional<std::string> php = FindPhp();
    if (!php)
        return std::nullopt;
    test::TempDir dir;
    test::WriteFile(dir.File("judge.php"), kPhpJudge);
    test::ProcessOptions options;
    // The judge loads the message, send and smtp fragments from this directory, so the verdicts
    // come from the same code the script is built from.
    options.SetEnv["FRAGMENTS"] = MAILVANE_PHP_FRAGMENT_DIR;
    for (const Case& c : cases)
        options.StdinText += std::string(c.Kind) + " " + Hex(c.Value) + "\n";
    // -n skips any php.ini, so local settings can't change the verdicts. error_reporting=-1
    // reports every level, and display_errors=stderr sends those reports to stderr, where the next
    // checks demand nothing at all, so even a notice from a fragment fails the test.
    const test::RunResult run = test::Run({*php, "-n", "-d", "error_reporting=-1", "-d",
                                           "display_errors=stderr", dir.File("judge.php")},
                                          options);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    std::vector<bool> verdicts;
    // Only '0' and '1' characters are counted and all other output is ignored, so a count that
    // doesn't match is caught on the next line.
    for (char c : run.Stdout)
        if (c == '0' || c == '1')
            verdicts.push_back(c == '1');
    EXPECT_EQ(verdicts.size(), cases.size()) << run.Stdout;
    // Padding with false, or truncating, keeps every caller's index loop within bounds even after
    // a count mismatch has already failed.
    verdicts.resize(cases.size());
    return verdicts;
}

// Addresses at the edges of PHP's rule, and many made of its pieces by a
// fixed pseudo-random sequence.
std::vector<std::string> AddressTable() {
    // The NUL case is built with an explicit length of 15, because the constructor taking only a
    // literal would stop at the NUL. The non-ASCII domain is split into two adjacent literals so
    // that the \x escape does not also swallow the hex digit 'c' that follows it.
    std::vector<std::string> table = {"owner@example.com",
                                      "Owner@Example.COM",
                                      "o@x.y",
                                      "a.b.c@x-y.example",
                                      "a!#$%&'*+-/=?^_`{|}~z@x.example",
                                      "it's'me@example.com",
                                      "a..b@example.com",
                                      ".a@example.com",
                                      "a.@example.com",
                                      "a@example",
                                      "a@.example.com",
                                      "a@example..com",
                                      "a@example.com.",
                                      "a@-x.com",
                                      "a@x-.com",
                                      "a@x--y.com",
                                      "a@x.c-m",
                                      "a@x.-cm",
                                      "a@x.1com",
                                      "a@x.com1",
                                      "1@2.3",
                                      "a@1.x",
                                      "a@xn--bcher-kva.example",
                                      "a@x.xn--p1ai",
                                      "a@x.xn--",
                                      "a b@example.com",
                                      "a@exa mple.com",
                                      "a@example.com ",
                                      " a@example.com",
                                      "\"a b\"@example.com",
                                      "\"ab\"@example.com",
                                      "\"a\\ b\"@example.com",
                                      "\"a\\\"b\"@example.com",
                                      "\"a\"b@example.com",
                                      "\"a\".b@example.com",
                                      "a.\"b\"@example.com",
                                      "\"\"@example.com",
                                      "\"a@b\"@example.com",
                                      "\"a\tb\"@example.com",
                                      "\"\\\x7F\"@example.com",
                                      "a\"@example.com",
                                      "Name <a@example.com>",
                                      "<a@example.com>",
                                      "a@example.com, b@example.com",
                                      "a@b@example.com",
                                      "@example.com",
                                      "a@",
                                      "",
                                      "a",
                                      "j\xC3\xBCrgen@example.de",
                                      "a@b\xC3\xBC"
                                      "cher.example",
                                      "a@[127.0.0.1]",
                                      "a@[127.0.0.256]",
                                      "a@[127.0.0.01]",
                                      "a@[0.0.0.0]",
                                      "a@[255.255.255.255]",
                                      "a@[1.2.3]",
                                      "a@[IPv6:::1]",
                                      "a@[ipv6:::1]",
                                      "a@[IPv6:1:2:3:4:5:6:7:8]",
                                      "a@[IPv6:1:2:3:4:5:6:7]",
                                      "a@[IPv6:1:2:3:4:5:6:7:8:9]",
                                      "a@[IPv6:1::8]",
                                      "a@[IPv6:1:2:3:4:5:6::8]",
                                      "a@[IPv6:1:2:3:4:5::8]",
                                      "a@[IPv6:1:2:3::4:5:6:7]",
                                      "a@[IPv6:1::2::3]",
                                      "a@[IPv6:::]",
                                      "a@[IPv6:abcd::ef01]",
                                      "a@[IPv6:abcde::1]",
                                      "a@[IPv6:::1.2.3.4]",
                                      "a@[IPv6:::ffff:1.2.3.4]",
                                      "a@[IPv6:1:2:3:4:5:6:1.2.3.4]",
                                      "a@[IPv6:1:2:3:4:5:1.2.3.4]",
                                      "a@[IPv6:1:2::3:4:1.2.3.4]",
                                      "a@[IPv6:1:2:3::4:5:1.2.3.4]",
                                      "a@[IPv6:1::1.2.3.4]",
                                      "a@[IPv6:1:2:3:4::1.2.3.4]",
                                      "a@[IPv6:1:2:3:4:5::1.2.3.4]",
                                      "a@[::1]",
                                      "a@[x]",
                                      "a@[127.0.0.1",
                                      "a@127.0.0.1]",
                                      "a@example.com\n",
                                      "a\n@example.com",
                                      "a@ex\x01mple.com",
                                      std::string("a\0b@example.com", 15)};
    // The local part is tested at 64 characters and at 65.
    const std::string local64(64, 'l');
    table.push_back(local64 + "@example.com");
    table.push_back(local64 + "l@example.com");
    // Quoted local parts of 64 and 65 characters, counting the quotes. The escaped form comes to
    // 65 characters: 31 + backslash + 31 + 2 quotes.
    table.push_back("\"" + std::string(62, 'q') + "\"@example.com");
    table.push_back("\"" + std::string(63, 'q') + "\"@example.com");
    table.push_back("\"" + std::string(31, 'q') + "\\" + std::string(31, 'q') + "\"@example.com");
    // A domain label of 63 and of 64 characters, placed once as the first label and once as the
    // last.
    const std::string label63(63, 'd');
    table.push_back("a@" + label63 + ".com");
    table.push_back("a@" + label63 + "d.com");
    table.push_back("a@x." + label63);
    table.push_back("a@x." + label63 + "d");
    // Up to and past 254 and 320 bytes in all.
    for (std::size_t total : {253u, 254u, 255u, 256u, 320u, 321u}) {
        std::string address = "a@";
        while (address.size() + 4 + 40 <= total)
            address += std::string(39, 'd') + ".";
        address += std::string(total - address.size() - 4, 'e') + ".com";
        table.push_back(address);
    }
    const std::vector<std::string> pieces = {
        "a",    "Z",        "9",    ".",     "..", "@",  "\"", "\\",  "-",       "_",
        " ",    "[",        "]",    "IPv6:", ":",  "::", "1",  "255", "256",     ".com",
        "xn--", "\xC3\xBC", "\x7F", "\x01",  "'",  "(",  ",",  "=?",  "example", "q"};
    // This is a linear congruential step that wraps modulo 2^32 through unsigned arithmetic. The
    // index is taken from bit 8 upward, because the low bits of such a generator repeat with short
    // periods. The fixed seed gives the same table on every run.
    std::uint32_t state = 20260717;
    for (int n = 0; n < 3000; ++n) {
        std::string address;
        // The number of pieces cycles through 1 to 9 as n grows.
        const int count = 1 + n % 9;
        for (int k = 0; k < count; ++k) {
            state = state * 1664525u + 1013904223u;
            address += pieces[(state >> 8) % pieces.size()];
        }
        // Most random strings fail early; half get a plausible end.
        if (n % 2 == 0)
            address += (n % 4 == 0 ? "@example.com" : "@x.y");
        table.push_back(address);
    }
    return table;
}

TEST(ServerRulesTest, FilterValidateEmailAsPhpHasIt) {
    std::vector<Case> cases;
    for (const std::string& address : AddressTable())
        cases.push_back({"email", address});
    const std::optional<std::vector<bool>> php = PhpVerdicts(cases);
    if (!php)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Every case must agree with PHP in both directions, not just on accepted addresses.
        EXPECT_EQ(FilterVarAcceptsEmail(cases[i].Value), (*php)[i])
            << "'" << cases[i].Value << "': PHP says " << ((*php)[i] ? "valid" : "invalid");
        accepted += (*php)[i];
        // What the build takes as an owner's address, PHP takes too.
        const AddressVerdict owner = CheckAddress(cases[i].Value);
        // This check applies only when CheckAddress finds no problem and its ASCII form is the
        // input unchanged. An address the build takes as the owner's is then one PHP accepts too.
        if (!owner.Problem && owner.Ascii == cases[i].Value) {
            EXPECT_TRUE((*php)[i]) << cases[i].Value;
        }
    }
    // The table reaches both sides of the rule.
    EXPECT_GT(accepted, 100u);
    EXPECT_GT(cases.size() - accepted, 100u);
}

// Each row: the value and whether it is absolute, loopback, or inside.
struct Row {
    std::string Value;
    bool Expected;
};

TEST(ServerRulesTest, AbsolutePathsAndLoopbackHostsAreOneRuleInBoth) {
    // An absolute path has a leading slash, a drive letter followed by a slash or backslash, or a
    // UNC form \\server\share with both parts non-empty. A drive-relative "C:pw", a single leading
    // backslash, a forward slash inside the server name, leading whitespace and a file: URL are
    // all relative.
    const std::vector<Row> absolute = {
        {"/", true},
        {"/home/site/pw", true},
        {"//server/share/pw", true},
        {"/\\x", true},
        {"C:\\site\\pw", true},
        {"c:/site/pw", true},
        {"z:\\", true},
        {"\\\\server\\share\\pw", true},
        {"\\\\server\\share", true},
        {"\\\\?\\C:\\pw", true},
        {"", false},
        {"pw", false},
        {"./pw", false},
        {"../pw", false},
        {"site/pw", false},
        {"C:pw", false},
        {"C:", false},
        {"1:\\pw", false},
        {"CC:\\pw", false},
        {"~/pw", false},
        {"\\pw", false},
        {"\\\\", false},
        {"\\\\server", false},
        {"\\\\server\\", false},
        {"\\\\server\\\\share", false},
        {"\\\\\\share\\pw", false},
        {"\\\\ser/ver\\share", false},
        {" /pw", false},
        {"file:///pw", false},
    };
    // "localhost" matches in any case, with or without brackets, as does any strict dotted quad
    // under 127 and "::1". Partial names, a fifth or missing octet, leading zeros, signs,
    // unbalanced or doubled brackets, and surrounding whitespace or a newline are all refused.
    const std::vector<Row> loopback = {
        {"localhost", true},
        {"LocalHost", true},
        {"[localhost]", true},
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"127.255.255.255", true},
        {"[127.0.0.1]", true},
        {"::1", true},
        {"[::1]", true},
        {"", false},
        {"smtp.example.com", false},
        {"localhost.example.com", false},
        {"mylocalhost", false},
        {"128.0.0.1", false},
        {"127.0.0.256", false},
        {"127.0.0", false},
        {"127.0.0.1.5", false},
        {"127..0.1", false},
        {"127.0.0.1x", false},
        {"::2", false},
        {"[::1", false},
        {"::1]", false},
        {"0.0.0.0", false},
        {"10.0.0.1", false},
        {"127.0.0.0001", false},
        {"127.0.0.1\n", false},
        {"[[::1]]", false},
        {" localhost", false},
        {"127.0.0.-1", false},
        {"127.0.0.+1", false},
    };
    // The absolute rows go first and the loopback rows after them, which is what lets the index
    // split further down map each verdict back to its row.
    std::vector<Case> cases;
    for (const Row& row : absolute)
        cases.push_back({"absolute", row.Value});
    for (const Row& row : loopback)
        cases.push_back({"loopback", row.Value});
    // The C++ checks run before the search for PHP, so they still run when the PHP half is
    // skipped.
    for (std::size_t i = 0; i < absolute.size(); ++i)
        EXPECT_EQ(IsAbsoluteServerPath(absolute[i].Value), absolute[i].Expected)
            << "C++, path '" << absolute[i].Value << "'";
    for (std::size_t i = 0; i < loopback.size(); ++i)
        EXPECT_EQ(IsLoopbackHost(loopback[i].Value), loopback[i].Expected)
            << "C++, host '" << loopback[i].Value << "'";
    const std::optional<std::vector<bool>> php = PhpVerdicts(cases);
    if (!php)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // An index below absolute.size() belongs to the path rows. Anything past it is shifted
        // back into the loopback rows.
        const bool expected =
            i < absolute.size() ? absolute[i].Expected : loopback[i - absolute.size()].Expected;
        EXPECT_EQ((*php)[i], expected) << "PHP, " << cases[i].Kind << " '" << cases[i].Value << "'";
    }
}

// The one test the archive, the password file and the counters folder use
// (after both paths were resolved): a backslash reads as a slash, and on
// Windows case doesn't count.
TEST(ServerRulesTest, InsideTheDocumentRoot) {
    struct Inside {
        const char* Path;
        const char* Root;
        bool Windows;
        bool Expected;
    };
    // A match needs a whole path component: "/var/www/html-mail" is outside "/var/www/html", while
    // a root of "/" holds everything. POSIX comparisons keep case. Windows comparisons ignore case
    // and treat slashes and backslashes alike, for drive letters and UNC server names as well.
    const std::vector<Inside> table = {
        {"/var/www/html", "/var/www/html", false, true},
        {"/var/www/html/", "/var/www/html", false, true},
        {"/var/www/html/mail", "/var/www/html", false, true},
        {"/var/www/html/mail", "/var/www/html/", false, true},
        {"/var/www/html-mail", "/var/www/html", false, false},
        {"/var/www/mail", "/var/www/html", false, false},
        {"/var/www/HTML/mail", "/var/www/html", false, false},
        {"/", "/var/www/html", false, false},
        {"/var/www/html/x", "/", false, true},
        {"C:\\inetpub\\wwwroot\\mail", "C:\\inetpub\\wwwroot", true, true},
        {"c:\\INETPUB\\WWWROOT\\mail", "C:\\inetpub\\wwwroot", true, true},
        {"C:/inetpub/wwwroot/mail", "C:\\inetpub\\wwwroot\\", true, true},
        {"C:\\inetpub\\wwwroot", "C:/inetpub/wwwroot", true, true},
        {"C:\\inetpub\\wwwroot2\\mail", "C:\\inetpub\\wwwroot", true, false},
        {"D:\\inetpub\\wwwroot\\mail", "C:\\inetpub\\wwwroot", true, false},
        {"C:\\secrets\\smtp.txt", "C:\\inetpub\\wwwroot", true, false},
        {"\\\\server\\share\\www\\mail", "\\\\SERVER\\share\\www", true, true},
        {"\\\\server\\share\\mail", "\\\\server\\share\\www", true, false},
    };
    // The three fields are joined by NULs, which hex keeps intact, and the judge splits them back
    // apart with explode("\0"). Only the value "windows" turns on Windows rules, so "posix" simply
    // means not Windows. Only PHP's answers are compared here.
    std::vector<Case> cases;
    for (const Inside& row : table)
        cases.push_back({"within", std::string(row.Path) + '\0' + row.Root + '\0' +
                                       (row.Windows ? "windows" : "posix")});
    const std::optional<std::vector<bool>> php = PhpVerdicts(cases);
    if (!php)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ((*php)[i], table[i].Expected)
            << table[i].Path << " in " << table[i].Root << (table[i].Windows ? " (Windows)" : "");
}

} // namespace
} // namespace mailvane
