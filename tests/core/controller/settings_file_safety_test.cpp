// What sits at the settings path is not always a plain file of ours: pipes, links to devices,
// files we may not read, huge files, and the temporary files of an interrupted write. None of
// them may block the start, and none that exists may be replaced by this run's settings.
#include <gtest/gtest.h>

#include <functional>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#endif

#include "controller/settings_file.h"
#include "controller_fixture.h"
#include "platform/atomic_file.h"
#include "platform/small_file.h"

namespace vel::test {
namespace {

namespace fs = std::filesystem;

TEST(TempNameTest, OnlyOurPatternCounts) {
  EXPECT_TRUE(IsTempNameFor("Settings.inf.tmp-a1B2c3", "Settings.inf"));
  EXPECT_TRUE(IsTempNameFor("Settings.inf.tmp-4711", "Settings.inf"));  // older runs used the pid
  EXPECT_FALSE(IsTempNameFor("Settings.inf.tmp-", "Settings.inf"));
  EXPECT_FALSE(IsTempNameFor("Settings.inf.tmp-a.b", "Settings.inf"));
  EXPECT_FALSE(IsTempNameFor("Settings.inf.tmp-" + std::string(17, 'a'), "Settings.inf"));
  EXPECT_FALSE(IsTempNameFor("Other.inf.tmp-a1B2c3", "Settings.inf"));
  EXPECT_FALSE(IsTempNameFor("Settings.inf", "Settings.inf"));
}

TEST(SmallFileTest, ReadsUpToTheCapAndNoFurther) {
  TempDir dir;
  WriteBytes(dir / "at-cap", std::string(100, 'x'));
  WriteBytes(dir / "over-cap", std::string(101, 'x'));
  const SmallFile atCap = ReadSmallFile(dir / "at-cap", 100);
  EXPECT_EQ(atCap.outcome, SmallFileOutcome::Read);
  EXPECT_EQ(atCap.text.size(), 100u);
  const SmallFile over = ReadSmallFile(dir / "over-cap", 100);
  EXPECT_EQ(over.outcome, SmallFileOutcome::TooLarge);
  EXPECT_TRUE(over.text.empty());
  EXPECT_EQ(ReadSmallFile(dir / "none", 100).outcome, SmallFileOutcome::Missing);
  EXPECT_EQ(ReadSmallFile(dir / "none/deeper", 100).outcome, SmallFileOutcome::Missing);
}

#if defined(__linux__)

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the body with the effective user of nobody when we are root (root reads anything), so
// that a file's permissions really keep us out.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() : switched_(::geteuid() == 0) {
    if (switched_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~AsOrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  bool switched_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The whole program started over each kind of thing at the path, then "Exit".
struct OddFileCase {
  const char* what;
  std::function<void(const std::string& path)> make;
  std::function<void(const std::string& path)> check;  // after Exit: still what it was
  bool asOrdinaryUser = false;
};

class OddSettingsFileTest : public ControllerTest,
                            public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddSettingsFileTest, StartsWithTheDefaultsAndLeavesItAlone) {
  const OddFileCase& c = GetParam();
  fs::permissions(dir.Path(), fs::perms::all);  // nobody may look into the folder
  c.make(SettingsPath());
  ::testing::internal::CaptureStderr();
  {
    std::optional<AsOrdinaryUser> user;
    if (c.asOrdinaryUser) user.emplace();
    Start();  // must not block
  }
  // The defaults, whatever the thing held.
  EXPECT_EQ(Main().check("Check1").Value(), 1);
  EXPECT_TRUE(Main().option("Option2").Value());
  EXPECT_TRUE(Main().option("Option4").Value());
  EXPECT_EQ(VisibleMeters(), std::vector<std::string>{});
  Main().option("Option8").SetValue(true);  // a change this run would like to keep
  ChooseFromTray("menuExit");
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(backend.ended);
  c.check(SettingsPath());
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Settings.inf"}) << c.what;
  // Said once, with the path.
  const std::size_t first = said.find("cannot read " + SettingsPath());
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("cannot read", first + 1), std::string::npos) << said;
}

const std::string kChosen = SettingsText({"scheck1=0", "soption10=True"});

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddSettingsFileTest,
    ::testing::Values(OddFileCase{
                          "named pipe",
                          [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                          [](const std::string& p) { EXPECT_TRUE(S_ISFIFO(ModeOf(p))); }},
                      OddFileCase{"link to /dev/zero",
                                  [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
                                  [](const std::string& p) {
                                    EXPECT_TRUE(S_ISLNK(ModeOf(p)));
                                    EXPECT_EQ(fs::read_symlink(p), "/dev/zero");
                                    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/zero")));
                                  }},
                      OddFileCase{"folder", [](const std::string& p) { fs::create_directory(p); },
                                  [](const std::string& p) { EXPECT_TRUE(S_ISDIR(ModeOf(p))); }},
                      OddFileCase{"unreadable to its owner",
                                  [](const std::string& p) {
                                    WriteBytes(p, kChosen);
                                    ASSERT_EQ(::chmod(p.c_str(), 0), 0);
                                    ASSERT_EQ(::chown(p.c_str(), 65534, 65534),
                                              ::geteuid() == 0 ? 0 : -1);
                                  },
                                  [](const std::string& p) {
                                    EXPECT_EQ(ModeOf(p) & 07777, 0u);
                                    EXPECT_EQ(ReadBytes(p), kChosen);  // read as root again
                                  },
                                  true},
                      OddFileCase{"larger than the cap",
                                  [](const std::string& p) {
                                    WriteBytes(p, kChosen + std::string(kSettingsFileMax, ';'));
                                  },
                                  [](const std::string& p) {
                                    EXPECT_EQ(fs::file_size(p), kChosen.size() + kSettingsFileMax);
                                  }}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A file as large as the cap is still a settings file (hand-made lines padded it).
TEST_F(ControllerTest, FileAtTheCapIsReadAndWritten) {
  std::string text = SettingsText({"scheck1=0", "soption10=True"});
  text += std::string(kSettingsFileMax - text.size(), ';');
  WriteSettingsFile(text);
  Start();
  EXPECT_EQ(Main().check("Check1").Value(), 0);
  EXPECT_EQ(VisibleMeters(), std::vector<std::string>{"FrmNumber"});
  ChooseFromTray("menuExit");
  EXPECT_EQ(ReadBytes(SettingsPath()).substr(0, 23), "[settings]\r\nscheck1=0\r\n");
}

// The bytes read by this process, as the kernel counts them.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST_F(ControllerTest, TheFileIsReadOncePerStart) {
  std::string text = SettingsText({"soption8=True"});
  text += std::string(kSettingsFileMax - text.size(), ';');
  WriteSettingsFile(text);
  const long long before = BytesRead();
  ASSERT_GE(before, 0);
  Start();
  const long long read = BytesRead() - before;
  EXPECT_GE(read, static_cast<long long>(kSettingsFileMax));
  EXPECT_LT(read, 2 * static_cast<long long>(kSettingsFileMax));
}

struct ModeCase {
  int oldMode;  // -1: no old file
  mode_t umask;
  int expected;
};

class WrittenModeTest : public ::testing::TestWithParam<ModeCase> {};

// Group and other never get write; the rest of an old file's mode is kept.
TEST_P(WrittenModeTest, KeepsTheOldModeWithTheOwnersReadAndWrite) {
  const ModeCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "Settings.inf";
  if (c.oldMode >= 0) {
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
  }
  const mode_t saved = ::umask(c.umask);
  const bool ok = ReplaceFileAtomically(path, "new");
  ::umask(saved);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ModeOf(path) & 07777, static_cast<mode_t>(c.expected)) << std::oct << c.oldMode;
}

INSTANTIATE_TEST_SUITE_P(Modes, WrittenModeTest,
                         ::testing::Values(ModeCase{0640, 022, 0640}, ModeCase{0, 022, 0600},
                                           ModeCase{0444, 022, 0644}, ModeCase{0666, 077, 0644},
                                           ModeCase{0777, 022, 0755}, ModeCase{0620, 0, 0600},
                                           ModeCase{04755, 022, 0755}, ModeCase{-1, 022, 0644},
                                           ModeCase{-1, 077, 0600}, ModeCase{-1, 0, 0644}));

// A link in the file's place (an autostart entry linked to a world-writable file, a device)
// lends nothing: our own file takes the link's place, and what it pointed at stays as it was.
TEST(AtomicFileTest, ALinkIsReplacedByAFileOfOurOwn) {
  const struct {
    const char* what;
    std::function<std::string(TempDir&)> target;  // what the link points at
  } cases[] = {
      {"a device", [](TempDir&) { return std::string("/dev/zero"); }},
      {"another file, writable by all",
       [](TempDir& d) {
         WriteBytes(d / "theirs", "theirs");
         EXPECT_EQ(::chmod((d / "theirs").c_str(), 0666), 0);
         return d / "theirs";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "velmora.desktop";
    const std::string target = c.target(dir);
    fs::create_symlink(target, path);
    const mode_t saved = ::umask(022);
    ASSERT_TRUE(ReplaceFileAtomically(path, "new"));
    ::umask(saved);
    EXPECT_TRUE(S_ISREG(ModeOf(path)));
    EXPECT_EQ(ModeOf(path) & 07777, 0644u);
    EXPECT_EQ(ReadBytes(path), "new");
    if (target != "/dev/zero") {
      EXPECT_EQ(ReadBytes(target), "theirs");
      EXPECT_EQ(ModeOf(target) & 07777, 0666u);
    }
  }
}

// The name an earlier version wrote to is a trap another user of the folder could set: a file
// of theirs that we would fill and move into place.
TEST(AtomicFileTest, APlantedTemporaryFileIsNeitherUsedNorFollowed) {
  TempDir dir;
  const std::string path = dir / "Settings.inf";
  WriteBytes(path, "old");
  WriteBytes(dir / "target", "theirs");
  const std::string planted = path + ".tmp-" + std::to_string(::getpid());
  fs::create_symlink(dir / "target", planted);
  ASSERT_TRUE(ReplaceFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ReadBytes(dir / "target"), "theirs");
  EXPECT_TRUE(S_ISLNK(ModeOf(planted)));
}

TEST_F(ControllerTest, StaleTemporaryFilesOfOursGoAtStart) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  for (const char* name : {"Settings.inf.tmp-Ab12Cd", "Settings.inf.tmp-4711"})
    WriteBytes(dir / name, "[settings]\r\n");
  // Not ours: another pattern, another file's, a folder, a link, another user's.
  WriteBytes(dir / "Settings.inf.tmp-a.b", "x");
  WriteBytes(dir / "Other.inf.tmp-Ab12Cd", "x");
  fs::create_directory(dir / "Settings.inf.tmp-dir123");
  fs::create_symlink(dir / "Other.inf.tmp-Ab12Cd", dir / "Settings.inf.tmp-link12");
  std::vector<std::string> expected = {"Other.inf.tmp-Ab12Cd", "Settings.inf",
                                       "Settings.inf.tmp-a.b", "Settings.inf.tmp-dir123",
                                       "Settings.inf.tmp-link12"};
  if (::geteuid() == 0) {
    WriteBytes(dir / "Settings.inf.tmp-nobody", "x");
    ASSERT_EQ(::chown((dir / "Settings.inf.tmp-nobody").c_str(), 65534, 65534), 0);
    expected.push_back("Settings.inf.tmp-nobody");
    std::sort(expected.begin(), expected.end());
  }
  Start();
  EXPECT_EQ(Names(dir.Path()), expected);
  EXPECT_EQ(VisibleMeters(), std::vector<std::string>{"FrmGraph"});
}

#endif  // __linux__

}  // namespace
}  // namespace vel::test
