// Names read from a file or standard input (-T), one a line or NUL-separated.
#include "cli/name_lists.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/messages.h"
#include "cli/names.h"
#include "cli/system_paths.h"

namespace lundrove::cli {

// Reads a list of names and turns an invocation into the picking that an extract or a cat works
// from. entryPickingOf copies the operands and excludes as they are, then calls readNameList if
// the invocation names a list. That loads the whole input into memory and passes it to
// splitNameList. A list that cannot be read gives nullopt right through to the caller, after the
// message has been written.
std::vector<std::string> splitNameList(std::string_view text, bool nullSeparated) {
  const char end = nullSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t stop = text.find(end);
    std::string_view name = text.substr(0, stop);
    // A last name without its end mark still counts: stop is npos, so name is the whole rest and
    // text becomes empty.
    text.remove_prefix(stop == std::string_view::npos ? text.size() : stop + 1);
    // Only one "\r" goes, and only in line mode; a NUL-separated name may really end in one.
    if (!nullSeparated && name.ends_with('\r')) {
      name.remove_suffix(1);
    }
    if (!name.empty()) {
      names.emplace_back(name);
    }
  }
  return names;
}

std::optional<std::vector<std::string>> readNameList(Console& console, const std::string& from,
                                                     bool nullSeparated) {
  std::string text;
  if (from == "-") {
    if (console.in == nullptr) {
      complain(console, "standard input: nothing to read names from");
      return std::nullopt;
    }
    text.assign(std::istreambuf_iterator<char>(*console.in), std::istreambuf_iterator<char>());
    if (console.in->bad()) {
      complain(console, "standard input: cannot read the names");
      return std::nullopt;
    }
  } else {
    // Cleared first, so that the message below cannot quote an error left by an earlier call.
    errno = 0;
    // Binary mode keeps Windows from translating line ends or stopping at a Ctrl-Z byte.
    std::ifstream in(fsPathOf(from), std::ios::binary);
    if (!in) {
      complain(console, displayPath(from) + ": cannot open: " +
                            (errno != 0 ? std::strerror(errno) : "unknown reason"));
      return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
      complain(console, displayPath(from) + ": cannot read the names");
      return std::nullopt;
    }
    text = std::move(all).str();
  }
  return splitNameList(text, nullSeparated);
}

std::optional<EntryPicking> entryPickingOf(Console& console, const Invocation& invocation) {
  EntryPicking picking;
  picking.patterns = invocation.operands;
  picking.excludes = invocation.excludes;
  if (invocation.filesFrom) {
    std::optional<std::vector<std::string>> names =
        readNameList(console, *invocation.filesFrom, invocation.nullSeparated);
    if (!names) {
      return std::nullopt;
    }
    picking.names = std::move(*names);
    // Set even if the list turned out empty, so that an empty list can be told from none given.
    picking.namesGiven = true;
  }
  return picking;
}

}  // namespace lundrove::cli
