// SPDX-License-Identifier: MIT
// Time to build the handler script and save it the way a build does, for
// single mode and for choice mode with a growing recipient list. The
// generation-only runs show the per-recipient cost without disk noise.
#include "generator/FormGenerator.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using mailvane::BuildInputs;
using mailvane::RecipientMode;

// Each of the `recipients` entries gets a distinct name and address built from its index, so the
// generated list grows linearly with the argument. For example, 3 gives department0 to
// department2.
BuildInputs ChoiceInputs(std::int64_t recipients) {
    BuildInputs in;
    in.Mode = RecipientMode::Choice;
    for (std::int64_t i = 0; i < recipients; ++i)
        in.Recipients.push_back({"Department number " + std::to_string(i),
                                 "department" + std::to_string(i) + "@example.com"});
    return in;
}

// Only the single address is set, and Mode keeps BuildInputs' default value.
BuildInputs SingleInputs() {
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    return in;
}

// A scratch folder for the saved script, removed when the program ends.
class ScratchFolder {
public:
    // mkdtemp replaces the trailing XXXXXX inside the buffer, so afterwards pattern holds the
    // created folder's path. A failure aborts, because every saving benchmark writes into this
    // folder.
    ScratchFolder() {
        std::string pattern = mailvane::platform::TempFolder() + "bench_generator.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    // Only the one file the benchmarks write is removed before the folder, so rmdir fails without
    // a sound if anything else was left inside.
    ~ScratchFolder() {
        std::remove((path_ + "/contact.php").c_str());
        ::rmdir(path_.c_str());
    }
    std::string File() const { return path_ + "/contact.php"; }

private:
    std::string path_;
};

// The function-local static creates the folder on first use only, so BM_GenerateChoice never
// creates one. Its destructor runs at program exit.
ScratchFolder& Scratch() {
    static ScratchFolder folder;
    return folder;
}

// Each round regenerates the script and writes it over the same path, so the time covers
// generation plus the atomic write. The first failed write stops the benchmark with that error
// instead of timing failures.
void BuildAndSave(benchmark::State& state, const BuildInputs& in) {
    const std::string path = Scratch().File();
    for (auto _ : state) {
        const std::string bytes = mailvane::JoinScriptLines(mailvane::BuildHandlerScript(in));
        const mailvane::Status written = mailvane::platform::WriteFileAtomically(path, bytes);
        if (!written) {
            state.SkipWithError(written.ErrorMessage().c_str());
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_BuildAndSaveSingle(benchmark::State& state) {
    BuildAndSave(state, SingleInputs());
}

void BM_BuildAndSaveChoice(benchmark::State& state) {
    // The recipient count is passed as N so the library can fit the times to the oN model declared
    // below.
    BuildAndSave(state, ChoiceInputs(state.range(0)));
    state.SetComplexityN(state.range(0));
}

void BM_GenerateChoice(benchmark::State& state) {
    // The inputs are built before the loop, so only generation and joining are timed.
    const BuildInputs in = ChoiceInputs(state.range(0));
    for (auto _ : state) {
        const std::string bytes = mailvane::JoinScriptLines(mailvane::BuildHandlerScript(in));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_BuildAndSaveSingle)->Unit(benchmark::kMicrosecond);
// The argument is the recipient count, from 1 up to 1000 entries.
BENCHMARK(BM_BuildAndSaveChoice)
    ->Arg(1)
    ->Arg(10)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateChoice)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace
