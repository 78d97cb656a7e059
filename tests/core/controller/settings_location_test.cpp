// Where Settings.inf goes: the program directory when a file can be made there, else the
// per-user configuration folder.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "controller_fixture.h"
#include "platform/autostart.h"
#include "platform/settings_location.h"

namespace vel::test {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

AppFacts In(const std::string& directory) {
  AppFacts facts;
  facts.directory = directory;
  facts.exeName = "velmora";
  return facts;
}

class SettingsLocationTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(SettingsLocationTest, WritableProgramDirectoryHoldsTheFile) {
  ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
  EXPECT_EQ(SettingsPath(In(dir.Str())), dir / "Settings.inf");
  // The probe leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(SettingsLocationTest, UnwritableProgramDirectoryFallsBackToTheUserFolder) {
  WriteBytes(dir / "file", "x");  // no folder can be made below a regular file
  const std::string program = dir / "file/program";
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
    EXPECT_EQ(SettingsPath(In(program)), dir / "config/velmora/Settings.inf");
  }
  {
    // A relative XDG_CONFIG_HOME does not count: the home folder's .config does.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv home("HOME", (dir / "home").c_str());
    EXPECT_EQ(SettingsPath(In(program)), dir / "home/.config/velmora/Settings.inf");
  }
}

TEST_F(SettingsLocationTest, ReadOnlyProgramDirectoryFallsBackToTheUserFolder) {
  const std::string program = dir / "program";
  std::filesystem::create_directory(program);
  chmod(program.c_str(), 0555);
  if (access(program.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with the right to write anywhere (root)";
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
  EXPECT_EQ(SettingsPath(In(program)), dir / "config/velmora/Settings.inf");
}

// A portable copy keeps its settings beside itself only where no other user can put a file of
// theirs or replace ours.
TEST_F(SettingsLocationTest, AFolderOtherUsersCanWriteKeepsNoSettings) {
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: this user
    bool beside;
  } cases[] = {
      {"the user's own folder, 0755", 0755, 0, true},
      {"the user's own folder, 0700", 0700, 0, true},
      {"shared with everybody (1777)", 01777, 0, false},
      {"writable by everybody (0777)", 0777, 0, false},
      {"writable by the group (0775)", 0775, 0, false},
      {"another user's folder", 0755, 65534, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program = dir / "program";
    std::filesystem::remove_all(program);
    std::filesystem::create_directory(program);
    ASSERT_EQ(chmod(program.c_str(), c.mode), 0);
    if (c.owner != 0) {
      if (geteuid() != 0) continue;  // only root can give a folder away
      ASSERT_EQ(chown(program.c_str(), c.owner, c.owner), 0);
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
    EXPECT_EQ(SettingsPath(In(program)),
              c.beside ? dir / "program/Settings.inf" : dir / "config/velmora/Settings.inf");
  }
}

TEST_F(SettingsLocationTest, InstalledCopyKeepsItsSettingsPerUserEvenWhereItCouldWrite) {
  // prefix/bin/velmora with prefix/share/applications/velmora.desktop, all writable.
  const std::string bin = dir / "prefix/bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(dir / "prefix/share/applications");
  ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
  EXPECT_EQ(SettingsPath(In(bin)), dir / "prefix/bin/Settings.inf") << "no menu entry yet";
  // A folder by that name is no menu entry either.
  std::filesystem::create_directory(dir / "prefix/share/applications/velmora.desktop");
  EXPECT_EQ(SettingsPath(In(bin)), dir / "prefix/bin/Settings.inf");
  std::filesystem::remove(dir / "prefix/share/applications/velmora.desktop");
  WriteBytes(dir / "prefix/share/applications/velmora.desktop", "[Desktop Entry]\n");
  EXPECT_EQ(SettingsPath(In(bin)), dir / "config/velmora/Settings.inf");
}

TEST_F(SettingsLocationTest, AutostartEntryGoesToTheUserAutostartFolder) {
  ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
  CreatePlatformAutostart()->AddToRun("Velmora", "/opt/velmora/velmora");
  EXPECT_NE(
      ReadBytes(dir / "config/autostart/velmora.desktop").find("Exec=\"/opt/velmora/velmora\""),
      std::string::npos);
  CreatePlatformAutostart()->RemoveFromRun("Velmora");
  EXPECT_FALSE(std::filesystem::exists(dir / "config/autostart/velmora.desktop"));
}

}  // namespace
}  // namespace vel::test
#endif
