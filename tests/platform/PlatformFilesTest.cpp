// SPDX-License-Identifier: MIT
// Tests of the platform services that behave alike on every system: the
// file operations, whole-file reads, the tick count and random bytes.
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace mailvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(TickCount, NeverGoesBackAndAdvances) {
    const std::uint32_t first = platform::TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint32_t second = platform::TickCount();
    // Windows' tick count moves in steps of the system timer (up to 16 ms).
    EXPECT_GE(static_cast<std::uint32_t>(second - first), 30u);
    EXPECT_LT(static_cast<std::uint32_t>(second - first), 0x80000000u);
}

TEST(RandomBytes, GivesTheSizeAskedForAndNeverTheSameTwice) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{32}, std::size_t{4096}}) {
        const Result<std::string> bytes = platform::RandomBytes(size);
        ASSERT_TRUE(bytes) << bytes.ErrorMessage();
        EXPECT_EQ(bytes.Value().size(), size);
    }
    const std::string first = platform::RandomBytes(32).Value();
    const std::string second = platform::RandomBytes(32).Value();
    EXPECT_NE(first, second);
    EXPECT_NE(first, std::string(32, '\0'));
    // 4096 bytes of a uniform source hold nearly every byte value (fewer
    // than 230 of 256 has a chance far below 1e-20); a counter, a constant
    // or an unfilled tail would not.
    const std::string many = platform::RandomBytes(4096).Value();
    EXPECT_GT(std::set<char>(many.begin(), many.end()).size(), 230u);
    EXPECT_NE(many.substr(2048), std::string(2048, '\0'));
}

TEST(Files, ExistDeleteCreateRenameAndChangeFolder) {
    TempDir dir;
    WriteFile(dir.File("a"), "one");
    EXPECT_TRUE(platform::FileExists(dir.File("a")));
    EXPECT_FALSE(platform::FileExists(dir.Path())) << "a folder is not a file";
    EXPECT_FALSE(platform::FileExists(dir.File("absent")));

    WriteFile(dir.File("b"), "two");
    ASSERT_TRUE(platform::RenameFile(dir.File("b"), dir.File("a")));
    EXPECT_EQ(ReadFile(dir.File("a")), "two");
    EXPECT_FALSE(platform::RenameFile(dir.File("b"), dir.File("a")));

    ASSERT_TRUE(platform::DeleteFile(dir.File("a")));
    EXPECT_FALSE(platform::FileExists(dir.File("a")));
    EXPECT_FALSE(platform::DeleteFile(dir.File("a")));

    ASSERT_TRUE(platform::CreateFolder(dir.File("sub")));
    EXPECT_FALSE(platform::CreateFolder(dir.File("sub")));
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(dir.File("sub")));
    EXPECT_EQ(platform::FileNameOf(platform::CurrentDirectory()), "sub");
    ASSERT_TRUE(platform::SetCurrentDirectory(before));
    EXPECT_FALSE(platform::SetCurrentDirectory(dir.File("absent")));
}

TEST(ReadWholeFile, ReadsLargeBinaryFilesAndReportsWhatItCantRead) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < (1 << 20) + 12345; ++i)
        bytes += static_cast<char>((i * 131) & 0xFF);
    WriteFile(dir.File("big"), bytes);
    const Result<std::string> read = platform::ReadWholeFile(dir.File("big"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.Value(), bytes);

    WriteFile(dir.File("empty"), "");
    const Result<std::string> empty = platform::ReadWholeFile(dir.File("empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.Value(), "");

    EXPECT_FALSE(platform::ReadWholeFile(dir.File("absent")));
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path()));
}

} // namespace
} // namespace mailvane
