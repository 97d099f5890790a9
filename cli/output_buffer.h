#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace lundrove::cli {

// A stream buffer that hands its bytes on as they are, gathered in pieces
// (a large write goes on at once, uncopied), and remembers why a write
// failed. A write that fails makes the stream fail, and every later one.
class OutputBuffer : public std::streambuf {
 public:
  // Writes the bytes; 0 or the errno value of the failure.
  using Writer = std::function<int(std::string_view)>;

  explicit OutputBuffer(Writer write) : write_(std::move(write)) {}
  ~OutputBuffer() override;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // The errno value of the write that failed, 0 while none has.
  [[nodiscard]] int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  bool handOn(std::string_view bytes);
  bool handOnPending();

  Writer write_;
  std::string pending_;
  int failure_ = 0;
};

}  // namespace lundrove::cli
