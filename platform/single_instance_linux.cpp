#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/single_instance.h"

namespace vel {
namespace {

constexpr char kLockName[] = "/velmora.lock";
constexpr char kSocketName[] = "/velmora.sock";

// The user's runtime folder (private to the user, emptied at logout); empty when not set.
std::string RuntimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || dir[0] != '/') return {};
  return dir;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

class LinuxSingleInstance final : public SingleInstance {
 public:
  ~LinuxSingleInstance() override {
    if (listenFd_ >= 0) ::close(listenFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
  }

  bool Claim() override {
    folder_ = RuntimeFolder();
    if (folder_.empty()) return true;
    lockFd_ =
        ::open((folder_ + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return true;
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
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      const bool connected =
          ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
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
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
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
      ::close(fd);
      asked = true;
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
