#pragma once

// The extract-to dialog: a small modeless window with a folder line,
// "&Valider" and "&Annuler". Several may be open at once; each reads its own
// folder line.

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace lundrove::shell {

// The folder the dialog starts with, a path of the system: on Windows
// "C:\", elsewhere the user's home folder and "/" (empty when it is unknown,
// longer than the window takes or no path).
[[nodiscard]] std::string startFolderText();

// The folder as extraction uses it: a text that is not empty and does not
// end in a folder separator gets the system's ("\" on Windows, else "/").
[[nodiscard]] std::string withFolderSeparator(std::string_view folder);

// Opens one more extract-to dialog; confirming it extracts every live row
// into its folder. None when the dialog could not be made.
platform::WindowHandle showExtractToDialog(Shell& shell);

}  // namespace lundrove::shell
