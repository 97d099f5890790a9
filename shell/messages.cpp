// The program's message boxes: their texts and how they are shown.
#include "shell/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>

#include "engine/pak_format.h"
#include "shell/window_paths.h"
#include "system/file_names.h"
#include "system/win1252.h"

#ifndef LUNDROVE_CONTACT_ADDRESS
// This default applies only when the build does not define the macro itself. A build that does
// must give a string literal, because contactAddress returns a view of it that has to stay valid
// for the whole run.
#define LUNDROVE_CONTACT_ADDRESS "lundrove@example.org"
#endif

namespace lundrove::shell {
namespace {

// The error boxes pad their first line as the first two do.
constexpr std::string_view kPadding = "            ";

// An extraction report lists at most this many files, failed and replaced
// together; the rest are counted.
constexpr std::size_t kMaxListedFailures = 20;

// Pads the number to two digits: kCannotOpen (3) gives "Erreur 03: " and kNotesFile (10) gives
// "Erreur 10: ". Numbers 01 and 02 do not come through here; they are written out in the fixed
// texts kNotAnArchiveText and kNoFilesText, so the enumeration starts at 3.
std::string numbered(ErrorNumber number) {
  const int value = static_cast<int>(number);
  std::string text = "Erreur ";
  if (value < 10) {
    text += '0';
  }
  text += std::to_string(value);
  text += ": ";
  return text;
}

// Expects text already in Windows-1252. A path in the system's own form goes through windowPathOf
// first, as fileFailureText does; shownPath then only replaces bytes that cannot be shown.
std::string quoted(std::string_view text) {
  return "\"" + shownPath(text) + "\"";
}

// "1 fichier endommagé", "3 fichiers endommagés".
std::string countOf(long long count, std::string_view singular, std::string_view plural) {
  // French uses the singular for zero as well as for one, so the plural starts at 2.
  return std::to_string(count) + " " + std::string(count > 1 ? plural : singular);
}

// The text with the system's reason in brackets when there is one.
std::string withReason(std::string text, int osError) {
  // systemReason gives an empty text for 0, which keeps empty brackets out of failures that have
  // no system error.
  const std::string reason = systemReason(osError);
  if (!reason.empty()) {
    text += " (" + reason + ")";
  }
  return text;
}

// Joins the step that failed with the system's explanation: kCannotOpen with EACCES reads
// "impossible d'ouvrir le fichier (accès refusé)". It adds no full stop, because callers continue
// the sentence.
std::string causeWithReason(const engine::Failure& failure) {
  return withReason(failureCause(failure), failure.osError);
}

// A box about one file: what could not be done to it, then why.
std::string fileFailureText(ErrorNumber number, std::string_view what,
                            const engine::Failure& failure) {
  return numbered(number) + std::string(what) + " " + quoted(windowPathOf(failure.path)) + " !" +
         std::string(kPadding) + "\n" + causeWithReason(failure) + ".";
}

}  // namespace

// showFailure passes failure.row here unchecked, so the test below is what keeps row() from being
// asked for a line the table does not hold. The name is returned as a string of its own and stays
// valid if the table changes afterwards.
std::string rowName(const Shell& shell, int row) {
  if (!shell.state->table().holds(row)) {
    return {};
  }
  return std::string(engine::entryName(shell.state->table().row(row).entry));
}

std::string closeConfirmationText(std::string_view archiveTitle) {
  std::string text = "Etes-vous s\xFBr de vouloir fermer le fichier pak \"";
  text += archiveTitle;
  text += "\"?";
  text.append(14, ' ');
  return text;
}

std::string changedArchiveText(std::string_view archiveTitle) {
  std::string text = "Le fichier pak \"";
  text += archiveTitle;
  text +=
      "\" a \xE9t\xE9 modifi\xE9 par un autre programme depuis son ouverture. Voulez-vous le "
      "remplacer ?";
  text.append(14, ' ');
  return text;
}

std::string_view contactAddress() {
  return LUNDROVE_CONTACT_ADDRESS;
}

std::string aboutText() {
  std::string text = "Programm\xE9 par l'\xE9quipe Lundrove, 2026";
  text.append(15, ' ');
  text += "\n";
  text += "       Editeur / Extracteur de fichiers Pak.\n";
  text += "\n";
  text += "          E-Mail:  ";
  text += contactAddress();
  return text;
}

// The number must be an errno value or one of the two codes from system/file_names.h, not a Win32
// GetLastError code. Both kinds are small integers that would be confused silently: Win32's
// "access denied" is 5, which is EIO here. The phrases start in lower case and have no full stop
// because withReason puts them in brackets.
std::string systemReason(int osError) {
  switch (osError) {
    case 0:
      return {};
    case ENOENT:
      return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM:
      return "acc\xE8s refus\xE9";
    case ENOSPC:
      return "disque plein";
#ifdef EDQUOT  // not a Windows error
    case EDQUOT:
      return "quota de disque d\xE9pass\xE9";
#endif
    case EFBIG:
      return "fichier trop grand";
    case EISDIR:
      return "c'est un dossier";
    case EINVAL:
      // What the program itself gives for a pipe, a device or a socket.
      return "ce n'est pas un fichier ordinaire";
    case ENOTDIR:
      return "une partie du chemin n'est pas un dossier";
    case EROFS:
      return "disque en lecture seule";
    case EIO:
      // The literal is cut after the escape because a hexadecimal escape takes in every hex digit
      // that follows. Unbroken, the "c" of "criture" would be read as part of it, giving 0xE9C,
      // which does not fit in a char. The other split literals have the same reason, with a
      // following "c", "e" or "d".
      return "erreur de lecture ou d'\xE9"
             "criture sur le disque";
    case ENAMETOOLONG:
      return "nom trop long";
    case EEXIST:
      return "un fichier de ce nom existe d\xE9j\xE0";
    case ELOOP:
      return "trop de liens symboliques";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case EBUSY:
      return "fichier occup\xE9";
    case EXDEV:
      return "dossiers sur des disques diff\xE9rents";
    // This code and the next travel in the same int as the errno values. They must differ from
    // every case above, or the switch does not compile.
    case system::kDeviceNameError:
      return "nom r\xE9serv\xE9 \xE0 un p\xE9riph\xE9rique de Windows";
    case system::kForbiddenNameError:
      return "nom de fichier refus\xE9 par Windows";
    default:
      return "erreur syst\xE8me " + std::to_string(osError);
  }
}

std::string failureCause(const engine::Failure& failure) {
  using engine::FailureKind;
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // newly added kind that has no text yet.
  switch (failure.kind) {
    case FailureKind::kNone:
      return "aucune erreur";
    case FailureKind::kCannotOpen:
      return "impossible d'ouvrir le fichier";
    case FailureKind::kNotAnArchive:
      return "ce n'est pas un fichier pak valide";
    case FailureKind::kTooManyRows:
      // The 8000 here, in the next case and in tooManyFilesText is plain text, not derived from
      // kMaxRows; changing that limit means changing these sentences too.
      return "le fichier pak contient plus de 8000 fichiers";
    case FailureKind::kTableFull:
      return "le fichier pak contient d\xE9j\xE0 8000 fichiers";
    case FailureKind::kFileTooLarge:
      return "le fichier fait 2 Go ou plus";
    case FailureKind::kPathTooLong:
      return "le chemin d\xE9passe 259 caract\xE8res";
    case FailureKind::kNameNotRepresentable:
      return "le nom contient un caract\xE8re hors du jeu Windows-1252";
    case FailureKind::kCannotCreate:
      return "impossible de cr\xE9"
             "er le fichier";
    case FailureKind::kWriteFailed:
      return "l'\xE9"
             "criture du fichier a \xE9"
             "chou\xE9";
    case FailureKind::kReadFailed:
      return "la lecture du fichier a \xE9"
             "chou\xE9";
    case FailureKind::kSourceShort:
      return "le fichier d'origine est plus court que pr\xE9vu";
    case FailureKind::kArchiveTooLarge:
      return "le fichier pak d\xE9passerait 2 Go";
    case FailureKind::kNoArchiveData:
      return "ses donn\xE9"
             "es ne sont plus dans aucun fichier";
    case FailureKind::kOutputIsSource:
      return "il serait \xE9"
             "crit sur le fichier pak ouvert ou sur un fichier \xE0 lire";
    case FailureKind::kUnusableTitle:
      return "son nom ne donne pas de nom de fichier utilisable";
    case FailureKind::kNoSuchRow:
      return "aucun fichier n'est s\xE9lectionn\xE9";
    case FailureKind::kSourceReplaced:
      return "un autre fichier a pris sa place depuis son ajout";
    case FailureKind::kReadOnly:
      return "le fichier est en lecture seule";
    case FailureKind::kNotDurable:
      return "son dossier n'a pas pu \xEAtre synchronis\xE9";
  }
  // Reached only by a value that matches none of the cases above.
  return "erreur inconnue";
}

std::string shownPath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  for (const char c : path) {
    // The cast matters where plain char is signed: the byte 0xE9 would otherwise arrive as a
    // negative number instead of 233.
    const bool defined = system::win1252ToCodePoint(static_cast<unsigned char>(c)).has_value();
    // A zero byte is replaced too, since an interface that takes C strings would end the text
    // there. Each byte gives exactly one byte, so the length does not change.
    shown.push_back(defined && c != '\0' ? c : '?');
  }
  return shown;
}

