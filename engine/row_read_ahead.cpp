// Rows of a rebuild read on other threads ahead of the writer.
#include "engine/row_read_ahead.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

namespace lundrove::engine {
namespace {

Failure rowFailure(FailureKind kind, std::string_view path, int row, int osError = 0) {
  return Failure{kind, std::string(path), row, osError};
}

}  // namespace

RowReadAhead::RowReadAhead(const ArchiveState& state, std::span<const PlannedRow> rows,
                           std::span<const RowBatch> batches,
                           std::vector<std::optional<system::FileIdentity>>& sourceIds,
                           unsigned threads)
    : state_(state), rows_(rows), batches_(batches), sourceIds_(sourceIds) {
  const std::size_t wanted = std::min<std::size_t>(threads, batches.size());
  slotCount_ = wanted < 2 ? 1 : wanted * kBlocksPerReadAheadThread;
  slots_ = std::make_unique<Slot[]>(slotCount_);
  if (wanted < 2) {
    return;
  }
  threads_.reserve(wanted);
  for (std::size_t t = 0; t < wanted; ++t) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system has no thread to spare: the ones started do the reading,
      // or the writer does when none did.
      break;
    }
  }
}

RowReadAhead::~RowReadAhead() {
  stop();
}

void RowReadAhead::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (std::size_t i = 0; i < slotCount_; ++i) {
    slots_[i].changed.notify_all();
  }
  for (std::thread& thread : threads_) {
    thread.join();
  }
  threads_.clear();
}

const ReadBatch& RowReadAhead::take(std::size_t batch) {
  Slot& slot = slotFor(batch);
  if (threads_.empty()) {
    readBatch(batch, slot, writerPieceSource_);
    return slot.read;
  }
  std::unique_lock lock(mutex_);
  slot.changed.wait(lock, [&] { return slot.ready && slot.batch == batch; });
  return slot.read;
}

void RowReadAhead::release() {
  if (threads_.empty()) {
    return;
  }
  Slot* slot = nullptr;
  {
    const std::lock_guard lock(mutex_);
    slot = &slotFor(released_);
    slot->ready = false;
    ++released_;
  }
  slot->changed.notify_all();
}

bool RowReadAhead::waitForSlot(std::size_t batch) {
  std::unique_lock lock(mutex_);
  slotFor(batch).changed.wait(lock, [&] { return stopping_ || batch < released_ + slotCount_; });
  return !stopping_;
}

// Takes up the next batch, with the pieces that continue its row, and reads
// them in order, each once its slot is free.
void RowReadAhead::work() {
  std::optional<RowSourceFile> pieceSource;
  for (;;) {
    std::size_t first = 0;
    std::size_t end = 0;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_ || nextToRead_ >= batches_.size()) {
        return;
      }
      first = nextToRead_;
      end = first + 1;
      while (end < batches_.size() && batches_[end].continuesRow()) {
        ++end;
      }
      nextToRead_ = end;
    }
    for (std::size_t batch = first; batch < end; ++batch) {
      if (!waitForSlot(batch)) {
        return;
      }
      Slot& slot = slotFor(batch);
      readBatch(batch, slot, pieceSource);
      {
        const std::lock_guard lock(mutex_);
        slot.batch = batch;
        slot.ready = true;
      }
      slot.changed.notify_all();
      if (slot.read.failure) {
        break;  // the writer stops there: the rest of the row is not needed
      }
    }
  }
}

// Opens and reads the rows of one batch into the slot's block, which starts
// at the same place in a page as the batch in the new file. The file of a
// row read in pieces is opened for its first piece and kept in
// `pieceSource` for the others.
void RowReadAhead::readBatch(std::size_t batch, Slot& slot,
                             std::optional<RowSourceFile>& pieceSource) {
  const RowBatch& planned = batches_[batch];
  const std::span<std::byte> block = slot.memory.blockFor(planned.position);
  ReadBatch& read = slot.read;
  read = ReadBatch{};
  std::size_t filled = 0;
  auto stopAt = [&](std::size_t k, Failure failure, std::size_t partial) {
    filled += partial;
    read.failedAt = k;
    read.partial = partial;
    read.failure = std::move(failure);
  };
  for (std::size_t k = planned.first; k < planned.end && !read.failure; ++k) {
    const PlannedRow& planRow = rows_[k];
    const EntryRow& row = state_.table().row(planRow.index);
    if (!planned.continuesRow()) {
      pieceSource.reset();
      pieceSource.emplace();
      if (std::optional<Failure> f = openRowSource(state_, planRow.index, *pieceSource)) {
        stopAt(k, std::move(*f), 0);
        break;
      }
      if (!isArchiveRow(row)) {
        sourceIds_[static_cast<std::size_t>(planRow.index)] = pieceSource->identity;
      }
      if (planRow.length == 0) {
        continue;  // no bytes to read, wherever the row says they are
      }
      if (isArchiveRow(row) && row.entry.filePos < 0) {
        stopAt(k, rowFailure(FailureKind::kSourceShort, pieceSource->path, planRow.index), 0);
        break;
      }
    }
    const RowSourceFile& source = *pieceSource;
    const std::size_t length =
        planned.piece ? planned.bytes : static_cast<std::size_t>(planRow.length);
    const system::IoResult got =
        source.file->readAt(source.offset + planned.rowOffset, block.subspan(filled, length));
    if (got.osError != 0) {
      stopAt(k, rowFailure(FailureKind::kReadFailed, source.path, planRow.index, got.osError),
             got.bytes);
    } else if (got.bytes < length) {
      stopAt(k, rowFailure(FailureKind::kSourceShort, source.path, planRow.index), got.bytes);
    } else {
      filled += length;
    }
  }
  if (!read.failure) {
    read.failedAt = planned.end;
  }
  read.bytes = block.first(filled);
}

}  // namespace lundrove::engine
