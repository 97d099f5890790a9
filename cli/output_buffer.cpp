// Bytes for a file or a pipe, in large pieces.
#include "cli/output_buffer.h"

#include <cerrno>

namespace lundrove::cli {
namespace {

// Bytes gathered before they are handed on without a flush.
constexpr std::size_t kPieceSize = 65536;

}  // namespace

// Hands on what is left, but cannot report a failure. A caller who needs to know must flush and
// look at failure() first.
OutputBuffer::~OutputBuffer() {
  (void)handOnPending();
}

bool OutputBuffer::handOn(std::string_view bytes) {
  if (failure_ != 0) {
    return false;
  }
  if (const int rc = write_(bytes); rc != 0) {
    failure_ = rc;
    return false;
  }
  return true;
}

bool OutputBuffer::handOnPending() {
  const bool ok = pending_.empty() || handOn(pending_);
  // Cleared on failure too: the bytes are dropped, not tried again.
  pending_.clear();
  return ok && failure_ == 0;
}

// No put area is set up, so each character written singly comes through here.
OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (failure_ != 0) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    pending_.push_back(traits_type::to_char_type(c));
    if (pending_.size() >= kPieceSize && !handOnPending()) {
      return traits_type::eof();
    }
  }
  // An eof argument stores nothing, yet must still return something other than eof to mean
  // success.
  return traits_type::not_eof(c);
}

std::streamsize OutputBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (failure_ != 0) {
    return 0;
  }
  const auto size = static_cast<std::size_t>(count);
  if (pending_.size() + size < kPieceSize) {
    pending_.append(bytes, size);
    return count;
  }
  // The gathered bytes go first, or the large write would overtake them.
  if (!handOnPending() || !handOn(std::string_view(bytes, size))) {
    return 0;
  }
  return count;
}

int OutputBuffer::sync() {
  return handOnPending() ? 0 : -1;
}

}  // namespace lundrove::cli
