// Runs one fuzz input through one caller of the engine on the memory file
// system, in a world the input describes, and checks what the caller
// promises against the harness's own model.
#include "tests/fuzz/caller_harness.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/console.h"
#include "cli/names.h"
#include "cli/run.h"
#include "engine/archive_check.h"
#include "engine/archive_reader.h"
#include "engine/directory_listing.h"
#include "engine/extraction.h"
#include "engine/temp_names.h"
#include "system/file_title.h"
#include "system/win1252.h"
#include "tests/fuzz/reference_archive.h"
#include "tests/memfs/memory_file_system.h"

namespace lundrove::fuzz {
namespace {

using engine::FailureKind;
using memfs::FaultCall;
using memfs::MemoryFileSystem;
using memfs::Node;

MemoryFileSystem& fileSystem() {
  return MemoryFileSystem::instance();
}

// The tree under the root, relative paths as the walk gives them.
constexpr std::string_view kRoot = "/scratch";
constexpr std::string_view kWork = "/scratch/box/work";
constexpr std::string_view kArchive = "/scratch/box/work/in.pak";
constexpr std::string_view kVictim = "/scratch/box/victim";
constexpr std::string_view kSourceTree = "/src";

enum class Caller {
  kWindowAll,
  kWindowOne,
  kCliExtract,
  kCliFlat,
  kCliKeepOld,
  kList,
  kCheck,
  kCreate,
  kDelete,
};
constexpr unsigned kCallers = 9;

// What a thing standing in the world is; kinds of the model's tree.
using Kind = Node::Kind;

// One name of the tree as the model holds it.
struct ModelNode {
  Kind kind = Kind::kFile;
  std::vector<std::byte> bytes;
  std::uint32_t mode = 0644;
  std::string target;  // a link's
  // Files of one identity are one file under several names: 1 the archive,
  // 2 the file outside the folder; 0 any other.
  int identity = 0;
};
using Tree = std::map<std::string, ModelNode, std::less<>>;

// The tree as it stands, links not followed.
Tree actualTree() {
  Tree tree;
  fileSystem().walk(kRoot, [&tree](std::string_view path, Kind kind) {
    const std::string full = std::string(kRoot) + "/" + std::string(path);
    const MemoryFileSystem::Lookup at = fileSystem().lookup(full, false);
    ModelNode node;
    node.kind = kind;
    if (at.node != nullptr) {
      node.mode = kind == Kind::kFile ? at.node->mode : 0;
      node.target = at.node->target;
      if (kind == Kind::kFile) {
        node.bytes = at.node->bytes;
      }
    }
    tree.emplace(std::string(path), std::move(node));
  });
  return tree;
}

// Whether `suffix` (what follows ".NAME.lundrove-") is one the program
// makes for its temporaries: six letters or digits.
bool madeByTheProgram(std::string_view suffix) {
  return suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](char ch) {
           return std::isalnum(static_cast<unsigned char>(ch)) != 0;
         });
}

std::vector<std::byte> bytesOf(std::string_view text) {
  std::vector<std::byte> out(text.size());
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}

std::string relativeToRoot(std::string_view path) {
  return std::string(path.substr(kRoot.size() + 1));
}

// The harness's own reading of how an entry name gives an output below the
// folder: the folders of the name kept, or the title alone. The parts are
// in UTF-8; nullopt (with the failure kind) when the name gives none.
struct ReferencePath {
  std::vector<std::string> folders;
  std::string file;
  FailureKind refused = FailureKind::kNone;
};

bool controlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

ReferencePath referencePath(const std::string& name, bool keepFolders) {
  ReferencePath out;
  if (!keepFolders) {
    const ReferenceTitle title = referenceTitle(name);
    out.refused = title.verdict == TitleVerdict::kUnusable ? FailureKind::kUnusableTitle
                  : title.verdict == TitleVerdict::kNotRepresentable
                      ? FailureKind::kNameNotRepresentable
                      : FailureKind::kNone;
    out.file = title.utf8;
    return out;
  }
  if (!utf8Of(name)) {
    out.refused = FailureKind::kNameNotRepresentable;
    return out;
  }
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  const bool ending = name.empty() || name.back() == '/' || name.back() == '\\';
  std::vector<std::string> parts;
  bool dotDot = false;
  std::string part;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      dotDot = dotDot || part == "..";
      if (!part.empty() && part != ".") {
        parts.push_back(*utf8Of(part));
      }
      part.clear();
    } else {
      part += name[i];
    }
  }
  if (absolute || drive || dotDot || ending || parts.empty() ||
      std::any_of(name.begin(), name.end(), controlByte)) {
    out.refused = FailureKind::kUnusableTitle;
    return out;
  }
  out.file = parts.back();
  parts.pop_back();
  out.folders = std::move(parts);
  return out;
}

// The Windows-1252 form of a UTF-8 path made of names that came from
// Windows-1252, as the archive stores names.
std::string win1252Of(std::string_view utf8) {
  return system::utf8ToWin1252(utf8).value_or(std::string(utf8));
}

// A row as the archive holds it.
struct Row {
  std::string name;  // up to the first NUL
  std::array<char, 56> nameField{};
  std::span<const std::byte> bytes;  // what an extraction writes
  bool whole = true;
};

// A failure as compared.
struct Reported {
  int row = -1;
  FailureKind kind = FailureKind::kNone;
  std::string path;
  int osError = 0;
  friend bool operator==(const Reported&, const Reported&) = default;
};

std::string describe(const std::vector<Reported>& list) {
  std::string text = "[";
  for (const Reported& r : list) {
    text += " " + std::to_string(r.row) + ":" + std::to_string(static_cast<int>(r.kind)) + ":" +
            r.path + ":" + std::to_string(r.osError);
  }
  return text + " ]";
}

// What each of several paths (relative to the root) may hold.
using Alternatives = std::map<std::string, std::vector<ModelNode>>;

// What the model expects of one extraction.
struct ExpectedExtraction {
  std::vector<Reported> failures;
  std::vector<engine::Replacement> replaced;
  std::vector<int> unusableRows;
  int filesWritten = 0;
  Tree tree;
  // Everything any row wrote on the way, by path.
  Alternatives written;
};

// How a model extraction runs.
struct ExtractionCase {
  std::vector<int> rows;  // asked for, in order
  bool keepFolders = false;
  bool keepOld = false;
  std::string given;        // extract-one: the output's name (UTF-8)
  std::string folder;       // relative to the root
  std::string shownFolder;  // as the report shows it
  std::string sourcePath;   // the archive, as a short row's failure names it
  std::set<int> failing;    // rows that write nothing (reported failed under a fault)
};

class Model {
 public:
  Model(const std::vector<Row>& rows, const Tree& before) : rows_(rows), before_(before) {}

