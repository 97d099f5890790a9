// Finding the files a create or an add stores, and their names.
#include "cli/file_gathering.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/messages.h"
#include "cli/names.h"
#include "cli/system_paths.h"
#include "system/win1252.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;

// What the folder listing says an entry is (without a look at the entry
// itself); nullopt when it does not say.
std::optional<fs::file_status> listedType(const fs::directory_entry& entry) {
  std::error_code ec;
  if (entry.is_symlink(ec)) {
    return fs::file_status(fs::file_type::symlink);
  }
  if (!ec && entry.is_regular_file(ec)) {
    return fs::file_status(fs::file_type::regular);
  }
  if (!ec && entry.is_directory(ec)) {
    return fs::file_status(fs::file_type::directory);
  }
  return std::nullopt;
}

// Whether the folder at `disk` is a link on Windows (a symbolic link or a
// junction), which the standard library there does not tell from a folder:
// the engine's file layer says where it leads.
bool isWindowsFolderLink(const std::string& disk) {
  if (!kSystemPathRules.windowsNames) {
    return false;
  }
  std::string target;
  return system::linkTarget(disk, target) != 0 || target != disk;
}

struct Gathering {
  Console& console;
  const std::optional<system::FileIdentity>& archive;
  fs::path archiveName;
  const std::vector<std::string>& excludes;
  std::vector<FileToStore> files;
  bool refused = false;

  void refuse(const std::string& relative, const std::string& why) {
    complain(console,
             displayPath(relative.empty() ? "." : relative) + ": " + why + "; nothing written");
    refused = true;
  }

  // Where `relative` is on disk: below the current folder.
  [[nodiscard]] static std::string diskPath(const std::string& relative) {
    return relative.empty() ? "." : relative;
  }

  void addFile(const std::string& relative, const std::string& disk) {
    // Only a file of the archive's own name can be the archive: the others
    // need no look at their identity.
    system::FileIdentity id;
    if (archive && fsPathOf(disk).filename() == archiveName && system::identityOf(disk, id) == 0 &&
        id == *archive) {
      complain(console, displayPath(relative) + ": is the archive itself; not stored");
      return;
    }
    StoredName stored = storedNameOf(relative);
    if (!stored.refusal.empty()) {
      refuse(relative, "cannot be stored: " + stored.refusal);
      return;
    }
    const std::optional<std::string> source = system::utf8ToWin1252(disk);
    if (!source) {
      refuse(disk, "the path is not representable in Windows-1252");
      return;
    }
    files.push_back({std::move(stored.name), *source});
  }

  void addFolder(const std::string& relative, const std::string& disk) {
    std::error_code ec;
    std::vector<fs::directory_entry> children;
    for (fs::directory_iterator it(fsPathOf(disk), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      children.push_back(*it);
    }
    if (ec) {
      refuse(relative, "cannot read the folder: " + systemReason(ec));
      return;
    }
    // Names as UTF-8 bytes, in the same order on every system.
    std::vector<std::pair<std::string, fs::directory_entry>> named;
    named.reserve(children.size());
    for (fs::directory_entry& child : children) {
      std::optional<std::string> name = utf8NameOf(child.path().filename());
      if (!name) {
        refuse(relative, "holds a file whose name is not valid Unicode");
        continue;
      }
      named.emplace_back(std::move(*name), std::move(child));
    }
    std::sort(named.begin(), named.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, child] : named) {
      add(relative.empty() ? name : relative + "/" + name, listedType(child));
    }
  }

  [[nodiscard]] bool excluded(const std::string& relative) const {
    if (relative.empty() || excludes.empty()) {
      return false;
    }
    const std::optional<std::string> name = system::utf8ToWin1252(relative);
    return name && std::any_of(excludes.begin(), excludes.end(), [&](const std::string& pattern) {
             return cli::excludes(pattern, *name);
           });
  }

  void add(const std::string& relative, std::optional<fs::file_status> known = std::nullopt) {
    if (excluded(relative)) {
      return;
    }
    const std::string disk = diskPath(relative);
    std::error_code ec;
    const fs::path path = fsPathOf(disk);
    const fs::file_status own = known ? *known : fs::symlink_status(path, ec);
    if (ec) {
      refuse(relative, systemReason(ec));
      return;
    }
    const bool link = fs::is_symlink(own);
    const fs::file_status seen = link ? fs::status(path, ec) : own;
    if (ec) {
      refuse(relative, "a link to nothing: " + systemReason(ec));
    } else if (fs::is_regular_file(seen)) {
      addFile(relative, disk);
    } else if (fs::is_directory(seen) && (link || isWindowsFolderLink(disk))) {
      refuse(relative, "a link to a folder is not followed");
    } else if (fs::is_directory(seen)) {
      addFolder(relative, disk);
    } else {
      refuse(relative, "neither a file nor a folder");
    }
  }
};

}  // namespace

std::string relativeOperand(std::string_view operand, PathRules rules, std::string& relative) {
  relative.clear();
  if (isAbsoluteOrDrive(operand, rules)) {
    return "an absolute path cannot be stored; give it relative to the folder (-C)";
  }
  std::size_t start = 0;
  while (start <= operand.size()) {
    std::size_t end = start;
    while (end < operand.size() && !isSeparator(operand[end], rules)) {
      ++end;
    }
    const std::string_view part = operand.substr(start, end - start);
    if (part == "..") {
      relative.clear();
      return "a path holding \"..\" cannot be stored";
    }
    if (!part.empty() && part != ".") {
      relative += relative.empty() ? "" : "/";
      relative += part;
    }
    start = end + 1;
  }
  return {};
}

std::optional<std::vector<FileToStore>> gatherFiles(
    Console& console, const std::vector<std::string>& paths,
    const std::optional<system::FileIdentity>& archive, const std::string& archivePath,
    const std::vector<std::string>& excludes) {
  Gathering g{console, archive, fsPathOf(archivePath).filename(), excludes, {}, false};
  for (const std::string& operand : paths) {
    std::string relative;
    if (const std::string why = relativeOperand(operand, kSystemPathRules, relative);
        !why.empty()) {
      g.refuse(operand, why);
    } else {
      g.add(relative);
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
