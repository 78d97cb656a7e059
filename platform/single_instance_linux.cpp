#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/single_instance.h"

namespace vel {
namespace {

constexpr char kLockName[] = "/velmora.lock";
constexpr char kSocketName[] = "/velmora.sock";

// A folder only this user can reach: the user's own, with no access at all for group or others.
// Anything else may hold a stranger's lock or socket, or let a stranger reach ours. A folder we
// name in a shared place must be no link either (a stranger may have put one there).
bool PrivateFolder(const std::string& path, bool followLink, std::string& why) {
  struct stat st {};
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = path + " is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    why = path + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    why = path + " is open to other users";
    return false;
  }
  return true;
}

// The user's runtime folder when it is what the base directory rules promise (the user's own,
// mode 0700); else a folder of our own in the temporary folder, made 0700 and checked the same
// way. Empty when neither can be trusted; why then says what was found.
std::string GuardFolder(std::string& why) {
  std::string runtimeWhy;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && dir[0] == '/') {
    if (PrivateFolder(dir, true, runtimeWhy)) return dir;
    runtimeWhy = "XDG_RUNTIME_DIR " + runtimeWhy;
  } else {
    runtimeWhy = "XDG_RUNTIME_DIR is not set";
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string own =
      std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/velmora-" + std::to_string(::geteuid());
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
    why = runtimeWhy + "; " + own + ": " + std::strerror(errno);
    return {};
  }
  std::string ownWhy;
  if (PrivateFolder(own, false, ownWhy)) return own;
  why = runtimeWhy + "; " + ownWhy;
  return {};
}

// The uid at the other end of a connected local socket; -1 when it cannot be told.
long PeerUid(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
    return -1;
  return static_cast<long>(cred.uid);
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Runs without the guard: every start then runs. Said once, as the user may wonder why a
// second copy appears.
void RunUnguarded(const std::string& why) {
  std::fprintf(stderr,
               "velmora: no private folder for the single-instance lock (%s); running without "
               "it, so a second start runs a second copy\n",
               why.c_str());
}

class LinuxSingleInstance final : public SingleInstance {
 public:
  ~LinuxSingleInstance() override {
    if (listenFd_ >= 0) ::close(listenFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
  }

  bool Claim() override {
    if (folder_.empty()) {
      std::string why;
      folder_ = GuardFolder(why);
      if (folder_.empty()) {
        RunUnguarded(why);
        return true;
      }
    }
    // Never through a link, never blocking on a pipe, and only a plain file of this user's.
    lockFd_ = ::open((folder_ + kLockName).c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    std::string lockWhy = lockFd_ < 0 ? std::strerror(errno) : "";
    struct stat st {};
    if (lockFd_ >= 0 &&
        (::fstat(lockFd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
      ::close(lockFd_);
      lockFd_ = -1;
      lockWhy = "not a plain file of this user's";
    }
    if (lockFd_ < 0) {
      RunUnguarded(folder_ + kLockName + ": " + lockWhy);
      folder_.clear();
      return true;
    }
    // The kernel drops the lock with the process, however it ends: a killed first never blocks.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
      // A first that ended removed its lock file: a lock on the file it unlinked claims nothing,
      // so take the one that is there now.
      if (!StillAtItsPath()) {
        ::close(lockFd_);
        lockFd_ = -1;
        return Claim();
      }
      held_ = true;
      return true;
    }
    const bool taken = errno == EWOULDBLOCK;
    ::close(lockFd_);
    lockFd_ = -1;
    return !taken;
  }

  void Release() override {
    if (!held_ || !StillAtItsPath()) return;
    // The socket first: once the lock file is gone a new first may bind its own at once.
    if (listenFd_ >= 0) {
      ::unlink((folder_ + kSocketName).c_str());
      ::close(listenFd_);
      listenFd_ = -1;
    }
    ::unlink((folder_ + kLockName).c_str());
    ::close(lockFd_);
    lockFd_ = -1;
    held_ = false;
  }

  bool HandOver() override {
    sockaddr_un address;
    if (folder_.empty() || !SocketAddress(folder_ + kSocketName, address)) return false;
    // The first may hold the lock and not listen yet: a few tries over five seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
      // Only a socket of this user's, and only a listener of this user's at its other end. A
      // stranger's socket never becomes ours: no use waiting for it.
      struct stat st {};
      const bool there = ::lstat(address.sun_path, &st) == 0;
      if (there && (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())) return false;
      const int fd = there ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -2;
      if (fd == -1) return false;
      const bool connected =
          fd >= 0 &&
          ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          PeerUid(fd) == static_cast<long>(::geteuid());
      if (fd >= 0) ::close(fd);
      if (connected) return true;  // the connection itself is the request
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void Listen(std::function<void()> onRequest) override {
    onRequest_ = std::move(onRequest);
    sockaddr_un address;
    if (!held_ || !SocketAddress(folder_ + kSocketName, address)) return;
    // Whatever socket is there belongs to a program that no longer holds the lock.
    ::unlink(address.sun_path);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return;
    // The socket file takes its mode from the umask: owner only, whatever the user's umask.
    const mode_t mask = ::umask(0177);
    const bool bound =
        ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(listenFd_, 8) != 0) {
      ::close(listenFd_);
      listenFd_ = -1;
    }
  }

  int WatchedDescriptor() const override { return listenFd_; }

  void Serve() override {
    bool asked = false;
    for (;;) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        break;  // EAGAIN: all taken
      }
      // Only the same user may bring the window forward.
      if (PeerUid(fd) == static_cast<long>(::geteuid())) asked = true;
      ::close(fd);
    }
    // Several starts at once bring the window forward once.
    if (asked && onRequest_) onRequest_();
  }

 private:
  // Whether the lock file's path still names the file this process opened.
  bool StillAtItsPath() const {
    struct stat opened {
    }, named{};
    return ::fstat(lockFd_, &opened) == 0 && ::lstat((folder_ + kLockName).c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  }

  std::string folder_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  bool held_ = false;
  std::function<void()> onRequest_;
};

}  // namespace

std::unique_ptr<SingleInstance> CreatePlatformSingleInstance() {
  return std::make_unique<LinuxSingleInstance>();
}

}  // namespace vel
