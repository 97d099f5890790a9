// Finding the files a create or an add stores, and their names.
#include "cli/file_gathering.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/messages.h"
#include "cli/names.h"
#include "engine/win1252.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;

struct Gathering {
  Console& console;
  const std::string& folder;
  const std::optional<engine::FileIdentity>& archive;
  std::vector<FileToStore> files;
  bool refused = false;

  void refuse(const std::string& relative, const std::string& why) {
    complain(console,
             displayPath(relative.empty() ? "." : relative) + ": " + why + "; nothing written");
    refused = true;
  }

  // Where `relative` is on disk.
  [[nodiscard]] std::string diskPath(const std::string& relative) const {
    if (folder.empty()) {
      return relative.empty() ? "." : relative;
    }
    return relative.empty() ? folder : folder + "/" + relative;
  }

  void addFile(const std::string& relative, const std::string& disk) {
    engine::FileIdentity id;
    if (archive && engine::identityOf(disk, id) == 0 && id == *archive) {
      complain(console, displayPath(relative) + ": is the archive itself; not stored");
      return;
    }
    StoredName stored = storedNameOf(relative);
    if (!stored.refusal.empty()) {
      refuse(relative, "cannot be stored: " + stored.refusal);
      return;
    }
    const std::optional<std::string> source = engine::utf8ToWin1252(disk);
    if (!source) {
      refuse(disk, "the path is not representable in Windows-1252");
      return;
    }
    files.push_back({std::move(stored.name), *source});
  }

  void addFolder(const std::string& relative, const std::string& disk) {
    std::error_code ec;
    std::vector<std::string> children;
    for (fs::directory_iterator it(disk, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      children.push_back(it->path().filename().native());
    }
    if (ec) {
      refuse(relative, "cannot read the folder: " + ec.message());
      return;
    }
    std::sort(children.begin(), children.end());
    for (const std::string& child : children) {
      add(relative.empty() ? child : relative + "/" + child);
    }
  }

  void add(const std::string& relative) {
    const std::string disk = diskPath(relative);
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(disk, ec);
    if (ec) {
      refuse(relative, ec.message());
      return;
    }
    const bool link = fs::is_symlink(own);
    const fs::file_status seen = link ? fs::status(disk, ec) : own;
    if (ec) {
      refuse(relative, "a link to nothing: " + ec.message());
    } else if (fs::is_regular_file(seen)) {
      addFile(relative, disk);
    } else if (fs::is_directory(seen) && link) {
      refuse(relative, "a link to a folder is not followed");
    } else if (fs::is_directory(seen)) {
      addFolder(relative, disk);
    } else {
      refuse(relative, "neither a file nor a folder");
    }
  }
};

// The operand as a relative path: "." parts and repeated "/" dropped;
// nullopt after a message for an absolute path or one holding "..".
std::optional<std::string> relativeOperand(Gathering& g, const std::string& operand) {
  if (operand.starts_with("/")) {
    g.refuse(operand, "an absolute path cannot be stored; give it relative to the folder (-C)");
    return std::nullopt;
  }
  std::string relative;
  std::size_t start = 0;
  while (start <= operand.size()) {
    std::size_t end = operand.find('/', start);
    if (end == std::string::npos) {
      end = operand.size();
    }
    const std::string part = operand.substr(start, end - start);
    if (part == "..") {
      g.refuse(operand, "a path holding \"..\" cannot be stored");
      return std::nullopt;
    }
    if (!part.empty() && part != ".") {
      relative += relative.empty() ? part : "/" + part;
    }
    start = end + 1;
  }
  return relative;
}

}  // namespace

std::optional<std::vector<FileToStore>> gatherFiles(
    Console& console, const std::string& folder, const std::vector<std::string>& paths,
    const std::optional<engine::FileIdentity>& archive) {
  Gathering g{console, folder, archive, {}, false};
  for (const std::string& operand : paths) {
    if (const std::optional<std::string> relative = relativeOperand(g, operand)) {
      g.add(*relative);
    }
  }
  if (g.refused) {
    return std::nullopt;
  }
  std::stable_sort(g.files.begin(), g.files.end(),
                   [](const FileToStore& a, const FileToStore& b) { return a.name < b.name; });
  g.files.erase(
      std::unique(g.files.begin(), g.files.end(),
                  [](const FileToStore& a, const FileToStore& b) { return a.name == b.name; }),
      g.files.end());
  return std::move(g.files);
}

}  // namespace lundrove::cli
