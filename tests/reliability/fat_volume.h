#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lundrove::engine {

// Runs `argv` with its output thrown away; its exit status, or -1 when it
// could not be started or did not end normally.
inline int runQuietly(const std::vector<std::string>& argv) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
      args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// Whether something is mounted at `path`, as /proc/mounts lists it.
inline bool isMountPoint(const std::string& path) {
  std::ifstream mounts("/proc/mounts");
  std::string device;
  std::string point;
  std::string rest;
  while (mounts >> device >> point && std::getline(mounts, rest)) {
    if (point == path) {
      return true;
    }
  }
  return false;
}

// A FAT volume, as on a USB stick: an image made with mkfs.vfat inside
// `folder`, mounted in user space with fusefat for the object's life. Where
// the tools or FUSE are missing nothing is mounted and skipReason() says why.
class FatVolume {
 public:
  explicit FatVolume(const std::string& folder)
      : image_(folder + "/fat.img"), mountPoint_(folder + "/fat") {
    if (!std::filesystem::exists("/dev/fuse")) {
      reason_ = "no /dev/fuse on this machine";
      return;
    }
    std::filesystem::create_directory(mountPoint_);
    if (runQuietly({"truncate", "-s", "256M", image_}) != 0 ||
        runQuietly({"mkfs.vfat", image_}) != 0) {
      reason_ = "mkfs.vfat (dosfstools) is missing";
      return;
    }
    if (runQuietly({"fusefat", "-s", "-o", "rw+", image_, mountPoint_}) != 0 ||
        !isMountPoint(mountPoint_)) {
      reason_ = "fusefat cannot mount the image (package fusefat, FUSE access)";
      return;
    }
    mounted_ = true;
  }
  ~FatVolume() { unmount(); }
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  // Unmounts now; true when nothing is mounted any more.
  bool unmount() {
    if (mounted_ && runQuietly({"fusermount", "-u", mountPoint_}) == 0) {
      mounted_ = false;
    }
    return !isMountPoint(mountPoint_);
  }

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const std::string& skipReason() const { return reason_; }
  [[nodiscard]] const std::string& path() const { return mountPoint_; }

 private:
  std::string image_;
  std::string mountPoint_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace lundrove::engine
