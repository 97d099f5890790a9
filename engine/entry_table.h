#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pak_format.h"
#include "system/file.h"

namespace lundrove::engine {

// Paths are the system's own (system/system_path.h), of any length the
// system takes.
inline constexpr char kArchiveMarker = '@';

// The most rows a table holds: as many as one archive can address, a
// directory of 64-byte records behind the 12-byte header within the
// format's signed 32-bit positions.
inline constexpr int kMaxTableRows = static_cast<int>((0x7FFFFFFFu - kHeaderSize) / kDirEntrySize);

// Where a row's bytes are: the open archive ("@"), an external file (its
// absolute path, which never is that one character), or no file at
// all (a deleted "@" row after a rebuild).
class EntrySource {
 public:
  EntrySource() = default;  // in no file
  [[nodiscard]] static EntrySource archive() { return EntrySource(std::string(1, kArchiveMarker)); }
  // `identity`, when given, is the file the path must lead to: another file
  // found there is not read.
  [[nodiscard]] static EntrySource file(std::string path,
                                        std::optional<system::FileIdentity> identity = {}) {
    EntrySource source(std::move(path));
    source.identity_ = identity;
    return source;
  }

  // "@", the file's path, or empty.
  [[nodiscard]] std::string_view text() const { return text_; }
  [[nodiscard]] bool isArchive() const { return text_.size() == 1 && text_[0] == kArchiveMarker; }
  [[nodiscard]] bool isNone() const { return text_.empty(); }
  [[nodiscard]] const std::optional<system::FileIdentity>& identity() const { return identity_; }
  friend bool operator==(const EntrySource&, const EntrySource&) = default;

 private:
  explicit EntrySource(std::string text) : text_(std::move(text)) {}
  std::string text_;
  std::optional<system::FileIdentity> identity_;
};

struct EntryRow {
  PakDirEntry entry;
  std::int32_t inUse = 0;  // 1 live, 0 deleted
  EntrySource source;
  friend bool operator==(const EntryRow&, const EntryRow&) = default;
};

// The rows of the archive being edited, in list order. A deleted row stays
// in place, so row numbers never shift; the counts always agree with the
// rows' flags.
class EntryTable {
 public:
  [[nodiscard]] int rowCount() const { return static_cast<int>(rows_.size()); }
  [[nodiscard]] int deletedCount() const { return deletedCount_; }
  [[nodiscard]] int liveCount() const { return rowCount() - deletedCount_; }
  [[nodiscard]] bool holds(int index) const { return index >= 0 && index < rowCount(); }
  // Only for an index the table holds.
  [[nodiscard]] const EntryRow& row(int index) const {
    return rows_[static_cast<std::size_t>(index)];
  }
  [[nodiscard]] std::span<const EntryRow> rows() const { return rows_; }
  [[nodiscard]] bool full() const { return rowCount() >= kMaxTableRows; }

  // A live row after the last one; its index. Only while not full().
  int append(const PakDirEntry& entry, EntrySource source);
  // Marks a live row deleted; false (nothing changed) for a deleted row or
  // an index the table does not hold.
  bool markDeleted(int index);
  // The record of a row: its name, position and length. The flags and
  // counts are not reached through it.
  [[nodiscard]] PakDirEntry& entryOf(int index) {
    return rows_[static_cast<std::size_t>(index)].entry;
  }
  void setSource(int index, EntrySource source);
  // No rows; the room they took is kept for the next ones.
  void clear();
  void reserve(std::size_t rows) { rows_.reserve(rows); }

 private:
  std::vector<EntryRow> rows_;
  int deletedCount_ = 0;
};

// The archive being edited; one for the whole run.
class ArchiveState {
 public:
  // Full path chosen for the archive and its file title (Windows-1252).
  [[nodiscard]] const std::string& archivePath() const { return archivePath_; }
  void setArchivePath(std::string path) { archivePath_ = std::move(path); }
  [[nodiscard]] const std::string& archiveTitle() const { return archiveTitle_; }
  void setArchiveTitle(std::string title) { archiveTitle_ = std::move(title); }

  // The open archive, or none, and the header read from it.
  [[nodiscard]] const system::File& archiveHandle() const { return archiveHandle_; }
  [[nodiscard]] system::File& archiveHandle() { return archiveHandle_; }
  [[nodiscard]] const PakHeader& readHeader() const { return readHeader_; }
  void openArchive(system::File file, const PakHeader& header) {
    archiveHandle_ = std::move(file);
    readHeader_ = header;
  }
  // The header now in the open archive, after an edit rewrote it there.
  void setReadHeader(const PakHeader& header) { readHeader_ = header; }
  void closeArchive() { archiveHandle_.close(); }

  // Whether closing must ask first.
  [[nodiscard]] bool unsavedFlag() const { return unsaved_; }
  void setUnsavedFlag(bool unsaved) { unsaved_ = unsaved; }

  [[nodiscard]] const EntryTable& table() const { return table_; }
  [[nodiscard]] EntryTable& table() { return table_; }

  // The header cleared and every row gone, their room given back. The
  // archive handle is left alone.
  void reset() {
    readHeader_ = PakHeader{};
    table_ = EntryTable{};
  }

 private:
  std::string archivePath_;
  std::string archiveTitle_;
  system::File archiveHandle_;
  PakHeader readHeader_;
  bool unsaved_ = false;
  EntryTable table_;
};

}  // namespace lundrove::engine
