// Windows implementation of the file layer: the wide-character calls, with
// every path converted from UTF-8 to UTF-16 by the program itself, so that
// no system code page ever decides what a name means.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/file.h"
#include "system/file_names.h"
#include "system/terminal.h"
#include "system/win1252.h"

namespace lundrove::system {
namespace {

// A HANDLE kept in the object's int: Windows gives out handles whose upper
// 32 bits carry nothing (they may be cut to 32 bits and sign-extended back,
// as 32- and 64-bit programs do when they share them), and never a negative
// one for a file.
HANDLE toHandle(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

int fromHandle(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

// The errno value the rest of the engine knows for a Windows error.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return EOPNOTSUPP;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_INVALID_NAME:
      return kForbiddenNameError;
    default:
      // Read and write faults, a lost network volume and the rest.
      return EIO;
  }
}

int lastErrno() {
  return errnoOf(GetLastError());
}

// Whether `c` ends a folder in a Windows path.
bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The part of a path that follows its "\\?\" prefix, which hands the rest
// to the file system as it is ("\\?\C:\..." and "\\?\UNC\server\..."),
// or the whole path without one.
std::u16string_view afterVerbatimPrefix(std::u16string_view path) {
  return path.starts_with(u"\\\\?\\") ? path.substr(4) : path;
}

// The UTF-16 form of a UTF-8 path, as the wide calls take it. A ":" is
// allowed only after a drive letter: anywhere else it would name a hidden
// stream of another file. A last part that names a device ("NUL", "con.txt")
// is refused before the system is asked anything. Paths too long for the
// classic calls are made absolute and given the "\\?\" prefix that lifts
// the limit; a path that has it already keeps it, with "/" turned into "\",
// which the system does not do for it. Returns 0 or the errno value.
int widePath(const std::string& path, std::wstring& out) {
  const std::optional<std::u16string> wide = utf8ToUtf16(path);
  if (!wide || wide->find(u'\0') != std::u16string::npos) {
    return EINVAL;
  }
  if (wide->empty()) {
    return ENOENT;
  }
  const std::u16string_view rest = afterVerbatimPrefix(*wide);
  const std::size_t colon = rest.find(u':');
  const bool driveColon = colon == 1 && isDriveLetter(rest[0]);
  if (colon != std::u16string::npos &&
      (!driveColon || rest.find(u':', 2) != std::u16string::npos)) {
    return kForbiddenNameError;
  }
  if (isWindowsDeviceName(std::string_view(path).substr(lastPartStart(path)))) {
    return kDeviceNameError;
  }
  out.assign(wide->begin(), wide->end());
  if (rest.size() != wide->size()) {
    for (std::size_t i = wide->size() - rest.size(); i < out.size(); ++i) {
      out[i] = out[i] == L'/' ? L'\\' : out[i];
    }
    return 0;
  }
  if (out.size() < std::size_t{MAX_PATH} - 1) {
    return 0;
  }
  const DWORD needed = GetFullPathNameW(out.c_str(), 0, nullptr, nullptr);
  if (needed == 0) {
    return lastErrno();
  }
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(out.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) {
    return written == 0 ? lastErrno() : ENAMETOOLONG;
  }
  full.resize(written);
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
    out = std::move(full);
  } else if (full.starts_with(L"\\\\")) {
    out = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    out = L"\\\\?\\" + full;
  }
  return 0;
}

// Opens `path` with the given access and share modes and creation rule.
// Every open of the program lets others read, and lets the file be renamed
// or deleted while it is open (FILE_SHARE_DELETE): the archive held open for
// reading must not stop its own rebuild from moving a new file into place.
int openHandle(const std::string& path, DWORD access, DWORD share, DWORD creation, DWORD flags,
               HANDLE& out) {
  std::wstring wide;
  if (const int rc = widePath(path, wide); rc != 0) {
    return rc;
  }
  out = CreateFileW(wide.c_str(), access, share, nullptr, creation, flags, nullptr);
  return out == INVALID_HANDLE_VALUE ? lastErrno() : 0;
}

// The attributes of an open file, read by themselves: the fuller answer of
// GetFileInformationByHandle also asks the volume for its serial number,
// which is slow where that is a round trip (Wine: about half a millisecond).
int attributesOf(HANDLE handle, DWORD& out) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
    return lastErrno();
  }
  out = info.FileAttributes;
  return 0;
}

