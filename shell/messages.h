#pragma once

// Every message box of the program: the texts (Windows-1252, trailing spaces
// included) and the calls that show them. Boxes are kept over the main
// window, which keeps working while one is open (the platform's boxes block
// no window, not even their owner).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failure.h"
#include "engine/output_names.h"
#include "shell/shell.h"

namespace lundrove::shell {

// Fixed texts.
inline constexpr std::string_view kClearConfirmationText =
    "Etes-vous s\xFBr de vouloir supprimer tous les fichiers du pak ?           ";
inline constexpr std::string_view kNotAnArchiveText =
    "Erreur 01:  Le fichier ouvert n'est pas un fichier pak valide !            ";
inline constexpr std::string_view kNoFilesText =
    "Erreur 02: Le fichier pak ne poss\xE8"
    "de aucuns fichiers !            ";

// Box types.
inline constexpr std::uint32_t kQuestionBox = platform::MB_YESNO | platform::MB_ICONQUESTION;
inline constexpr std::uint32_t kErrorBox = platform::MB_OK | platform::MB_ICONEXCLAMATION;
inline constexpr std::uint32_t kAboutBox = platform::MB_OK | platform::MB_ICONINFORMATION;

// The stored name of a row of the table; empty when there is no such row.
[[nodiscard]] std::string rowName(const Shell& shell, int row);

// The question before a build replaces an archive that another program
// changed, for the archive of this title.
[[nodiscard]] std::string changedArchiveText(std::string_view archiveTitle);

// The close confirmation for the archive of this title (shown whole).
[[nodiscard]] std::string closeConfirmationText(std::string_view archiveTitle);

// The contact address of the About box, a build setting.
[[nodiscard]] std::string_view contactAddress();
[[nodiscard]] std::string aboutText();

// The error boxes from "Erreur 03:" onward, one number per kind of trouble.
enum class ErrorNumber : int {
  kCannotOpen = 3,      // a file that cannot be opened or read
  kTooManyFiles = 4,    // an archive with more rows than the table holds
  kDamagedEntries = 5,  // a warning: the archive opened with damaged rows
  kCannotAdd = 6,       // a file that cannot be added
  kBuildFailed = 7,     // the archive file could not be written
  kExtractFailed = 8,   // files skipped or damaged by an extraction
  kUnusablePath = 9,    // a path or name not in Windows-1252, or too long
  kNotesFile = 10,      // the notes file can be neither opened nor created
  kNoEditor = 11,       // the text editor cannot be started
  kCannotStart = 12,    // the program's own resources are missing or broken
  kNoSelection = 13,    // a command on the selected line while none is selected
};

// Why a file operation failed, in French, from the system's error number;
// empty for 0.
[[nodiscard]] std::string systemReason(int osError);
// The cause of an engine failure, in French (no trailing punctuation).
[[nodiscard]] std::string failureCause(const engine::Failure& failure);
// A path as it can be shown in a box: bytes that Windows-1252 lacks become
// "?".
[[nodiscard]] std::string shownPath(std::string_view path);

[[nodiscard]] std::string cannotOpenText(const engine::Failure& failure);
[[nodiscard]] std::string tooManyFilesText(std::string_view path, std::uint32_t records);
[[nodiscard]] std::string damagedEntriesText(int damagedRows);
[[nodiscard]] std::string cannotAddText(const engine::Failure& failure);
// The add box for a file at `path` whose `title` (both the system's) holds a
// character Windows-1252 lacks, which no entry name can hold: the first such
// character is named by its code ("U+03A9" for "\u03a9.txt").
[[nodiscard]] std::string titleNotInWin1252Text(std::string_view path, std::string_view title);
// `name` is the name of the row the failure concerns, empty when none.
[[nodiscard]] std::string buildFailedText(const engine::Failure& failure, std::string_view name);
// One line per failure, each with the row's name; long lists are cut with a
// line giving how many more there are. A row whose name gives no file says
// why (`nameProblem`).
struct ExtractFailureLine {
  std::string name;
  engine::Failure failure;
  engine::NameProblem nameProblem = engine::NameProblem::kNone;
};
// Why a row's name gives no file, in French; empty for kNone and for a
// character outside Windows-1252, which the failure's cause already says.
[[nodiscard]] std::string nameProblemReason(engine::NameProblem problem);
// A row whose file a later row of the same title replaced, with both names.
struct ReplacedLine {
  std::string name;
  int row = -1;
  std::string byName;
  int byRow = -1;
};
// The end-of-extraction box: the failures, then the replaced rows; each
// list is cut as above.
[[nodiscard]] std::string extractFailedText(const std::vector<ExtractFailureLine>& lines,
                                            const std::vector<ReplacedLine>& replaced = {});
// The build box for a path box left empty.
[[nodiscard]] std::string emptyBuildPathText();
[[nodiscard]] std::string noSelectionText();
// `path` may be empty when the chosen name is not known (a refused dialog).
[[nodiscard]] std::string unusablePathText(std::string_view path);
[[nodiscard]] std::string notesFileText(int osError);
// `notesPath` is the notes file's full path, for the user to open by hand.
[[nodiscard]] std::string noEditorText(std::string_view notesPath);
[[nodiscard]] std::string cannotStartText();

// Showing the boxes. The confirmations return whether the answer was Yes (a
// box that could not be shown counts as No).
[[nodiscard]] bool askCloseConfirmation(Shell& shell);
[[nodiscard]] bool askClearConfirmation(Shell& shell);
// Whether to replace the archive that another program changed since this one
// opened or wrote it.
[[nodiscard]] bool askReplaceChangedArchive(Shell& shell);
void showNotAnArchive(Shell& shell);
void showNoFiles(Shell& shell);
void showAbout(Shell& shell);
void showError(Shell& shell, std::string_view text);

// The box for an engine failure met while doing `operation`: a path or name
// problem gets the path box, the rest the operation's own box.
void showFailure(Shell& shell, ErrorNumber operation, const engine::Failure& failure);

}  // namespace lundrove::shell
