// The Linux half of "one program per session": a lock and a socket in the user's runtime folder.
#if defined(__linux__)
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "controller_fixture.h"
#include "platform/single_instance.h"

namespace vel::test {
namespace {

class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) saved_ = old;
    // What a login gives: the user's own folder, closed to everyone else.
    ::chmod(dir_.Str().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.Str().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(RuntimeFolderTest, ASecondClaimHandsOverToTheFirst) {
  auto first = CreatePlatformSingleInstance();
  ASSERT_TRUE(first->Claim());
  int asked = 0;
  first->Listen([&] { ++asked; });
  ASSERT_GE(first->WatchedDescriptor(), 0);

  auto second = CreatePlatformSingleInstance();
  EXPECT_FALSE(second->Claim());
  EXPECT_TRUE(second->HandOver());
  EXPECT_TRUE(second->HandOver());
  first->Serve();
  EXPECT_EQ(asked, 1);  // two requests waiting: one bring-forward
  first->Serve();       // nothing waiting: nothing happens
  EXPECT_EQ(asked, 1);
}

// A first program killed outright leaves its lock file and socket behind; neither may block.
TEST_F(RuntimeFolderTest, AKilledFirstDoesNotBlockTheNextStart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto first = CreatePlatformSingleInstance();
    if (!first->Claim()) ::_exit(2);
    first->Listen([] {});
    ::pause();
    ::_exit(3);
  }
  // Wait until the child listens, then kill it.
  const std::string socketPath = dir_ / "velmora.sock";
  struct stat st {};
  for (int i = 0; i < 500 && ::stat(socketPath.c_str(), &st) != 0; ++i) ::usleep(10'000);
  ASSERT_EQ(::stat(socketPath.c_str(), &st), 0) << "the first never listened";
  auto blocked = CreatePlatformSingleInstance();
  EXPECT_FALSE(blocked->Claim());
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);

  auto next = CreatePlatformSingleInstance();
  ASSERT_TRUE(next->Claim());
  int asked = 0;
  next->Listen([&] { ++asked; });
  auto later = CreatePlatformSingleInstance();
  EXPECT_FALSE(later->Claim());
  EXPECT_TRUE(later->HandOver());
  next->Serve();
  EXPECT_EQ(asked, 1);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST_F(RuntimeFolderTest, ReleaseTakesAwayTheFirstsLockAndSocketOnly) {
  const std::string lock = dir_ / "velmora.lock";
  const std::string socket = dir_ / "velmora.sock";
  auto first = CreatePlatformSingleInstance();
  ASSERT_TRUE(first->Claim());
  first->Listen([] {});
  auto second = CreatePlatformSingleInstance();
  EXPECT_FALSE(second->Claim());
  second->Release();  // not the holder: touches nothing
  EXPECT_TRUE(Exists(lock));
  EXPECT_TRUE(Exists(socket));

  first->Release();
  EXPECT_FALSE(Exists(lock));
  EXPECT_FALSE(Exists(socket));
  // The next start is the first again, with files of its own.
  auto next = CreatePlatformSingleInstance();
  ASSERT_TRUE(next->Claim());
  next->Listen([] {});
  EXPECT_TRUE(Exists(lock));
  EXPECT_TRUE(Exists(socket));
}

// Someone removed the files under a running first and a new first made its own: the old one's
// release must leave the new one's alone.
TEST_F(RuntimeFolderTest, ReleaseLeavesFilesThatAreNoLongerItsOwn) {
  const std::string lock = dir_ / "velmora.lock";
  const std::string socket = dir_ / "velmora.sock";
  auto old = CreatePlatformSingleInstance();
  ASSERT_TRUE(old->Claim());
  old->Listen([] {});
  ASSERT_EQ(::unlink(lock.c_str()), 0);
  ASSERT_EQ(::unlink(socket.c_str()), 0);
  auto current = CreatePlatformSingleInstance();
  ASSERT_TRUE(current->Claim());
  int asked = 0;
  current->Listen([&] { ++asked; });

  old->Release();
  EXPECT_TRUE(Exists(lock));
  EXPECT_TRUE(Exists(socket));
  auto later = CreatePlatformSingleInstance();
  EXPECT_FALSE(later->Claim());
  EXPECT_TRUE(later->HandOver());
  current->Serve();
  EXPECT_EQ(asked, 1);
}

// Sets an environment variable for a scope (nothing: unset) and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

constexpr uid_t kStranger = 65534;  // another account's uid; it needs no entry of its own

bool Root() {
  return ::geteuid() == 0;
}

// Where the lock and socket go: the user's runtime folder only when it is the user's own and
// closed to others, else a folder of the program's own in the temporary folder, checked the same
// way; when neither can be trusted every start runs, as said once on stderr.
TEST(SingleInstanceLinuxTest, OnlyAFolderOfTheUsersOwnHoldsTheGuard) {
  enum Where { kRuntime, kOwn, kNone };
  const struct {
    const char* what;
    std::function<std::optional<std::string>(TempDir&)> runtime;  // XDG_RUNTIME_DIR
    std::function<void(const std::string& own)> prepareOwn;
    Where where;
    bool needsRoot;
  } cases[] = {
      {"the user's runtime folder, 0700", [](TempDir& d) { return d / "rt"; }, nullptr, kRuntime,
       false},
      {"a runtime folder others may enter (0755)",
       [](TempDir& d) {
         ::chmod((d / "rt").c_str(), 0755);
         return d / "rt";
       },
       nullptr, kOwn, false},
      {"a shared runtime folder (0777)",
       [](TempDir& d) {
         ::chmod((d / "rt").c_str(), 0777);
         return d / "rt";
       },
       nullptr, kOwn, false},
      {"a shared runtime folder (1777)",
       [](TempDir& d) {
         ::chmod((d / "rt").c_str(), 01777);
         return d / "rt";
       },
       nullptr, kOwn, false},
      {"another user's runtime folder",
       [](TempDir& d) {
         EXPECT_EQ(::chown((d / "rt").c_str(), kStranger, kStranger), 0);
         return d / "rt";
       },
       nullptr, kOwn, true},
      {"a runtime folder that is a file",
       [](TempDir& d) {
         WriteBytes(d / "file", "");
         return d / "file";
       },
       nullptr, kOwn, false},
      {"no runtime folder", [](TempDir&) { return std::nullopt; }, nullptr, kOwn, false},
      {"a relative runtime folder", [](TempDir&) { return std::string("rt"); }, nullptr, kOwn,
       false},
      {"our own folder made first by another user", [](TempDir&) { return std::nullopt; },
       [](const std::string& own) {
         ::mkdir(own.c_str(), 0700);
         EXPECT_EQ(::chown(own.c_str(), kStranger, kStranger), 0);
       },
       kNone, true},
      {"our own folder open to others", [](TempDir&) { return std::nullopt; },
       [](const std::string& own) {
         ::mkdir(own.c_str(), 0700);
         ::chmod(own.c_str(), 0755);
       },
       kNone, false},
      {"our own folder a link to a private folder", [](TempDir&) { return std::nullopt; },
       [](const std::string& own) {
         ::mkdir((own + "-elsewhere").c_str(), 0700);
         EXPECT_EQ(::symlink((own + "-elsewhere").c_str(), own.c_str()), 0);
       },
       kNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !Root()) continue;
    TempDir d;
    ::mkdir((d / "rt").c_str(), 0700);
    ::mkdir((d / "tmp").c_str(), 0700);
    const std::string own = d / ("tmp/velmora-" + std::to_string(::geteuid()));
    if (c.prepareOwn) c.prepareOwn(own);
    const std::optional<std::string> runtime = c.runtime(d);
    ScopedEnv rt("XDG_RUNTIME_DIR", runtime);
    ScopedEnv tmp("TMPDIR", d / "tmp");

    ::testing::internal::CaptureStderr();
    auto first = CreatePlatformSingleInstance();
    auto second = CreatePlatformSingleInstance();
    const bool firstRuns = first->Claim();
    const bool secondRuns = second->Claim();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(firstRuns);
    EXPECT_EQ(secondRuns, c.where == kNone);
    const std::string guardFolder = c.where == kRuntime ? d / "rt" : own;
    EXPECT_EQ(Exists(guardFolder + "/velmora.lock"), c.where != kNone);
    if (runtime && c.where != kRuntime) {
      EXPECT_FALSE(Exists(*runtime + "/velmora.lock")) << "a lock left in an untrusted folder";
    }
    // Said once per start that goes unguarded, naming why.
    const auto count = [&](const std::string& text) {
      std::size_t n = 0;
      for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count("running without it"), c.where == kNone ? 2u : 0u) << said;
    if (c.where == kOwn) {
      struct stat st {};
      ASSERT_EQ(::lstat(own.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// Whatever the user's umask, the lock and the socket are the user's alone.
TEST_F(RuntimeFolderTest, LockAndSocketAreOwnerOnlyWhateverTheUmask) {
  const mode_t old = ::umask(0);
  auto first = CreatePlatformSingleInstance();
  ASSERT_TRUE(first->Claim());
  first->Listen([] {});
  ::umask(old);
  EXPECT_EQ(ModeOf(dir_ / "velmora.lock"), 0600u);
  EXPECT_EQ(ModeOf(dir_ / "velmora.sock"), 0600u);
}

// A lock path that is a link, or a file that is not this user's, is never used as the lock.
TEST_F(RuntimeFolderTest, ALockThatIsNotAPlainFileOfTheUsersRunsUnguarded) {
  const struct {
    const char* what;
    std::function<void(const std::string& lock)> plant;
    bool needsRoot;
  } cases[] = {
      {"a link to a file elsewhere",
       [this](const std::string& lock) {
         WriteBytes(dir_ / "elsewhere", "");
         EXPECT_EQ(::symlink((dir_ / "elsewhere").c_str(), lock.c_str()), 0);
       },
       false},
      {"a pipe", [](const std::string& lock) { EXPECT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       false},
      {"another user's file",
       [](const std::string& lock) {
         WriteBytes(lock, "");
         EXPECT_EQ(::chown(lock.c_str(), kStranger, kStranger), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !Root()) continue;
    const std::string lock = dir_ / "velmora.lock";
    std::filesystem::remove(lock);
    c.plant(lock);
    ::testing::internal::CaptureStderr();
    auto a = CreatePlatformSingleInstance();
    auto b = CreatePlatformSingleInstance();
    EXPECT_TRUE(a->Claim());
    EXPECT_TRUE(b->Claim());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("running without it"), std::string::npos) << said;
    std::filesystem::remove(lock);
  }
}

// Runs fn in a child process as another user; its exit code.
int AsStranger(const std::function<int()>& fn) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kStranger, kStranger, kStranger) != 0 ||
        ::setresuid(kStranger, kStranger, kStranger) != 0)
      ::_exit(100);
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Should another user reach the socket at all (its folder or mode loosened by hand), the first
// still comes forward only for its own user.
TEST_F(RuntimeFolderTest, OnlyAPeerOfTheSameUserIsServed) {
  if (!Root()) GTEST_SKIP() << "needs root to act as another user";
  auto first = CreatePlatformSingleInstance();
  ASSERT_TRUE(first->Claim());
  int asked = 0;
  first->Listen([&] { ++asked; });
  const std::string socket = dir_ / "velmora.sock";
  ASSERT_EQ(::chmod(dir_.Str().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);
  const int connected = AsStranger([&] {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : 1;
  });
  ASSERT_EQ(connected, 0) << "the stranger could not reach the socket";
  first->Serve();
  EXPECT_EQ(asked, 0);
  ::chmod(dir_.Str().c_str(), 0700);
  auto later = CreatePlatformSingleInstance();
  EXPECT_FALSE(later->Claim());
  EXPECT_TRUE(later->HandOver());
  first->Serve();
  EXPECT_EQ(asked, 1);
}

// A second start talks only to a socket of its own user: a stranger's is given up at once.
TEST_F(RuntimeFolderTest, ALaterStartTalksOnlyToTheUsersOwnSocket) {
  if (!Root()) GTEST_SKIP() << "needs root to make another user's socket";
  auto first = CreatePlatformSingleInstance();
  ASSERT_TRUE(first->Claim());
  int asked = 0;
  first->Listen([&] { ++asked; });
  const std::string socket = dir_ / "velmora.sock";
  ASSERT_EQ(::lchown(socket.c_str(), kStranger, kStranger), 0);
  auto later = CreatePlatformSingleInstance();
  EXPECT_FALSE(later->Claim());
  EXPECT_FALSE(later->HandOver());
  first->Serve();
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace vel::test
#endif
