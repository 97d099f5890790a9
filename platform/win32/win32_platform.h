#pragma once

// The Win32 backend of the platform layer. This header is free of the system
// headers so that the program's entry point need not include them.

#include <memory>

#include "platform/platform.h"

namespace lundrove::platform::win32 {

// Makes the Win32 backend on the program's own module: its resources (menu,
// dialog, bitmaps, icon, menu keys) are those linked into the executable;
// the first word after the program's name on its command line is the
// platform's commandLinePath(). Window classes registered through one
// platform are removed again when it goes.
[[nodiscard]] std::unique_ptr<Platform> createWin32Platform();

}  // namespace lundrove::platform::win32