// What a regular file must be here: a disk file, not a folder, a console, a
// pipe or a device name such as "NUL" or "COM1".
int checkDiskFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    return EINVAL;
  }
  DWORD attributes = 0;
  if (const int rc = attributesOf(handle, attributes); rc != 0) {
    return rc;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

// Whether `path` names a folder (an open of it as a file was refused).
bool namesAFolder(const std::string& path) {
  std::wstring wide;
  if (widePath(path, wide) != 0) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens the regular file that stands at `path` with `access`; EISDIR for a
// folder, which cannot be opened as a file.
int openExisting(const std::string& path, DWORD access, HANDLE& out) {
  if (const int rc =
          openHandle(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, out);
      rc != 0) {
    return rc == EACCES && namesAFolder(path) ? EISDIR : rc;
  }
  if (const int rc = checkDiskFile(out); rc != 0) {
    CloseHandle(out);
    return rc;
  }
  return 0;
}

// Writes every byte in pieces WriteFile takes: at `offset` when one is
// given, else at the file's own position, which moves on with each piece.
int writeEvery(HANDLE handle, std::span<const std::byte> bytes,
               std::optional<std::uint64_t> offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED where{};
    if (offset) {
      const std::uint64_t at = *offset + done;
      where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
    }
    const std::size_t left = bytes.size() - done;
    const DWORD wanted = left > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteFile(handle, bytes.data() + done, wanted, &put, offset ? &where : nullptr)) {
      return lastErrno();
    }
    if (put == 0) {
      return EIO;
    }
    done += put;
  }
  return 0;
}

FileIdentity identityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | std::uint64_t{info.nFileIndexLow}};
}

// The stamp of an open file; its time in the system's 100-ns steps.
FileStamp stampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {identityFrom(info),
          (std::uint64_t{info.nFileSizeHigh} << 32) | std::uint64_t{info.nFileSizeLow},
          static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                    std::uint64_t{info.ftLastWriteTime.dwLowDateTime})};
}

// The name the system's own calls take for `path`: absolute, behind "\??\".
int ntPath(const std::string& path, std::wstring& out) {
  std::wstring wide;
  if (const int rc = widePath(path, wide); rc != 0) {
    return rc;
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) {
    return lastErrno();
  }
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) {
    return written == 0 ? lastErrno() : ENAMETOOLONG;
  }
  full.resize(written);
  if (full.starts_with(L"\\\\.\\")) {
    return EINVAL;  // a device, not a file name
  }
  if (full.starts_with(L"\\\\?\\")) {
    out = L"\\??\\" + full.substr(4);
  } else if (full.starts_with(L"\\\\")) {
    out = L"\\??\\UNC\\" + full.substr(2);
  } else {
    out = L"\\??\\" + full;
  }
  return 0;
}

// Gives the open file `handle` the name `target` (from ntPath()),
// replacing a file there.
int renameHandle(HANDLE handle, const std::wstring& target) {
  const std::size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.data(), nameBytes);
  return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))
             ? 0
             : lastErrno();
}

FileCallHook& callHook() {
  static FileCallHook hook;
  return hook;
}

// The answer of the test seam for `call`: 0 lets the call go ahead.
int refusal(FileCall call) {
  const FileCallHook& hook = callHook();
  return hook ? hook(call) : 0;
}

// Wine's GetFinalPathNameByHandleW holds the name in a buffer of MAX_PATH
// characters and gives up on a longer one (ERROR_MORE_DATA). The name of
// the object is then asked with a buffer of its size: Wine gives it in the
// form "\??\C:\...", which is the path behind the "\\?\" prefix. Any other
// form (a device name, as Windows itself gives) is not a path: EIO.
int objectPathOf(HANDLE handle, std::wstring& out) {
  using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto query = ntdll == nullptr ? nullptr
                                      : reinterpret_cast<QueryObject>(reinterpret_cast<void*>(
                                            GetProcAddress(ntdll, "NtQueryObject")));
  if (query == nullptr) {
    return EIO;
  }
  constexpr int kObjectNameInformation = 1;
  // UNICODE_STRING { USHORT Length; USHORT MaximumLength; PWSTR Buffer; },
  // then the characters; a name is at most 32767 characters.
  struct NameHeader {
    USHORT length;
    USHORT maximumLength;
    PWSTR buffer;
  };
  std::vector<std::byte> room(sizeof(NameHeader) + 65536 * sizeof(wchar_t));
  ULONG returned = 0;
  if (query(handle, kObjectNameInformation, room.data(), static_cast<ULONG>(room.size()),
            &returned) < 0) {
    return EIO;
  }
  NameHeader header{};
  std::memcpy(&header, room.data(), sizeof header);
  const std::wstring name(header.buffer, header.length / sizeof(wchar_t));
  if (!name.starts_with(L"\\??\\")) {
    return EIO;
  }
  out = L"\\\\?\\" + name.substr(4);
  return 0;
}