  ExpectedExtraction extract(const ExtractionCase& c) const {
    ExpectedExtraction out;
    out.tree = before_;
    std::map<std::string, int> writtenBy;  // output path relative to the folder
    // Every output planned, and the key of each, under which names one
    // file may have meet.
    std::vector<PlannedOutput> planned;
    std::set<std::string> plannedKeys;
    for (const int index : c.rows) {
      const Row& row = rows_[static_cast<std::size_t>(index)];
      ReferencePath path;
      if (!c.given.empty()) {
        path.file = c.given;
      } else {
        path = referencePath(row.name, c.keepFolders);
      }
      if (path.refused != FailureKind::kNone) {
        out.failures.push_back({index, path.refused, row.name, 0});
        out.unusableRows.push_back(index);
        continue;
      }
      // The folders, made as needed; anything else where one goes stops it.
      std::string relative;
      std::string at = c.folder;
      bool blocked = false;
      for (const std::string& part : path.folders) {
        relative += relative.empty() ? part : "/" + part;
        at += "/" + part;
        const auto found = out.tree.find(at);
        if (found == out.tree.end()) {
          if (!c.failing.contains(index)) {
            out.tree[at] = ModelNode{Kind::kFolder, {}, 0, {}, 0};
          }
          continue;
        }
        if (found->second.kind != Kind::kFolder) {
          out.failures.push_back({index, FailureKind::kCannotCreate, c.shownFolder + relative,
                                  found->second.kind == Kind::kLink ? ELOOP : ENOTDIR});
          blocked = true;
          break;
        }
      }
      if (blocked) {
        continue;
      }
      std::string folderKey;
      for (const std::string& part : path.folders) {
        folderKey += keyOf(part) + "/";
      }
      plannedKeys.insert(folderKey + keyOf(path.file));
      planned.push_back({at, path.file, std::move(folderKey)});
      relative += relative.empty() ? path.file : "/" + path.file;
      at += "/" + path.file;
      const std::string shown = c.shownFolder + relative;
      const auto standing = out.tree.find(at);
      const auto earlier = writtenBy.find(relative);
      if (c.keepOld && standing != out.tree.end() && earlier == writtenBy.end()) {
        out.failures.push_back({index, FailureKind::kCannotCreate, shown, EEXIST});
        continue;
      }
      std::uint32_t mode = 0644;
      std::optional<engine::Replacement> replacing;
      if (standing != out.tree.end()) {
        const ModelNode& there = standing->second;
        const int identity =
            there.kind == Kind::kLink ? identityAtLink(out.tree, there.target) : there.identity;
        if (identity == 1) {
          out.failures.push_back({index, FailureKind::kOutputIsSource, shown, 0});
          continue;
        }
        if (there.kind == Kind::kFile && (there.mode & 0200u) == 0) {
          out.failures.push_back({index, FailureKind::kReadOnly, shown, 0});
          continue;
        }
        if (there.kind == Kind::kFolder) {
          out.failures.push_back({index, FailureKind::kWriteFailed, shown, EISDIR});
          continue;
        }
        if (earlier != writtenBy.end()) {
          replacing = engine::Replacement{earlier->second, index, shown};
        }
        if (there.kind == Kind::kFile) {
          mode = there.mode;
        }
      }
      if (c.failing.contains(index)) {
        continue;
      }
      ModelNode written{Kind::kFile, {row.bytes.begin(), row.bytes.end()}, mode, {}, 0};
      out.written[at].push_back(written);
      out.tree[at] = std::move(written);
      writtenBy[relative] = index;
      ++out.filesWritten;
      if (replacing) {
        out.replaced.push_back(*replacing);
      }
      if (!row.whole) {
        out.failures.push_back({index, FailureKind::kSourceShort, c.sourcePath, 0});
      }
    }
    removeLeftovers(out.tree, planned, plannedKeys);
    return out;
  }

 private:
  // An output planned: its folder's path in the tree, its name, and the key
  // of its folders below the outputs' folder.
  struct PlannedOutput {
    std::string folder;
    std::string file;
    std::string folderKey;
  };

  // The key under which the names a volume may take for one file meet.
  static std::string keyOf(const std::string& part) { return system::sameFileKey(win1252Of(part)); }

  // After the copies, the temporaries an earlier run left beside each
  // output planned go (".NAME.lundrove-" and six letters or digits, a
  // regular file no program holds): an output of this run stays whatever
  // its name looks like.
  static void removeLeftovers(Tree& tree, const std::vector<PlannedOutput>& planned,
                              const std::set<std::string>& plannedKeys) {
    for (const PlannedOutput& output : planned) {
      // The program's own prefix: a long name is cut in it.
      const std::string prefix = output.folder + "/" + engine::tempPrefixFor(output.file);
      for (auto it = tree.lower_bound(prefix); it != tree.end() && it->first.starts_with(prefix);) {
        const std::string name = it->first.substr(output.folder.size() + 1);
        const bool leftover = it->second.kind == Kind::kFile &&
                              madeByTheProgram(std::string_view(it->first).substr(prefix.size())) &&
                              !plannedKeys.contains(output.folderKey + keyOf(name));
        it = leftover ? tree.erase(it) : std::next(it);
      }
    }
  }

  // The identity a link leads to (absolute targets only are made here).
  static int identityAtLink(const Tree& tree, const std::string& target) {
    if (!target.starts_with(kRoot)) {
      return 0;
    }
    const auto found = tree.find(relativeToRoot(target));
    return found == tree.end() ? 0 : found->second.identity;
  }

  const std::vector<Row>& rows_;
  const Tree& before_;
};

// Which calls an error can come from.
std::uint32_t bits(std::initializer_list<FaultCall> calls) {
  std::uint32_t out = 0;
  for (const FaultCall call : calls) {
    out |= 1u << static_cast<std::uint32_t>(call);
  }
  return out;
}

// Fault kind 1: no fault, a power cut at the call `at` picks.
constexpr unsigned kPowerCut = 1;

memfs::FaultPlan faultPlanOf(std::uint8_t kind, std::uint8_t at, std::uint8_t flags) {
  memfs::FaultPlan plan;
  plan.failAt = 1 + at % 24;
  plan.sticky = (flags & 1) != 0;
  using enum FaultCall;
  switch (kind % 8) {
    case 2:
      plan.error = ENOSPC;
      plan.kinds = bits({kCreate, kMakeFolder, kWrite, kLink, kRename, kSync});
      break;
    case 3:
      plan.error = EIO;
      plan.kinds = bits({kOpen, kRead, kWrite, kSync});
      break;
    case 4:
      plan.error = EACCES;
      plan.kinds = bits({kOpen, kCreate, kMakeFolder, kRename, kRemove, kLink});
      break;
    case 5:
      plan.error = EXDEV;
      plan.kinds = bits({kRename, kLink});
      break;
    case 6:
      plan.error = EPERM;
      plan.kinds = bits({kLink, kRename, kRemove, kPermissions});
      break;
    case 7:
      plan.error = ENOSPC;
      plan.shortWrite = true;
      plan.kinds = bits({kWrite});
      break;
    default:
      plan.failAt = 0;
      break;
  }
  return plan;
}

