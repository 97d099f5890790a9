// A scratch space on the memory file system.
#include "tests/fuzz/memory_scratch.h"

#include "tests/memfs/memory_file_system.h"

namespace lundrove::fuzz {
namespace {

memfs::MemoryFileSystem& fileSystem() {
  return memfs::MemoryFileSystem::instance();
}

}  // namespace

MemoryScratch::MemoryScratch() {
  empty();
}

bool MemoryScratch::writeFile(const std::string& path, std::span<const std::byte> bytes) {
  return fileSystem().writeFile(path, bytes);
}

bool MemoryScratch::makeFolder(const std::string& path) {
  return fileSystem().makeFolder(path);
}

std::optional<std::vector<std::byte>> MemoryScratch::readFile(const std::string& path) const {
  return fileSystem().readFile(path);
}

std::vector<ScratchSpace::Entry> MemoryScratch::walk() const {
  std::vector<Entry> entries;
  for (const memfs::MemoryFileSystem::Entry& entry : fileSystem().walk("/scratch")) {
    const Kind kind = entry.kind == memfs::Node::Kind::kFile     ? Kind::kFile
                      : entry.kind == memfs::Node::Kind::kFolder ? Kind::kFolder
                                                                 : Kind::kOther;
    entries.push_back({entry.path, kind});
  }
  return entries;
}

void MemoryScratch::empty() {
  // Everything else in the memory file system goes too: the walk covers
  // /scratch, and nothing may stand outside it.
  fileSystem().emptyFolder("/");
  (void)fileSystem().makeFolder("/scratch");
  (void)fileSystem().makeFolder("/scratch/box");
  (void)fileSystem().makeFolder("/scratch/box/work");
}

}  // namespace lundrove::fuzz