// The path of the folder `handle` stands for now, in the classic form
// (UTF-8); it follows the folder when it is renamed.
int pathOfFolder(HANDLE handle, std::string& out) {
  std::wstring wide;
  const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0 && GetLastError() == ERROR_MORE_DATA) {
    if (const int rc = objectPathOf(handle, wide); rc != 0) {
      return rc;
    }
  } else if (needed == 0) {
    return lastErrno();
  } else {
    wide.assign(needed, L'\0');
    const DWORD written =
        GetFinalPathNameByHandleW(handle, wide.data(), needed, FILE_NAME_NORMALIZED);
    if (written == 0 || written >= needed) {
      return written == 0 ? lastErrno() : ENAMETOOLONG;
    }
    wide.resize(written);
  }
  if (wide.starts_with(L"\\\\?\\UNC\\")) {
    wide = L"\\\\" + wide.substr(8);
  } else if (wide.starts_with(L"\\\\?\\")) {
    wide = wide.substr(4);
  }
  const std::optional<std::string> utf8 = utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
  if (!utf8) {
    return EINVAL;
  }
  out = *utf8;
  return 0;
}

// The path of `name` inside the folder `handle`. Names are single names:
// one with a separator in it is refused.
int pathIn(HANDLE folder, const std::string& name, std::string& out) {
  if (name.empty() || lastPartStart(name) != 0) {
    return EINVAL;
  }
  std::string path;
  if (const int rc = pathOfFolder(folder, path); rc != 0) {
    return rc;
  }
  if (!path.empty() && !isSeparator(path.back())) {
    path += '\\';
  }
  out = path + name;
  return 0;
}

// The nine permission bits a file's read-only flag stands for.
Permissions permissionsFrom(DWORD attributes) {
  return {(attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u};
}

// A replace refused because a folder stands at the target says so, as the
// other systems do.
int replaceError(int rc, const std::wstring& target) {
  if (rc != EACCES) {
    return rc;
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
             ? EISDIR
             : rc;
}

}  // namespace

void setFileCallHook(FileCallHook hook) {
  callHook() = std::move(hook);
}

Folder::~Folder() {
  close();
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int Folder::open(const std::string& path) {
  close();
  // Held open with every share mode: the folder can still be renamed, and
  // the names made in it follow it.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc =
          openHandle(path.empty() ? "." : path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, handle);
      rc != 0) {
    return rc;
  }
  DWORD attributes = 0;
  int rc = attributesOf(handle, attributes);
  if (rc == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    rc = ENOTDIR;
  }
  if (rc != 0) {
    CloseHandle(handle);
    return rc;
  }
  fd_ = fromHandle(handle);
  return 0;
}

int Folder::openInside(const Folder& parent, const std::string& name) {
  close();
  std::string path;
  std::wstring wide;
  int rc = pathIn(toHandle(parent.fd_), name, path);
  rc = rc != 0 ? rc : widePath(path, wide);
  if (rc != 0) {
    return rc;
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return lastErrno();
  }
  // What stands there now is opened itself, a link not followed, and must be
  // a folder.
  HANDLE handle =
      CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return lastErrno();
  }
  DWORD attributes = 0;
  rc = attributesOf(handle, attributes);
  if (rc == 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    rc = ELOOP;
  } else if (rc == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    rc = ENOTDIR;
  }
  if (rc != 0) {
    CloseHandle(handle);
    return rc;
  }
  fd_ = fromHandle(handle);
  return 0;
}

int Folder::openExistingInside(const Folder& parent, const std::string& name) {
  close();
  std::string path;
  std::wstring wide;
  int rc = pathIn(toHandle(parent.fd_), name, path);
  rc = rc != 0 ? rc : widePath(path, wide);
  if (rc != 0) {
    return rc;
  }
  // What stands there is opened itself, a link not followed, and must be a
  // folder.
  HANDLE handle =
      CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return lastErrno();
  }
  DWORD attributes = 0;
  rc = attributesOf(handle, attributes);
  if (rc == 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    rc = ELOOP;
  } else if (rc == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    rc = ENOTDIR;
  }
  if (rc != 0) {
    CloseHandle(handle);
    return rc;
  }
  fd_ = fromHandle(handle);
  return 0;
}

