#pragma once

#include <string>

#include "system/file.h"

namespace lundrove::engine {

// An extracted file being written. Its bytes never appear under the final
// name before they are complete: the file is made without a name in the
// output's folder (or, where the file system cannot, under a temporary name
// beside it) and only given its final name at commit. Everything is named
// inside the folder given at creation, which must stay open meanwhile.
// Nothing is written through a link at the output name; a discarded output
// leaves nothing behind.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // How the file is held until commit: unnamed where the file system allows
  // it, else (or when asked) under a temporary name beside the output.
  enum class Naming { kUnnamedWhereSupported, kTemporaryName };

  // Prepares the file that is to stand at `name` in `folder`. Returns 0 or
  // the errno value.
  [[nodiscard]] int create(const system::Folder& folder, const std::string& name,
                           Naming naming = Naming::kUnnamedWhereSupported);

  [[nodiscard]] system::File& file() { return file_; }

  // Gives the complete file its final name when nothing stands there;
  // EEXIST when something does (the file is kept for commitReplacing). Where
  // the file system refuses links (FAT, some network shares), the temporary
  // is renamed in, still never over anything.
  [[nodiscard]] int commit();
  // Gives the complete file its final name, replacing what stands there. The
  // bytes are synced first, so that a power cut never leaves an empty file in
  // the place of the old one.
  [[nodiscard]] int commitReplacing();
  // Drops what this object made.
  void discard();

 private:
  // Links the unnamed file under a fresh temporary name beside the output.
  [[nodiscard]] int nameTemporarily();

  system::File file_;
  const system::Folder* folder_ = nullptr;
  std::string finalName_;
  std::string tempName_;  // empty while the file has no name
};

}  // namespace lundrove::engine
