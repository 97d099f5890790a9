// Temporary names beside a final path, and the leftovers of earlier runs.
#include "engine/temp_names.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lundrove::engine {
namespace {

// Keeps temporary names well inside the 255-byte limit of a file name.
constexpr std::size_t kMaxNameBytesInTemp = 64;
constexpr int kNameAttempts = 64;
constexpr std::string_view kTempMarker = ".lundrove-";
constexpr std::string_view kSuffixAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 6;

// The first bytes of a UTF-8 name, cut at a character boundary.
std::string_view shortenedName(std::string_view name) {
  if (name.size() <= kMaxNameBytesInTemp) {
    return name;
  }
  std::size_t end = kMaxNameBytesInTemp;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u) {
    --end;
  }
  return name.substr(0, end);
}

std::string randomSuffix() {
  // One generator per thread: extractions name temporaries on several.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
  std::string suffix(kSuffixLength, '\0');
  for (char& c : suffix) {
    c = kSuffixAlphabet[pick(generator)];
  }
  return suffix;
}

// The prefix of `name` (its part up to the random suffix) when it ends in a
// suffix randomSuffix() could make after the temporary marker; empty
// otherwise.
std::string_view tempNamePrefix(std::string_view name) {
  if (name.size() <= kSuffixLength + kTempMarker.size()) {
    return {};
  }
  const std::string_view prefix = name.substr(0, name.size() - kSuffixLength);
  const std::string_view suffix = name.substr(prefix.size());
  const bool madeHere =
      prefix.ends_with(kTempMarker) && std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return kSuffixAlphabet.find(c) != std::string_view::npos;
      });
  return madeHere ? prefix : std::string_view();
}

// Removes the leftover at `name` when no running program holds it: the lock
// is taken on the file itself, and kept while its name is removed.
void removeUnlessHeld(const system::Folder& folder, const std::string& name) {
  system::File leftover;
  if (leftover.openReadIn(folder, name) != 0 || leftover.tryLock() != 0) {
    return;
  }
  (void)folder.remove(name);
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t start = system::lastPartStart(path);
  std::string folder = path.substr(0, start);
  // The separator before the name goes, unless it is all there is of the
  // folder ("/", "C:\"); a drive's ":" stays.
  if (!folder.empty() && folder.back() != ':') {
    const std::string shorter = folder.substr(0, folder.size() - 1);
    if (!shorter.empty() && shorter.back() != ':') {
      folder = shorter;
    }
  }
  return folder;
}

std::string lastPartOf(const std::string& path) {
  return path.substr(system::lastPartStart(path));
}

std::string tempPrefixFor(const std::string& finalPath) {
  const std::size_t start = system::lastPartStart(finalPath);
  std::string prefix = finalPath.substr(0, start);
  prefix += '.';
  prefix += shortenedName(finalPath.substr(start));
  prefix += kTempMarker;
  return prefix;
}

void removeLeftoverTemps(const system::Folder& folder, const std::string& finalName) {
  removeLeftoverTemps(folder, std::vector<std::string>{finalName});
}

void removeLeftoverTemps(const system::Folder& folder, const std::vector<std::string>& finalNames,
                         const std::function<bool(const std::string&)>& keep) {
  if (finalNames.empty()) {
    return;
  }
  std::unordered_set<std::string> prefixes;
  for (const std::string& finalName : finalNames) {
    prefixes.insert(tempPrefixFor(finalName));
  }
  std::vector<std::string> names;
  if (folder.names(names) != 0) {
    return;
  }
  for (const std::string& name : names) {
    const std::string_view prefix = tempNamePrefix(name);
    if (!prefix.empty() && prefixes.contains(std::string(prefix)) && !(keep && keep(name))) {
      removeUnlessHeld(folder, name);
    }
  }
}

int claimTempName(const std::string& finalName, const std::function<int(const std::string&)>& claim,
                  std::string& claimed) {
  const std::string prefix = tempPrefixFor(finalName);
  int rc = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && rc == EEXIST; ++attempt) {
    std::string candidate = prefix + randomSuffix();
    rc = claim(candidate);
    if (rc == 0) {
      claimed = std::move(candidate);
    }
  }
  return rc;
}

int createLockedTemp(const system::Folder& folder, const std::string& name, system::File& file) {
  if (const int rc = file.createExclusiveIn(folder, name); rc != 0) {
    return rc;
  }
  // Between the creation and the lock, a clean-up may have taken the lock or
  // removed the name: then this name is given up and another one tried.
  std::uint64_t links = 0;
  const int rc = file.tryLock();
  if (rc == EWOULDBLOCK || (rc == 0 && file.linkCount(links) == 0 && links == 0)) {
    file.close();
    return EEXIST;
  }
  // A file system without these locks (some network shares) refuses them for
  // everyone: then no clean-up can take one either and so removes nothing.
  // A temporary left in view hides nothing the user needs: failing to hide
  // it is not worth failing the work for.
  (void)file.setHidden(true);
  return 0;
}

}  // namespace lundrove::engine
