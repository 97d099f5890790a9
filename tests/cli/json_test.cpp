// list --json read back by a strict JSON parser: names, sizes, positions and
// the problems of damaged records come through exactly.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

using engine::append;
using engine::headerBytes;
using engine::patternBytes;
using engine::recordBytes;

// A JSON value as the parser read it.
struct Json {
  // One value of any JSON type. Only the field that belongs to the kind is filled and the others
  // keep their defaults, so a test that reads the wrong field compares with false, 0 or something
  // empty.
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::map<std::string, Json> members;
  // Throws std::out_of_range when the key is absent, or when this value is no object and so has no
  // members. The test then fails at that lookup instead of going on with a made-up value.
  [[nodiscard]] const Json& at(const std::string& key) const { return members.at(key); }
};

// A strict parser of RFC 8259 JSON; nullopt on anything else.
class Parser {
 public:
  // Keeps only a view, so the text must outlive the parser. The values returned hold copies and
  // may outlive both.
  explicit Parser(std::string_view text) : s_(text) {}

  // Reads one value and then insists on the end of the text, so "[] x" is refused although "[]"
  // alone parses.
  std::optional<Json> document() {
    std::optional<Json> v = value();
    space();
    if (!v || pos_ != s_.size()) {
      return std::nullopt;
    }
    return v;
  }

 private:
  void space() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }
  // Skips white space before looking, and a failed take leaves it skipped. That is harmless to the
  // callers, which try another token at the same place or give up.
  bool take(char c) {
    space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Skips no white space itself: value() has done so before it calls this. substr() stops at the
  // end of the text, so a cut-off "tru" just fails to match.
  bool word(std::string_view w) {
    if (s_.substr(pos_, w.size()) == w) {
      pos_ += w.size();
      return true;
    }
    return false;
  }
  // Appends a code point as UTF-8. It comes from four hex digits, so it is at most 0xFFFF and
  // three bytes are enough. For 0xE9 the middle branch gives 0xC0 | 3 and 0x80 | 0x29, the bytes
  // C3 A9.
  static void utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  std::optional<std::string> string() {
    if (!take('"')) {
      return std::nullopt;
    }
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      // Without the cast, a byte from 0x80 up would be negative where char is signed, and the test
      // below would refuse it as a control character.
      const auto c = static_cast<unsigned char>(s_[pos_++]);
      if (c < 0x20) {
        return std::nullopt;  // raw control characters are not allowed
      }
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (pos_ >= s_.size()) {
        return std::nullopt;
      }
      const char e = s_[pos_++];
      // The two strings run in parallel: the letter after the backslash is looked up in the first,
      // and the same index in the second gives the character meant. For "n" that is index 5, a
      // line feed.
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meant = "\"\\/\b\f\n\r\t";
      if (const std::size_t k = simple.find(e); k != std::string_view::npos) {
        out += meant[k];
      } else if (e == 'u' && pos_ + 4 <= s_.size()) {
        utf8(out, static_cast<unsigned>(std::stoul(std::string(s_.substr(pos_, 4)), nullptr, 16)));
        pos_ += 4;
      } else {
        return std::nullopt;
      }
    }
    // The loop also ends when the text runs out, so this is what refuses a string that is never
    // closed.
    if (!take('"')) {
      return std::nullopt;
    }
    return out;
  }
  // The first character after white space decides the type. Arrays and objects call back into this
  // method for what they hold, and a nullopt from any depth is handed up until document() returns
  // it.
  std::optional<Json> value() {
    space();
    Json v;
    if (pos_ >= s_.size()) {
      return std::nullopt;
    }
    const char c = s_[pos_];
    if (c == '{') {
      v.kind = Json::Kind::kObject;
      ++pos_;
      // The empty object is settled here because the loop below wants a key first. For the same
      // reason a comma before the closing brace is refused.
      if (take('}')) {
        return v;
      }
      do {
        std::optional<std::string> key = string();
        if (!key || !take(':')) {
          return std::nullopt;
        }
        std::optional<Json> member = value();
        // A repeated key is an error here. Stored in the map, the second would silently replace
        // the first, and the tests would not notice the double output.
        if (!member || v.members.count(*key) != 0) {
          return std::nullopt;
        }
        v.members[*key] = std::move(*member);
      } while (take(','));
      return take('}') ? std::optional(v) : std::nullopt;
    }
    if (c == '[') {
      v.kind = Json::Kind::kArray;
      ++pos_;
      if (take(']')) {
        return v;
      }
      do {
        std::optional<Json> item = value();
        if (!item) {
          return std::nullopt;
        }
        v.items.push_back(std::move(*item));
      } while (take(','));
      return take(']') ? std::optional(v) : std::nullopt;
    }
    if (c == '"') {
      std::optional<std::string> text = string();
      if (!text) {
        return std::nullopt;
      }
      v.kind = Json::Kind::kString;
      v.text = *text;
      return v;
    }
    if (word("true") || word("false")) {
      v.kind = Json::Kind::kBool;
      // Tells the two words apart by their last letters, as the position is already past the word:
      // "true" ends in "ue", "false" in "se".
      v.boolean = s_[pos_ - 1] == 'e' && s_[pos_ - 2] == 'u';
      return v;
    }
    if (word("null")) {
      return v;
    }
    // What is left must be a whole number. A fraction or an exponent is not consumed, so "1.5"
    // stops at the point and the caller refuses the rest.
    const std::size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') {
      ++pos_;
    }
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      ++pos_;
    }
    // No characters consumed means that no value starts here. A lone "0" passes, but "012" is
    // refused for its leading zero.
    if (pos_ == start || (s_[start] == '0' && pos_ - start > 1)) {
      return std::nullopt;
    }
    v.kind = Json::Kind::kNumber;
    v.number = std::stod(std::string(s_.substr(start, pos_ - start)));
    return v;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

