// SPDX-License-Identifier: MIT
// The built-in picture tests, run by app_test's main beside the window
// tests.
#pragma once

#include <QObject>
#include <memory>

namespace mailvane::test {

std::unique_ptr<QObject> MakeIconsTest();

} // namespace mailvane::test
