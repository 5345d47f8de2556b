// SPDX-License-Identifier: MIT
// Measures start-up probes in one run: for each, the time from process
// start to the first paint of its window and the peak resident memory, over
// N runs taken in turns, then the medians and the program's ratio to each
// baseline, checked against a target ratio (1.25 unless given).
//   startup_timer [--runs N] [--target RATIO] PROGRAM BASELINE [BASELINE...]
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double PaintMs = 0;
    double PeakMiB = 0;
};

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One start of `program`; nothing when it failed or did not paint in time.
std::optional<Sample> RunOnce(const std::string& program) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 &&
            std::strncmp(*e, "MAILVANE_BENCH_T0_NS=", 21) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    const long long t0 = MonotonicNs();
    env.emplace_back("MAILVANE_BENCH_T0_NS=" + std::to_string(t0));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The platform's chatter would drown the figures; a probe that fails
    // shows up as one that did not report.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
        return std::nullopt;
    }

    std::string text;
    const long long deadline = t0 + 60LL * 1000000000LL;
    bool timedOut = false;
    for (;;) {
        const long long left = (deadline - MonotonicNs()) / 1000000;
        pollfd fd{out[0], POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) {
            timedOut = true;
            break;
        }
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (timedOut) {
        kill(pid, SIGKILL); // did not report in time: ended by its id
        wait4(pid, &status, 0, &usage);
        std::fprintf(stderr, "%s did not paint within 60 s\n", program.c_str());
        return std::nullopt;
    }
    // Its output ended, so it is ending: reap it for its resource usage.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const std::size_t at = text.find("first_paint_ns=");
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s ended without reporting a paint\n", program.c_str());
        return std::nullopt;
    }
    Sample sample;
    sample.PaintMs = std::atoll(text.c_str() + at + 15) / 1e6;
    sample.PeakMiB = usage.ru_maxrss / 1024.0; // ru_maxrss is in KiB
    return sample;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 20;
    double target = 1.25;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc)
            target = std::atof(argv[++i]);
        else
            programs.emplace_back(argv[i]);
    }
    if (programs.size() < 2) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--target RATIO] PROGRAM BASELINE [BASELINE...]\n",
                     argv[0]);
        return 64;
    }
    const std::size_t count = programs.size();
    // One start each to warm the caches, not counted.
    for (const std::string& p : programs)
        if (!RunOnce(p))
            return 1;
    std::vector<std::vector<Sample>> samples(count);
    for (int r = 0; r < runs; ++r)
        for (std::size_t k = 0; k < count; ++k) {
            // Rotate which program goes first so drift hits all alike.
            const std::size_t which = (k + static_cast<std::size_t>(r)) % count;
            const std::optional<Sample> s = RunOnce(programs[which]);
            if (!s)
                return 1;
            samples[which].push_back(*s);
        }
    std::vector<double> paint(count);
    std::vector<double> peak(count);
    for (std::size_t k = 0; k < count; ++k) {
        std::vector<double> ms;
        std::vector<double> mib;
        for (const Sample& s : samples[k]) {
            ms.push_back(s.PaintMs);
            mib.push_back(s.PeakMiB);
        }
        paint[k] = Median(ms);
        peak[k] = Median(mib);
        std::printf("%-20s first paint median %7.1f ms   peak RSS median %6.1f MiB   (%d runs)\n",
                    programs[k].substr(programs[k].find_last_of('/') + 1).c_str(), paint[k],
                    peak[k], runs);
    }
    for (std::size_t k = 1; k < count; ++k) {
        const std::string base = programs[k].substr(programs[k].find_last_of('/') + 1);
        const double paintRatio = paint[0] / paint[k];
        const double peakRatio = peak[0] / peak[k];
        std::printf("against %-20s first paint ratio %.3f (%s), peak RSS ratio %.3f (%s)"
                    " [target <= %.2f]\n",
                    base.c_str(), paintRatio, paintRatio <= target ? "met" : "missed", peakRatio,
                    peakRatio <= target ? "met" : "missed", target);
    }
    return 0;
}
