// SPDX-License-Identifier: MIT
// The test objects of app_test, one per window or concern; its main runs
// them together (TestObjects.h), with the branding tests beside them.
#pragma once

#include <QObject>
#include <memory>

namespace mailvane::test {

std::unique_ptr<QObject> MakeMainWindowTest();
std::unique_ptr<QObject> MakeBuildFromWindowTest();
std::unique_ptr<QObject> MakeRecipientWindowTest();
std::unique_ptr<QObject> MakeFieldsWindowTest();
std::unique_ptr<QObject> MakeRobotsWindowTest();
std::unique_ptr<QObject> MakeSendingWindowTest();
std::unique_ptr<QObject> MakeProgramStartTest();
std::unique_ptr<QObject> MakeIconsTest();
std::unique_ptr<QObject> MakeLiveCheckWindowTest();
std::unique_ptr<QObject> MakeLiveCheckButtonTest();
std::unique_ptr<QObject> MakeKeyboardTest();
// Runs the probe program, which the Windows build leaves out.
std::unique_ptr<QObject> MakeProgramFilesTest();

} // namespace mailvane::test