std::string cannotOpenText(const engine::Failure& failure) {
  return fileFailureText(ErrorNumber::kCannotOpen, "Impossible d'ouvrir le fichier", failure);
}

// The path is quoted without windowPathOf, so the caller passes it already in the window's form.
// The same holds for unusablePathText and noEditorText, while the texts built from a Failure
// convert its path themselves.
std::string tooManyFilesText(std::string_view path, std::uint32_t records) {
  return numbered(ErrorNumber::kTooManyFiles) + "Le fichier pak " + quoted(path) + " contient " +
         std::to_string(records) + " fichiers, le programme n'en g\xE8re pas plus de 8000 !" +
         std::string(kPadding);
}

std::string damagedEntriesText(int damagedRows) {
  return numbered(ErrorNumber::kDamagedEntries) + "Le fichier pak contient " +
         countOf(damagedRows, "fichier endommag\xE9", "fichiers endommag\xE9s") + " !" +
         std::string(kPadding) +
         "\nLeurs donn\xE9"
         "es manquent ou sortent du fichier ; le pak est ouvert quand m\xEAme.";
}

std::string cannotAddText(const engine::Failure& failure) {
  return fileFailureText(ErrorNumber::kCannotAdd, "Impossible d'ajouter le fichier", failure);
}

namespace {

// "U+03A9": the code of the one character of the UTF-8 `character`.
std::string characterCode(std::string_view character) {
  // Text that is not valid UTF-8 has no code to show, so the box gets "?" instead.
  const std::optional<std::u16string> units = system::utf8ToUtf16(character);
  if (!units || units->empty()) {
    return "?";
  }
  char32_t code = (*units)[0];
  // Two units are taken as a surrogate pair, which is why the argument must be a single character:
  // two ordinary characters would be merged the same way. For D83D DE00 the first gives 0x3D << 10
  // = 0xF400, the second 0x200, and with 0x10000 the sum is 0x1F600.
  if (units->size() == 2) {
    code = 0x10000 + ((code - 0xD800) << 10) + ((*units)[1] - 0xDC00u);
  }
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string hex;
  // Digits come out lowest first and are inserted at the front. The size test pads to four: 0x3A9
  // yields 9, A, 3 and then 0, so "03A9", while 0x1F600 runs on to five digits.
  for (; code != 0 || hex.size() < 4; code >>= 4) {
    hex.insert(hex.begin(), kDigits[code & 0xF]);
  }
  return "U+" + hex;
}

}  // namespace

