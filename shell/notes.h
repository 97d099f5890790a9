#pragma once

// The personal notes: "Notes.txt" in the current folder, opened in the
// desktop's text editor.

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace lundrove::shell {

inline constexpr std::string_view kNotesFileName = "Notes.txt";
inline constexpr std::string_view kNotesFirstText = "Ecrivez vos notes dans ce fichier...";

// The outcome of making sure the notes file exists.
struct NotesFile {
  bool ready = false;
  int osError = 0;  // why it could be neither opened nor created
};

// Keeps "Notes.txt" when it can be opened; otherwise creates it holding
// exactly kNotesFirstText. Never writes over or through anything already at
// that name; a file it could not write in full is removed again.
[[nodiscard]] NotesFile prepareNotesFile();

// The full path of "Notes.txt" in the current folder, as a box shows it.
[[nodiscard]] std::string notesFullPath();

// The notes button: prepares the file and starts the editor on it, telling
// the user in a box when either fails, at once or once the desktop's opener
// has said so; the box names the file's full path.
void openNotes(Shell& shell);

}  // namespace lundrove::shell
