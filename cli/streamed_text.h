#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace lundrove::cli {

// Text written to a stream in pieces of a fixed size as it is made: a
// listing of millions of entries is never held whole in memory.
class StreamedText {
 public:
  explicit StreamedText(std::ostream& out) : out_(out) { text_.reserve(kPiece + 512); }
  StreamedText(const StreamedText&) = delete;
  StreamedText& operator=(const StreamedText&) = delete;
  ~StreamedText() { flush(); }

  StreamedText& operator<<(std::string_view piece) {
    text_ += piece;
    if (text_.size() >= kPiece) {
      flush();
    }
    return *this;
  }
  StreamedText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  std::ostream& out_;
  std::string text_;
};

}  // namespace lundrove::cli
