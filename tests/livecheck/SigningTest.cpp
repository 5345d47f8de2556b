// SPDX-License-Identifier: MIT
// What a check signs with and posts: SHA-256 against FIPS 180 examples,
// HMAC-SHA256 against RFC 4231, the check key of a script, the URL's path
// and the signed field.
#include "livecheck/CheckRequest.h"
#include "livecheck/Sha256.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace mailvane::livecheck {
namespace {

// Decodes test input through FromHex and records a failure, without stopping the test, when
// FromHex refuses it. Since FromHex leaves its output alone on refusal (checked in HexTest), a
// refused input returns the empty string.
std::string Bytes(const std::string& hex) {
    std::string bytes;
    EXPECT_TRUE(FromHex(hex, bytes)) << hex;
    return bytes;
}

// Digests are compared as ToHex strings against lower-case expectations, so ToHex must give
// lower-case digits. The cases run from the empty message to a million bytes, which spans many
// 64-byte blocks.
TEST(Sha256Test, GivesTheStandardsDigests) {
    const struct {
        std::string Message;
        const char* Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Only the size goes into the failure message, because the last message is a million
    // characters long.
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(Sha256(c.Message)), c.Digest) << c.Message.size() << " bytes";
}

TEST(HmacSha256Test, GivesTheRfc4231Results) {
    // Bytes 1 through 25 in order: the key of one RFC 4231 case.
    std::string counting;
    for (int i = 1; i <= 25; ++i)
        counting += static_cast<char>(i);
    // 131 bytes is longer than the 64-byte block, so HMAC must hash this key before using it; two
    // cases share it.
    const std::string longKey(131, '\xaa');
    const struct {
        std::string Key;
        std::string Data;
        const char* Mac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {counting, std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {longKey, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {longKey,
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(HmacSha256(c.Key, c.Data)), c.Mac) << c.Data;
}

TEST(HexTest, RoundTripsAndRefusesWhatIsNoHex) {
    // All 256 byte values, built by a lambda that is called at once so that the result can be
    // const.
    const std::string all = [] {
        std::string bytes;
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char>(i);
        return bytes;
    }();
    // Encoding and then decoding gives back every byte value, including zero and the high bytes.
    EXPECT_EQ(Bytes(ToHex(all)), all);
    // Upper and lower case digits are both accepted. The explicit length 3 keeps the leading zero
    // byte, which the literal-only constructor would stop at.
    EXPECT_EQ(Bytes("00FFaB"), std::string("\x00\xff\xab", 3));
    std::string untouched = "kept";
    // Refused: odd lengths ("0", "abc"), a non-hex digit, spaces and a "0x" prefix. Each refusal
    // must leave the output as it was.
    for (const char* bad : {"0", "abc", "0g", "  ", "0x12"}) {
        EXPECT_FALSE(FromHex(bad, untouched)) << bad;
        EXPECT_EQ(untouched, "kept");
    }
}

// The check takes only a whole key of 32 bytes from the script's line.
TEST(CheckKeyOfScriptTest, TakesOnlyAWholeKey) {
    // 64 hex digits decode to 32 bytes, each "cc" pair giving one byte 0xcc.
    const std::string hex(64, 'c');
    // The key line sits between other lines with CRLF endings, and it must still be found and
    // decoded.
    EXPECT_EQ(CheckKeyOfScript("<?php\r\n$mailvane_check_key = \"" + hex + "\";\r\n$x = 1;\r\n"),
              std::string(32, '\xcc'));
    // Eight hex digits make only 4 bytes, which is not a whole key.
    EXPECT_FALSE(CheckKeyOfScript("$mailvane_check_key = \"abcdef01\";\r\n"));
    // A whole key under another variable name is not taken.
    EXPECT_FALSE(CheckKeyOfScript("$mailvane_secret = \"" + hex + "\";\r\n"));
}

TEST(CheckUrlPathTest, TakesThePathAsAClientSendsIt) {
    const struct {
        const char* Url;
        // nullopt marks a URL whose path the check refuses to take.
        std::optional<std::string> Path;
    } cases[] = {
        {"https://www.example.com/contact.php", "/contact.php"},
        {"http://127.0.0.1:8080/forms/my%20form.php?x=1#top", "/forms/my%20form.php"},
        {"https://example.com", "/"},
        {"https://example.com?x", "/"},
        {"https://example.com#x", "/"},
        {"https://user@example.com:443/a/b/", "/a/b/"},
        {"HTTPS://example.com/x", std::nullopt},
        {"ftp://example.com/x", std::nullopt},
        {"example.com/contact.php", std::nullopt},
        {"https://", std::nullopt},
        {"https:///contact.php", std::nullopt},
        {"", std::nullopt},
    };
    // Percent escapes stay as sent, query and fragment are dropped, an empty path becomes "/", and
    // user and port are skipped. An upper-case scheme, other schemes, a missing scheme or a
    // missing host give nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(CheckUrlPath(c.Url), c.Path) << c.Url;
}

// The field signs the time, the path and the request, each so that a
// change of any one gives another signature.
TEST(SignedCheckFieldTest, SignsTimePathAndRequest) {
    const std::string key(32, '\x42');
    const std::string field =
        SignedCheckField(key, 1797525438, "/contact.php", CheckRequest::Report);
    // 10 digits of time, one dot, then 64 hex digits of the 32-byte HMAC.
    ASSERT_EQ(field.size(), 10u + 1u + 64u);
    EXPECT_EQ(field.substr(0, 11), "1797525438.");
    // The signed message is time, path and request name joined by newlines; Report signs as
    // "report".
    EXPECT_EQ(field.substr(11), ToHex(HmacSha256(key, "1797525438\n/contact.php\nreport")));
    EXPECT_EQ(SignedCheckField(key, 1797525438, "/contact.php", CheckRequest::SendTest).substr(11),
              ToHex(HmacSha256(key, "1797525438\n/contact.php\nsend-test")));
    // Each of these changes one input by the least amount: one second, one character of the path,
    // or one byte value of the key.
    EXPECT_NE(SignedCheckField(key, 1797525439, "/contact.php", CheckRequest::Report), field);
    EXPECT_NE(SignedCheckField(key, 1797525438, "/contact.ph", CheckRequest::Report), field);
    EXPECT_NE(
        SignedCheckField(std::string(32, '\x43'), 1797525438, "/contact.php", CheckRequest::Report),
        field);
    // The field's digits, dot and hex letters pass the form encoding unchanged.
    EXPECT_EQ(CheckFormBody(field), "mailvane-check=" + field);
    // A space becomes %20 rather than '+', and '&' and '=' are escaped with upper-case hex, so
    // they can't split the form body.
    EXPECT_EQ(CheckFormBody("a b&c=d"), "mailvane-check=a%20b%26c%3Dd");
}

} // namespace
} // namespace mailvane::livecheck
