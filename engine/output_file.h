#pragma once

#include <string>

#include "system/file.h"

namespace lundrove::engine {

// Every file the engine writes (an extracted file, a rebuilt archive). Its
// bytes never appear under the final name before they are complete: the
// file is made without a name in the final name's folder or, where the file
// system cannot (or when asked), under a temporary name beside it (see
// temp_names.h: locked, and hidden on Windows), and it gets its final name
// only at commit, shown again. Everything is named inside one folder held
// open, so the file lands in the folder chosen whatever happens to its path
// meanwhile. Nothing is written through a link at the final name; a file
// that was not committed leaves nothing behind when the object goes.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // How the file is held until commit: unnamed where the file system allows
  // it, else (or when asked) under a temporary name beside the final one.
  enum class Naming { kUnnamedWhereSupported, kTemporaryName };
  // What a replacing commit makes durable besides the bytes: with the folder
  // synced too, the new name survives a crash that follows.
  enum class Durability { kBytes, kBytesAndName };

  // Prepares the file that is to stand at `name` in `folder`, which must stay
  // open meanwhile. Returns 0 or the errno value.
  [[nodiscard]] int create(const system::Folder& folder, const std::string& name,
                           Naming naming = Naming::kUnnamedWhereSupported);
  // Prepares the file that is to stand at `finalPath` (a file-system name):
  // its folder is opened here and held by this object. EISDIR for a path
  // that names no file.
  [[nodiscard]] int createFor(const std::string& finalPath, Naming naming = Naming::kTemporaryName);

  [[nodiscard]] system::File& file() { return file_; }
  [[nodiscard]] const system::Folder& folder() const { return *folder_; }
  [[nodiscard]] const std::string& finalName() const { return finalName_; }
  // The temporary's path (for a file made by createFor under a temporary
  // name), until commit; else empty.
  [[nodiscard]] std::string tempPath() const;

  // Gives the complete file its final name when nothing, a link included,
  // stands there. EEXIST when something does: the file is kept for
  // commitReplacing. Where the file system refuses links (FAT, some network
  // shares), the temporary is renamed in, still never over anything.
  [[nodiscard]] int commitNew();
  // Gives the complete file its final name, replacing what stands there in
  // one step. The bytes are synced first, so that a power cut never leaves
  // an empty file in the place of the old one. On failure the file is
  // dropped and what stood there stays as it was, except when only the
  // folder's sync failed (the file is committed then). `heldAtFinal` is a
  // file the program holds open that may be the one replaced (the archive
  // being rebuilt): see File::renameReplacing().
  [[nodiscard]] int commitReplacing(Durability durability = Durability::kBytes,
                                    system::File* heldAtFinal = nullptr);
  // commitReplacing in two halves, for a caller that makes the bytes of many
  // files durable at once (see ReplacementBatch): stageReplacing() gives the
  // complete file a temporary name beside the final one; once the caller has
  // made its bytes durable, commitStaged() renames it over what stands at
  // the final name (`heldAtFinal` as for commitReplacing). On failure the
  // file is dropped and what stood there stays as it was.
  [[nodiscard]] int stageReplacing();
  [[nodiscard]] int commitStaged(system::File* heldAtFinal = nullptr);
  // After a commit the file stays open, for reading and writing, at its
  // final name.
  [[nodiscard]] bool committed() const { return committed_; }

  // Drops what this object made, unless it was committed.
  void discard();

 private:
  // Links the unnamed file under a fresh temporary name beside the output.
  [[nodiscard]] int nameTemporarily();

  system::File file_;
  system::Folder ownFolder_;  // the folder createFor opened
  const system::Folder* folder_ = &ownFolder_;
  std::string folderPart_;  // createFor's path up to its last part
  std::string finalName_;
  std::string tempName_;  // empty while the file has no name
  bool committed_ = false;
};

// Gives `file` the permission bits `wanted`, asking the system only when they
// differ, so that a file system without permission bits (FAT), where they
// always agree, is never asked to change them.
[[nodiscard]] int givePermissions(system::File& file, system::Permissions wanted);

}  // namespace lundrove::engine
