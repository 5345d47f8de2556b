// SPDX-License-Identifier: MIT
// The test of the files a run of the program leaves, run by app_test's main
// beside the window tests (Linux tree: it runs the probe as a process).
#pragma once

#include <QObject>
#include <memory>

namespace mailvane::test {

std::unique_ptr<QObject> MakeProgramFilesTest();

} // namespace mailvane::test
