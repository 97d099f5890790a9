// Failures as English messages on standard error.
#include "cli/messages.h"

#include <cerrno>
#include <cstring>

#include "cli/names.h"
#include "engine/pak_format.h"
#include "system/file_names.h"

namespace lundrove::cli {
namespace {

using engine::FailureKind;

// An osError of 0 means that the system gave no reason, and the text then stands alone, without a
// dangling colon. With ENOENT, "cannot open" gains a colon and the system's words for a file that
// does not exist.
std::string withSystemReason(const char* what, int osError) {
  std::string text = what;
  if (osError != 0) {
    text += ": ";
    text += systemReason(osError);
  }
  return text;
}

}  // namespace

// The file layer's own two codes are picked out first, because strerror has no text for them. The
// result is a std::string because a later strerror call may overwrite the buffer its pointer
// refers to.
std::string systemReason(int osError) {
  switch (osError) {
    case system::kDeviceNameError:
      return "the name of a device on Windows";
    case system::kForbiddenNameError:
      return "a name Windows does not allow";
    default:
      return std::strerror(osError);
  }
}

// The switch has no default, so a compiler can warn when a new FailureKind is not handled here.
// The texts name no file: callers put the path in front.
std::string failureReason(const engine::Failure& f) {
  switch (f.kind) {
    case FailureKind::kNone:
      return "no failure";
    // EINVAL gets words of its own, since the system's text for it would speak of an invalid
    // argument and not of the kind of file.
    case FailureKind::kCannotOpen:
      // The engine refuses a pipe or a device before opening it.
      return f.osError == EINVAL ? "cannot open: not a regular file"
                                 : withSystemReason("cannot open", f.osError);
    case FailureKind::kNotAnArchive:
      return "not a PAK archive (it does not start with \"PACK\")";
    case FailureKind::kTooManyRows:
      return "the directory is larger than the format allows (more than 2 GiB)";
    case FailureKind::kTableFull:
      return "the archive already holds as many entries as the format can address";
    case FailureKind::kFileTooLarge:
      return "2 GiB or more: too large for an archive entry";
    case FailureKind::kPathTooLong:
      return "path longer than 259 characters, more than this program handles";
    case FailureKind::kNameNotRepresentable:
      return "not representable in Windows-1252";
    case FailureKind::kCannotCreate:
      return withSystemReason("cannot create", f.osError);
    case FailureKind::kWriteFailed:
      return withSystemReason("cannot write", f.osError);
    case FailureKind::kReadFailed:
      return withSystemReason("cannot read", f.osError);
    case FailureKind::kSourceShort:
      return "holds fewer bytes than the entry's size: the entry is damaged";
    case FailureKind::kArchiveTooLarge:
      return "the archive would grow past 2 GiB, more than the format can address";
    case FailureKind::kNoArchiveData:
      return "the entry's data are in no file";
    case FailureKind::kOutputIsSource:
      return "is the archive being read; left untouched";
    case FailureKind::kUnusableTitle:
      return "the name gives no path inside the folder (absolute, \"..\", a control "
             "character, or no file name)";
    case FailureKind::kNoSuchRow:
      return "no such entry";
    case FailureKind::kSourceReplaced:
      return "changed since it was found: another file stands at that path now";
    case FailureKind::kReadOnly:
      return "read-only: this user may not write it, so it is left as it is";
    // The system's reason lands in the middle of the sentence, before the semicolon. The data were
    // written in this case; only their lasting through a power cut is in doubt.
    case FailureKind::kNotDurable:
      return withSystemReason("written, but its folder could not be synced", f.osError) +
             "; a power cut may bring back the old file";
  }
  // Reached only by a value that is none of the enumerators above.
  return "unknown failure";
}

// The text goes out as given, so callers pass paths and entry names through displayPath() or
// displayName() before they build it.
void complain(Console& console, std::string_view text) {
  console.err << kProgramName << ": " << text << '\n';
}

// Rows count from 0 but are shown from 1, so row 2 reads "(record 3)". A row outside the table is
// not looked up; its number is given as passed in, such as "record -1".
std::string entryLabel(const engine::ArchiveState& state, int row) {
  if (row < 0 || row >= state.table().rowCount()) {
    return "record " + std::to_string(row);
  }
  const engine::PakDirEntry& entry = state.table().row(row).entry;
  return "entry '" + displayName(engine::entryName(entry)) + "' (record " +
         std::to_string(row + 1) + ")";
}

}  // namespace lundrove::cli
