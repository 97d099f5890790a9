// diff: what differs between two archives, entry by entry.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/entry_reading.h"
#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/run.h"
#include "cli/sha256.h"
#include "cli/verbs.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

using engine::DirectoryListing;
using engine::PakDirEntry;

// diff's own statuses, as cmp and diff have them.
constexpr int kSame = 0;
// Returned only when the comparison ran without trouble.
constexpr int kDiffer = 1;
// Takes precedence over kDiffer, even when differences were printed.
constexpr int kDiffTrouble = 2;

// One archive of the two: its listing and its open file.
struct Side {
  std::string userPath;
  DirectoryListing listing;
  ArchiveFile file;
};

// An entry name with its place among the entries of that name: the k-th
// "x" of one archive is compared with the k-th "x" of the other.
struct Key {
  // A view, not a copy: the text it points into must outlive the maps and outcomes that hold the
  // key.
  std::string_view name;
  // Counts from 0. The comparison follows the order of the fields, so keys sort by name first and
  // then by this number.
  std::size_t occurrence = 0;
  friend auto operator<=>(const Key&, const Key&) = default;
};

// What became of one key.
struct Outcome {
  Key key;
  int rowA = -1;  // -1: only in B
  int rowB = -1;  // -1: only in A
  // Set for a difference in size or in bytes; the digests are filled only in the second case.
  bool differ = false;
  bool unreadable = false;  // bytes of one side could not be read
  std::optional<Sha256::Digest> digestA;
  std::optional<Sha256::Digest> digestB;
};

Outcome outcomeOf(Key key, int rowA, int rowB) {
  Outcome outcome;
  outcome.key = key;
  outcome.rowA = rowA;
  outcome.rowB = rowB;
  return outcome;
}

// Records named x, y, x give (x,0) -> 0, (y,0) -> 1 and (x,1) -> 2. The counter makes each key
// unique, so emplace drops no row, and the map's sorted order is what outcomes() relies on to
// merge two of them.
std::map<Key, int> keyedRows(const DirectoryListing& listing) {
  std::map<Key, int> rows;
  std::map<std::string_view, std::size_t> seen;
  for (std::size_t row = 0; row < listing.records.size(); ++row) {
    const std::string_view name = engine::entryName(listing.records[row]);
    rows.emplace(Key{name, seen[name]++}, static_cast<int>(row));
  }
  return rows;
}

// Whether the two records, of one size, hold the same bytes: compared
// piece by piece, without hashing; nullopt when either cannot be read.
std::optional<bool> sameBytes(const ArchiveFile& a, const PakDirEntry& ea, const ArchiveFile& b,
                              const PakDirEntry& eb) {
  // Enough only because compare() has already found the two lengths equal.
  if (a.identity == b.identity && ea.filePos == eb.filePos) {
    return true;  // one file, one place
  }
  std::string bufferA;
  std::string bufferB;
  // B is read in step with A: each piece of A is met by the piece of B at the
  // same distance from the record's start.
  PakDirEntry pieceB = eb;
  // Only a memcmp that finds a difference clears this.
  bool same = true;
  int readB = 0;
  const int readA = readRecord(a.file, ea, bufferA, [&](std::span<const std::byte> bytes) {
    // B is asked for exactly as many bytes as this piece of A holds, so the memcmp below covers
    // the same stretch of both records.
    pieceB.fileLen = static_cast<std::int32_t>(bytes.size());
    bool gotB = false;
    readB = readRecord(b.file, pieceB, bufferB, [&](std::span<const std::byte> other) {
      gotB = true;
      same = std::memcmp(bytes.data(), other.data(), bytes.size()) == 0;
      return false;
    });
    // Moves on to where A's next piece has its counterpart: with B's record at 1000, a first piece
    // of 4096 bytes puts the next read at 5096.
    pieceB.filePos += static_cast<std::int32_t>(bytes.size());
    // Ends the reading of A at the first difference or failed read of B, so the rest of a large
    // record is not fetched for nothing.
    return readB == 0 && gotB && same;
  });
  // A read error outranks whatever was compared before it.
  if (readA != 0 || readB != 0) {
    return std::nullopt;
  }
  return same;
}

