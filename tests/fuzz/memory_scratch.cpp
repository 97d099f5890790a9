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

std::optional<std::span<const std::byte>> MemoryScratch::readFile(const std::string& path) {
  const std::vector<std::byte>* bytes = fileSystem().fileBytes(path);
  if (bytes == nullptr) {
    return std::nullopt;
  }
  return std::span<const std::byte>(*bytes);
}

void MemoryScratch::walk(const std::function<void(std::string_view, Kind)>& visit) {
  fileSystem().walk("/scratch", [&visit](std::string_view path, memfs::Node::Kind kind) {
    visit(path, kind == memfs::Node::Kind::kFile     ? Kind::kFile
                : kind == memfs::Node::Kind::kFolder ? Kind::kFolder
                                                     : Kind::kOther);
  });
}

void MemoryScratch::empty() {
  // Everything else in the memory file system goes too: the walk covers
  // /scratch, and nothing may stand outside it. The memory of the files
  // is kept for the next run.
  fileSystem().clear();
  (void)fileSystem().makeFolder("/scratch");
  (void)fileSystem().makeFolder("/scratch/box");
  (void)fileSystem().makeFolder("/scratch/box/work");
}

}  // namespace lundrove::fuzz
