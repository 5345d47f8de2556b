// SPDX-License-Identifier: MIT
// Runs several Qt Test objects as one test executable: "-functions" lists
// the functions of all of them, a function name given on the command line
// runs the one object that has it, and no names run every object. A test
// that skips with MAILVANE_QSKIP makes a named run exit with 77, which CTest
// reports as skipped (a plain QSKIP exits with 0, taken as passed).
#pragma once

#include <QObject>
#include <QTest>
#include <vector>

namespace mailvane::test {

// Exit code CTest takes for a skipped test.
inline constexpr int kSkippedExitCode = 77;

// Returns the number of failed tests (QTest::qExec's result), summed; or
// kSkippedExitCode when functions were named, none failed and one skipped.
int RunTestObjects(const std::vector<QObject*>& objects, int argc, char** argv);

// Records that the running test skips.
void NoteSkipped();

} // namespace mailvane::test

#define MAILVANE_QSKIP(reason)                                                                     \
    do {                                                                                           \
        mailvane::test::NoteSkipped();                                                             \
        QSKIP(reason);                                                                             \
    } while (false)
