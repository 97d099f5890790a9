// Text for a terminal, handed on a whole character at a time.
#include "cli/terminal_buffer.h"

#include <utility>

namespace lundrove::cli {
namespace {

// Bytes gathered before they are handed on without a flush.
constexpr std::size_t kPieceSize = 16384;

}  // namespace

std::size_t wholeCharactersEnd(std::string_view text) {
  // A character has at most four bytes: look back over up to three
  // continuation bytes for the lead byte of the last one.
  std::size_t lead = text.size();
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0u) != 0x80u) {
      lead = text.size() - back;
      break;
    }
  }
  if (lead == text.size()) {
    return text.size();
  }
  const auto byte = static_cast<unsigned char>(text[lead]);
  const std::size_t length = byte < 0x80u              ? 1
                             : (byte & 0xE0u) == 0xC0u ? 2
                             : (byte & 0xF0u) == 0xE0u ? 3
                             : (byte & 0xF8u) == 0xF0u ? 4
                                                       : 1;
  return text.size() - lead < length ? lead : text.size();
}

TerminalBuffer::~TerminalBuffer() {
  // The bytes of a character never finished go out as they are.
  if (handOn() && !pending_.empty()) {
    (void)write_(pending_);
  }
}

TerminalBuffer::int_type TerminalBuffer::overflow(int_type c) {
  if (failure_ != 0) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    pending_.push_back(traits_type::to_char_type(c));
    if (pending_.size() >= kPieceSize && !handOn()) {
      return traits_type::eof();
    }
  }
  return traits_type::not_eof(c);
}

std::streamsize TerminalBuffer::xsputn(const char* text, std::streamsize count) {
  if (failure_ != 0) {
    return 0;
  }
  pending_.append(text, static_cast<std::size_t>(count));
  if (pending_.size() >= kPieceSize && !handOn()) {
    return 0;
  }
  return count;
}

int TerminalBuffer::sync() {
  return handOn() ? 0 : -1;
}

bool TerminalBuffer::handOn() {
  if (failure_ != 0) {
    return false;
  }
  const std::size_t end = wholeCharactersEnd(pending_);
  if (end > 0) {
    if (const int rc = write_(std::string_view(pending_).substr(0, end)); rc != 0) {
      failure_ = rc;
      pending_.clear();
      return false;
    }
    pending_.erase(0, end);
  }
  return true;
}

}  // namespace lundrove::cli
