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

// Fills Qt's font database (the system's font configuration and the list of
// its fonts) on a thread of its own, once per process, while the program
// builds its first window: the first text measured then waits for what is
// left of it instead of doing all of it. Called once the application exists.
void startFillingFontDatabase();
// Waits until the filling has ended; before the application's end.
void finishFillingFontDatabase();

}  // namespace lundrove::platform::qt