std::string titleNotInWin1252Text(std::string_view path, std::string_view title) {
  // The title is searched rather than the path, since the title is what the entry name would hold;
  // a folder with such a character is not the cause reported here.
  const std::optional<std::string> character = system::firstCharacterNotInWin1252(title);
  return numbered(ErrorNumber::kCannotAdd) + "Impossible d'ajouter le fichier " +
         quoted(windowPathOf(path)) + " !" + std::string(kPadding) +
         "\nSon nom contient le caract\xE8re " + (character ? characterCode(*character) : "?") +
         ", hors du jeu Windows-1252 des noms du fichier pak.";
}

std::string buildFailedText(const engine::Failure& failure, std::string_view name) {
  // Must come before the general text, whose last sentence says that the file on disk was not
  // modified. For this kind that would be false.
  if (failure.kind == engine::FailureKind::kNotDurable) {
    // The new file is in place: only its surviving a power cut is in doubt.
    return numbered(ErrorNumber::kBuildFailed) + "Le fichier pak a \xE9t\xE9 \xE9" + "crit, mais " +
           causeWithReason(failure) + " : " + quoted(windowPathOf(failure.path)) +
           ".\nUne coupure de courant pourrait ramener l'ancien fichier pak.";
  }
  std::string text = numbered(ErrorNumber::kBuildFailed) +
                     "Le fichier pak n'a pas pu \xEAtre cr\xE9\xE9 !" + std::string(kPadding) +
                     "\n" + causeWithReason(failure);
  // Rows count from 0 and a negative row means that the failure concerns no row. The user sees
  // lines counted from 1, so row 4 is shown as "ligne 5".
  if (failure.row >= 0) {
    text += ", fichier " + quoted(name) + " (ligne " + std::to_string(failure.row + 1) + ")";
  }
  if (!failure.path.empty()) {
    text += " : " + quoted(windowPathOf(failure.path));
  }
  // True only for failures met before the old archive is replaced. A kind reported after that
  // point needs its own return above, as kNotDurable has.
  text += ".\nLe fichier pak sur le disque n'a pas \xE9t\xE9 modifi\xE9.";
  return text;
}

