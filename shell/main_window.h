#pragma once

#include "shell/shell.h"

namespace lundrove::shell {

// The top-left corner that centres a window of this outer size on the
// screen, dividing with truncation toward zero.
[[nodiscard]] platform::Size centredOrigin(platform::Size screen, platform::Size window);

// Start-up: classes, the centred main window with its menu and icon, the
// pictures, the background control and the counter cells, then the splash
// picture. False when something could not be made (nothing is shown then).
[[nodiscard]] bool startUp(Shell& shell);

// 1 shows the splash picture, 2 the work background; other values do nothing.
void setBackground(Shell& shell, int which);

// Opens the file named on the command line, if any, as "&Ouvrir un PAK"
// would; for the window just started.
void openCommandLineFile(Shell& shell);

// Start-up, the command line's file and the message loop; the loop's quit
// code.
[[nodiscard]] int runProgram(platform::Platform& platform);

}  // namespace lundrove::shell
