#pragma once

#include <string>

namespace lundrove::engine {

// Why an engine operation did not do (all of) its work.
enum class FailureKind {
  kNone = 0,
  kCannotOpen,            // a file could not be opened for reading (path)
  kNotAnArchive,          // the file does not start with "PACK" (path)
  kTooManyRows,           // the directory is larger than the format allows (path)
  kTableFull,             // the table already holds as many rows as an archive can
  kFileTooLarge,          // a file of 2 GiB or more cannot be stored (path)
  kPathTooLong,           // a path longer than the caller takes (path)
  kNameNotRepresentable,  // a name that is not valid Windows-1252 (path: the name), or a
                          // path no file can have (path)
  kCannotCreate,          // an output or temporary file could not be created (path)
  kWriteFailed,           // a short write, a full disk, a failed sync or rename (path)
  kReadFailed,            // a read error (path)
  kSourceShort,           // a source holds fewer bytes than the row's length (row, path)
  kArchiveTooLarge,       // the total does not fit the format's signed 32-bit positions
  kNoArchiveData,         // an "@" row whose bytes are in no file (row)
  kOutputIsSource,        // the output is the open archive or a live row's source (row, path)
  kUnusableTitle,         // the row's name gives no usable file name (row)
  kNoSuchRow,             // no row at the index asked for, e.g. no line selected (row)
  kReadOnly,              // the file to be replaced may not be written (path)
  kSourceReplaced,        // another file than the one added stands at a row's path (row, path)
  kNotDurable,            // the new file stands under its name, but its folder (or, for an edit in
                          // place, the file) could not be synced: a power cut may bring back what
                          // stood there before (path)
};

// One failure: its kind and what it concerns. `row` is -1 and `path` empty
// when they do not apply; `osError` is the errno value behind it, or 0.
struct Failure {
  FailureKind kind = FailureKind::kNone;
  std::string path;
  int row = -1;
  int osError = 0;
};

// The result of an operation that fails or not as a whole.
class [[nodiscard]] Status {
 public:
  Status() = default;
  explicit Status(Failure failure) : failure_(std::move(failure)) {}
  [[nodiscard]] bool ok() const { return failure_.kind == FailureKind::kNone; }
  [[nodiscard]] const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
};

}  // namespace lundrove::engine
