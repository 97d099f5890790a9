#pragma once

#include <string_view>

namespace lundrove::system {

// The standard streams a command-line program speaks on.
enum class StandardStream { kOutput, kError };

// Whether the stream is a terminal (on Windows: a console) rather than a
// file or a pipe.
[[nodiscard]] bool isTerminal(StandardStream stream);

// Writes UTF-8 text to the terminal at the stream, so that every character
// shows as itself: a Windows console is given the text as wide characters
// whatever its code page, a POSIX terminal the bytes. Returns 0 or the errno
// value of the failure (EILSEQ for text that is not UTF-8).
[[nodiscard]] int writeToTerminal(StandardStream stream, std::string_view utf8);

// Writes the bytes to the stream as they are, whatever it is (a file, a
// pipe, a terminal): the bytes of an entry, or text for a file. Returns 0 or
// the errno value of the failure.
[[nodiscard]] int writeBytes(StandardStream stream, std::string_view bytes);

}  // namespace lundrove::system
