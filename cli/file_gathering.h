#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/system_paths.h"
#include "system/file.h"

namespace lundrove::cli {

// A PATH operand of create or add as a path relative to the folder, its
// parts joined by "/": "." parts and repeated separators dropped, "\" read
// as a separator where `rules` say so. Returns why it cannot be stored (an
// absolute path, a drive, a ".." part), empty when `relative` is set.
[[nodiscard]] std::string relativeOperand(std::string_view operand, PathRules rules,
                                          std::string& relative);

// One file to store: its name in the archive and where its bytes are.
struct FileToStore {
  std::string name;    // Windows-1252, relative to the folder
  std::string source;  // the system's path of the file on disk, as found
  // The same path from the root, for the engine, which would otherwise ask
  // the system for the current folder once for every file; the found path
  // when the current folder's cannot be had.
  std::string absoluteSource;
  // The file found there: the one to store, whatever the path leads to later.
  std::optional<system::FileIdentity> identity;
};

// The files that the PATH operands of create and add name below the current
// folder: files as they are, folders with everything in them; links followed
// to files, never to folders. The result is sorted by name, each name once,
// and leaves out the file `archive` (the archive being written, at
// `archivePath`), saying so, and the file `editLock` (the lock this edit
// holds beside the archive, see EditLock) without a word. A file or folder
// whose name an exclude pattern (Windows-1252) leaves out is skipped before
// any look at it, a folder with everything in it. Every path that cannot be
// stored is reported; the result is nullopt when there was any.
[[nodiscard]] std::optional<std::vector<FileToStore>> gatherFiles(
    Console& console, const std::vector<std::string>& paths,
    const std::optional<system::FileIdentity>& archive, const std::string& archivePath,
    const std::vector<std::string>& excludes = {},
    const std::optional<system::FileIdentity>& editLock = std::nullopt);

}  // namespace lundrove::cli
