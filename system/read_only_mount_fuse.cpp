// A read-only mount through FUSE 3's low-level interface: node i of the tree
// is inode i + 1, each read is one positioned read of the backing file, and
// the kernel keeps names, attributes and pages, never asking to open a file.
#define FUSE_USE_VERSION 312
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "system/read_only_mount.h"

namespace lundrove::system {
namespace {

// Nothing in the tree changes while mounted: the kernel may keep what it
// learns this long (seconds).
constexpr double kKeepFor = 24 * 3600;

// What every call of the mount shares.
struct Served {
  const MountTree* tree = nullptr;
  int fd = -1;       // the backing file, held open
  std::string path;  // its absolute path (a daemon's working folder is "/")
  struct stat atStart {};
  std::atomic<bool> stale{false};  // the backing file changed: every read fails
  fuse_session* session = nullptr;
  bool noOpen = false;  // the kernel opens files and folders without asking
  std::thread watcher;
  int stopWatching = -1;  // closed to end the watcher (a pipe's writing end)
  int pokeWatcher = -1;   // written when a read finds the file changed
};

Served& served(fuse_req_t req) {
  return *static_cast<Served*>(fuse_req_userdata(req));
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the backing file is still what the tree describes: the same size
// and time, and (with `checkPath`) still the file at its path.
bool backingUnchanged(const Served& s, bool checkPath) {
  struct stat now {};
  if (fstat(s.fd, &now) != 0 || now.st_size != s.atStart.st_size ||
      !sameTime(now.st_mtim, s.atStart.st_mtim)) {
    return false;
  }
  if (!checkPath) {
    return true;
  }
  struct stat atPath {};
  return stat(s.path.c_str(), &atPath) == 0 && atPath.st_dev == now.st_dev &&
         atPath.st_ino == now.st_ino;
}

int nodeOf(const Served& s, fuse_ino_t ino) {
  if (ino < FUSE_ROOT_ID || ino - FUSE_ROOT_ID >= s.tree->nodeCount()) {
    return -1;
  }
  return static_cast<int>(ino - FUSE_ROOT_ID);
}

fuse_ino_t inodeOf(int node) {
  return static_cast<fuse_ino_t>(node) + FUSE_ROOT_ID;
}

struct stat attributesOf(const Served& s, int index) {
  const MountNode& node = s.tree->node(index);
  struct stat st {};
  st.st_ino = inodeOf(index);
  st.st_mode = node.folder ? (S_IFDIR | 0555) : (S_IFREG | 0444);
  st.st_nlink = node.folder ? 2 : 1;
  st.st_size = node.folder ? 0 : static_cast<off_t>(node.size);
  st.st_blksize = 4096;
  st.st_blocks = static_cast<blkcnt_t>((node.size + 511) / 512);
  st.st_uid = s.atStart.st_uid;
  st.st_gid = s.atStart.st_gid;
  st.st_atim = s.atStart.st_atim;
  st.st_mtim = s.atStart.st_mtim;
  st.st_ctim = s.atStart.st_ctim;
  return st;
}

fuse_entry_param entryOf(const Served& s, int index) {
  fuse_entry_param e{};
  e.ino = inodeOf(index);
  e.attr = attributesOf(s, index);
  e.attr_timeout = kKeepFor;
  e.entry_timeout = kKeepFor;
  return e;
}

// Once the backing file changed, no read gives its bytes again, not even
// the pages the kernel kept. Run by the watcher only: dropping pages waits
// for reads in progress, which a request's own handler must never do.
void dropEveryFile(Served& s) {
  for (std::size_t i = 0; i < s.tree->nodeCount(); ++i) {
    if (!s.tree->node(static_cast<int>(i)).folder) {
      fuse_lowlevel_notify_inval_inode(s.session, inodeOf(static_cast<int>(i)), 0, 0);
    }
  }
}

// Watches the backing file and its folder until told to stop; marks the
// mount stale at the first change of the file or of what its name holds,
// or when a read found it changed.
void watchBacking(Served& s, int stopped, int poked) {
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) {
    return;  // reads still check the file's size and time themselves
  }
  inotify_add_watch(watch, s.path.c_str(),
                    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF);
  const std::string folder = s.path.substr(0, s.path.rfind('/') + 1);
  inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CREATE);
  std::vector<char> events(64 * 1024);
  for (;;) {
    pollfd polled[3] = {{watch, POLLIN, 0}, {stopped, POLLIN, 0}, {poked, POLLIN, 0}};
    if (poll(polled, 3, -1) < 0 && errno != EINTR) {
      break;
    }
    if ((polled[1].revents & (POLLIN | POLLHUP)) != 0) {
      break;
    }
    while (read(watch, events.data(), events.size()) > 0) {
    }
    if (s.stale || !backingUnchanged(s, true)) {
      s.stale = true;
      dropEveryFile(s);
      break;
    }
  }
  close(watch);
}

void initMount(void* data, fuse_conn_info* conn) {
  Served& s = *static_cast<Served*>(data);
  const unsigned wanted = FUSE_CAP_NO_OPEN_SUPPORT | FUSE_CAP_NO_OPENDIR_SUPPORT;
  s.noOpen = (conn->capable & wanted) == wanted;
  if (s.noOpen) {
    conn->want |= wanted;
  }
  if ((conn->capable & FUSE_CAP_SPLICE_WRITE) != 0) {
    conn->want |= FUSE_CAP_SPLICE_WRITE;
  }
  conn->max_readahead = 1u << 20;
  conn->max_write = 1u << 20;  // also sets how many pages one read may ask
  conn->max_read = 1u << 20;
  int stop[2];
  int poke[2];
  if (pipe2(stop, O_CLOEXEC) != 0) {
    return;
  }
  if (pipe2(poke, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(stop[0]);
    close(stop[1]);
    return;
  }
  s.stopWatching = stop[1];
  s.pokeWatcher = poke[1];
  s.watcher = std::thread([&s, stopped = stop[0], poked = poke[0]] {
    watchBacking(s, stopped, poked);
    close(stopped);
    close(poked);
  });
}

void lookUp(fuse_req_t req, fuse_ino_t parent, const char* name) {
  const Served& s = served(req);
  const int folder = nodeOf(s, parent);
  if (folder < 0 || !s.tree->node(folder).folder) {
    fuse_reply_err(req, ENOTDIR);
    return;
  }
  const int index = s.tree->child(folder, name);
  if (index < 0) {
    fuse_entry_param none{};
    none.entry_timeout = kKeepFor;  // remembered as absent
    fuse_reply_entry(req, &none);
    return;
  }
  const fuse_entry_param e = entryOf(s, index);
  fuse_reply_entry(req, &e);
}

void getAttributes(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
  const Served& s = served(req);
  const int index = nodeOf(s, ino);
  if (index < 0) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const struct stat st = attributesOf(s, index);
  fuse_reply_attr(req, &st, kKeepFor);
}

void openFile(fuse_req_t req, fuse_ino_t, fuse_file_info* info) {
  if ((info->flags & O_ACCMODE) != O_RDONLY) {
    fuse_reply_err(req, EROFS);
  } else if (served(req).noOpen) {
    fuse_reply_err(req, ENOSYS);  // no open needs this program from now on
  } else {
    info->keep_cache = 1;
    fuse_reply_open(req, info);
  }
}

void openFolder(fuse_req_t req, fuse_ino_t, fuse_file_info* info) {
  if (served(req).noOpen) {
    fuse_reply_err(req, ENOSYS);
  } else {
    info->keep_cache = 1;
    info->cache_readdir = 1;
    fuse_reply_open(req, info);
  }
}

void readFile(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset, fuse_file_info*) {
  Served& s = served(req);
  const int index = nodeOf(s, ino);
  if (index < 0 || s.tree->node(index).folder) {
    fuse_reply_err(req, index < 0 ? ENOENT : EISDIR);
    return;
  }
  if (s.stale || !backingUnchanged(s, true)) {
    if (!s.stale.exchange(true) && s.pokeWatcher >= 0) {
      (void)!write(s.pokeWatcher, "!", 1);
    }
    fuse_reply_err(req, EIO);  // not bytes of another archive
    return;
  }
  const MountNode& node = s.tree->node(index);
  const auto at = static_cast<std::uint64_t>(offset);
  if (offset < 0 || at >= node.size) {
    fuse_reply_buf(req, nullptr, 0);
    return;
  }
  const std::uint64_t left = node.size - at;
  // One buffer that is a run of the backing file (FUSE_BUFVEC_INIT spelt
  // out: the macro is a C compound literal).
  fuse_bufvec data{};
  data.count = 1;
  data.buf[0].size = size < left ? size : static_cast<std::size_t>(left);
  data.buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
  data.buf[0].fd = s.fd;
  data.buf[0].pos = static_cast<off_t>(node.offset + at);
  fuse_reply_data(req, &data, FUSE_BUF_SPLICE_MOVE);
}

// Fills one reply of a folder listing from entry `offset` on: "." and ".."
// first, then the children by name.
void listFolder(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset, bool plus) {
  const Served& s = served(req);
  const int index = nodeOf(s, ino);
  if (index < 0 || !s.tree->node(index).folder) {
    fuse_reply_err(req, index < 0 ? ENOENT : ENOTDIR);
    return;
  }
  const std::vector<int>& children = s.tree->node(index).children;
  std::vector<char> buffer(size);
  std::size_t used = 0;
  for (auto at = static_cast<std::size_t>(offset < 0 ? 0 : offset); at < children.size() + 2;
       ++at) {
    const int shown = at < 2 ? index : children[at - 2];
    const char* name = at == 0 ? "." : at == 1 ? ".." : s.tree->node(shown).name.c_str();
    const auto next = static_cast<off_t>(at + 1);
    std::size_t needed = 0;
    if (plus) {
      const fuse_entry_param e = entryOf(s, shown);
      needed = fuse_add_direntry_plus(req, buffer.data() + used, size - used, name, &e, next);
    } else {
      const struct stat st = attributesOf(s, shown);
      needed = fuse_add_direntry(req, buffer.data() + used, size - used, name, &st, next);
    }
    if (needed > size - used) {
      break;
    }
    used += needed;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void readFolder(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset, fuse_file_info*) {
  listFolder(req, ino, size, offset, false);
}

void readFolderPlus(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset,
                    fuse_file_info*) {
  listFolder(req, ino, size, offset, true);
}

void fileSystemStatus(fuse_req_t req, fuse_ino_t) {
  struct statvfs st {};
  st.f_bsize = 4096;
  st.f_frsize = 4096;
  st.f_namemax = 255;
  st.f_files = served(req).tree->nodeCount();
  st.f_flag = ST_RDONLY;
  fuse_reply_statfs(req, &st);
}

fuse_lowlevel_ops operations() {
  fuse_lowlevel_ops ops{};
  ops.init = initMount;
  ops.lookup = lookUp;
  ops.getattr = getAttributes;
  ops.open = openFile;
  ops.opendir = openFolder;
  ops.read = readFile;
  ops.readdir = readFolder;
  ops.readdirplus = readFolderPlus;
  ops.statfs = fileSystemStatus;
  return ops;
}

// A value of a -o option, its commas and backslashes escaped.
std::string optionValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ',' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// Lets go of the terminal and the working folder, as a daemon does.
void detach() {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  (void)!chdir("/");
}

// Mounts and serves until the mount is undone. `mounted` (when >= 0) is told
// once the mount stands, and the process then becomes a daemon. Returns 0
// once unmounted, 1 when the mount could not be made (libfuse said why).
int mountAndServe(Served& s, const ReadOnlyMount& mount, const std::string& mountPoint,
                  int mounted) {
  const std::string options =
      "ro,default_permissions,max_read=1048576,subtype=pak,fsname=" + optionValue(mount.sourceName);
  fuse_args args = FUSE_ARGS_INIT(0, nullptr);
  if (fuse_opt_add_arg(&args, "lundrove-pak") != 0 || fuse_opt_add_arg(&args, "-o") != 0 ||
      fuse_opt_add_arg(&args, options.c_str()) != 0) {
    fuse_opt_free_args(&args);
    return 1;
  }
  const fuse_lowlevel_ops ops = operations();
  s.session = fuse_session_new(&args, &ops, sizeof ops, &s);
  fuse_opt_free_args(&args);
  if (s.session == nullptr) {
    return 1;
  }
  int status = 1;
  if (fuse_set_signal_handlers(s.session) == 0) {
    if (fuse_session_mount(s.session, mountPoint.c_str()) == 0) {
      if (mounted >= 0) {
        const char yes = 1;
        (void)!write(mounted, &yes, 1);
        close(mounted);
        detach();
      }
      fuse_loop_config* loop = fuse_loop_cfg_create();
      fuse_loop_cfg_set_max_threads(loop, 16);
      status = fuse_session_loop_mt(s.session, loop) < 0 ? 1 : 0;
      fuse_loop_cfg_destroy(loop);
      fuse_session_unmount(s.session);
    }
    fuse_remove_signal_handlers(s.session);
  }
  if (s.watcher.joinable()) {
    close(s.stopWatching);  // the watcher sees the pipe's end
    s.watcher.join();
    close(s.pokeWatcher);
  }
  fuse_session_destroy(s.session);
  return status;
}

// Serves on a child that outlives this process: 0 once the mount stands, 1
// when the child ended without mounting (its messages went to standard
// error).
int serveAsDaemon(Served& s, const ReadOnlyMount& mount, const std::string& mountPoint) {
  int signal[2];
  if (pipe2(signal, O_CLOEXEC) != 0) {
    return 1;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(signal[0]);
    close(signal[1]);
    return 1;
  }
  if (child == 0) {
    close(signal[0]);
    setsid();
    _exit(mountAndServe(s, mount, mountPoint, signal[1]));
  }
  close(signal[1]);
  char yes = 0;
  ssize_t n = 0;
  do {
    n = read(signal[0], &yes, 1);
  } while (n < 0 && errno == EINTR);
  close(signal[0]);
  if (n == 1) {
    return 0;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return 1;
}

// The absolute form of an existing path, or "" with errno set.
std::string absolute(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return {};
  }
  std::string out = resolved;
  std::free(resolved);
  return out;
}

}  // namespace

bool readOnlyMountAvailable() {
  return true;
}

int serveReadOnlyMount(const MountTree& tree, const ReadOnlyMount& mount, std::string& error) {
  Served s;
  s.tree = &tree;
  s.path = absolute(mount.backingFile);
  const std::string mountPoint = absolute(mount.mountPoint);
  if (s.path.empty() || mountPoint.empty()) {
    const int e = errno;
    error = std::string("cannot mount: ") + std::strerror(e);
    return e;
  }
  s.fd = open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (s.fd < 0 || fstat(s.fd, &s.atStart) != 0) {
    const int e = errno;
    error = std::string("cannot open the archive: ") + std::strerror(e);
    if (s.fd >= 0) {
      close(s.fd);
    }
    return e;
  }
  const int status = mount.foreground ? mountAndServe(s, mount, mountPoint, -1)
                                      : serveAsDaemon(s, mount, mountPoint);
  close(s.fd);
  if (status != 0) {
    error = "cannot mount on '" + mount.mountPoint + "'";
    return EIO;
  }
  return 0;
}

}  // namespace lundrove::system
