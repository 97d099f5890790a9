#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/progress_reporter.h"

namespace lundrove::engine {

// Where below the output folder an entry name is written: its folders and
// its file name, each one part in the file system's encoding (UTF-8).
struct TreePath {
  std::vector<std::string> folders;
  std::string file;
};

// What Windows would make of one part of a path (a folder or file name, in
// UTF-8) other than a file of that name: a device ("CON", "nul.txt",
// "COM1"), a name it shortens (a trailing "." or space, so that ".. " is
// taken as ".."), or a character it keeps for its own syntax (<>:"|?*, ":"
// naming a stream of another file).
enum class WindowsNameProblem { kNone, kDeviceName, kTrailingDotOrSpace, kReservedCharacter };
[[nodiscard]] WindowsNameProblem windowsNameProblem(std::string_view part);

// The tree path of an entry name. "/" and "\" both separate folders; empty
// and "." parts are dropped. A name that is absolute ("/x", "\x", "C:x"),
// holds a ".." part, a control character, or names no file (empty, ending in
// a separator) fails with kUnusableTitle; a name with a byte Windows-1252
// lacks fails with kNameNotRepresentable. With `flat` only the file title is
// kept, as the window extracts. On Windows a part with a WindowsNameProblem
// fails with kUnusableTitle too: nothing is written under a name the system
// would read as another.
[[nodiscard]] std::optional<FailureKind> treePathOf(std::string_view name, bool flat,
                                                    TreePath& out);

struct TreeExtractionOptions {
  bool flat = false;     // every entry under its file title, no folders
  bool keepOld = false;  // an existing output is kept, and reported
  unsigned threads = 0;  // the most threads the copies use; 0: copyThreadCount()
};

// Two entries that gave the same output: the later one is what stays. An
// output counts as given by an earlier entry when its path is one that entry
// wrote, letters compared without case, so that on FAT, where "A.txt" and
// "a.txt" are one file, the pair is reported. Where the volume tells them
// apart, an old "a.txt" met after this run wrote "A.txt" is reported so too.
// On Windows, whose folders ignore case, the accented letters of
// Windows-1252 are compared without case as well ("É.txt", "é.txt").
struct SameOutput {
  int earlierRow = -1;
  int laterRow = -1;
  std::string path;  // the output, relative to the folder
};

// What a tree extraction did. Failure paths are the outputs relative to the
// folder (or the entry name, for a name that gives no path).
struct [[nodiscard]] TreeExtractionReport {
  std::vector<Failure> failures;
  std::vector<SameOutput> sameOutputs;
  int filesWritten = 0;
  [[nodiscard]] bool ok() const { return failures.empty() && sameOutputs.empty(); }
};

// Copies the given rows of the open archive below `folder` (a file-system
// name; empty: the current folder), each at the tree path of its name,
// making folders as needed. The folder is opened once; every part below it
// is walked by descriptor and never through a link, so nothing is written
// outside it whatever the names hold. Each output is written in full before
// it gets its name: a new one is linked in, an existing file is replaced by
// rename after a sync (unless keepOld: then it is kept and reported with
// EEXIST). The open archive is never replaced. Rows that cannot be written
// are reported and the others written. Folders are made, and the rows
// planned, in row order on the calling thread; the copies are spread over
// threads, rows that may give one file one after another on one, and each
// meets the outputs of the rows before it as it would one row at a time.
// The reporter is called from the calling thread only.
[[nodiscard]] TreeExtractionReport extractTree(ArchiveState& state, const std::string& folder,
                                               const std::vector<int>& rows,
                                               const TreeExtractionOptions& options,
                                               ProgressReporter& reporter);

}  // namespace lundrove::engine
