// SPDX-License-Identifier: MIT
// Speed of the appended-data routines next to the same work written
// directly with memmem/memcpy/read: block search and replacement on large
// images with the block at the end, and reading the program's own file.
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace mailvane;

const char kName[] = "JPG2";
constexpr std::size_t kBlockData = 64 * 1024;

// An image of `size` bytes made of copies of this program's own file (real
// executable bytes), with one block at its very end.
const std::string& Image(std::size_t size) {
    // Images are cached per size for all benchmarks, so each size is built only once. The returned
    // reference stays valid because std::map nodes never move.
    static std::map<std::size_t, std::string> images;
    std::string& image = images[size];
    if (image.empty()) {
        const std::string exe = platform::ReadWholeFile(platform::OwnExecutablePath()).Value();
        // Copies of the executable are repeated up to exactly `size` bytes, and the last copy is
        // cut short. For example, 1 MiB from a 300 KiB file gives three whole copies and 124 KiB
        // of a fourth. The block with its tags is then appended past `size`.
        while (image.size() < size)
            image.append(exe, 0, std::min(exe.size(), size - image.size()));
        AppendBlock(kName, std::string(kBlockData, '\x5A'), image);
    }
    return image;
}

std::size_t SizeOf(const benchmark::State& state) {
    // The benchmark argument is in MiB: 16 << 20 is 16777216 bytes.
    return static_cast<std::size_t>(state.range(0)) << 20;
}

// memmem returns the first match or null, and is used by the hand-written versions.
const char* Search(const std::string& haystack, const std::string& needle) {
    return static_cast<const char*>(
        ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()));
}

