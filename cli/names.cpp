// Entry names: shown, quoted, stored and matched.
#include "cli/names.h"

#include <array>
#include <cstdio>
#include <vector>

#include "engine/pak_format.h"
#include "system/win1252.h"

namespace lundrove::cli {
namespace {

using system::win1252ToCodePoint;

// Turns entry names and paths into text for a terminal or for JSON, turns a path into a name that
// can be stored, and decides whether a pattern picks a name. Entry names are handled as
// Windows-1252 bytes and paths as UTF-8, so each function depends on getting the right one.
// Matching rests on matchesWhole: selects tries it on a name and its leading folders, excludes
// tries selects on a name and its tails, and literalPattern writes patterns that matchesWhole
// takes literally. No state is kept between calls.
constexpr std::size_t kLongestStoredName = engine::kNameSize - 1;

std::string hexEscape(unsigned char byte, const char* format) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), format, static_cast<unsigned>(byte));
  return text.data();
}

bool isControl(unsigned char byte) {
  return byte < 0x20u || byte == 0x7Fu;
}

// The letter of the escape that shows a control character ("\\n" for a
// line feed), '\0' for one that has none.
char escapeLetter(char c) {
  switch (c) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\v':
      return 'v';
    default:
      return '\0';
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  const std::optional<unsigned char> byte = system::codePointToWin1252(cp);
  if (byte) {
    out += *system::win1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&*byte), 1));
    return;
  }
  // C1 code points stand for the bytes Windows-1252 lacks.
  out.push_back(static_cast<char>(0xC0u | (cp >> 6)));
  out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
}

void appendJsonCodePoint(std::string& out, char32_t cp) {
  if (cp == '"' || cp == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x20u || cp == 0x7Fu || (cp >= 0x80u && cp < 0xA0u)) {
    out += hexEscape(static_cast<unsigned char>(cp), "\\u%04x");
  } else {
    appendUtf8(out, cp);
  }
}

// Matches `pattern` against all of `text` (both Windows-1252).
bool matchesWhole(std::string_view pattern, std::string_view text) {
  // p and t walk the pattern and the text together, and a mismatch goes back to the last * only.
  // With "a*c" and "abcc", the * is first tried as empty, then as "b". The pattern is then used up
  // with one "c" left, so the * grows to "bc" and the last "c" matches.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t starP = std::string_view::npos;  // where to resume after the last *
  std::size_t starT = 0;
  while (t < text.size()) {
    bool advanced = false;
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        // The * starts out matching nothing; starT marks the end of what it has taken so far.
        starP = ++p;
        starT = t;
        continue;
      }
      if (c == '?' && text[t] != '/') {
        ++p;
        ++t;
        advanced = true;
      } else if (c == '[') {
        std::size_t q = p + 1;
        const bool negated = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
        if (negated) {
          ++q;
        }
        bool found = false;
        bool first = true;
        // A "]" standing first in the set is a member, not the end, so "[]a]" matches "]" or "a".
        // literalPattern needs no more than this for "[[]".
        while (q < pattern.size() && (first || pattern[q] != ']')) {
          first = false;
          const auto low = static_cast<unsigned char>(pattern[q]);
          auto high = low;
          // A "-" makes a range only with a character after it that is not the closing "]"; in
          // "[a-]" it is a plain member. Bounds are compared as unsigned bytes, so that accented
          // letters sort above ASCII.
          if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
            high = static_cast<unsigned char>(pattern[q + 2]);
            q += 2;
          }
          const auto ch = static_cast<unsigned char>(text[t]);
          found = found || (ch >= low && ch <= high);
          ++q;
        }
        // A negated set does not match "/" either, so no wildcard can cross into another folder.
        if (q < pattern.size() && text[t] != '/' && found != negated) {
          p = q + 1;
          ++t;
          advanced = true;
        } else if (q >= pattern.size() && text[t] == '[') {
          ++p;  // no closing bracket: a plain "["
          ++t;
          advanced = true;
        }
      } else {
        // A backslash that ends the pattern has nothing to escape and stands for itself.
        const bool escaped = c == '\\' && p + 1 < pattern.size();
        const char literal = escaped ? pattern[p + 1] : c;
        if (literal == text[t]) {
          p += escaped ? 2 : 1;
          ++t;
          advanced = true;
        }
      }
    }
    if (!advanced) {
      // Let the last * take one more character, never a "/".
      if (starP == std::string_view::npos || text[starT] == '/') {
        return false;
      }
      // Try again from just after the *, which now covers the text up to the new starT. Whatever
      // was matched after it is given up and compared afresh.
      p = starP;
      t = ++starT;
    }
  }
  // The text is used up, so what is left of the pattern may only be stars, each matching nothing.
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