namespace {

// What an open handle is: a folder, a disk file, or something else.
EntryKind kindOfHandle(HANDLE handle) {
  DWORD attributes = 0;
  if (attributesOf(handle, attributes) != 0) {
    return EntryKind::kOther;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return EntryKind::kLink;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EntryKind::kFolder;
  }
  return GetFileType(handle) == FILE_TYPE_DISK ? EntryKind::kFile : EntryKind::kOther;
}

// Opens `wide` only to look at it, a link followed or not.
int kindAt(const std::wstring& wide, bool follow, EntryKind& out) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int rc = lastErrno();
    if (rc != ENOENT) {
      return rc;
    }
    out = EntryKind::kNothing;
    return 0;
  }
  out = kindOfHandle(handle);
  CloseHandle(handle);
  return 0;
}

}  // namespace

int Folder::kindOf(const std::string& name, EntryKind& own, EntryKind& followed) const {
  std::string path;
  std::wstring wide;
  int rc = pathIn(toHandle(fd_), name, path);
  rc = rc != 0 ? rc : widePath(path, wide);
  rc = rc != 0 ? rc : kindAt(wide, false, own);
  if (rc != 0) {
    return rc;
  }
  followed = own;
  return own == EntryKind::kLink ? kindAt(wide, true, followed) : 0;
}

void Folder::close() {
  if (fd_ >= 0) {
    CloseHandle(toHandle(fd_));
    fd_ = -1;
  }
}

int Folder::renameReplacing(const std::string& from, const std::string& to) const {
  if (const int rc = refusal(FileCall::kRename); rc != 0) {
    return rc;
  }
  std::string fromPath;
  std::string toPath;
  std::wstring wideFrom;
  std::wstring wideTo;
  int rc = pathIn(toHandle(fd_), from, fromPath);
  rc = rc != 0 ? rc : pathIn(toHandle(fd_), to, toPath);
  rc = rc != 0 ? rc : widePath(fromPath, wideFrom);
  rc = rc != 0 ? rc : widePath(toPath, wideTo);
  if (rc != 0) {
    return rc;
  }
  return MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : replaceError(lastErrno(), wideTo);
}