void BM_FindBlock(benchmark::State& state) {
    const std::string& image = Image(SizeOf(state));
    for (auto _ : state) {
        std::string data = FindBlock(kName, image);
        benchmark::DoNotOptimize(data);
    }
    // Each round counts the whole image, so the throughput can be compared with
    // BM_FindBlockMemmem.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void BM_FindBlockMemmem(benchmark::State& state) {
    const std::string& image = Image(SizeOf(state));
    const std::string start = StartTag(kName);
    const std::string end = EndTag(kName);
    for (auto _ : state) {
        std::string data;
        const char* s = Search(image, start);
        const char* e = Search(image, end);
        // Data is taken only when both tags are found and the end tag starts at or after the end
        // of the start tag. Otherwise data stays empty.
        if (s != nullptr && e != nullptr && e >= s + start.size())
            data.assign(s + start.size(), static_cast<std::size_t>(e - s - start.size()));
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// PutBlock of a block of the same size as the one at the end: each round
// finds it, cuts it and appends the new one.
void BM_PutBlock(benchmark::State& state) {
    // PutBlock works on the shared SelfImage, so it is loaded with a copy of the cached image.
    // Each round swaps in data of the same size, so the image size stays steady across rounds.
    SelfImage() = Image(SizeOf(state));
    const std::string data(kBlockData, '\x33');
    for (auto _ : state) {
        const Status put = PutBlock(kName, data);
        benchmark::DoNotOptimize(put);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SelfImage().size()));
    // Clearing and shrinking frees the large buffer, so the next benchmark does not start with it
    // still allocated.
    SelfImage().clear();
    SelfImage().shrink_to_fit();
}

void BM_PutBlockMemcpy(benchmark::State& state) {
    // This is a copy, because the loop edits the image in place.
    std::string image = Image(SizeOf(state));
    const std::string data(kBlockData, '\x33');
    const std::string start = StartTag(kName);
    const std::string end = EndTag(kName);
    for (auto _ : state) {
        const char* s = Search(image, start);
        const char* e = Search(image, end);
        if (s != nullptr && e != nullptr && e >= s + start.size()) {
            char* base = image.data();
            // from is the offset of the start tag and to is just past the end tag. With the block
            // at the end, to equals the size, so memmove moves nothing and only the resize cuts.
            const std::size_t from = static_cast<std::size_t>(s - base);
            const std::size_t to = static_cast<std::size_t>(e - base) + end.size();
            std::memmove(base + from, base + to, image.size() - to);
            image.resize(image.size() - (to - from));
        }
        const std::size_t at = image.size();
        // One resize makes room for the tag, data and tag, which are then copied in place.
        image.resize(at + start.size() + data.size() + end.size());
        char* out = image.data() + at;
        std::memcpy(out, start.data(), start.size());
        std::memcpy(out + start.size(), data.data(), data.size());
        std::memcpy(out + start.size() + data.size(), end.data(), end.size());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// Plain POSIX open, fstat and read. Reading stops once the file size is filled or when read
// returns 0 or an error, and the string is cut to the bytes actually read.
std::string ReadDirect(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return bytes;
}

void BM_LoadSelfImage(benchmark::State& state) {
    for (auto _ : state) {
        const Status loaded = LoadSelfImage();
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(SelfImage().data());
    }
    // The size after the last round stands for every round.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SelfImage().size()));
    SelfImage().clear();
    SelfImage().shrink_to_fit();
}

void BM_LoadSelfImageDirectRead(benchmark::State& state) {
    // The path is resolved once, outside the timed loop.
    const std::string path = platform::OwnExecutablePath();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes = ReadDirect(path);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The whole-file read under LoadSelfImage, on images of the sizes above.
const std::string& ImageFile(std::size_t size) {
    // Each file is written once per size. The name carries the pid and the size in MiB, the same
    // pattern main uses to delete these files.
    static std::map<std::size_t, std::string> files;
    std::string& path = files[size];
    if (path.empty()) {
        path = platform::TempFolder() + "bench_selfimage_" + std::to_string(::getpid()) + "_" +
               std::to_string(size >> 20);
        (void)platform::WriteFileAtomically(path, Image(size));
    }
    return path;
}

void BM_ReadWholeFile(benchmark::State& state) {
    const std::string& path = ImageFile(SizeOf(state));
    for (auto _ : state) {
        Result<std::string> bytes = platform::ReadWholeFile(path);
        benchmark::DoNotOptimize(bytes.Value().data());
    }
    // Only SizeOf is counted, not the appended block, which matches the read benchmarks' other
    // figures.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(state)));
}

void BM_ReadWholeFileDirectRead(benchmark::State& state) {
    const std::string& path = ImageFile(SizeOf(state));
    for (auto _ : state) {
        std::string bytes = ReadDirect(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(state)));
}

// A warm-up run first, so each benchmark starts from a settled allocator and
// page cache whatever ran before it.
#define MAILVANE_SIZES Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)

BENCHMARK(BM_FindBlock)->MAILVANE_SIZES;
BENCHMARK(BM_FindBlockMemmem)->MAILVANE_SIZES;
BENCHMARK(BM_PutBlock)->MAILVANE_SIZES;
BENCHMARK(BM_PutBlockMemcpy)->MAILVANE_SIZES;
BENCHMARK(BM_ReadWholeFile)->MAILVANE_SIZES;
BENCHMARK(BM_ReadWholeFileDirectRead)->MAILVANE_SIZES;
// These read the running program's own file, which has a single size, so they take no size
// arguments.
BENCHMARK(BM_LoadSelfImage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3);
BENCHMARK(BM_LoadSelfImageDirectRead)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3);

} // namespace

int main(int argc, char** argv) {
    // This is called before any benchmark runs or the library parses its flags.
    platform::InitPlatform(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the program with 1 before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The file names are rebuilt the same way ImageFile makes them. A deletion is tried for every
    // size, even sizes that never ran, and the results are ignored.
    for (std::size_t size : {1u, 16u, 64u}) {
        const std::string path = platform::TempFolder() + "bench_selfimage_" +
                                 std::to_string(::getpid()) + "_" + std::to_string(size);
        (void)platform::DeleteFile(path);
    }
    return 0;
}
