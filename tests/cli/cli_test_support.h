#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/run.h"
#include "tests/engine/copy_test_support.h"

// Helpers of the command-line tests: running the program in-process and
// comparing trees of files.
namespace lundrove::cli {

using engine::fsPath;
using engine::readBytes;
using engine::TempFolder;
using engine::textBytes;
using engine::writeFile;
using Bytes = std::vector<std::byte>;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs lundrove-pak with `args`, standard error not a terminal.
inline RunResult runPak(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, false};
  RunResult result;
  result.status = run(args, console);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// Every regular file below `root` by its path relative to it ("/" between
// folders on every system), with its bytes;
// links are listed with the bytes of their target's path.
inline std::map<std::string, Bytes> treeContents(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, Bytes> files;
  for (auto it = fs::recursive_directory_iterator(engine::fsPath(root));
       it != fs::recursive_directory_iterator(); ++it) {
    const std::u8string generic = fs::relative(it->path(), engine::fsPath(root)).generic_u8string();
    const std::string relative(generic.begin(), generic.end());
    if (it->is_symlink()) {
      files[relative] = textBytes("link to " + engine::utf8Of(fs::read_symlink(it->path())));
    } else if (it->is_regular_file()) {
      files[relative] = readBytes(engine::utf8Of(it->path()));
    }
  }
  return files;
}

// Writes the files (relative path -> bytes) below `root`, folders made.
inline void writeTree(const std::string& root, const std::map<std::string, Bytes>& files) {
  namespace fs = std::filesystem;
  for (const auto& [relative, bytes] : files) {
    const fs::path path = engine::fsPath(root) / engine::fsPath(relative);
    fs::create_directories(path.parent_path());
    writeFile(engine::utf8Of(path), bytes);
  }
}

}  // namespace lundrove::cli