// The length of the valid UTF-8 character at `at`, 0 when the bytes there
// are none (a name made on a system of another encoding).
std::size_t validSequenceAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte alone gives the length. Continuation bytes (0x80 to 0xBF) also fall into the 2
  // here, and the check against 0xC2 below turns them away, together with the leads 0xC0 and 0xC1
  // that could only start overlong forms.
  const std::size_t length = lead < 0x80u ? 1 : lead >= 0xF0u ? 4 : lead >= 0xE0u ? 3 : 2;
  if (length == 1) {
    return 1;
  }
  if (at + length > text.size() || lead < 0xC2u || lead > 0xF4u) {
    return 0;
  }
  // The conversion is used just as a check of the continuation bytes; its result is dropped.
  return system::utf8ToUtf16(text.substr(at, length)) ? length : 0;
}

}  // namespace

std::string displayName(std::string_view win1252) {
  std::string out;
  out.reserve(win1252.size());
  for (const char c : win1252) {
    const auto byte = static_cast<unsigned char>(c);
    const std::optional<char32_t> cp = win1252ToCodePoint(byte);
    // The backslash is doubled before anything else is looked at, so a name holding the two
    // characters "\n" shows as "\\n" and differs from one holding a line feed.
    if (c == '\\') {
      out += "\\\\";
    } else if (const char letter = escapeLetter(c); letter != '\0') {
      out.push_back('\\');
      out.push_back(letter);
    } else if (isControl(byte) || !cp) {
      // Three digits whatever the value, so a digit that follows in the name cannot be read as
      // part of the escape. Escape (0x1B) shows as \033, byte 0x81 as \201. NUL comes here too, as
      // escapeLetter gives '\0' for it.
      out += hexEscape(byte, "\\%03o");
    } else if (byte < 0x80u) {
      out.push_back(c);
    } else {
      appendUtf8(out, *cp);
    }
  }
  return out;
}

std::string displayPath(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = validSequenceAt(utf8, at);
    if (length == 0 || isControl(byte)) {
      out += hexEscape(byte, "\\x%02X");
      // Only the one byte is passed over. The next may start a good character: 0xC3 followed by
      // "(" shows as "\xC3(".
      ++at;
    } else {
      out += utf8.substr(at, length);
      at += length;
    }
  }
  return out;
}

std::string jsonName(std::string_view win1252) {
  std::string out = "\"";
  for (const char c : win1252) {
    const auto byte = static_cast<unsigned char>(c);
    appendJsonCodePoint(out, win1252ToCodePoint(byte).value_or(byte));
  }
  return out + "\"";
}

std::string jsonText(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80u) {
      appendJsonCodePoint(out, byte);
      ++i;
      continue;
    }
    // A lead byte and its continuation bytes go through; anything else
    // becomes U+FFFD.
    const std::size_t length = (byte >> 5) == 6    ? 2
                               : (byte >> 4) == 14 ? 3
                               : (byte >> 3) == 30 ? 4
                                                   : 0;
    bool wellFormed = length > 0 && i + length <= utf8.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      wellFormed = (static_cast<unsigned char>(utf8[i + k]) >> 6) == 2;
    }
    if (wellFormed) {
      out.append(utf8.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // One byte at a time, so a broken sequence gives one U+FFFD for each byte that cannot start
      // a character, and good text after it is kept.
      ++i;
    }
  }
  return out + "\"";
}

