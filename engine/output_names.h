#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lundrove::engine {

// How an entry's name gives its output below the folder extracted into.
enum class OutputNaming {
  kFileTitle,    // every entry flat, under its file title, as the window extracts
  kFoldersKept,  // the folders of the name made below the folder
};

// Where below the output folder an entry goes: its folders and its file
// name, each one part in the file system's encoding (UTF-8).
struct OutputPath {
  std::vector<std::string> folders;
  std::string file;
};

// Why a name gives no output. The Windows ones are what Windows would make
// of a part other than a file of that name: a device ("CON", "nul.txt",
// "COM1"), a name it shortens (a trailing "." or space, so that ".. " is
// taken as ".."), or a character it keeps for its own syntax (<>:"|?*, ":"
// naming a stream of another file).
enum class NameProblem {
  kNone,
  kNotWindows1252,    // a byte Windows-1252 lacks
  kAbsolute,          // starts with "/" or "\"
  kDriveLetter,       // starts with "C:"
  kControlCharacter,  // a byte below 0x20, or 0x7F
  kDotDotPart,        // a ".." part
  kNoFile,            // empty, "." or ending in a separator
  kWindowsDevice,     // on Windows
  kWindowsTrailingDotOrSpace,
  kWindowsReservedCharacter,
};

// What one part of a path (UTF-8) would be to Windows: kNone or one of the
// three Windows problems.
[[nodiscard]] NameProblem windowsNameProblem(std::string_view part);

// A name's problem and the part concerned (Windows-1252; empty when the
// whole name is).
struct NameRefusal {
  NameProblem problem = NameProblem::kNone;
  std::string part;
};

// The output of an entry name (Windows-1252). "/" and "\" both separate
// folders; empty and "." parts are dropped. With kFoldersKept a name with a
// byte Windows-1252 lacks or a control character, one that is absolute
// ("/x", "\x"), starts with a drive ("C:x"), holds a ".." part or names no
// file (empty, ending in a separator) is refused. With kFileTitle only the
// title counts, under the same rules. On Windows a part kept with a Windows
// problem is refused too: nothing is written under a name the system would
// read as another.
[[nodiscard]] std::optional<NameRefusal> outputPathOf(std::string_view name, OutputNaming naming,
                                                      OutputPath& out);

}  // namespace lundrove::engine
