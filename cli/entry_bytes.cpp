// Entries' bytes to standard output (extract -O, cat).
#include "cli/entry_bytes.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "cli/messages.h"
#include "engine/archive_reader.h"

namespace lundrove::cli {
namespace {

// Large pieces: a pipe's reader gets long runs, and few calls are made.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

}  // namespace

// Writes the rows strictly in the order given. A fault in one entry only turns the result false
// and the next row still runs, while an unknown archive size or a failed output ends the work at
// once. With no rows it writes nothing and returns true.
bool writeEntryBytes(Console& console, const engine::ArchiveState& state,
                     const std::vector<int>& rows) {
  std::ostream& out = console.bytesOut();
  std::uint64_t fileSize = 0;
  if (const int rc = state.archiveHandle().size(fileSize); rc != 0) {
    complain(console, std::string("cannot read the archive: ") + systemReason(rc));
    return false;
  }
  std::string piece(kPieceSize, '\0');
  bool whole = true;
  for (const int row : rows) {
    const engine::PakDirEntry& entry = state.table().row(row).entry;
    // Checked before the casts below, which would turn a negative position into a huge offset.
    if (!engine::rowDataInside(entry, fileSize)) {
      complain(console, entryLabel(state, row) +
                            ": not written: its data lie outside the archive (damaged)");
      whole = false;
      continue;
    }
    auto offset = static_cast<std::uint64_t>(entry.filePos);
    std::uint64_t left = static_cast<std::uint32_t>(entry.fileLen);
    // An entry of 2.5 MiB takes reads of 1, 1 and 0.5 MiB; one of length 0 takes none and counts
    // as whole.
    while (left > 0) {
      const std::size_t wanted =
          left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
      const system::IoResult read = state.archiveHandle().readAt(
          offset, std::as_writable_bytes(std::span(piece.data(), wanted)));
      // Written before the short read is judged, so the bytes that were there get out; past
      // read.bytes the buffer may hold older data.
      out.write(piece.data(), static_cast<std::streamsize>(read.bytes));
      if (!out) {
        return false;  // standard output failed: the caller reports it
      }
      if (read.bytes < wanted) {
        complain(console, entryLabel(state, row) + ": the archive " +
                              (read.osError != 0
                                   ? std::string("cannot be read: ") + systemReason(read.osError)
                                   : std::string("ends before the entry does")) +
                              "; what it holds was written");
        whole = false;
        // Leaves only this entry's loop.
        break;
      }
      offset += read.bytes;
      left -= read.bytes;
    }
  }
  return whole;
}

}  // namespace lundrove::cli
