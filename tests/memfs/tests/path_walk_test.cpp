// Paths on the memory file system resolve as Linux resolves them, also when
// the walk of a folder path kept from an earlier call has gone stale.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "tests/memfs/memory_file_system.h"

namespace lundrove::memfs {
namespace {

class PathWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.reset();
    ASSERT_TRUE(fs.makeFolder("/a"));
    ASSERT_TRUE(fs.makeFolder("/a/b"));
    ASSERT_TRUE(fs.makeFolder("/c"));
    ASSERT_TRUE(fs.writeFile("/a/b/f", bytes("in b")));
    ASSERT_TRUE(fs.writeFile("/c/f", bytes("in c")));
    ASSERT_TRUE(fs.makeLink("/to_a", "a"));
    ASSERT_TRUE(fs.makeLink("/a/up", ".."));
    ASSERT_TRUE(fs.makeLink("/a/to_c", "/c"));
    ASSERT_TRUE(fs.makeLink("/loop", "loop"));
  }

  static std::span<const std::byte> bytes(std::string_view text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
  }

  // The text of the regular file at `path`, or "-" when there is none.
  std::string textAt(std::string_view path) {
    const std::vector<std::byte>* held = fs.fileBytes(path);
    return held == nullptr ? "-"
                           : std::string(reinterpret_cast<const char*>(held->data()), held->size());
  }

  MemoryFileSystem fs;
};

TEST_F(PathWalk, ResolvesLikeLinux) {
  struct Case {
    const char* path;
    bool followLast;
    int error;
    Node::Kind kind;  // of what stands at the last part, when something does
    bool found;
    const char* name;
  };
  const Case cases[] = {
      {"/a/b/f", false, 0, Node::Kind::kFile, true, "f"},
      {"/a/b/missing", false, 0, Node::Kind::kFile, false, "missing"},
      {"/a/missing/f", false, ENOENT, Node::Kind::kFile, false, ""},
      {"/a/b/f/g", false, ENOTDIR, Node::Kind::kFile, false, ""},
      {"/a/b/", false, 0, Node::Kind::kFolder, true, "."},
      {"/a/./b/../b/f", false, 0, Node::Kind::kFile, true, "f"},
      {"/..", false, 0, Node::Kind::kFolder, true, "."},
      {"/", false, 0, Node::Kind::kFolder, true, "."},
      {"/to_a/b/f", false, 0, Node::Kind::kFile, true, "f"},
      {"/to_a", false, 0, Node::Kind::kLink, true, "to_a"},
      {"/to_a", true, 0, Node::Kind::kFolder, true, "a"},
      {"/a/up/c/f", false, 0, Node::Kind::kFile, true, "f"},
      {"/a/to_c/f", false, 0, Node::Kind::kFile, true, "f"},
      {"/loop/x", false, ELOOP, Node::Kind::kFile, false, ""},
      {"/loop", false, 0, Node::Kind::kLink, true, "loop"},
      {"/loop", true, ELOOP, Node::Kind::kFile, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MemoryFileSystem::Lookup at = fs.lookup(c.path, c.followLast);
    EXPECT_EQ(at.error, c.error);
    if (c.error != 0) {
      continue;
    }
    EXPECT_EQ(at.name, c.name);
    ASSERT_EQ(at.node != nullptr, c.found);
    if (c.found) {
      EXPECT_EQ(at.node->kind, c.kind);
    }
  }
}

// Each step changes, by the calls an open folder makes (no path walked),
// what the folder path /a/b walked just before names; the next lookup of the
// file under it must see the change.
TEST_F(PathWalk, SeesFoldersChangedSinceTheLastWalk) {
  Node* root = fs.lookup("/", false).node;
  Node* a = fs.lookup("/a", false).node;
  Node* c = fs.lookup("/c", false).node;
  Node* newB = fs.newNode(Node::Kind::kFolder);
  Node* newF = fs.newNode(Node::Kind::kFile);
  const std::string_view text = "new b";
  newF->bytes.assign(bytes(text).begin(), bytes(text).end());
  fs.addName(newB, "f", newF);
  Node* link = fs.newNode(Node::Kind::kLink);
  link->target = "/c";
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* expected;  // the text at /a/b/f afterwards
  };
  const Step steps[] = {
      {"unchanged", [] {}, "in b"},
      {"folder replaced by another",
       [&] {
         fs.removeName(a, "b");
         fs.addName(a, "b", newB);
       },
       "new b"},
      {"folder replaced by a link",
       [&] {
         fs.removeName(a, "b");
         fs.addName(a, "b", link);
       },
       "in c"},
      {"link replaced by the folder",
       [&] {
         fs.removeName(a, "b");
         fs.addName(a, "b", newB);
       },
       "new b"},
      {"folder above moved away",
       [&] {
         fs.removeName(root, "a");
         fs.addName(c, "a", a);
       },
       "-"},
      {"folder above moved back",
       [&] {
         fs.removeName(c, "a");
         fs.addName(root, "a", a);
       },
       "new b"},
      {"cleared", [&] { fs.clear(); }, "-"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(textAt("/a/b/f"), step.expected);
    EXPECT_EQ(textAt("/a/b/f"), step.expected);  // through the walk kept
  }
}

}  // namespace
}  // namespace lundrove::memfs
