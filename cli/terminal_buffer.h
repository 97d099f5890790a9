#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace lundrove::cli {

// A stream buffer for a terminal that takes whole characters: it gathers
// the UTF-8 bytes written to it and hands them on in pieces that never cut
// a character, at a flush or once enough have come. A write that fails
// makes the stream fail.
class TerminalBuffer : public std::streambuf {
 public:
  // Writes a piece of UTF-8 text; 0 or the errno value of the failure.
  using Writer = std::function<int(std::string_view)>;

  explicit TerminalBuffer(Writer write) : write_(std::move(write)) {}
  ~TerminalBuffer() override;
  TerminalBuffer(const TerminalBuffer&) = delete;
  TerminalBuffer& operator=(const TerminalBuffer&) = delete;

  // The errno value of the write that failed, 0 while none has.
  [[nodiscard]] int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Hands on every complete character gathered; false after a failed write.
  bool handOn();

  Writer write_;
  std::string pending_;
  int failure_ = 0;
};

// Where the bytes of an unfinished last character start in `text`: its
// length when the text ends on a whole character.
[[nodiscard]] std::size_t wholeCharactersEnd(std::string_view text);

}  // namespace lundrove::cli