#ifdef _WIN32
// Lets the loop in the test below state its expectation for the name with double quotes in one
// expression for both platforms.
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

TEST(ListJson, EveryEntryReadsBackExactly) {
  TempFolder root;
#ifndef _WIN32
  const std::string pak = root.file("a \"quoted\" \\ archive.pak");
#else
  // Windows allows no quote in a file name, and "\" separates folders (the
  // folder's own path has them).
  const std::string pak = root.file("a 'quoted' archive.pak");
#endif
  // The directory follows the 12-byte header at once: six records of 64 bytes, so the entry data
  // starts at 12 + 384 = 396. The three data bytes appended last make the file 399 bytes long.
  Bytes archive = headerBytes(12, 6 * 64);
  const std::int32_t data = 12 + 6 * 64;
  append(archive, recordBytes("maps/start.bsp", data, 3));
  // An empty entry at 399, exactly the end of the file, still counts as inside. The next three
  // records share the first data byte, which is not reported as a problem either.
  append(archive, recordBytes("caf\xE9 \x80", data + 3, 0));
  append(archive, recordBytes("say \"hi\"\\now", data, 1));
  append(archive, recordBytes("tab\tnew\nline\x1B", data, 1));
  append(archive, recordBytes("undefined\x81\x9D", data, 1));
  append(archive, recordBytes("far", 70000, 8));
  append(archive, patternBytes(3));
  writeFile(pak, archive);

  const RunResult r = runPak({"list", "--json", pak});
  EXPECT_EQ(r.status, kExitTrouble);  // the last record points outside the file
  const std::optional<Json> doc = Parser(r.out).document();
  ASSERT_TRUE(doc.has_value()) << r.out;
  EXPECT_EQ(doc->at("archive").text, pak);
  const std::vector<Json>& entries = doc->at("entries").items;
  ASSERT_EQ(entries.size(), 6u);
  // The stored bytes are Windows-1252 and the JSON is UTF-8: E9 becomes C3 A9, and 80, the euro
  // sign, becomes E2 82 AC. The undefined 81 and 9D come through as the code points of the same
  // number, C2 81 and C2 9D.
  const struct {
    std::string name;
    double size;
    double position;
  } expected[] = {
      {"maps/start.bsp", 3, data},
      {"caf\xC3\xA9 \xE2\x82\xAC", 0, data + 3},
      {"say \"hi\"\\now", 1, data},
      {"tab\tnew\nline\x1B", 1, data},
      {"undefined\xC2\x81\xC2\x9D", 1, data},
      {"far", 8, 70000},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].at("name").text, expected[i].name);
    EXPECT_EQ(entries[i].at("size").number, expected[i].size);
    EXPECT_EQ(entries[i].at("position").number, expected[i].position);
    // A control character gives no file to extract to; Windows-1252 lacks
    // 0x81; the last one points outside.
    // On Windows a name holding '"' gives no file either.
    const bool withProblem = i == 3 || i == 4 || i == 5 || (i == 2 && kWindowsNames);
    // An entry without problems has no such key at all, rather than an empty list.
    EXPECT_EQ(entries[i].members.count("problems"), withProblem ? 1u : 0u);
  }
  EXPECT_NE(entries[3].at("problems").items.at(0).text.find("no file to extract"),
            std::string::npos);
  EXPECT_NE(entries[4].at("problems").items.at(0).text.find("Windows-1252"), std::string::npos);
  EXPECT_NE(entries[5].at("problems").items.at(0).text.find("outside the file"), std::string::npos);
}

TEST(ListJson, AnEmptyArchiveIsAnEmptyList) {
  TempFolder root;
  writeFile(root.file("e.pak"), headerBytes(12, 0));
  const RunResult r = runPak({"list", "--json", root.file("e.pak")});
  EXPECT_EQ(r.status, kExitOk);
  const std::optional<Json> doc = Parser(r.out).document();
  ASSERT_TRUE(doc.has_value()) << r.out;
  // An absent key would throw in at(), and a null would have no items either, so the kind is
  // checked as well.
  EXPECT_EQ(doc->at("entries").kind, Json::Kind::kArray);
  EXPECT_TRUE(doc->at("entries").items.empty());
}

}  // namespace
}  // namespace lundrove::cli