// Both rows must be 0 or more; outcomes() calls this only for keys found in both archives.
void compare(const Side& a, const Side& b, Outcome& outcome) {
  const PakDirEntry& ea = a.listing.records[static_cast<std::size_t>(outcome.rowA)];
  const PakDirEntry& eb = b.listing.records[static_cast<std::size_t>(outcome.rowB)];
  // Comes before the size check, so a record pointing outside its file counts as unreadable even
  // when the sizes differ.
  if (!recordInside(ea, a.file.size) || !recordInside(eb, b.file.size)) {
    outcome.unreadable = true;
    return;
  }
  // Different lengths settle the matter without reading a byte, and the digests stay empty.
  if (ea.fileLen != eb.fileLen) {
    outcome.differ = true;
    return;
  }
  const std::optional<bool> same = sameBytes(a.file, ea, b.file, eb);
  if (!same) {
    outcome.unreadable = true;
    return;
  }
  if (!*same) {
    outcome.differ = true;
    // Hashing reads both records again, a cost paid only for entries of equal size already known
    // to differ.
    outcome.digestA = recordDigest(a.file, ea);
    outcome.digestB = recordDigest(b.file, eb);
    // Without both digests the entry is marked differ and unreadable at once. lines() and json()
    // then leave it out, and diffArchives() reports it as not compared.
    outcome.unreadable = !outcome.digestA || !outcome.digestB;
  }
}

// Walks the two sorted maps side by side, always taking the smaller key, then compares the pairs.
// With x, x in A and x, y in B, (x,0) is a pair, (x,1) is only in A and (y,0) only in B.
std::vector<Outcome> outcomes(const Side& a, const Side& b) {
  const std::map<Key, int> rowsA = keyedRows(a.listing);
  const std::map<Key, int> rowsB = keyedRows(b.listing);
  std::vector<Outcome> all;
  auto itA = rowsA.begin();
  auto itB = rowsB.begin();
  while (itA != rowsA.end() || itB != rowsB.end()) {
    // The end checks come first, so neither iterator is dereferenced once its map is used up.
    if (itB == rowsB.end() || (itA != rowsA.end() && itA->first < itB->first)) {
      all.push_back(outcomeOf(itA->first, itA->second, -1));
      ++itA;
    } else if (itA == rowsA.end() || itB->first < itA->first) {
      all.push_back(outcomeOf(itB->first, -1, itB->second));
      ++itB;
    } else {
      all.push_back(outcomeOf(itA->first, itA->second, itB->second));
      ++itA;
      ++itB;
    }
  }
  std::vector<std::size_t> inBoth;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].rowA >= 0 && all[i].rowB >= 0) {
      inBoth.push_back(i);
    }
  }
  // Each call writes to its own element, and the vector no longer grows at this point, so the
  // calls need no lock between them.
  runInParallel(inBoth.size(), [&](std::size_t k) { compare(a, b, all[inBoth[k]]); });
  return all;
}

// The row must not be -1, which the cast would turn into a huge index. Callers first rule out
// entries found on one side only.
std::int32_t sizeOf(const Side& side, int row) {
  return side.listing.records[static_cast<std::size_t>(row)].fileLen;
}

std::string lines(const Side& a, const Side& b, const std::vector<Outcome>& all) {
  std::string out;
  for (const Outcome& o : all) {
    const std::string name = displayName(o.key.name);
    if (o.rowB < 0) {
      out += "only in " + displayPath(a.userPath) + ": " + name + '\n';
    } else if (o.rowA < 0) {
      // Equal entries get no line, so two archives that match print nothing.
      out += "only in " + displayPath(b.userPath) + ": " + name + '\n';
    } else if (o.differ && sizeOf(a, o.rowA) != sizeOf(b, o.rowB)) {
      out += "differ: " + name + " (size " + std::to_string(sizeOf(a, o.rowA)) + " and " +
             std::to_string(sizeOf(b, o.rowB)) + ")\n";
    } else if (o.differ && o.digestA && o.digestB) {
      out += "differ: " + name + " (sha256 " + Sha256::hex(*o.digestA) + " and " +
             Sha256::hex(*o.digestB) + ")\n";
    }
  }
  return out;
}