// As many records as `file` could hold: an archive of the command line may
// have more than the window's rows.
std::uint32_t mostRecordsIn(std::span<const std::byte> file) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(file.size() / 64, UINT32_MAX));
}

bool isTemporary(std::string_view path) {
  return path.find(".lundrove-") != std::string_view::npos;
}

// A progress reporter that only checks the order of its calls.
class OrderedProgress final : public engine::ProgressReporter {
 public:
  void begin(std::uint32_t total) override {
    ok_ = ok_ && !open_;
    open_ = true;
    total_ = total;
    done_ = 0;
  }
  void advanceTo(std::uint32_t done) override {
    ok_ = ok_ && open_ && done > done_ && done <= total_;
    done_ = done;
  }
  void end() override {
    ok_ = ok_ && open_;
    open_ = false;
  }
  [[nodiscard]] bool ok() const { return ok_ && !open_; }

 private:
  bool ok_ = true;
  bool open_ = false;
  std::uint32_t total_ = 0;
  std::uint32_t done_ = 0;
};

// Records present in the file, as the command line loads them; the window
// loads the missing ones as empty rows.
struct Reading {
  ReferenceArchive archive;
  std::vector<Row> present;  // the command line's rows
  std::vector<Row> all;      // the window's rows
};

class Run {
 public:
  Run(std::span<const std::byte> input, std::span<const std::uint8_t> control)
      : input_(input), control_(control) {}

  std::string go() {
    reading_.archive = readReferenceArchive(input_);
    modelRows();
    caller_ = static_cast<Caller>(control_[0] % kCallers);
    fileSystem().refuseUnnamed = fileSystem().refuseLinks = (control_[7] & 0x40) != 0;
    intoArchiveFolder_ = (control_[1] & 0x80) != 0;
    if (!buildWorld()) {
      return broken_;
    }
    before_ = actualTree();
    plan_ = faultPlanOf(control_[5], control_[6], control_[7]);
    if (control_[5] % 8 == kPowerCut) {
      MemoryFileSystem& fs = fileSystem();
      fs.keepDurability = true;
      fs.markAllDurable();
      fs.cutAt = 1 + control_[6] % 48u;
    }
    switch (caller_) {
      case Caller::kWindowAll:
      case Caller::kWindowOne:
        runWindow();
        break;
      case Caller::kCliExtract:
      case Caller::kCliFlat:
      case Caller::kCliKeepOld:
        runCliExtract();
        break;
      case Caller::kList:
      case Caller::kCheck:
        runListAndCheck();
        break;
      case Caller::kCreate:
        runCreate();
        break;
      case Caller::kDelete:
        runDelete();
        break;
    }
    if (fileSystem().cutTaken()) {
      const Tree after = actualTree();
      expectSurvivors(fileSystem().namesAsSynced(), after, true);
      expectSurvivors(fileSystem().namesAsDone(), after, false);
    }
    return broken_;
  }

 private:
  void expect(bool condition, std::string_view what) {
    if (!condition && broken_.empty()) {
      broken_ = std::string(what);
    }
  }

  // The outputs' folder, relative to the root and as a path.
  [[nodiscard]] std::string folder() const {
    return intoArchiveFolder_ ? "box/work" : "box/work/out";
  }
  [[nodiscard]] std::string folderPath() const { return std::string(kRoot) + "/" + folder(); }

  void modelRows() {
    for (const ReferenceRecord& record : reading_.archive.records) {
      Row row;
      row.name = record.name();
      row.nameField = record.nameField;
      row.bytes = bytesHeld(record.filePos, record.fileLen, input_);
      row.whole = record.fileLen == 0 || wholeInside(record.filePos, record.fileLen, input_.size());
      if (record.present) {
        reading_.present.push_back(row);
      } else {
        row.whole = true;  // an empty row of no bytes
      }
      reading_.all.push_back(std::move(row));
    }
  }

  [[nodiscard]] const std::vector<Row>& rowsFor(bool window) const {
    return window ? reading_.all : reading_.present;
  }

  // The input as the archive, the file outside the folder, the folder, and
  // the two things the input puts in it.
  bool buildWorld() {
    MemoryFileSystem& fs = fileSystem();
    const bool made = fs.makeFolder("/scratch") && fs.makeFolder("/scratch/box") &&
                      fs.makeFolder(kWork) && fs.writeFile(kArchive, input_) &&
                      fs.writeFile(kVictim, bytesOf("outside")) &&
                      (intoArchiveFolder_ || fs.makeFolder(folderPath()));
    if (!made) {
      expect(false, "cannot build the world");
      return false;
    }
    if (caller_ == Caller::kCreate) {
      buildSourceTree();
      return true;
    }
    const bool window = caller_ == Caller::kWindowAll || caller_ == Caller::kWindowOne;
    const std::vector<Row>& rows = rowsFor(window);
    for (std::size_t item = 0; item < 2 && !rows.empty(); ++item) {
      const std::uint8_t what = control_[1 + 2 * item];
      const std::uint8_t where = control_[2 + 2 * item];
      const Row& row = rows[where % rows.size()];
      const ReferencePath path =
          referencePath(row.name, caller_ == Caller::kCliExtract || caller_ == Caller::kCliKeepOld);
      if (path.refused != FailureKind::kNone) {
        continue;
      }
      std::string at = folderPath();
      // Bit 6: at the first folder of the output instead, where it has one.
      const bool atFolder = (what & 0x40) != 0 && !path.folders.empty() && !window;
      if (atFolder) {
        at += "/" + path.folders.front();
      } else {
        for (const std::string& part : path.folders) {
          at += "/" + part;
          (void)fs.makeFolder(at);
        }
        at += "/" + (caller_ == Caller::kWindowOne ? oneName(row) : path.file);
      }
      place(what % 8, at);
    }
    return true;
  }

  // The name extract-one writes under: the row's title when it has one.
  static std::string oneName(const Row& row) {
    const ReferenceTitle title = referenceTitle(row.name);
    return title.verdict == TitleVerdict::kUsable ? title.utf8 : "one";
  }

