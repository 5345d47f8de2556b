// SPDX-License-Identifier: MIT
// Reading a kept key back from a script: only a line exactly as the
// generator writes it gives one.
#include "generator/KeptKeys.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace mailvane {
namespace {

TEST(KeptKeyTest, ReadsOnlyTheGeneratorsLine) {
    const std::string hex(64, 'e');
    const struct {
        std::string Script;
        const char* Variable;
        std::optional<std::string> Key;
    } cases[] = {
        {"<?php\r\n$mailvane_secret = \"" + hex + "\";\r\n$x = 1;\r\n", "mailvane_secret", hex},
        {"$mailvane_secret = \"" + hex + "\";", "mailvane_secret", hex},
        {"<?php\n$mailvane_check_key = \"" + hex + "\";\n", "mailvane_check_key", hex},
        {"$mailvane_check = \"0a\";\n", "mailvane_check", "0a"},
        // Upper-case digits, none, or other characters: not a key the
        // generator wrote.
        {"<?php\r\n$mailvane_secret = \"ABCDEF\";\r\n", "mailvane_secret", std::nullopt},
        {"$mailvane_check_key = \"ABCdef01\";\r\n", "mailvane_check_key", std::nullopt},
        {"<?php\r\n$mailvane_secret = \"\";\r\n", "mailvane_secret", std::nullopt},
        {"<?php\r\n$mailvane_secret = \"12 34\";\r\n", "mailvane_secret", std::nullopt},
        {"$mailvane_check_key = \"xyz\";\r\n", "mailvane_check_key", std::nullopt},
        // The line written otherwise, or only mentioned.
        {"$mailvane_check_key=\"" + hex + "\";\r\n", "mailvane_check_key", std::nullopt},
        {"<?php\r\n $mailvane_secret = \"" + hex + "\";\r\n", "mailvane_secret", std::nullopt},
        {"<?php\r\n$other_mailvane_secret = \"" + hex + "\";\r\n", "mailvane_secret", std::nullopt},
        {"<?php\r\n$mailvane_secret = \"" + hex + "\"; // x\r\n", "mailvane_secret", std::nullopt},
        {"<?php\r\n$mailvane_secret = \"" + hex + "\r\n", "mailvane_secret", std::nullopt},
        {"echo '$mailvane_check_key = \"" + hex + "\";';\r\n", "mailvane_check_key", std::nullopt},
        // Another variable's line is not this one's.
        {"$mailvane_secret = \"" + hex + "\";\r\n", "mailvane_check_key", std::nullopt},
        // The first line that is a key wins.
        {"<?php\r\n$mailvane_secret = \"zz\";\r\n$mailvane_secret = \"abc\";\r\n",
         "mailvane_secret", "abc"},
        {"$mailvane_check_key = \"1\";\r\n$mailvane_check_key = \"" + hex + "\";\r\n",
         "mailvane_check_key", "1"},
        {"", "mailvane_secret", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeptKey(c.Script, c.Variable), c.Key) << c.Variable << " in " << c.Script;
}

} // namespace
} // namespace mailvane