int Folder::renameNoReplace(const std::string& from, const std::string& to) const {
  // Windows renames without replacing in one step, on every file system. The
  // test seam can still say the atomic form is missing: then, as elsewhere,
  // a look and a rename.
  const int refused = refusal(FileCall::kRenameNoReplace);
  if (refused == EINVAL || refused == ENOSYS || refused == EOPNOTSUPP) {
    std::string toPath;
    std::wstring wideTo;
    int rc = pathIn(toHandle(fd_), to, toPath);
    rc = rc != 0 ? rc : widePath(toPath, wideTo);
    if (rc != 0) {
      return rc;
    }
    // The name itself, a link there not followed.
    if (GetFileAttributesW(wideTo.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return EEXIST;
    }
    if (const int look = lastErrno(); look != ENOENT) {
      return look;
    }
    return renameReplacing(from, to);
  }
  if (refused != 0) {
    return refused;
  }
  std::string fromPath;
  std::string toPath;
  std::wstring wideFrom;
  std::wstring wideTo;
  int rc = pathIn(toHandle(fd_), from, fromPath);
  rc = rc != 0 ? rc : pathIn(toHandle(fd_), to, toPath);
  rc = rc != 0 ? rc : widePath(fromPath, wideFrom);
  rc = rc != 0 ? rc : widePath(toPath, wideTo);
  if (rc != 0) {
    return rc;
  }
  return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : lastErrno();
}

int Folder::link(const std::string&, const std::string&) const {
  if (const int rc = refusal(FileCall::kLink); rc != 0) {
    return rc;
  }
  // A finished file is named here by a rename that never replaces, in one
  // step on every volume: the caller falls back to it on this answer. A
  // second name would have to be followed by removing the first, which
  // fails while another program (a virus scanner, an indexer) holds the new
  // file without sharing its deletion, and the temporary name would stay.
  return EOPNOTSUPP;
}

int Folder::remove(const std::string& name) const {
  std::string path;
  if (const int rc = pathIn(toHandle(fd_), name, path); rc != 0) {
    return rc;
  }
  return removeFile(path);
}

int Folder::identityOf(const std::string& name, FileIdentity& out) const {
  std::string path;
  if (const int rc = pathIn(toHandle(fd_), name, path); rc != 0) {
    return rc;
  }
  return system::identityOf(path, out);
}

int Folder::regularFilePermissions(const std::string& name, Permissions& out) const {
  std::string path;
  std::wstring wide;
  int rc = pathIn(toHandle(fd_), name, path);
  rc = rc != 0 ? rc : widePath(path, wide);
  if (rc != 0) {
    return rc;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return lastErrno();
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return EINVAL;
  }
  out = permissionsFrom(attributes);
  return 0;
}

// Windows keeps one write permission for everyone: the read-only flag.
int Folder::mayWrite(const std::string& name) const {
  Permissions permissions;
  if (const int rc = regularFilePermissions(name, permissions); rc != 0) {
    return rc;
  }
  return permissions.ownerMayWrite() ? 0 : EACCES;
}

int Folder::names(std::vector<std::string>& out, std::size_t* unnamed) const {
  if (unnamed != nullptr) {
    *unnamed = 0;
  }
  std::string path;
  std::wstring pattern;
  int rc = pathIn(toHandle(fd_), "*", path);
  rc = rc != 0 ? rc : widePath(path, pattern);
  if (rc != 0) {
    return rc;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : lastErrno();
  }
  out.clear();
  do {
    const std::u16string name(found.cFileName, found.cFileName + wcslen(found.cFileName));
    if (name == u"." || name == u"..") {
      continue;
    }
    // A name that is not valid UTF-16 is no name the program could have made.
    if (std::optional<std::string> utf8 = utf16ToUtf8(name)) {
      out.push_back(std::move(*utf8));
    } else if (unnamed != nullptr) {
      ++*unnamed;
    }
  } while (FindNextFileW(search, &found));
  rc = GetLastError() == ERROR_NO_MORE_FILES ? 0 : lastErrno();
  FindClose(search);
  return rc;
}

int Folder::sync() const {
  // Windows has no call to sync a folder; the renames that matter are made
  // durable by File::renameReplacing() itself.
  return refusal(FileCall::kSync);
}

int Folder::syncFileSystem() const {
  // A volume is flushed whole only by an administrator: files are synced one
  // by one here.
  const int rc = refusal(FileCall::kSyncFileSystem);
  return rc != 0 ? rc : EOPNOTSUPP;
}

const char kPathSeparator = '\\';

std::size_t lastPartStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1])) {
      return i;
    }
  }
  // "C:name" is a name in the current folder of drive C.
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

File::~File() {
  close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int File::openRead(const std::string& path) {
  close();
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc = openExisting(path, GENERIC_READ, handle); rc != 0) {
    return rc;
  }
  fd_ = fromHandle(handle);
  return 0;
}

int File::openReadWrite(const std::string& path, FileIdentity& identity) {
  close();
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc = openExisting(path, GENERIC_READ | GENERIC_WRITE, handle); rc != 0) {
    return rc;
  }
  fd_ = fromHandle(handle);
  if (const int rc = this->identity(identity); rc != 0) {
    close();
    return rc;
  }
  return 0;
}

int File::createExclusive(const std::string& path) {
  close();
  // CREATE_NEW fails on anything standing at the name, a link included.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc =
          openHandle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, handle);
      rc != 0) {
    return rc;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // A device name ("NUL", "CON"): nothing written there would be kept.
    CloseHandle(handle);
    return EINVAL;
  }
  fd_ = fromHandle(handle);
  return 0;
}

int File::openRead(const std::string& path, FileIdentity& identity) {
  if (const int rc = openRead(path); rc != 0) {
    return rc;
  }
  if (const int rc = this->identity(identity); rc != 0) {
    close();
    return rc;
  }
  return 0;
}

int File::openReadIn(const Folder& folder, const std::string& name) {
  close();
  std::string path;
  if (const int rc = pathIn(toHandle(folder.fd_), name, path); rc != 0) {
    return rc;
  }
  // The link itself is opened, not what it points to, and then refused.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc =
          openHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, handle);
      rc != 0) {
    return rc == EACCES && namesAFolder(path) ? EISDIR : rc;
  }
  DWORD attributes = 0;
  int rc = attributesOf(handle, attributes);
  if (rc == 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    rc = ELOOP;
  }
  rc = rc != 0 ? rc : checkDiskFile(handle);
  if (rc != 0) {
    CloseHandle(handle);
    return rc;
  }
  fd_ = fromHandle(handle);
  return 0;
}

int File::createExclusiveIn(const Folder& folder, const std::string& name) {
  close();
  std::string path;
  if (const int rc = pathIn(toHandle(folder.fd_), name, path); rc != 0) {
    return rc;
  }
  return createExclusive(path);
}

