// SPDX-License-Identifier: MIT
// No delivered program may carry a complete upper-case block tag in its
// own code or data, or a block search over its image would find it.
#include "selfimage/DriverHarness.h"
#include "selfimage/ExeMod.h"

#include <gtest/gtest.h>

namespace mailvane::test {
namespace {

// The forbidden byte sequences, joined at run time from pieces.
std::vector<std::string> CompleteTags() {
    std::vector<std::string> tags;
    for (const char* prefix : {"SO", "EO"})
        for (const char* name : {"JPG2", "SKN"})
            tags.push_back(std::string(prefix) + "!#" + name);
    return tags;
}

std::vector<std::string> TagsIn(const std::string& bytes) {
    std::vector<std::string> found;
    for (const std::string& tag : CompleteTags())
        if (bytes.find(tag) != std::string::npos)
            found.push_back(tag);
    return found;
}

void ExpectNoCompleteTag(const std::string& path) {
    const std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    EXPECT_TRUE(TagsIn(bytes).empty()) << path << " holds a complete tag: " << TagsIn(bytes)[0];
}

TEST(TagRule, TheCheckSeesTagsInAppendedData) {
    std::string image = ReadFile(DriverPath());
    AppendBlock("skn", "style", image);
    const std::vector<std::string> expected = {std::string("SO!#") + "SKN",
                                               std::string("EO!#") + "SKN"};
    EXPECT_EQ(TagsIn(image), expected);
}

TEST(TagRule, DriverHoldsNoCompleteTag) {
    ExpectNoCompleteTag(DriverPath());
}

TEST(TagRule, ApplicationHoldsNoCompleteTag) {
#ifdef MAILVANE_PROGRAM_PATH
    ExpectNoCompleteTag(MAILVANE_PROGRAM_PATH);
#else
    GTEST_SKIP() << "the mailvane program is not part of this build";
#endif
}

TEST(TagRule, BrandToolHoldsNoCompleteTag) {
#ifdef MAILVANE_BRAND_PATH
    ExpectNoCompleteTag(MAILVANE_BRAND_PATH);
#else
    GTEST_SKIP() << "the mailvane-brand tool is not part of this build";
#endif
}

} // namespace
} // namespace mailvane::test
