// The Linux half of "one program per session": a lock and a socket in the user's runtime folder.
#if defined(__linux__)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

TEST(SingleInstanceLinuxTest, WithoutARuntimeFolderEveryStartRuns) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::unsetenv("XDG_RUNTIME_DIR");
  auto a = CreatePlatformSingleInstance();
  auto b = CreatePlatformSingleInstance();
  EXPECT_TRUE(a->Claim());
  EXPECT_TRUE(b->Claim());
  if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
}

}  // namespace
}  // namespace vel::test
#endif