  void place(unsigned what, const std::string& at) {
    MemoryFileSystem& fs = fileSystem();
    switch (what) {
      case 1:
        (void)fs.writeFile(at, bytesOf("old"));
        break;
      case 2:
        if (fs.writeFile(at, bytesOf("old, read-only"))) {
          fs.lookup(at, false).node->mode = 0444;
        }
        break;
      case 3:
        (void)fs.makeLink(at, std::string(kVictim));
        break;
      case 4:
        (void)fs.makeLink(at, std::string(kArchive));
        break;
      case 5: {
        const MemoryFileSystem::Lookup place = fs.lookup(at, false);
        if (place.error == 0 && place.node == nullptr) {
          fs.addName(place.folder, place.name, fs.lookup(kArchive, false).node);
        }
        break;
      }
      case 6:
        if (fs.makeFolder(at)) {
          (void)fs.writeFile(at + "/kept", bytesOf("kept"));
        }
        break;
      case 7: {
        const std::size_t slash = at.rfind('/');
        (void)fs.writeFile(
            at.substr(0, slash + 1) + "." + at.substr(slash + 1) + ".lundrove-Ab12Cd",
            bytesOf("leftover"));
        break;
      }
      default:
        (void)fs.makePipe(at);
        break;
    }
  }

  // The tree before the run, as the model starts from it: identities
  // marked.
  [[nodiscard]] Tree modelBefore() const {
    Tree tree = before_;
    const MemoryFileSystem::Lookup archive = fileSystem().lookup(kArchive, false);
    for (auto& [path, node] : tree) {
      if (node.kind == Kind::kFile) {
        const MemoryFileSystem::Lookup at =
            fileSystem().lookup(std::string(kRoot) + "/" + path, false);
        node.identity = at.node == archive.node ? 1 : path == relativeToRoot(kVictim) ? 2 : 0;
      }
    }
    return tree;
  }

  // The tree after the run against the model's, or against either of two
  // under a fault (`failed`: without the rows that failed, `whole`: with
  // them). Folders may differ under a fault (made or not), temporaries only
  // when a removal failed.
  void expectTree(const Tree& model, const Tree* whole = nullptr,
                  const Alternatives* also = nullptr) {
    const Tree now = actualTree();
    const bool faulted = whole != nullptr;
    const bool removalFailed = faulted && (plan_.kinds & bits({FaultCall::kRemove})) != 0 &&
                               fileSystem().faultsInjected() > 0;
    const auto node = [](const Tree& tree, const std::string& path) -> const ModelNode* {
      const auto found = tree.find(path);
      return found == tree.end() ? nullptr : &found->second;
    };
    std::set<std::string> paths;
    for (const auto& [path, n] : now) {
      paths.insert(path);
    }
    for (const auto& [path, n] : model) {
      paths.insert(path);
    }
    for (const std::string& path : paths) {
      const ModelNode* got = node(now, path);
      const ModelNode* want = node(model, path);
      const ModelNode* other = faulted ? node(*whole, path) : want;
      const auto same = [](const ModelNode* a, const ModelNode* b) {
        if (a == nullptr || b == nullptr) {
          return a == b;
        }
        // New outputs take the mode the file layer gives them.
        return a->kind == b->kind && a->bytes == b->bytes && a->target == b->target &&
               (a->kind != Kind::kFile || b->mode == 0644 || a->mode == b->mode);
      };
      if (same(got, want) || same(got, other)) {
        continue;
      }
      if (also != nullptr && got != nullptr && also->contains(path)) {
        const std::vector<ModelNode>& ways = also->at(path);
        if (std::any_of(ways.begin(), ways.end(),
                        [&](const ModelNode& way) { return same(got, &way); })) {
          continue;
        }
      }
      const bool folder = (got != nullptr && got->kind == Kind::kFolder) ||
                          (got == nullptr && want != nullptr && want->kind == Kind::kFolder);
      if (faulted && folder) {
        continue;
      }
      if (removalFailed && got != nullptr && want == nullptr && isTemporary(path)) {
        continue;
      }
      // Under a fault the clean-up of a leftover may have failed (its open,
      // its removal): it is then as it was.
      if (faulted && got != nullptr && want == nullptr && isTemporary(path) &&
          same(got, node(modelBefore_, path))) {
        continue;
      }
      expect(false, std::string(got == nullptr    ? "missing after the run: "
                                : want == nullptr ? "left by the run: "
                                                  : "not as expected after the run: ") +
                        path);
      return;
    }
  }

  // What a power cut leaves: every file as it was before the run, as the
  // run left it, or (an output) complete with the bytes of a row that went
  // there; folders and temporaries beside an output may come or go. Nothing
  // that was there and that the run did not replace or remove is lost.
  void expectSurvivors(const memfs::PowerCutImage& image, const Tree& after, bool namesSynced) {
    const std::string_view form = namesSynced ? "names as synced" : "names as done";
    const auto sameNode = [](const memfs::SurvivingNode& got, const ModelNode& want) {
      return got.kind == want.kind && (got.kind != Kind::kFile || got.bytes == want.bytes);
    };
    std::set<std::string> survived;
    for (const auto& [full, node] : image) {
      if (!full.starts_with("scratch/")) {
        continue;
      }
      const std::string path = full.substr(std::string_view("scratch/").size());
      survived.insert(path);
      if (node.kind == Kind::kFolder || isTemporary(path)) {
        continue;
      }
      const auto was = before_.find(path);
      const auto now = after.find(path);
      bool fine = (was != before_.end() && sameNode(node, was->second)) ||
                  (now != after.end() && sameNode(node, now->second));
      // An edit in place cut before its header was written leaves the
      // archive whole with a tail behind it that nothing points at.
      fine = fine || (was != before_.end() && was->second.kind == Kind::kFile &&
                      std::ranges::equal(was->second.bytes, input_) && node.kind == Kind::kFile &&
                      node.bytes.size() > input_.size() &&
                      std::equal(input_.begin(), input_.end(), node.bytes.begin()));
      if (!fine && written_.contains(path)) {
        for (const ModelNode& way : written_.at(path)) {
          fine = fine || sameNode(node, way);
          // An extraction syncs an output before it replaces a file, not a
          // new one before it is named: when every name change reached the
          // disk, a new output may hold less than its bytes.
          fine = fine || (!namesSynced && was == before_.end() && node.kind == Kind::kFile &&
                          node.bytes.size() <= way.bytes.size() &&
                          std::equal(node.bytes.begin(), node.bytes.end(), way.bytes.begin()));
        }
      }
      if (!fine) {
        expect(false, "after a power cut (" + std::string(form) + "), " + path +
                          " is neither as it was nor complete");
        return;
      }
    }
    for (const auto& [path, node] : before_) {
      if (node.kind == Kind::kFolder || survived.contains(path) || isTemporary(path)) {
        continue;
      }
      expect(!after.contains(path) || written_.contains(path) ||
                 !sameNode(memfs::SurvivingNode{Kind::kFile, node.bytes}, after.at(path)),
             "a power cut (" + std::string(form) + ") loses " + path);
    }
  }

  // --- The window ---