int File::createUnnamedIn(const Folder&) {
  close();
  if (const int rc = refusal(FileCall::kCreateUnnamed); rc != 0) {
    return rc;
  }
  // Windows has no file without a name that could be given one later.
  return EOPNOTSUPP;
}

int File::linkAs(const Folder&, const std::string&) {
  if (const int rc = refusal(FileCall::kLink); rc != 0) {
    return rc;
  }
  return EOPNOTSUPP;
}

void File::close() {
  if (fd_ >= 0) {
    CloseHandle(toHandle(fd_));
    fd_ = -1;
  }
}

IoResult File::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  // The position travels with each call, as with pread. On a handle opened
  // for plain (not overlapped) use, Windows still moves the file's own
  // position past what was read: it is put back afterwards, so that reads
  // never move where the next write goes.
  IoResult result;
  const HANDLE handle = toHandle(fd_);
  LARGE_INTEGER here{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT)) {
    result.osError = lastErrno();
    return result;
  }
  while (result.bytes < buffer.size()) {
    const std::uint64_t at = offset + result.bytes;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = buffer.size() - result.bytes;
    const DWORD wanted = left > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(handle, buffer.data() + result.bytes, wanted, &got, &where)) {
      const DWORD error = GetLastError();
      if (error != ERROR_HANDLE_EOF) {
        result.osError = errnoOf(error);
      }
      break;
    }
    if (got == 0) {
      break;
    }
    result.bytes += got;
  }
  if (!SetFilePointerEx(handle, here, nullptr, FILE_BEGIN) && result.osError == 0) {
    result.osError = lastErrno();
  }
  return result;
}

int File::writeAll(std::span<const std::byte> bytes) {
  // The current position moves on with every write (the file's own, since no
  // OVERLAPPED is given); readAt() leaves it where it was.
  return writeEvery(toHandle(fd_), bytes, std::nullopt);
}

int File::writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
  if (const int rc = refusal(FileCall::kWriteAt); rc != 0) {
    return rc;
  }
  // As in readAt(), the file's own position is put back afterwards.
  const HANDLE handle = toHandle(fd_);
  LARGE_INTEGER here{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT)) {
    return lastErrno();
  }
  int rc = writeEvery(handle, bytes, offset);
  if (!SetFilePointerEx(handle, here, nullptr, FILE_BEGIN) && rc == 0) {
    rc = lastErrno();
  }
  return rc;
}

int File::truncate(std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return SetFileInformationByHandle(toHandle(fd_), FileEndOfFileInfo, &end, sizeof end)
             ? 0
             : lastErrno();
}

IoResult File::copyTo(std::uint64_t, std::size_t, File&) const {
  // Windows has no call that copies a range between two open files inside
  // the system: the caller copies through memory.
  IoResult result;
  const int rc = refusal(FileCall::kKernelCopy);
  result.osError = rc != 0 ? rc : ENOSYS;
  return result;
}

int File::size(std::uint64_t& out) const {
  LARGE_INTEGER bytes{};
  if (!GetFileSizeEx(toHandle(fd_), &bytes)) {
    return lastErrno();
  }
  out = static_cast<std::uint64_t>(bytes.QuadPart);
  return 0;
}

int File::identity(FileIdentity& out) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(toHandle(fd_), &info)) {
    return lastErrno();
  }
  out = identityFrom(info);
  return 0;
}

int File::renameReplacing(const Folder& folder, const std::string&, const std::string& to,
                          File* heldAtTo) {
  if (const int rc = refusal(FileCall::kRename); rc != 0) {
    return rc;
  }
  // The rename goes through the handle: the file renamed is the one written,
  // whatever stands at its temporary name by now.
  std::string toPath;
  std::wstring target;
  if (const int rc = pathIn(toHandle(folder.fd_), to, toPath); rc != 0) {
    return rc;
  }
  if (const int rc = ntPath(toPath, target); rc != 0) {
    return rc;
  }
  int rc = renameHandle(toHandle(fd_), target);
  if ((rc == EACCES || rc == EBUSY) && heldAtTo != nullptr && heldAtTo->isOpen()) {
    // Windows refuses to replace a file that is open, even one opened to be
    // shared (access denied; a sharing violation when its opener did not
    // share it). If the file held is the one at `to`, it is closed for the
    // rename, which then replaces it in one step: the name never stands
    // empty. Should the rename still fail, the old file is at its name as
    // before and is opened again.
    FileIdentity held;
    FileIdentity atTo;
    if (heldAtTo->identity(held) == 0 && identityOf(toPath, atTo) == 0 && held == atTo) {
      heldAtTo->close();
      rc = renameHandle(toHandle(fd_), target);
      FileIdentity reopened;
      if (rc != 0 && heldAtTo->openRead(toPath) == 0 &&
          (heldAtTo->identity(reopened) != 0 || reopened != held)) {
        heldAtTo->close();
      }
    }
  }
  if (rc != 0) {
    std::wstring wideTo;
    return widePath(toPath, wideTo) == 0 ? replaceError(rc, wideTo) : rc;
  }
  // Flushing the renamed file makes the rename durable: on NTFS it commits
  // the volume's log, which holds the rename.
  return sync();
}

