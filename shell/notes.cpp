// The personal notes file and its editor.
#include "shell/notes.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>
#include <string>

#include "shell/messages.h"
#include "shell/window_paths.h"
#include "system/file.h"

namespace lundrove::shell {

NotesFile prepareNotesFile() {
  const std::string name(kNotesFileName);
  // Only a regular file opens (a folder, a pipe or a device is refused
  // without waiting on it); what is missing is created below.
  system::File file;
  int openError = file.openRead(name);
  if (openError == 0) {
    // Only a readable file counts.
    std::array<std::byte, 1> probe{};
    const system::IoResult read = file.readAt(0, probe);
    file.close();
    if (read.osError == 0) {
      return {true, 0};
    }
    openError = read.osError;
  }

  // Created only where nothing stands, so a link or an unreadable file is
  // never written through or emptied.
  const int createError = file.createExclusive(name);
  if (createError != 0) {
    return {false, createError == EEXIST ? openError : createError};
  }
  const auto bytes = std::as_bytes(std::span(kNotesFirstText.data(), kNotesFirstText.size()));
  int writeError = file.writeAll(bytes);
  if (writeError == 0) {
    writeError = file.sync();
  }
  file.close();
  if (writeError != 0) {
    (void)system::removeFile(name);
    return {false, writeError};
  }
  return {true, 0};
}

std::string notesFullPath() {
  const std::string name(kNotesFileName);
  std::string absolute;
  if (system::absolutePath(name, absolute) != 0) {
    return name;
  }
  // A folder Windows-1252 cannot show keeps its other characters.
  return windowPathOf(absolute);
}

void openNotes(Shell& shell) {
  const NotesFile notes = prepareNotesFile();
  if (!notes.ready) {
    showError(shell, notesFileText(notes.osError));
    return;
  }
  // Named in full in the box, so that the user can open it by hand; the
  // folder as it is now, before any dialog moves it.
  const std::string path = notesFullPath();
  Shell* const target = &shell;
  if (!shell.platform.openInTextEditor(
          kNotesFileName, [target, path] { showError(*target, noEditorText(path)); })) {
    showError(shell, noEditorText(path));
  }
}

}  // namespace lundrove::shell
