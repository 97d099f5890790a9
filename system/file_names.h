#pragma once

#include <string_view>

namespace lundrove::system {

// Failures of the file layer that no errno value names, returned where an
// errno value would be. A name the system keeps for a device: on Windows
// "CON", "nul.txt", "COM1" and the like, in any folder.
inline constexpr int kDeviceNameError = 0x10001;
// A name the system does not allow: on Windows one that holds <>"|?* or a
// ":" other than a drive's, which would name a stream of another file.
inline constexpr int kForbiddenNameError = 0x10002;

// Whether Windows takes the path part `part` (UTF-8) for one of its devices:
// CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 (also with the superscript digits
// it takes), CONIN$, CONOUT$ and CLOCK$, in any case, whatever follows a dot,
// spaces before the dot included ("nul .txt").
[[nodiscard]] bool isWindowsDeviceName(std::string_view part);

// Why this system would not keep `name` (one part of a path, UTF-8) as the
// name of a file: kDeviceNameError or kForbiddenNameError on Windows; 0 when
// it would, and always on the other systems.
[[nodiscard]] int fileNameError(std::string_view name);

}  // namespace lundrove::system
