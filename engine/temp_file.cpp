// Temporary files written beside their final path and renamed into place.
#include "engine/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string_view>

namespace lundrove::engine {
namespace {

// Keeps temporary names well inside the 255-byte limit of a file name.
constexpr std::size_t kMaxNameBytesInTemp = 64;
constexpr int kNameAttempts = 64;
constexpr std::string_view kTempMarker = ".lundrove-";
// Shared by randomSuffix() and isTempNameFor(): a character dropped here makes leftovers that
// contain it unrecognisable.
constexpr std::string_view kSuffixAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 6;

// The first bytes of a UTF-8 name, cut at a character boundary.
std::string_view shortenedName(std::string_view name) {
  if (name.size() <= kMaxNameBytesInTemp) {
    return name;
  }
  std::size_t end = kMaxNameBytesInTemp;
  // `name[end]` is the first byte cut off. While it is a continuation byte (10xxxxxx) the cut
  // splits a character: with a two-byte one at bytes 63 and 64, `end` steps back to 63 and the
  // whole character goes.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u) {
    --end;
  }
  return name.substr(0, end);
}

std::string randomSuffix() {
  static std::mt19937 generator{std::random_device{}()};
  // Both bounds are inclusive, hence the - 1.
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
  std::string suffix(kSuffixLength, '\0');
  for (char& c : suffix) {
    c = kSuffixAlphabet[pick(generator)];
  }
  return suffix;
}

// Whether `name` is `prefixName` followed by a suffix randomSuffix() could make.
bool isTempNameFor(std::string_view name, std::string_view prefixName) {
  // The exact length keeps out longer names that merely start alike, and leaves precisely the
  // suffix after the prefix.
  if (name.size() != prefixName.size() + kSuffixLength || !name.starts_with(prefixName)) {
    return false;
  }
  const std::string_view suffix = name.substr(prefixName.size());
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return kSuffixAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return {};
  }
  // "/a.pak" gives "/", since cutting at slash 0 would give the empty text that stands for a bare
  // name; "dir/a.pak" gives "dir".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string lastPartOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/a.pak" gives "dir/.a.pak.lundrove-". Staying in the final folder lets commit() rename
// within one directory.
std::string tempPrefixFor(const std::string& finalPath) {
  const std::size_t slash = finalPath.find_last_of('/');
  const std::string folderPart = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
  std::string prefix = folderPart;
  prefix += '.';
  prefix += shortenedName(lastPartOf(finalPath));
  prefix += kTempMarker;
  return prefix;
}

void removeLeftoverTemps(const std::string& finalPath) {
  namespace fs = std::filesystem;
  const std::string folder = folderOf(finalPath);
  const std::string prefixName = lastPartOf(tempPrefixFor(finalPath));
  std::error_code ec;
  // A bare name has an empty folder, which means the current one. If the folder cannot be listed,
  // `ec` ends the loop before its first step.
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& entry = it->path();
    if (!isTempNameFor(entry.filename().native(), prefixName)) {
      continue;
    }
    std::error_code statError;
    // The status is that of the entry itself, so a symbolic link with a matching name is left
    // alone.
    if (fs::symlink_status(entry, statError).type() == fs::file_type::regular) {
      (void)removeFile(entry.native());
    }
  }
}

int claimTempName(const std::string& finalPath, const std::function<int(const std::string&)>& claim,
                  std::string& claimed) {
  const std::string prefix = tempPrefixFor(finalPath);
  // Starting from EEXIST lets the first attempt run; after that only a taken name is worth another
  // suffix, and other errors go straight back to the caller.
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

TempFile::~TempFile() {
  discard();
}

int TempFile::create(const std::string& finalPath) {
  discard();
  const std::string name = lastPartOf(finalPath);
  // A path such as "dir/" has an empty last part and names no file that could be renamed into
  // place.
  if (name.empty() || name == "." || name == "..") {
    return EISDIR;
  }
  const int rc = claimTempName(
      finalPath, [this](const std::string& candidate) { return file_.createExclusive(candidate); },
      tempPath_);
  if (rc == 0) {
    finalPath_ = finalPath;
    committed_ = false;
  }
  return rc;
}

int TempFile::commit(bool durable) {
  if (!file_.isOpen() || committed_) {
    return EBADF;
  }
  // The contents are synced before the rename, so that after a crash the final name does not stand
  // for data that never reached the disk.
  if (durable) {
    if (const int rc = file_.sync(); rc != 0) {
      discard();
      return rc;
    }
  }
  if (const int rc = renameReplacing(tempPath_, finalPath_); rc != 0) {
    discard();
    return rc;
  }
  // From here on discard() does nothing, so the destructor leaves the finished file in place.
  committed_ = true;
  tempPath_.clear();
  // The rename is a change to the folder, which needs its own sync to last. An error from it is
  // returned with the new file already in place.
  return durable ? syncFolder(folderOf(finalPath_)) : 0;
}

void TempFile::discard() {
  // An empty `tempPath_` means nothing is pending, which makes repeated calls harmless.
  if (committed_ || tempPath_.empty()) {
    return;
  }
  file_.close();
  (void)removeFile(tempPath_);
  tempPath_.clear();
}

}  // namespace lundrove::engine
