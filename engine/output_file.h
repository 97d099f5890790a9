#pragma once

#include <string>

#include "engine/file.h"

namespace lundrove::engine {

// An extracted file being written. Its bytes never appear under the final
// name before they are complete: the file is made without a name in the
// output's folder (or, where the file system cannot, under a temporary name
// beside it) and only given its final name at commit. Nothing is written
// through a link at the output path; a discarded output leaves nothing
// behind.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // How the file is held until commit: unnamed where the file system allows
  // it, else (or when asked) under a temporary name beside the output.
  enum class Naming { kUnnamedWhereSupported, kTemporaryName };

  // Prepares the file that is to stand at `path`. Returns 0 or the errno.
  [[nodiscard]] int create(const std::string& path, Naming naming = Naming::kUnnamedWhereSupported);

  [[nodiscard]] File& file() { return file_; }

  // Gives the complete file its final name when nothing stands there;
  // EEXIST when something does (the file is kept for commitReplacing).
  [[nodiscard]] int commit();
  // Gives the complete file its final name, replacing what stands there.
  [[nodiscard]] int commitReplacing();
  // Drops what this object made.
  void discard();

 private:
  // Links the unnamed file under a fresh temporary name beside the output.
  [[nodiscard]] int nameTemporarily();

  File file_;
  std::string finalPath_;
  std::string tempPath_;  // empty while the file has no name
};

}  // namespace lundrove::engine
