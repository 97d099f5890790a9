#pragma once

// The fonts of the Qt backend: DejaVu Sans stands in for the system's sans
// serif faces so that rendering is the same on every machine.

#include <QFont>

namespace lundrove::platform::qt {

// DejaVu Sans 8 pt: the default GUI font.
[[nodiscard]] QFont defaultGuiFont();

// The font of a dialog at its template's point size (8 when none): every
// typeface ("MS Sans Serif", "MS Shell Dlg", ...) maps to the one sans serif
// face that is known to be installed.
[[nodiscard]] QFont dialogFont(int pointSize);

// Fills Qt's font database on a thread of its own, once per process: the
// thread reads the system's font configuration (fontconfig's files and
// caches) while the application connects to the display, then fills the
// database once the application exists, while the first window is built.
// The first text measured waits for what is left instead of doing all of it.
// Started before the application is made.
void startFillingFontDatabase();
// Called once the application exists: the filling may go on.
void letFontDatabaseFill();
// Waits until the configuration is read, so that Qt does not read it a
// second time itself; before the first window.
void awaitFontConfiguration();
// Waits until the filling has ended; before the application's end.
void finishFillingFontDatabase();

}  // namespace lundrove::platform::qt