namespace {

// "fichier" or "fichiers" after a count, with the verb's two forms.
std::string countedFiles(std::size_t count, std::string_view singular, std::string_view plural) {
  // The verb agrees with the count: with "n'a pas pu" and "n'ont pas pu", 1 gives "1 fichier n'a
  // pas pu" and 3 gives "3 fichiers n'ont pas pu".
  return countOf(static_cast<long long>(count), "fichier " + std::string(singular),
                 "fichiers " + std::string(plural));
}

// "... et 5 autres." for the lines left out of a list.
std::string leftOut(std::size_t count) {
  return count > 0 ? "\n... et " + std::to_string(count) + " autres." : std::string();
}

std::string failureLines(const std::vector<ExtractFailureLine>& lines, std::size_t room) {
  std::string text;
  // Taking the smaller value also keeps the subtraction in the return from wrapping around, as
  // both sizes are unsigned. With a room of 0 no line is listed and leftOut counts them all.
  const std::size_t listed = std::min(lines.size(), room);
  for (std::size_t i = 0; i < listed; ++i) {
    const ExtractFailureLine& line = lines[i];
    text += "\n";
    if (!line.name.empty()) {
      text += quoted(line.name) + " : ";
    }
    text += causeWithReason(line.failure);
    // Empty unless the row's name itself was the trouble, so other failures get no second pair of
    // brackets.
    if (const std::string why = nameProblemReason(line.nameProblem); !why.empty()) {
      text += " (" + why + ")";
    }
    // Tells the user whether to expect a file: a source that ended early is announced as an
    // incomplete file, and every other failure as a skipped one.
    if (line.failure.kind == engine::FailureKind::kSourceShort) {
      text += ", fichier incomplet";
    } else {
      text += ", fichier ignor\xE9";
    }
  }
  return text + leftOut(lines.size() - listed);
}

// The line number tells apart two rows that carry the same name, which the quoted name alone could
// not do in a list of replaced files.
std::string rowLabel(std::string_view name, int row) {
  return quoted(name) + " (ligne " + std::to_string(row + 1) + ")";
}

std::string replacedLines(const std::vector<ReplacedLine>& lines, std::size_t room) {
  std::string text;
  const std::size_t listed = std::min(lines.size(), room);
  for (std::size_t i = 0; i < listed; ++i) {
    const ReplacedLine& line = lines[i];
    // Both rows must be filled in by the caller: the default of -1 would be shown as "ligne 0".
    text += "\n" + rowLabel(line.name, line.row) + " : remplac\xE9 par " +
            rowLabel(line.byName, line.byRow);
  }
  return text + leftOut(lines.size() - listed);
}

std::string replacedHeading(std::size_t count) {
  return countedFiles(count, "a \xE9t\xE9 remplac\xE9", "ont \xE9t\xE9 remplac\xE9s") +
         " par un fichier de m\xEAme nom";
}

}  // namespace