int File::linkCount(std::uint64_t& out) const {
  FILE_STANDARD_INFO info{};
  if (!GetFileInformationByHandleEx(toHandle(fd_), FileStandardInfo, &info, sizeof info)) {
    return lastErrno();
  }
  // A file whose deletion is pending keeps its names until its last handle
  // closes, but no one can open it any more.
  out = info.DeletePending ? 0 : info.NumberOfLinks;
  return 0;
}

int File::permissions(Permissions& out) const {
  DWORD attributes = 0;
  if (const int rc = attributesOf(toHandle(fd_), attributes); rc != 0) {
    return rc;
  }
  out = permissionsFrom(attributes);
  return 0;
}

int File::setPermissions(Permissions permissions) {
  // Windows keeps one bit of them: the file is read-only when no one may
  // write it.
  DWORD attributes = 0;
  if (const int rc = attributesOf(toHandle(fd_), attributes); rc != 0) {
    return rc;
  }
  FILE_BASIC_INFO basic{};  // times left at 0: unchanged
  basic.FileAttributes = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  if ((permissions.bits & 0222u) == 0) {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  }
  if (basic.FileAttributes == 0) {
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  return SetFileInformationByHandle(toHandle(fd_), FileBasicInfo, &basic, sizeof basic)
             ? 0
             : lastErrno();
}

int File::setHidden(bool hidden) {
  DWORD attributes = 0;
  if (const int rc = attributesOf(toHandle(fd_), attributes); rc != 0) {
    return rc;
  }
  FILE_BASIC_INFO basic{};  // times left at 0: unchanged
  basic.FileAttributes =
      hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
  if (basic.FileAttributes == attributes) {
    return 0;
  }
  if (basic.FileAttributes == 0) {
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  return SetFileInformationByHandle(toHandle(fd_), FileBasicInfo, &basic, sizeof basic)
             ? 0
             : lastErrno();
}

int File::tryLock() {
  // Windows locks are mandatory for the bytes they cover: the lock is taken
  // on the last byte a file could ever have, which nobody reads or writes.
  OVERLAPPED where{};
  where.Offset = 0xFFFFFFFEu;
  where.OffsetHigh = 0x7FFFFFFFu;
  if (LockFileEx(toHandle(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &where)) {
    return 0;
  }
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : errnoOf(error);
}

int File::stamp(FileStamp& out) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(toHandle(fd_), &info)) {
    return lastErrno();
  }
  out = stampFrom(info);
  return 0;
}

// Owners and groups stay as Windows gives them to a new file; the read-only
// flag is the one mode bit kept.
int File::takeOwnershipOf(const Folder& folder, const std::string& name) {
  Permissions old;
  Permissions now;
  if (const int rc = folder.regularFilePermissions(name, old); rc != 0) {
    return rc;
  }
  if (const int rc = permissions(now); rc != 0) {
    return rc;
  }
  return old == now ? 0 : setPermissions(old);
}

int File::sync() {
  if (const int rc = refusal(FileCall::kSync); rc != 0) {
    return rc;
  }
  return FlushFileBuffers(toHandle(fd_)) ? 0 : lastErrno();
}

int File::reserve(std::uint64_t) {
  // Not asked of Windows: its files grow as they are written.
  const int rc = refusal(FileCall::kReserve);
  return rc != 0 ? rc : EOPNOTSUPP;
}

int regularFileSize(const std::string& path, std::uint64_t& out) {
  File file;
  if (const int rc = file.openRead(path); rc != 0) {
    return rc;
  }
  return file.size(out);
}

int removeFile(const std::string& path) {
  std::wstring wide;
  if (const int rc = widePath(path, wide); rc != 0) {
    return rc;
  }
  return DeleteFileW(wide.c_str()) ? 0 : lastErrno();
}

int identityOf(const std::string& path, FileIdentity& out) {
  // No access asked for: the identity is read even from a file another
  // program holds without sharing. Folders need the backup flag to open.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc = openHandle(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, handle);
      rc != 0) {
    return rc;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const int rc = known ? 0 : lastErrno();
  CloseHandle(handle);
  if (known) {
    out = identityFrom(info);
  }
  return rc;
}

int stampOf(const std::string& path, FileStamp& out) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc = openHandle(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, handle);
      rc != 0) {
    return rc;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const int rc = known ? 0 : lastErrno();
  CloseHandle(handle);
  if (known) {
    out = stampFrom(info);
  }
  return rc;
}

