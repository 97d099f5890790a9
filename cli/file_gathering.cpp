// Finding the files a create or an add stores, and their names.
#include "cli/file_gathering.h"

#include <algorithm>
#include <cerrno>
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

// The reason of a failed call, in the words of errno.
std::string reasonOf(int rc) {
  return systemReason(std::error_code(rc, std::generic_category()));
}

// The walk goes through folders held open, each opened inside the one before
// without following a link: a link to a folder put in the place of one while
// the walk runs is never entered, and every name is looked at in the folder
// that was listed.
struct Gathering {
  Console& console;
  const std::optional<system::FileIdentity>& archive;
  fs::path archiveName;
  const std::vector<std::string>& excludes;
  // The current folder from the root with its separator, asked of the
  // system once; empty when it cannot be had.
  std::string currentFolder;
  const std::optional<system::FileIdentity>& editLock;
  std::vector<FileToStore> files;
  bool refused = false;

  void refuse(const std::string& relative, const std::string& why) {
    complain(console,
             displayPath(relative.empty() ? "." : relative) + ": " + why + "; nothing written");
    // The walk goes on after a refusal, so one run reports every bad path; gatherFiles then drops
    // the whole result.
    refused = true;
  }

  // `named`: the path was an operand, not found in a folder; `found`: the
  // identity of the file the walk found there.
  void addFile(const std::string& relative, bool named,
               const std::optional<system::FileIdentity>& found) {
    // Only a file of the archive's own name can be the archive: the others
    // need no look at their identity.
    system::FileIdentity id;
    if (archive && fsPathOf(relative).filename() == archiveName &&
        system::identityOf(relative, id) == 0 && id == *archive) {
      if (named) {
        refuse(relative, "is the archive itself, which cannot be stored in itself");
      } else {
        complain(console, displayPath(relative) + ": is the archive itself; not stored");
      }
      return;
    }
    StoredName stored = storedNameOf(relative);
    if (!stored.refusal.empty()) {
      refuse(relative, "cannot be stored: " + stored.refusal);
      return;
    }
    std::string absolute = currentFolder.empty() ? relative : currentFolder + relative;
    files.push_back({std::move(stored.name), relative, std::move(absolute), found});
  }

  void addFolder(const std::string& relative, const system::Folder& folder) {
    std::vector<std::string> names;
    std::size_t unnamed = 0;
    if (const int rc = folder.names(names, &unnamed); rc != 0) {
      refuse(relative, "cannot read the folder: " + reasonOf(rc));
      return;
    }
    if (unnamed > 0) {
      refuse(relative, "holds a file whose name is not valid Unicode");
    }
    // Names as UTF-8 bytes, in the same order on every system.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      addAt(folder, name, relative.empty() ? name : relative + "/" + name, false);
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

  // What stands at `name` in `folder`, found at `relative`.
  void addAt(const system::Folder& folder, const std::string& name, const std::string& relative,
             bool named) {
    if (excluded(relative)) {
      return;
    }
    system::EntryKind own = system::EntryKind::kNothing;
    system::EntryKind followed = system::EntryKind::kNothing;
    if (const int rc = folder.kindOf(name, own, followed); rc != 0) {
      refuse(relative, reasonOf(rc));
      return;
    }
    using system::EntryKind;
    if (own == EntryKind::kNothing) {
      refuse(relative, reasonOf(ENOENT));
    } else if (own == EntryKind::kLink && followed == EntryKind::kNothing) {
      refuse(relative, "a link to nothing: " + reasonOf(ENOENT));
    } else if (followed == EntryKind::kFile) {
      system::FileIdentity id;
      if (const int rc = folder.identityOf(name, id); rc != 0) {
        refuse(relative, reasonOf(rc));
      } else if (id != editLock) {
        addFile(relative, named, id);
      }
    } else if (own == EntryKind::kLink && followed == EntryKind::kFolder) {
      refuse(relative, "a link to a folder is not followed");
    } else if (own == EntryKind::kFolder) {
      system::Folder inside;
      const int rc = inside.openExistingInside(folder, name);
      if (rc == ELOOP || rc == ENOTDIR) {
        refuse(relative, "changed while it was read: a link or a file now stands there");
      } else if (rc != 0) {
        refuse(relative, "cannot read the folder: " + reasonOf(rc));
      } else {
        addFolder(relative, inside);
      }
    } else {
      refuse(relative, "neither a file nor a folder");
    }
  }

  // An operand, relative to the current folder: its folder part is opened as
  // typed, its last part looked at there.
  void add(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : relative.substr(0, slash);
    system::Folder folder;
    if (const int rc = folder.open(parent); rc != 0) {
      refuse(relative, reasonOf(rc));
      return;
    }
    if (relative.empty()) {
      addFolder(relative, folder);
      return;
    }
    addAt(folder, relative.substr(slash == std::string::npos ? 0 : slash + 1), relative, true);
  }
};

}  // namespace

std::string relativeOperand(std::string_view operand, PathRules rules, std::string& relative) {
  relative.clear();
  // This has to come before the splitting, which drops empty parts and would turn "/etc" into
  // "etc".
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
    // Any ".." is refused, even in "a/../b", which would stay inside the folder.
    if (part == "..") {
      relative.clear();
      return "a path holding \"..\" cannot be stored";
    }
    // "maps//./a.bsp" becomes "maps/a.bsp". An operand of "." leaves `relative` empty with no
    // error, which add() takes as the whole folder.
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
    const std::vector<std::string>& excludes, const std::optional<system::FileIdentity>& editLock) {
  Gathering g{console, archive, fsPathOf(archivePath).filename(), excludes, {}, editLock,
              {},      false};
  std::string current;
  if (system::absolutePath("", current) == 0) {
    g.currentFolder = std::move(current);
  }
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
