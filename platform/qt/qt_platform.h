#pragma once

// The Qt 6 Widgets backend of the platform layer. This header is free of Qt
// so that the program's entry point and the tests need not include it.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "platform/platform.h"
#include "platform/res/dialog_units.h"

namespace lundrove::platform::qt {

// Makes the Qt backend: starts the Qt application on first use (with the
// program's name only), loads the French translation of the standard
// dialogs and reads the program's embedded resource file. Later calls reuse
// the application; each platform owns only the windows it created. The
// first word after the name is the platform's commandLinePath().
[[nodiscard]] std::unique_ptr<Platform> createQtPlatform(int& argc, char** argv);

// As createQtPlatform, reading resources from the given compiled resource
// file bytes instead of the embedded one (tests with small fixtures).
[[nodiscard]] std::unique_ptr<Platform> createQtPlatformWithResources(
    int& argc, char** argv, std::span<const std::byte> resourceFile);

// The dialog base units of the dialog font ("MS Sans Serif" 8 pt, drawn with
// its DejaVu Sans stand-in) as the backend measures them.
[[nodiscard]] res::DialogBaseUnits qtDialogBaseUnits();

}  // namespace lundrove::platform::qt