std::string json(const Side& a, const Side& b, const std::vector<Outcome>& all, bool same) {
  std::string onlyA;
  std::string onlyB;
  std::string differ;
  const auto item = [](std::string& list, const std::string& text) {
    // The comma goes before each item except the first, so none trails at the end.
    list += list.empty() ? "\n    " : ",\n    ";
    list += text;
  };
  for (const Outcome& o : all) {
    const std::string name = jsonName(o.key.name);
    if (o.rowB < 0) {
      item(onlyA, name);
    } else if (o.rowA < 0) {
      // Unlike the text form, which follows key order throughout, the three kinds are collected in
      // separate lists.
      item(onlyB, name);
    } else if (o.differ && !o.unreadable) {
      std::string text = "{\"name\": " + name +
                         ", \"size_a\": " + std::to_string(sizeOf(a, o.rowA)) +
                         ", \"size_b\": " + std::to_string(sizeOf(b, o.rowB));
      if (o.digestA && o.digestB) {
        text += ", \"sha256_a\": \"" + Sha256::hex(*o.digestA) + "\", \"sha256_b\": \"" +
                Sha256::hex(*o.digestB) + "\"";
      }
      item(differ, text + "}");
    }
  }
  const auto list = [](const std::string& items) {
    // An empty list becomes [] on one line; otherwise the closing bracket gets a line of its own.
    return "[" + items + (items.empty() ? "]" : "\n  ]");
  };
  return "{\"a\": " + jsonText(a.userPath) + ", \"b\": " + jsonText(b.userPath) +
         ", \"same\": " + (same ? "true" : "false") + ",\n  \"only_in_a\": " + list(onlyA) +
         ",\n  \"only_in_b\": " + list(onlyB) + ",\n  \"differ\": " + list(differ) + "}\n";
}

// Reads the archive's listing and opens it; nullopt after a message.
std::optional<Side> openSide(Console& console, const std::string& userPath) {
  std::optional<DirectoryListing> listing = readListing(console, userPath);
  if (!listing) {
    return std::nullopt;
  }
  std::optional<ArchiveFile> file = openArchiveFile(console, userPath, *listing);
  if (!file) {
    return std::nullopt;
  }
  return Side{userPath, std::move(*listing), std::move(*file)};
}

}  // namespace

// Needs exactly one operand, the second archive, which checkOperands() makes sure of.
int diffArchives(const Invocation& invocation, Console& console) {
  const std::optional<Side> a = openSide(console, invocation.archive);
  // B is not opened when A failed.
  const std::optional<Side> b = a ? openSide(console, invocation.operands.front()) : std::nullopt;
  if (!a || !b) {
    return kDiffTrouble;
  }
  const std::vector<Outcome> all = outcomes(*a, *b);
  bool trouble = false;
  for (const Side* side : {&*a, &*b}) {
    // Damage does not stop the report: the records that were read are still compared and printed,
    // but the status becomes kDiffTrouble.
    if (side->listing.missing() > 0) {
      complain(console, displayPath(side->userPath) + ": damaged: " + missingText(side->listing));
      trouble = true;
    }
    // Goes over all records of both sides, so it also counts those found in one archive only,
    // which compare() never sees.
    const auto outside =
        std::count_if(side->listing.records.begin(), side->listing.records.end(),
                      [&](const PakDirEntry& e) { return !recordInside(e, side->file.size); });
    if (outside > 0) {
      complain(console, displayPath(side->userPath) + ": damaged: " + std::to_string(outside) +
                            " record(s) point outside the file (see 'lundrove-pak check')");
      trouble = true;
    }
  }
  bool same = true;
  for (const Outcome& o : all) {
    same = same && o.rowA >= 0 && o.rowB >= 0 && !o.differ && !o.unreadable;
    if (o.unreadable) {
      complain(console, "entry '" + displayName(o.key.name) +
                            "': not compared: its bytes cannot be read from both archives");
      trouble = true;
    }
  }
  // In JSON, "same" is true only when no trouble was met either, so it agrees with the exit
  // status.
  console.out << (invocation.json ? json(*a, *b, all, same && !trouble) : lines(*a, *b, all));
  return trouble ? kDiffTrouble : same ? kSame : kDiffer;
}

}  // namespace lundrove::cli