  void runWindow() {
    auto state = std::make_unique<engine::ArchiveState>();
    const std::string archive(kArchive);
    if (!engine::checkArchive(*state, archive).ok()) {
      expect(!reading_.archive.isArchive, "an archive was not recognised");
      return;
    }
    state->setArchivePath(archive);
    const engine::LoadResult loaded = engine::loadDirectory(*state, kMostRows);
    if (!loaded.status.ok() || reading_.archive.records.size() != reading_.archive.recordCount) {
      expect(!loaded.status.ok() && reading_.archive.records.empty(),
             "the window loaded a directory it cannot hold, or refused one it can");
      return;
    }
    if (tooMuchData(reading_.all)) {
      return;
    }
    fileSystem().faults = plan_;
    ExtractionCase c;
    c.folder = folder();
    c.sourcePath = archive;
    c.shownFolder = folderPath() + "/";
    const int rowCount = static_cast<int>(reading_.all.size());
    OrderedProgress progress;
    engine::ExtractionReport report;
    if (caller_ == Caller::kWindowAll) {
      for (int i = 0; i < rowCount; ++i) {
        c.rows.push_back(i);
      }
      report = engine::extractAll(*state, folderPath(), progress);
    } else {
      if (rowCount == 0) {
        return;
      }
      const int index = control_[2] % rowCount;
      c.rows.push_back(index);
      c.given = oneName(reading_.all[static_cast<std::size_t>(index)]);
      report = engine::extractRow(*state, index, folderPath() + "/" + c.given, progress);
    }
    fileSystem().faults = {};
    state.reset();
    if (std::getenv("LUNDROVE_FUZZ_TRACE") != nullptr) {
      std::vector<Reported> got;
      for (const engine::Failure& f : report.failures) {
        got.push_back({f.row, f.kind, f.path, f.osError});
      }
      std::fprintf(stderr, "window: %llu faults, %s\n",
                   static_cast<unsigned long long>(fileSystem().faultsInjected()),
                   describe(got).c_str());
    }
    expect(progress.ok(), "progress out of order");
    compareReport(report, c);
  }

  // The report against the model's, row by row; under a fault the rows
  // reported failed that the model wrote count as writing nothing.
  void compareReport(const engine::ExtractionReport& report, ExtractionCase c) {
    const Model model(rowsFor(true), modelBefore_ = modelBefore());
    const ExpectedExtraction whole = model.extract(c);
    written_ = whole.written;
    std::vector<Reported> got;
    for (const engine::Failure& f : report.failures) {
      got.push_back({f.row, f.kind, f.path, f.osError});
    }
    std::vector<int> unusable;
    for (const engine::UnusableName& u : report.unusableNames) {
      unusable.push_back(u.row);
    }
    if (fileSystem().faultsInjected() == 0) {
      if (got != whole.failures) {
        expect(false, "the extraction reported " + describe(got) + " instead of " +
                          describe(whole.failures));
      }
      expect(report.replaced == whole.replaced,
             "the extraction's replaced rows are not the model's");
      expect(unusable == whole.unusableRows, "the extraction's unusable names are not the model's");
      expect(report.filesWritten == whole.filesWritten,
             "the extraction wrote another number of files than the model");
      expectTree(whole.tree);
      return;
    }
    // Under a fault: every row either as without it, or reported failed.
    std::map<int, std::vector<Reported>> expectedByRow;
    std::map<int, std::vector<Reported>> gotByRow;
    for (const Reported& r : whole.failures) {
      expectedByRow[r.row].push_back(r);
    }
    for (const Reported& r : got) {
      gotByRow[r.row].push_back(r);
    }
    for (const int row : c.rows) {
      const std::vector<Reported>& want = expectedByRow[row];
      const std::vector<Reported>& have = gotByRow[row];
      if (have == want) {
        continue;
      }
      const bool faultKind = std::any_of(have.begin(), have.end(), [](const Reported& r) {
        return r.kind == FailureKind::kCannotCreate || r.kind == FailureKind::kWriteFailed ||
               r.kind == FailureKind::kReadFailed || r.kind == FailureKind::kCannotOpen;
      });
      if (!faultKind) {
        expect(false, "under a fault, row " + std::to_string(row) + " reported " + describe(have) +
                          " instead of " + describe(want));
        return;
      }
      c.failing.insert(row);
    }
    const ExpectedExtraction failed = model.extract(c);
    expectTree(failed.tree, &whole.tree);
  }

  // --- The command line ---

  struct CliResult {
    int status = 0;
    std::string out;
    std::string err;
  };
  CliResult runCli(const std::vector<std::string>& args, bool withFaults = true) {
    std::ostringstream out;
    std::ostringstream err;
    cli::Console console{out, err};
    if (withFaults) {
      fileSystem().faults = plan_;
    }
    const int status = cli::run(args, console);
    fileSystem().faults = {};
    if (std::getenv("LUNDROVE_FUZZ_TRACE") != nullptr) {
      std::fprintf(stderr, "%s: status %d, %llu faults\n%s%s", args[0].c_str(), status,
                   static_cast<unsigned long long>(fileSystem().faultsInjected()),
                   out.str().c_str(), err.str().c_str());
    }
    return {status, out.str(), err.str()};
  }

  // check's verdict from the engine: whether the archive is damaged, and the
  // rows whose names give no path.
  struct Verdict {
    bool readable = false;
    bool damaged = false;
    std::size_t problems = 0;
    std::set<int> noPath;
  };
  [[nodiscard]] Verdict engineVerdict() const {
    Verdict v;
    engine::DirectoryListing listing;
    if (!engine::readDirectoryListing(std::string(kArchive), listing).ok()) {
      return v;
    }
    v.readable = true;
    const std::vector<engine::DirectoryProblem> directory = engine::checkDirectory(listing);
    const std::vector<engine::RecordFinding> findings = engine::checkRecords(listing);
    v.damaged = !directory.empty();
    v.problems = directory.size() + findings.size();
    for (const engine::RecordFinding& f : findings) {
      v.damaged = v.damaged || engine::isDamage(f.problem);
      if (f.problem == engine::RecordProblem::kNameGivesNoPath ||
          f.problem == engine::RecordProblem::kNameNotRepresentable) {
        v.noPath.insert(f.row);
      }
    }
    return v;
  }