int linkTarget(const std::string& path, std::string& out) {
  std::wstring wide;
  if (const int rc = widePath(path, wide); rc != 0) {
    return rc;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    out = path;  // not a link, or nothing there yet
    return 0;
  }
  // The system follows the chain: the final path of what it ends on. A link
  // to nothing cannot be followed here and gives the open's error.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int rc = openHandle(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, handle);
      rc != 0) {
    return rc;
  }
  const int rc = pathOfFolder(handle, out);
  CloseHandle(handle);
  return rc;
}

namespace {

HANDLE standardHandle(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

}  // namespace

bool isTerminal(StandardStream stream) {
  DWORD mode = 0;
  return GetConsoleMode(standardHandle(stream), &mode) != 0;
}

int writeToTerminal(StandardStream stream, std::string_view utf8) {
  const std::optional<std::u16string> wide = utf8ToUtf16(utf8);
  if (!wide) {
    return EILSEQ;
  }
  const HANDLE handle = standardHandle(stream);
  std::size_t done = 0;
  while (done < wide->size()) {
    // Consoles take a limited number of characters in one call.
    const std::size_t left = wide->size() - done;
    const DWORD wanted = left > 8192u ? DWORD{8192u} : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide->data() + done, wanted, &written, nullptr)) {
      return lastErrno();
    }
    if (written == 0) {
      return EIO;
    }
    done += written;
  }
  return 0;
}

int writeBytes(StandardStream stream, std::string_view bytes) {
  const HANDLE handle = standardHandle(stream);
  while (!bytes.empty()) {
    const DWORD wanted =
        bytes.size() > (1u << 30) ? DWORD{1u << 30} : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), wanted, &written, nullptr)) {
      return lastErrno();
    }
    if (written == 0) {
      return EIO;
    }
    bytes.remove_prefix(written);
  }
  return 0;
}

std::size_t openFileLimit() {
  // Handles of files are bounded only by the system's memory.
  return std::size_t{1} << 14;
}

unsigned usableProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) {
      ++count;
    }
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1u;
}

int absolutePath(const std::string& path, std::string& out) {
  const bool drive = path.size() >= 2 && path[1] == ':';
  if ((drive && path.size() >= 3 && isSeparator(path[2])) ||
      (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))) {
    out = path;  // "C:\..." or "\\server\share\..."
    return 0;
  }
  if (drive) {
    // "C:name" lies in drive C's current folder, which only the system knows.
    std::wstring wide;
    if (const int rc = widePath(path, wide); rc != 0) {
      return rc;
    }
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (needed == 0 || written == 0 || written >= needed) {
      return needed == 0 || written == 0 ? lastErrno() : ENAMETOOLONG;
    }
    full.resize(written);
    const std::optional<std::string> utf8 = utf16ToUtf8(std::u16string(full.begin(), full.end()));
    if (!utf8) {
      return EINVAL;
    }
    out = *utf8;
    return 0;
  }
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(needed, L'\0');
  const DWORD written = GetCurrentDirectoryW(needed, folder.data());
  if (needed == 0 || written == 0 || written >= needed) {
    return needed == 0 || written == 0 ? lastErrno() : ENAMETOOLONG;
  }
  folder.resize(written);
  const std::optional<std::string> utf8 = utf16ToUtf8(std::u16string(folder.begin(), folder.end()));
  if (!utf8) {
    return EINVAL;
  }
  if (!path.empty() && isSeparator(path[0])) {
    out = utf8->substr(0, 2) + path;  // "\name": the root of the current drive
    return 0;
  }
  out = *utf8;
  if (!out.empty() && !isSeparator(out.back())) {
    out += '\\';
  }
  out += path;
  return 0;
}

}  // namespace lundrove::system
