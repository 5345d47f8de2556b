// SPDX-License-Identifier: MIT
// Runs copies of selfimage_driver as the program under test and reads the
// log in which every started copy records how it was started.
#pragma once

#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace mailvane::test {

inline std::string DriverPath() {
    return SELFIMAGE_DRIVER_PATH;
}

struct DriverStart {
    int Pid = 0;
    std::string Executable;
    bool QuitRequested = false;
    std::vector<std::string> Parameters;
};

inline std::vector<DriverStart> ReadDriverLog(const std::string& path) {
    std::vector<DriverStart> starts;
    if (!Exists(path))
        return starts;
    // A line still being written (no line end yet) is not a start yet.
    std::string text = ReadFile(path);
    const std::size_t lastEnd = text.rfind('\n');
    text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        if (fields.size() < 3)
            continue;
        DriverStart start;
        start.Pid = std::stoi(fields[0]);
        start.Executable = fields[1];
        start.QuitRequested = fields[2] == "1";
        start.Parameters.assign(fields.begin() + 3, fields.end());
        starts.push_back(start);
    }
    return starts;
}

inline std::string Canonical(const std::string& path) {
    return std::filesystem::canonical(path).string();
}

// A scratch setting for one run of the hand-over: the program's folder, a
// home folder and the driver log, with every process started from either
// folder ended by its id when the test is over.
class HandOverScene {
public:
    HandOverScene() {
        AdoptOrphans();
        folder_ = Canonical(folderDir_.Path());
        home_ = Canonical(homeDir_.Path());
        options_.SetEnv["MAILVANE_DRIVER_LOG"] = logDir_.File("starts.log");
        options_.SetEnv["HOME"] = home_;
    }
    ~HandOverScene() { EndAll(); }
    HandOverScene(const HandOverScene&) = delete;
    HandOverScene& operator=(const HandOverScene&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& Home() const { return home_; }
    std::string InFolder(const std::string& name) const { return folder_ + "/" + name; }
    ProcessOptions& Options() { return options_; }
    std::vector<DriverStart> Starts() const { return ReadDriverLog(logDir_.File("starts.log")); }

    // Waits until a start of `executable` with exactly these parameters
    // has been logged; returns it (Pid 0 when it did not show up).
    DriverStart WaitForStart(const std::string& executable,
                             const std::vector<std::string>& parameters) const {
        DriverStart found;
        WaitUntil([&] {
            for (const DriverStart& start : Starts()) {
                if (start.Executable == executable && start.Parameters == parameters) {
                    found = start;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The start logged by the process with that id (Pid 0 when none).
    DriverStart StartOf(int pid) const {
        for (const DriverStart& start : Starts()) {
            if (start.Pid == pid)
                return start;
        }
        return {};
    }

    // The one start of `executable` logged so far (Pid 0 when there is
    // none, or more than one).
    DriverStart OnlyStartOf(const std::string& executable) const {
        DriverStart found;
        int count = 0;
        for (const DriverStart& start : Starts()) {
            if (start.Executable == executable) {
                found = start;
                ++count;
            }
        }
        return count == 1 ? found : DriverStart{};
    }

    // Forgets the starts logged so far (every logging process has ended).
    void ClearStarts() { WriteFile(logDir_.File("starts.log"), ""); }

    void EndAll() {
        EndProcessesRunningFrom(folder_);
        EndProcessesRunningFrom(home_);
    }

private:
    TempDir folderDir_;
    TempDir homeDir_;
    TempDir logDir_;
    std::string folder_;
    std::string home_;
    ProcessOptions options_;
};

} // namespace mailvane::test