std::string nameProblemReason(engine::NameProblem problem) {
  using engine::NameProblem;
  switch (problem) {
    case NameProblem::kNone:
    case NameProblem::kNotWindows1252:
      return {};
    case NameProblem::kAbsolute:
      return "chemin absolu";
    case NameProblem::kDriveLetter:
      return "il commence par une lettre de lecteur";
    case NameProblem::kControlCharacter:
      return "il contient un caract\xE8re de contr\xF4le";
    case NameProblem::kDotDotPart:
      return "il d\xE9signe le dossier parent \"..\"";
    case NameProblem::kNoFile:
      return "nom vide";
    case NameProblem::kWindowsDevice:
      return "nom r\xE9serv\xE9 \xE0 un p\xE9riph\xE9rique de Windows";
    case NameProblem::kWindowsTrailingDotOrSpace:
      return "il finit par un point ou un espace, que Windows retire des noms de fichier";
    case NameProblem::kWindowsReservedCharacter:
      return "il contient un caract\xE8re refus\xE9 par Windows dans les noms de fichier";
  }
  return {};
}

std::string extractFailedText(const std::vector<ExtractFailureLine>& lines,
                              const std::vector<ReplacedLine>& replaced) {
  // At least one of the two lists must hold something. With both empty, the branch below would
  // announce "0 fichier a été remplacé".
  std::string text = numbered(ErrorNumber::kExtractFailed);
  if (lines.empty()) {
    // Every file was written; some were then written over by a later one.
    return text + replacedHeading(replaced.size()) + " !" + std::string(kPadding) +
           replacedLines(replaced, kMaxListedFailures);
  }
  text += countedFiles(lines.size(), "n'a pas pu", "n'ont pas pu") + " \xEAtre extrait" +
          (lines.size() > 1 ? "s" : "") + " correctement !" + std::string(kPadding) +
          failureLines(lines, kMaxListedFailures);
  if (!replaced.empty()) {
    // The two lists share one budget of lines, so that the box fits a screen.
    const std::size_t room = kMaxListedFailures - std::min(lines.size(), kMaxListedFailures);
    // With 15 failures and 8 replaced rows, room is 5: five rows are listed, then "... et 3
    // autres." With 25 failures, 20 are listed and room is 0, so the replaced rows appear only as
    // counts, in the heading and in the closing line.
    text += "\n" + replacedHeading(replaced.size()) + " :" + replacedLines(replaced, room);
  }
  return text;
}

// Shares its number and first line with buildFailedText but takes no Failure, as there is no path
// or cause to report beyond the empty box.
std::string emptyBuildPathText() {
  return numbered(ErrorNumber::kBuildFailed) + "Le fichier pak n'a pas pu \xEAtre cr\xE9\xE9 !" +
         std::string(kPadding) +
         "\nLa case \"Fichier Pak\" est vide : indiquez-y le chemin du fichier \xE0 cr\xE9"
         "er.\nLe fichier pak sur le disque n'a pas \xE9t\xE9 modifi\xE9.";
}

std::string noSelectionText() {
  return numbered(ErrorNumber::kNoSelection) +
         "Aucun fichier n'est s\xE9lectionn\xE9 dans la liste !" + std::string(kPadding) +
         "\nCliquez sur un fichier de la liste, puis recommencez.";
}

