#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lundrove::cli {

// An entry name (Windows-1252 bytes) for a terminal line, in UTF-8, shown
// so that no two names look alike and none can move the cursor or end the
// line: a backslash as \\, control characters as \n, \t (and \a \b \f \r
// \v) or \ooo in octal, as are the bytes Windows-1252 lacks.
[[nodiscard]] std::string displayName(std::string_view win1252);

// A file-system path (UTF-8) for a terminal line: control characters shown
// as \xHH.
[[nodiscard]] std::string displayPath(std::string_view utf8);

// An entry name as a JSON string, quotes included. The bytes Windows-1252
// lacks become the code points of the same value (\u0081), so that nothing
// is lost.
[[nodiscard]] std::string jsonName(std::string_view win1252);

// Any UTF-8 text (a path) as a JSON string, quotes included; bytes that are
// not valid UTF-8 become U+FFFD.
[[nodiscard]] std::string jsonText(std::string_view utf8);

// The name a file is stored under: its path relative to the folder, in
// Windows-1252, or why it cannot be stored.
struct StoredName {
  std::string name;     // Windows-1252
  std::string refusal;  // empty when the name can be stored
};

// `relative` is the path as typed or found below the folder (UTF-8), "/"
// between its parts; "." parts and repeated "/" are dropped.
[[nodiscard]] StoredName storedNameOf(std::string_view relative);

// Whether the operand of extract or delete selects the entry `name` (both
// Windows-1252): the operand matches the whole name, or the folder part of
// the name that comes before a "/". In the operand, * matches any run and ?
// any one character except "/", [...] one of a set ([!...] or [^...] one not
// in it), and \ takes the next character as it is.
[[nodiscard]] bool selects(std::string_view operand, std::string_view name);

}  // namespace lundrove::cli

namespace lundrove::cli {

// Whether the --exclude pattern `pattern` leaves out the entry or file
// `name` (both Windows-1252): it selects the name as an operand does, or
// the part of it after any "/" ("*.tmp" leaves out a/b.tmp, "cache" every
// name in a folder cache at any depth).
[[nodiscard]] bool excludes(std::string_view pattern, std::string_view name);

// A pattern that selects exactly `name` and what lies below it: its pattern
// characters (* ? [ \) taken as they are, each as a set of one.
[[nodiscard]] std::string literalPattern(std::string_view name);

}  // namespace lundrove::cli