// Cleans the path first, then converts it, then checks the converted bytes; the first thing wrong
// becomes the refusal and leaves the name empty. "./a//b/" is stored as "a/b".
StoredName storedNameOf(std::string_view relative) {
  if (relative.starts_with("/")) {
    return {{}, "an absolute path cannot be stored; give it relative to the folder (-C)"};
  }
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) {
      end = relative.size();
    }
    const std::string_view part = relative.substr(start, end - start);
    // Refused rather than resolved: "a/../b" is turned down although it stays inside the folder.
    if (part == "..") {
      return {{}, "a path holding \"..\" cannot be stored"};
    }
    if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string utf8;
  for (const std::string_view part : parts) {
    utf8 += utf8.empty() ? "" : "/";
    utf8 += part;
  }
  StoredName stored;
  // Reached for "", "." or "./", where every part was dropped.
  if (utf8.empty()) {
    stored.refusal = "names no file";
    return stored;
  }
  const std::optional<std::string> win1252 = system::utf8ToWin1252(utf8);
  if (!win1252) {
    // The conversion fails for two reasons. If a character can be named, the message quotes it; if
    // none can, the text itself is taken to be bad UTF-8.
    const std::optional<std::string> lacking = system::firstCharacterNotInWin1252(utf8);
    stored.refusal = lacking ? "holds \"" + *lacking +
                                   "\", which Windows-1252 lacks, and entry names are "
                                   "Windows-1252"
                             : "not valid UTF-8, so it has no Windows-1252 form";
    return stored;
  }
  for (const char c : *win1252) {
    if (isControl(static_cast<unsigned char>(c))) {
      stored.refusal = "holds a control character";
      return stored;
    }
    if (c == '\\') {
      stored.refusal = "holds a backslash, which readers take for a folder separator";
      return stored;
    }
  }
  // Measured after conversion, since that is what fills the record: "é" is two bytes in UTF-8 but
  // one here. One byte of the name field is left for the terminator. The 55 in the message is
  // written out and has to follow kNameSize.
  if (win1252->size() > kLongestStoredName) {
    stored.refusal =
        "longer than 55 bytes in Windows-1252 (" + std::to_string(win1252->size()) + ")";
    return stored;
  }
  stored.name = *win1252;
  return stored;
}

// For the name "a/b/c" the operand is tried on "a/b/c", then "a", then "a/b". Naming a folder thus
// picks all that lies below it, without a * that crosses "/".
bool selects(std::string_view operand, std::string_view name) {
  if (matchesWhole(operand, name)) {
    return true;
  }
  for (std::size_t slash = name.find('/'); slash != std::string_view::npos;
       slash = name.find('/', slash + 1)) {
    if (matchesWhole(operand, name.substr(0, slash))) {
      return true;
    }
  }
  return false;
}

}  // namespace lundrove::cli

namespace lundrove::cli {

// Calls selects on each tail of the name: for "x/cache/f" on the whole, then "cache/f", then "f".
// The pattern "cache" matches at the second, as the folder part of that tail.
bool excludes(std::string_view pattern, std::string_view name) {
  if (selects(pattern, name)) {
    return true;
  }
  for (std::size_t slash = name.find('/'); slash != std::string_view::npos;
       slash = name.find('/', slash + 1)) {
    if (selects(pattern, name.substr(slash + 1))) {
      return true;
    }
  }
  return false;
}

// "a*b" becomes "a[*]b". A "]" needs no set, because matchesWhole gives it a meaning only inside
// one.
std::string literalPattern(std::string_view name) {
  std::string pattern;
  pattern.reserve(name.size());
  for (const char c : name) {
    // A set of one character matches it as it is, on every system ("\\"
    // is a folder separator in a Windows user's operands).
    if (c == '*' || c == '?' || c == '[' || c == '\\') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern.push_back(c);
    }
  }
  return pattern;
}

}  // namespace lundrove::cli