  // The verdict against the harness's own reading: damage is a record whose
  // data the file lacks, a record the file lacks, or a header that is not whole.
  bool verdictAgrees(const Verdict& v) {
    if (!reading_.archive.isArchive ||
        reading_.archive.records.size() != reading_.archive.recordCount) {
      return false;  // no archive, or a directory too large to compare
    }
    bool dataOutside = false;
    std::set<int> noPath;
    for (std::size_t i = 0; i < reading_.present.size(); ++i) {
      dataOutside = dataOutside || !reading_.present[i].whole;
      if (referencePath(reading_.present[i].name, true).refused != FailureKind::kNone) {
        noPath.insert(static_cast<int>(i));
      }
    }
    const bool missing = reading_.present.size() != reading_.archive.records.size();
    const bool shape = input_.size() < 12 || reading_.archive.dirLength % 64 != 0;
    expect(!dataOutside || v.damaged, "check does not count a record past the end as damage");
    expect(!missing || v.damaged, "check does not count records the file lacks as damage");
    expect(!shape || v.damaged,
           "check does not count a cut header or a ragged directory as damage");
    if (!missing) {
      expect(noPath == v.noPath, "check's names that give no path are not the harness's");
    }
    return broken_.empty();
  }

  void runCliExtract() {
    const Verdict verdict = engineVerdict();
    if (!verdictAgrees(verdict) || tooMuchData(reading_.present)) {
      return;
    }
    std::vector<std::string> args = {"extract", std::string(kArchive), "-C", folderPath()};
    if (caller_ == Caller::kCliFlat) {
      args.emplace_back("--flat");
    }
    if (caller_ == Caller::kCliKeepOld) {
      args.emplace_back("--keep-old-files");
    }
    const CliResult result = runCli(args);
    ExtractionCase c;
    c.keepFolders = caller_ != Caller::kCliFlat;
    c.keepOld = caller_ == Caller::kCliKeepOld;
    c.folder = folder();
    c.sourcePath = std::string(kArchive);
    for (int i = 0; i < static_cast<int>(reading_.present.size()); ++i) {
      c.rows.push_back(i);
    }
    const Model model(reading_.present, modelBefore_ = modelBefore());
    const ExpectedExtraction whole = model.extract(c);
    written_ = whole.written;
    if (c.keepFolders) {
      // The promise of check: the names it says give no path are exactly
      // those extract does not write.
      std::set<int> unusable(whole.unusableRows.begin(), whole.unusableRows.end());
      expect(unusable == verdict.noPath, "extract refuses other names than check names");
    }
    const bool clean = whole.failures.empty() && whole.replaced.empty() && !verdict.damaged;
    if (fileSystem().faultsInjected() == 0) {
      if (result.status != (clean ? 0 : 1)) {
        expect(false,
               "extract ended with status " + std::to_string(result.status) +
                   (clean ? " on a clean run" : " after failures: " + describe(whole.failures)));
      }
      expect(result.err.empty() == clean, "extract's messages do not match its failures");
      expect(!verdict.damaged || result.err.find("damaged") != std::string::npos,
             "extract does not say the archive is damaged");
      expectTree(whole.tree);
      return;
    }
    if (result.status == 0) {
      // A fault that met only the clean-up of an earlier run's leftover
      // fails nothing: every output is there, the leftover as it was.
      expect(clean, "extract reported success after a failure of the file system");
      expectTree(whole.tree, &whole.tree);
      return;
    }
    // The rows its messages name ("(record N)") wrote nothing, but those
    // said to be short; every other one comes out as without the fault.
    // A line names a row when it begins with that row's whole label: a name
    // may hold "(record " or any of the words looked for.
    ExtractionCase named = c;
    std::istringstream lines(result.err);
    bool anyRow = false;
    for (std::string line; std::getline(lines, line);) {
      for (std::size_t at = line.find("(record "); at != std::string::npos;
           at = line.find("(record ", at + 1)) {
        const int row = std::atoi(line.c_str() + at + 8) - 1;
        if (row < 0 || static_cast<std::size_t>(row) >= reading_.present.size()) {
          continue;
        }
        const std::string label =
            "lundrove-pak: entry '" +
            cli::displayName(reading_.present[static_cast<std::size_t>(row)].name) + "' (record " +
            std::to_string(row + 1) + "): ";
        if (!line.starts_with(label)) {
          continue;
        }
        anyRow = true;
        if (!std::string_view(line)
                 .substr(label.size())
                 .starts_with("the archive holds fewer bytes")) {
          named.failing.insert(row);
        }
        break;
      }
    }
    if (!anyRow) {
      // A failure of the whole run (the archive could not be read).
      named.failing.insert(c.rows.begin(), c.rows.end());
    }
    expectTree(model.extract(named).tree, &whole.tree, &whole.written);
  }

  // Whether `rows` hold more bytes than a run copies in good time.
  [[nodiscard]] static bool tooMuchData(const std::vector<Row>& rows) {
    std::uint64_t total = 0;
    for (const Row& row : rows) {
      total += row.bytes.size();
    }
    return total > 4 * 1024 * 1024;
  }

  void runListAndCheck() {
    const Verdict verdict = engineVerdict();
    const bool compared = verdictAgrees(verdict);
    const CliResult check = runCli({"check", std::string(kArchive)}, false);
    const CliResult list = runCli({"list", std::string(kArchive)}, caller_ == Caller::kList);
    if (!verdict.readable) {
      expect(check.status == 1, "check of a file that is no archive ended well");
      expect(list.status == 1 || fileSystem().faultsInjected() > 0,
             "list of a file that is no archive ended well");
      expectTree(modelBefore());
      return;
    }
    expect(check.status == (verdict.problems == 0 ? 0 : 1), "check's status is not its verdict");
    const std::size_t lines =
        static_cast<std::size_t>(std::count(check.out.begin(), check.out.end(), '\n'));
    expect(lines == verdict.problems + 1, "check does not print one line a problem and a summary");
    if (fileSystem().faultsInjected() == 0) {
      expect(list.status == (verdict.damaged ? 1 : 0),
             "list's status is not check's damage verdict");
      if (compared) {
        const std::size_t listed =
            static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n'));
        expect(listed == reading_.present.size(), "list does not print one line a record");
      }
    } else {
      expect(list.status != 0 || list.out.size() > 0, "list ended well after a failure");
    }
    expectTree(modelBefore());
  }

  // --- create and delete ---