std::string unusablePathText(std::string_view path) {
  std::string text = numbered(ErrorNumber::kUnusablePath);
  if (path.empty()) {
    text += "Le nom de fichier choisi ne peut pas \xEAtre utilis\xE9 !";
  } else {
    text += "Le chemin " + quoted(path) + " ne peut pas \xEAtre utilis\xE9 !";
  }
  // Both possible causes are named because showFailure sends kPathTooLong and
  // kNameNotRepresentable here alike, and the text is not told which one it was.
  text += std::string(kPadding) +
          "\nIl contient un caract\xE8re hors du jeu Windows-1252 ou d\xE9passe 259 "
          "caract\xE8res.";
  return text;
}

std::string notesFileText(int osError) {
  const std::string text = numbered(ErrorNumber::kNotesFile) +
                           "Impossible d'ouvrir ou de cr\xE9"
                           "er le fichier \"Notes.txt\" !" +
                           std::string(kPadding) + "\nDossier courant inutilisable";
  // The full stop is added after the reason so that it follows the brackets: ENOSPC ends the box
  // with "Dossier courant inutilisable (disque plein)."
  return withReason(text, osError) + ".";
}

std::string cannotStartText() {
  return numbered(ErrorNumber::kCannotStart) +
         "Le programme ne peut pas d\xE9marrer, ses ressources sont incompl\xE8tes !" +
         std::string(kPadding);
}

std::string noEditorText(std::string_view notesPath) {
  return numbered(ErrorNumber::kNoEditor) +
         "Impossible de lancer l'\xE9"
         "diteur de texte pour ouvrir \"Notes.txt\" !" +
         std::string(kPadding) + "\nOuvrez-le vous-m\xEAme : " + quoted(notesPath) + ".";
}

bool askCloseConfirmation(Shell& shell) {
  return shell.platform.messageBox(shell.mainWindow,
                                   closeConfirmationText(shell.state->archiveTitle()), kAppTitle,
                                   kQuestionBox) == platform::IDYES;
}

bool askClearConfirmation(Shell& shell) {
  return shell.platform.messageBox(shell.mainWindow, kClearConfirmationText, kAppTitle,
                                   kQuestionBox) == platform::IDYES;
}

bool askReplaceChangedArchive(Shell& shell) {
  return shell.platform.messageBox({}, changedArchiveText(shell.state->archiveTitle()), kAppTitle,
                                   kQuestionBox) == platform::IDYES;
}

void showNotAnArchive(Shell& shell) {
  showError(shell, kNotAnArchiveText);
}

void showNoFiles(Shell& shell) {
  showError(shell, kNoFilesText);
}

void showAbout(Shell& shell) {
  // The answer is only "OK".
  (void)shell.platform.messageBox(shell.mainWindow, aboutText(), kAppTitle, kAboutBox);
}

// kErrorBox offers only "OK", so there is no answer to act on and the result is dropped.
void showError(Shell& shell, std::string_view text) {
  (void)shell.platform.messageBox(shell.mainWindow, text, kAppTitle, kErrorBox);
}

void showFailure(Shell& shell, ErrorNumber operation, const engine::Failure& failure) {
  using engine::FailureKind;
  // Tested before the operation, so these two kinds get the path box whatever was being done.
  if (failure.kind == FailureKind::kPathTooLong ||
      failure.kind == FailureKind::kNameNotRepresentable) {
    showError(shell, unusablePathText(windowPathOf(failure.path)));
    return;
  }
  switch (operation) {
    case ErrorNumber::kCannotAdd:
      showError(shell, cannotAddText(failure));
      return;
    case ErrorNumber::kBuildFailed:
      // The name is looked up in the table as it is now, so a build failure has to be shown before
      // rows are added, removed or cleared; otherwise the box could name the wrong file.
      showError(shell, buildFailedText(failure, rowName(shell, failure.row)));
      return;
    // Every other operation, kExtractFailed included, gets the "cannot open" box numbered 03. An
    // operation that needs its own wording must have a case above.
    default:
      showError(shell, cannotOpenText(failure));
      return;
  }
}

}  // namespace lundrove::shell
