// What an entry's name gives below the folder extracted into, or why nothing.
#include "engine/output_names.h"

#include <algorithm>

#include "system/file_names.h"
#include "system/file_title.h"
#include "system/win1252.h"

namespace lundrove::engine {
namespace {

// Windows reads names its own way: the checks of windowsNameProblem.
#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
// Elsewhere windowsRefusal() still compiles but accepts a part before converting or checking it.
constexpr bool kWindowsNames = false;
#endif

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool isControl(char c) {
  // Plain char may be signed: without the cast a byte such as 0xE9 would be negative, fall below
  // 0x20 and count as a control character.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20u || byte == 0x7Fu;
}

// "C:" at the start: a drive on the systems that have them.
bool startsWithDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The part is copied into the refusal, which may outlive the text it came from: outputPathOf's
// title is a local string.
std::optional<NameRefusal> refusal(NameProblem problem, std::string_view part = {}) {
  return NameRefusal{problem, std::string(part)};
}

// The problem Windows has with a part (Windows-1252) kept in an output.
std::optional<NameRefusal> windowsRefusal(std::string_view part) {
  if (!kWindowsNames) {
    return std::nullopt;
  }
  // Dereferenced unchecked: both callers have already converted the whole text this part comes
  // from, and refused it if that failed.
  const NameProblem problem = windowsNameProblem(*system::win1252ToUtf8(part));
  return problem == NameProblem::kNone ? std::nullopt : refusal(problem, part);
}

// The problems of a file title (Windows-1252) as the only part kept.
std::optional<NameRefusal> titleRefusal(std::string_view title) {
  if (title.empty() || title == ".") {
    return refusal(NameProblem::kNoFile);
  }
  if (title == "..") {
    return refusal(NameProblem::kDotDotPart);
  }
  if (std::any_of(title.begin(), title.end(), isControl)) {
    return refusal(NameProblem::kControlCharacter);
  }
  if (startsWithDrive(title)) {
    return refusal(NameProblem::kDriveLetter);
  }
  // Has to precede windowsRefusal() here and the conversion in outputPathOf, which both
  // dereference the result without a test.
  if (!system::win1252ToUtf8(title)) {
    return refusal(NameProblem::kNotWindows1252);
  }
  return windowsRefusal(title);
}

}  // namespace

NameProblem windowsNameProblem(std::string_view part) {
  if (part.find_first_of("<>:\"|?*") != std::string_view::npos) {
    return NameProblem::kWindowsReservedCharacter;
  }
  // "." and ".." end in a dot too but are left to the callers, which drop or refuse them under
  // their own rules.
  if (!part.empty() && (part.back() == '.' || part.back() == ' ') && part != "." && part != "..") {
    return NameProblem::kWindowsTrailingDotOrSpace;
  }
  return system::isWindowsDeviceName(part) ? NameProblem::kWindowsDevice : NameProblem::kNone;
}

std::optional<NameRefusal> outputPathOf(std::string_view name, OutputNaming naming,
                                        OutputPath& out) {
  // Filled again only once every check has passed, so a refused name leaves it empty.
  out = OutputPath{};
  if (naming == OutputNaming::kFileTitle) {
    const std::string title = system::fileTitle(name);
    if (std::optional<NameRefusal> refused = titleRefusal(title)) {
      return refused;
    }
    out.file = *system::win1252ToUtf8(title);
    return std::nullopt;
  }
  if (!system::win1252ToUtf8(name)) {
    return refusal(NameProblem::kNotWindows1252);
  }
  // Tested before the split, which drops empty parts: "/x" would otherwise come out as the
  // relative "x".
  if (!name.empty() && isSeparator(name.front())) {
    return refusal(NameProblem::kAbsolute);
  }
  if (startsWithDrive(name)) {
    return refusal(NameProblem::kDriveLetter);
  }
  if (std::any_of(name.begin(), name.end(), isControl)) {
    return refusal(NameProblem::kControlCharacter);
  }
  std::vector<std::string> parts;
  // Runs once more when start equals the size, so an empty name or one ending in a separator
  // yields a last empty part: "a/" gives "a" at 0, then "" at 2, and start becomes 3.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) {
      ++end;
    }
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      return refusal(NameProblem::kDotDotPart);
    }
    if (std::optional<NameRefusal> refused = windowsRefusal(part)) {
      return refused;
    }
    if (!part.empty() && part != ".") {
      parts.push_back(*system::win1252ToUtf8(part));
    }
    start = end + 1;
  }
  // The empty test comes first because back() needs a character; an empty name has left no parts.
  if (parts.empty() || isSeparator(name.back())) {
    return refusal(NameProblem::kNoFile);
  }
  // The last part kept is the file, the rest its folders in order: "a\b/./c.txt" gives folders
  // "a", "b" and file "c.txt".
  out.file = std::move(parts.back());
  parts.pop_back();
  out.folders = std::move(parts);
  return std::nullopt;
}

}  // namespace lundrove::engine