  // The source tree from the first records: a file for each usable name
  // below src/ with the record's bytes, or a link to the previous file or a
  // pipe where the bits of control bytes 3 and 4 say.
  void buildSourceTree() {
    MemoryFileSystem& fs = fileSystem();
    (void)fs.makeFolder(kSourceTree);
    std::string lastFile;
    for (std::size_t i = 0; i < reading_.present.size() && sources_.size() < 6; ++i) {
      const Row& row = reading_.present[i];
      const ReferencePath path = referencePath(row.name, true);
      if (path.refused != FailureKind::kNone || row.name.size() > 48) {
        continue;
      }
      std::string at = std::string(kSourceTree);
      std::string relative = "src";
      bool ok = true;
      for (const std::string& part : path.folders) {
        at += "/" + part;
        relative += "/" + part;
        const MemoryFileSystem::Lookup there = fs.lookup(at, false);
        ok = ok && there.error == 0 &&
             (there.node == nullptr ? fs.makeFolder(at) : there.node->kind == Kind::kFolder);
      }
      at += "/" + path.file;
      relative += "/" + path.file;
      if (!ok || fs.lookup(at, false).node != nullptr || fs.lookup(at, false).error != 0) {
        continue;
      }
      const unsigned bit = 1u << sources_.size();
      Source source{win1252Of(relative), {row.bytes.begin(), row.bytes.end()}, Kind::kFile};
      if ((control_[4] & bit) != 0) {
        source.kind = Kind::kPipe;
        (void)fs.makePipe(at);
      } else if ((control_[3] & bit) != 0 && !lastFile.empty()) {
        source.kind = Kind::kLink;
        (void)fs.makeLink(at, lastFile);
        source.bytes =
            fs.fileBytes(lastFile) != nullptr ? *fs.fileBytes(lastFile) : std::vector<std::byte>{};
      } else {
        (void)fs.writeFile(at, row.bytes);
        lastFile = at;
      }
      sources_.push_back(std::move(source));
    }
  }

  // What the tree outside /scratch holds (the source tree), unchanged.
  void expectSourcesUnchanged() {
    for (const Source& source : sources_) {
      const std::string at = "/" + std::string(*utf8Of(source.name));
      const MemoryFileSystem::Lookup there = fileSystem().lookup(at, false);
      expect(there.node != nullptr &&
                 (source.kind != Kind::kFile || there.node->bytes == source.bytes),
             "create changed a file it stored");
    }
  }

