// Conversions between Windows-1252 texts and Unicode.
#include "system/win1252.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace lundrove::system {
namespace {

// Code points of the bytes 0x80-0x9F; 0 marks the five undefined bytes.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Appends one code point in its shortest form: U+20AC becomes E2 82 AC. Nothing is checked here,
// so callers must pass no surrogate and nothing above U+10FFFF.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence starting at text[pos]; advances pos. Refuses
// overlong forms, surrogates, values above U+10FFFF and cut sequences.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  // The caller must ensure that pos is below text.size().
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length. C0 80 would decode to 0, which is below 0x80,
  // and is refused as overlong.
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07u;
    minimum = 0x10000;
  } else {
    // A continuation byte (0x80-0xBF) or 0xF8 and above cannot start a sequence.
    return std::nullopt;
  }
  // The bytes left include the lead, so there must be more than `extra` of them; this keeps the
  // loop below inside the text.
  if (text.size() - pos <= extra) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3Fu);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  // pos moves only on success; after a refusal it still stands at the lead byte.
  pos += extra + 1;
  return cp;
}

}  // namespace

std::optional<char32_t> win1252ToCodePoint(unsigned char byte) {
  // Outside 0x80-0x9F the byte's value is its code point; inside, byte 0x80 takes table entry 0,
  // U+20AC.
  if (byte < 0x80 || byte >= 0xA0) {
    return byte;
  }
  const char32_t cp = kHighControls[static_cast<std::size_t>(byte - 0x80)];
  if (cp == 0) {
    return std::nullopt;
  }
  return cp;
}

// The inverse of win1252ToCodePoint. U+0080 to U+009F give nullopt: they are not passed through,
// and the table holds none of them.
std::optional<unsigned char> codePointToWin1252(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<unsigned char>(codePoint);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == codePoint) {
      // The position gives the byte: U+0178 is entry 31, hence 0x9F.
      return static_cast<unsigned char>(0x80 + i);
    }
  }
  return std::nullopt;
}

std::optional<std::string> win1252ToUtf8(std::string_view text) {
  // Paths are mostly ASCII, the same bytes in both: the run before the first
  // other byte is taken whole, the rest byte by byte.
  const auto* const firstHigh = std::find_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80u; });
  const auto asciiLength = static_cast<std::size_t>(firstHigh - text.begin());
  std::string out;
  // An upper bound, so the string need not grow: every code point of the table is below 0x10000
  // and takes at most three bytes.
  out.reserve(asciiLength + 3 * (text.size() - asciiLength));
  out.append(text.substr(0, asciiLength));
  for (const char c : text.substr(asciiLength)) {
    const auto cp = win1252ToCodePoint(static_cast<unsigned char>(c));
    if (!cp) {
      return std::nullopt;
    }
    appendUtf8(out, *cp);
  }
  return out;
}

std::optional<std::string> utf8ToWin1252(std::string_view text) {
  std::string out;
  // Each character takes at least one byte of UTF-8 and gives exactly one here, so this is enough.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = decodeUtf8(text, pos);
    if (!cp) {
      return std::nullopt;
    }
    const auto byte = codePointToWin1252(*cp);
    if (!byte) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

// nullopt has two meanings: every character fits, or malformed UTF-8 came before any that does
// not. A caller that must tell them apart has to check validity separately.
std::optional<std::string> firstCharacterNotInWin1252(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const auto cp = decodeUtf8(text, pos);
    if (!cp) {
      return std::nullopt;
    }
    if (!codePointToWin1252(*cp)) {
      // decodeUtf8 has moved pos past the character, so start to pos are its UTF-8 bytes.
      return std::string(text.substr(start, pos - start));
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Never too small: sequences of one to three bytes give one unit, those of four give two.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = decodeUtf8(text, pos);
    if (!cp) {
      return std::nullopt;
    }
    if (*cp < 0x10000) {
      out.push_back(static_cast<char16_t>(*cp));
    } else {
      // The 20 bits above 0x10000 are split in two halves of ten: U+1F600 leaves 0xF600, giving
      // D83D and DE00.
      const char32_t offset = *cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
  }
  return out;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A low surrogate is consumed together with its high one below, so one met here stands alone.
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // The end is tested first, so that a high surrogate as the last unit does not read past the
      // text.
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      // Undoes the split of utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// Works byte for byte, so the length stays the same, and bytes without a case pair in Windows-1252
// pass unchanged.
std::string win1252Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    const auto byte = static_cast<unsigned char>(c);
    const bool upperAscii = byte >= 'A' && byte <= 'Z';
    // 0xD7 is the multiplication sign, and 0xDF, just past the range, is ß; neither has a lower
    // case 0x20 further on.
    const bool upperLatin = byte >= 0xC0u && byte <= 0xDEu && byte != 0xD7u;
    if (upperAscii || upperLatin) {
      c = static_cast<char>(byte + 0x20u);
    } else if (byte == 0x8Au || byte == 0x8Cu || byte == 0x8Eu) {
      c = static_cast<char>(byte + 0x10u);  // Š, Œ, Ž
    } else if (byte == 0x9Fu) {
      // The lower case ÿ lies among the Latin letters, so neither offset above reaches it from
      // 0x9F.
      c = static_cast<char>(0xFFu);  // Ÿ
    }
  }
  return lower;
}

}  // namespace lundrove::system
