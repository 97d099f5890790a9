#pragma once

#include <string>

#include "engine/file.h"

namespace lundrove::engine {

// What stands at a name inside a folder, links not followed.
enum class EntryType { kNothing, kFile, kFolder, kOther };

struct FolderEntry {
  EntryType type = EntryType::kNothing;
  FileIdentity identity;
};

// An open folder. Every name below it is looked up relative to its
// descriptor, one part at a time, and no link is ever followed there: a
// folder renamed or replaced by a link while work goes on sends nothing
// elsewhere. Names are single parts (no "/") in the file system's encoding.
// Every operation returns 0 or the errno value of the failure.
class TreeFolder {
 public:
  TreeFolder() = default;
  ~TreeFolder();
  TreeFolder(TreeFolder&& other) noexcept;
  TreeFolder& operator=(TreeFolder&& other) noexcept;
  TreeFolder(const TreeFolder&) = delete;
  TreeFolder& operator=(const TreeFolder&) = delete;

  // Opens the folder at `path` (empty: the current folder). Links on the
  // way to it are followed: it is the folder the user named.
  [[nodiscard]] int open(const std::string& path);
  // Opens the sub-folder `name` of `parent`, making it first when nothing
  // stands there. ENOTDIR or ELOOP when a link or anything but a folder does.
  [[nodiscard]] int openChild(const TreeFolder& parent, const std::string& name);

  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  void close();

  // What stands at `name`; kNothing when nothing does.
  [[nodiscard]] int lookUp(const std::string& name, FolderEntry& out) const;

  // A new file with no name in this folder, for reading and writing; it
  // vanishes when closed unless linkUnnamed() names it. EOPNOTSUPP, EISDIR
  // or EINVAL when the file system cannot make such files.
  [[nodiscard]] int createUnnamed(File& out) const;
  // A new file at `name`; EEXIST when anything, a link included, stands there.
  [[nodiscard]] int createExclusive(const std::string& name, File& out) const;
  // Gives an unnamed file of this folder the name `name`; EEXIST when
  // anything stands there.
  [[nodiscard]] int linkUnnamed(const File& file, const std::string& name) const;
  // Gives the file at `from` the second name `to`, never replacing.
  [[nodiscard]] int linkName(const std::string& from, const std::string& to) const;
  // Renames `from` to `to` only when nothing stands at `to` (EEXIST then);
  // EINVAL or ENOSYS when the file system cannot promise that.
  [[nodiscard]] int renameNoReplace(const std::string& from, const std::string& to) const;
  // Renames `from` over whatever file or link stands at `to`.
  [[nodiscard]] int renameReplacing(const std::string& from, const std::string& to) const;
  [[nodiscard]] int remove(const std::string& name) const;

 private:
  int fd_ = -1;
};

}  // namespace lundrove::engine