  // Whether `held` holds exactly `entries`, in order, as an edit in place of
  // the input leaves it: the input whole but for the header's directory
  // fields, then a tail with the new entries' bytes and, at its end, a
  // directory of the entries, each pointing at its bytes.
  bool editedInPlace(const std::vector<std::byte>& held,
                     const std::vector<std::pair<std::string, std::vector<std::byte>>>& entries) {
    // An edit that changes nothing (an add of no file) writes nothing.
    if (std::equal(held.begin(), held.end(), input_.begin(), input_.end()) &&
        entries.size() == reading_.present.size()) {
      bool same = true;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const Row& row = reading_.present[i];
        same = same && entries[i].first == row.name &&
               std::equal(entries[i].second.begin(), entries[i].second.end(), row.bytes.begin(),
                          row.bytes.end());
      }
      if (same) {
        return true;
      }
    }
    const ReferenceArchive written = readReferenceArchive(held, mostRecordsIn(held));
    if (held.size() < input_.size() || input_.size() < 12 || !written.isArchive ||
        !std::equal(input_.begin(), input_.begin() + 4, held.begin()) ||
        !std::equal(input_.begin() + 12, input_.end(), held.begin() + 12) ||
        written.dirOffset < static_cast<std::int64_t>(input_.size()) ||
        static_cast<std::uint64_t>(written.dirOffset) + 64 * entries.size() != held.size() ||
        written.records.size() != entries.size()) {
      return false;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ReferenceRecord& record = written.records[i];
      std::array<char, 56> field{};
      std::copy_n(entries[i].first.begin(), std::min<std::size_t>(56, entries[i].first.size()),
                  field.begin());
      const std::span<const std::byte> data = bytesHeld(record.filePos, record.fileLen, held);
      if (record.nameField != field ||
          !std::equal(data.begin(), data.end(), entries[i].second.begin(),
                      entries[i].second.end())) {
        return false;
      }
    }
    return true;
  }

  // The archive at `path` holds exactly `entries`, in order, either as a
  // rebuild lays them out or as an edit in place leaves it.
  void expectEdited(std::string_view path,
                    const std::vector<std::pair<std::string, std::vector<std::byte>>>& entries,
                    std::string_view what) {
    const std::vector<std::byte>* held = fileSystem().fileBytes(path);
    if (held == nullptr || !editedInPlace(*held, entries)) {
      expectArchive(path, entries, what);
    }
  }

  // Every name of the archive's file (hard links) holds what it holds now:
  // an edit in place changes the file under all of them.
  static void followArchiveNames(Tree& model) {
    const Tree now = actualTree();
    for (auto& [path, node] : model) {
      const auto it = now.find(path);
      if (node.identity == 1 && it != now.end()) {
        node.bytes = it->second.bytes;
      }
    }
  }

  // Whether the file at `path` is the input whole with a tail behind it that
  // nothing points at, as an edit in place that failed may leave it.
  bool inputWithATail(std::string_view path) {
    const std::vector<std::byte>* now = fileSystem().fileBytes(path);
    return now != nullptr && now->size() > input_.size() &&
           std::equal(input_.begin(), input_.end(), now->begin());
  }

  // The archive at `path` holds exactly `entries`, in order, as a rebuild
  // lays them out.
  void expectArchive(std::string_view path,
                     const std::vector<std::pair<std::string, std::vector<std::byte>>>& entries,
                     std::string_view what) {
    const std::vector<std::byte>* held = fileSystem().fileBytes(path);
    if (held == nullptr) {
      expect(false, std::string(what) + ": no archive");
      return;
    }
    const ReferenceArchive written = readReferenceArchive(*held, mostRecordsIn(*held));
    if (!written.isArchive || written.dirOffset != 12 || written.records.size() != entries.size()) {
      expect(false, std::string(what) + ": not one record an entry at 12");
      return;
    }
    std::int64_t position = 12 + 64 * static_cast<std::int64_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ReferenceRecord& record = written.records[i];
      std::array<char, 56> field{};
      std::copy_n(entries[i].first.begin(), std::min<std::size_t>(56, entries[i].first.size()),
                  field.begin());
      const std::span<const std::byte> data = bytesHeld(record.filePos, record.fileLen, *held);
      expect(record.nameField == field && record.filePos == position &&
                 std::equal(data.begin(), data.end(), entries[i].second.begin(),
                            entries[i].second.end()),
             std::string(what) + ": an entry is not its file");
      position += record.fileLen;
    }
    expect(held->size() == static_cast<std::size_t>(position), std::string(what) + ": wrong size");
  }

  // create of a new archive, or with bit 0 of control byte 1 add into the
  // input: the entries of the same names replaced, the others kept in order,
  // the new ones behind them sorted by name.
  void runCreate() {
    const bool add = (control_[1] & 1) != 0;
    Verdict verdict;
    if (add) {
      verdict = engineVerdict();
      if (!verdictAgrees(verdict) || tooMuchData(reading_.present)) {
        return;
      }
    }
    const std::string target = add ? std::string(kArchive) : std::string(kWork) + "/new.pak";
    const CliResult result = runCli({add ? "add" : "create", target, "src"});
    expectSourcesUnchanged();
    Tree after = modelBefore();
    bool refused = (add && verdict.damaged) || lockNameTaken(after, target);
    std::vector<std::pair<std::string, std::vector<std::byte>>> added;
    for (const Source& source : sources_) {
      refused = refused || source.kind == Kind::kPipe;
      added.emplace_back(source.name, source.bytes);
    }
    std::sort(added.begin(), added.end());
    std::vector<std::pair<std::string, std::vector<std::byte>>> entries;
    for (const Row& row : add ? reading_.present : std::vector<Row>{}) {
      const bool replaced = std::any_of(added.begin(), added.end(), [&row](const auto& entry) {
        return entry.first == row.name;
      });
      if (!replaced) {
        entries.emplace_back(row.name, std::vector<std::byte>(row.bytes.begin(), row.bytes.end()));
      }
    }
    entries.insert(entries.end(), added.begin(), added.end());
    if (result.status == 0) {
      expect(!refused, "create stored a pipe, or ended well without storing it");
      if (add) {
        expectEdited(target, entries, "add");
      } else {
        expectArchive(target, entries, "create");
      }
      after[relativeToRoot(target)] = actualTree()[relativeToRoot(target)];
      if (add) {
        followArchiveNames(after);
      }
    } else {
      expect(refused || fileSystem().faultsInjected() > 0,
             add ? "add failed on a plain tree" : "create failed on a plain tree");
      // A failed sync of the folder comes after the rename: the complete
      // archive may stand, the failure told all the same.
      const std::vector<std::byte>* now = fileSystem().fileBytes(target);
      const bool old = add && now != nullptr &&
                       std::equal(now->begin(), now->end(), input_.begin(), input_.end());
      if (!refused && now != nullptr && !old) {
        if (!add) {
          expectArchive(target, entries, "create that failed");
        } else if (!inputWithATail(target)) {
          expectEdited(target, entries, "add that failed");
        }
        after[relativeToRoot(target)] = actualTree()[relativeToRoot(target)];
        if (add) {
          followArchiveNames(after);
        }
      }
    }
    expectTree(after, fileSystem().faultsInjected() > 0 ? &after : nullptr);
  }

  // Whether something other than a lock file (an empty file of one name)
  // stands in `before` (as modelBefore() gives it) where an edit of the
  // archive at `archive` keeps its lock file: the edit then refuses.
  [[nodiscard]] static bool lockNameTaken(const Tree& before, std::string_view archive) {
    const std::string path(archive);
    const std::size_t slash = path.rfind('/');
    const auto found = before.find(relativeToRoot(path.substr(0, slash + 1) + "." +
                                                  path.substr(slash + 1) + ".lundrove-lock"));
    return found != before.end() && (found->second.kind != Kind::kFile ||
                                     !found->second.bytes.empty() || found->second.identity != 0);
  }

  void runDelete() {
    const Verdict verdict = engineVerdict();
    if (!verdictAgrees(verdict) || reading_.present.empty() || tooMuchData(reading_.present)) {
      return;
    }
    const Row& picked = reading_.present[control_[2] % reading_.present.size()];
    const std::optional<std::string> typed = utf8Of(picked.name);
    if (!typed || typed->empty() || typed->find_first_of("*?[\\") != std::string::npos ||
        typed->front() == '-') {
      return;
    }
    const CliResult result = runCli({"delete", std::string(kArchive), *typed});
    Tree unchanged = modelBefore();
    if (verdict.damaged) {
      expect(result.status == 1, "delete changed a damaged archive");
      // Under a fault, the edit's lock file may stay, its removal refused.
      expectTree(unchanged, fileSystem().faultsInjected() > 0 ? &unchanged : nullptr);
      return;
    }
    std::vector<std::pair<std::string, std::vector<std::byte>>> kept;
    for (const Row& row : reading_.present) {
      const bool selected = row.name == picked.name || row.name.starts_with(picked.name + "/");
      if (!selected) {
        kept.emplace_back(row.name, std::vector<std::byte>(row.bytes.begin(), row.bytes.end()));
      }
    }
    if (result.status == 0) {
      expectEdited(kArchive, kept, "delete");
      unchanged[relativeToRoot(kArchive)] = actualTree()[relativeToRoot(kArchive)];
      followArchiveNames(unchanged);
      // An edit that succeeds removes the temporaries an earlier one left.
      std::erase_if(unchanged, [](const auto& entry) {
        constexpr std::string_view kPrefix = "box/work/.in.pak.lundrove-";
        return entry.second.kind == Kind::kFile && entry.first.starts_with(kPrefix) &&
               madeByTheProgram(std::string_view(entry.first).substr(kPrefix.size()));
      });
    } else {
      expect(fileSystem().faultsInjected() > 0 || lockNameTaken(unchanged, kArchive),
             "delete failed on an archive it may change");
      const std::vector<std::byte>* now = fileSystem().fileBytes(kArchive);
      if (now == nullptr || !std::equal(now->begin(), now->end(), input_.begin(), input_.end())) {
        if (!inputWithATail(kArchive)) {
          expectEdited(kArchive, kept, "delete that failed");
        }
        unchanged[relativeToRoot(kArchive)] = actualTree()[relativeToRoot(kArchive)];
        followArchiveNames(unchanged);
      }
    }
    expectTree(unchanged, fileSystem().faultsInjected() > 0 ? &unchanged : nullptr);
  }

  struct Source {
    std::string name;  // in the archive (Windows-1252)
    std::vector<std::byte> bytes;
    Kind kind = Kind::kFile;
  };

  std::span<const std::byte> input_;
  std::span<const std::uint8_t> control_;
  Reading reading_;
  Caller caller_ = Caller::kWindowAll;
  bool intoArchiveFolder_ = false;
  memfs::FaultPlan plan_;
  Tree before_;
  Tree modelBefore_;
  // Every file an extraction's rows write, by path.
  Alternatives written_;
  std::vector<Source> sources_;
  std::string broken_;
};

}  // namespace

std::string runCallerInput(std::span<const std::uint8_t> input) {
  constexpr std::size_t kMaxInput = 1024 * 1024;
  const std::span<const std::uint8_t> used = input.first(std::min(input.size(), kMaxInput));
  std::array<std::uint8_t, 8> control{};
  const std::size_t tail = std::min<std::size_t>(used.size(), control.size());
  std::copy(used.end() - static_cast<std::ptrdiff_t>(tail), used.end(),
            control.end() - static_cast<std::ptrdiff_t>(tail));
  const std::span<const std::byte> bytes{reinterpret_cast<const std::byte*>(used.data()),
                                         used.size()};
  MemoryFileSystem& fs = fileSystem();
  fs.clear();
  std::string broken = Run(bytes, control).go();
  fs.clear();
  fs.refuseUnnamed = fs.refuseLinks = false;
  return broken;
}

}  // namespace lundrove::fuzz
