#pragma once

#include <functional>
#include <string>

#include "system/file.h"

namespace lundrove::engine {

// A file written beside its final path and moved into place only when it is
// complete. The temporary name is ".<name>.lundrove-XXXXXX" in the final
// file's folder (X random), created exclusively, so leftovers of an earlier
// crash never collide with a new one. The folder is opened once: the
// temporary and the final file are named inside it, whatever happens to its
// path meanwhile. The temporary is locked (File::tryLock) for as long as it
// is open, so that another run's clean-up leaves it alone. Until commit()
// succeeds the final path is untouched; a temporary that was not committed is
// removed when the object goes. Paths are file-system names (UTF-8).
class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates the temporary file for `finalPath`. Returns 0 or the errno value.
  [[nodiscard]] int create(const std::string& finalPath);

  [[nodiscard]] system::File& file() { return file_; }
  [[nodiscard]] const system::Folder& folder() const { return folder_; }
  [[nodiscard]] const std::string& finalName() const { return finalName_; }
  // The temporary's path: the final path's folder part and the temporary name.
  [[nodiscard]] std::string tempPath() const;

  // Optionally syncs the data, then renames the temporary over the final
  // path; with `durable` the folder is synced too, so the rename survives a
  // crash. On failure the temporary is removed and the final path is as it
  // was, except when only the folder sync failed (the rename is done then).
  // The file stays open for reading and writing at its new name.
  // `heldAtFinal` is a file the program holds open that may be the one at
  // the final path (the archive being rebuilt): see File::renameReplacing().
  [[nodiscard]] int commit(bool durable, system::File* heldAtFinal = nullptr);

  // Removes the temporary file now (nothing happens after a commit).
  void discard();

  // True once the rename over the final path has been done.
  [[nodiscard]] bool committed() const { return committed_; }

 private:
  system::File file_;
  system::Folder folder_;
  std::string folderPart_;  // the final path up to its last '/', or ""
  std::string tempName_;
  std::string finalName_;
  bool committed_ = false;
};

// The folder part of a file-system path ("" for a bare name, "/" for a name
// right under the root) and its last part.
[[nodiscard]] std::string folderOf(const std::string& path);
[[nodiscard]] std::string lastPartOf(const std::string& path);

// The recognisable prefix of every temporary name made for `finalPath`.
[[nodiscard]] std::string tempPrefixFor(const std::string& finalPath);

// Finds a free temporary name in a folder for the file `finalName` there:
// the prefix and a random suffix, tried with `claim` (which creates or links
// that name exclusively and returns 0 or the errno value) until one is not
// taken. On success `claimed` holds the name. Returns 0 or the errno value of
// the last attempt.
[[nodiscard]] int claimTempName(const std::string& finalName,
                                const std::function<int(const std::string&)>& claim,
                                std::string& claimed);

// Creates a new temporary for `finalName` in `folder` into `file` and locks
// it; the claim for claimTempName. A name that another run's clean-up holds
// or has just removed counts as taken.
[[nodiscard]] int createLockedTemp(const system::Folder& folder, const std::string& name,
                                   system::File& file);

// Removes the temporary files for `finalName` that an interrupted earlier
// run left in `folder` (regular files named exactly like the ones create()
// makes, which no running program holds locked). Called once the final file
// is in place; a leftover that cannot be removed is left as it is, since it
// hides nothing the user needs.
void removeLeftoverTemps(const system::Folder& folder, const std::string& finalName);

// Gives `file` the permission bits `wanted`, asking the system only when they
// differ, so that a file system without permission bits (FAT), where they
// always agree, is never asked to change them.
[[nodiscard]] int givePermissions(system::File& file, system::Permissions wanted);

}  // namespace lundrove::engine
