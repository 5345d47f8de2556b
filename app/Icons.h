// SPDX-License-Identifier: MIT
// The pictures on the windows' buttons and the program's own icon: taken
// from the desktop's icon theme when it has them, else the copies built
// into the program, so a desktop without such a theme still shows them.
#pragma once

#include <QIcon>

namespace mailvane {

// The id the desktop knows the program by: the desktop entry's file name
// (without ".desktop"), the AppStream id and the icon's name.
inline constexpr const char* kApplicationId = "org.mailvane.Mailvane";

// A freedesktop.org icon name ("document-save", "edit-copy", ...) from the
// current theme, falling back to the built-in picture of that name.
QIcon ThemeIcon(const char* name);

// The program's icon, from the theme when installed, else built in.
QIcon ApplicationIcon();

// The built-in pictures alone: those of the button icon `name` (16 and 32
// pixels) and the program's icon (48, 128 and 256). A picture file is read
// when the icon is first drawn at a size it serves, never before.
QIcon BuiltInButtonIcon(const char* name);
QIcon BuiltInApplicationIcon();

} // namespace mailvane
