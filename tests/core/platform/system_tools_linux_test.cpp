// The Linux system tools against real files and real processes in a scratch directory.
#if !defined(_WIN32)

#include "platform/system_tools_linux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each one starts from its own scratch
// tree and files made by one test are not seen by another.
class FolderFixture : public ::testing::Test {
 protected:
  // A file in a subdirectory, executable or not.
  fs::path Make(const std::string& dir, const std::string& file, bool executable = true) {
    fs::create_directories(root_ / dir);
    fs::path p = root_ / dir / file;
    // The temporary stream is destroyed at the end of this statement, so the script is written and
    // closed before its mode changes or anything tries to run it.
    std::ofstream(p) << "#!/bin/false\n";
    // Both modes are set explicitly, because a newly created file normally has no execute bit and
    // its other bits depend on the umask.
    chmod(p.c_str(), executable ? 0755 : 0644);
    return p;
  }
  std::string Dir(const std::string& dir) { return (root_ / dir).string(); }

  TempDir tmp_;
  // Initialised from tmp_, so it must stay declared below it: members are constructed in
  // declaration order.
  const fs::path root_ = tmp_.Path();
};

using FindSystemInfoToolTest = FolderFixture;

TEST_F(FindSystemInfoToolTest, ToolOrderComesBeforeDirectoryOrder) {
  Make("a", "lxtask");
  fs::path hardinfo = Make("b", "hardinfo");
  // The hardinfo in the second directory beats the lxtask in the first, so each tool is looked for
  // in all the directories before the next tool is tried.
  EXPECT_EQ(FindSystemInfoTool(Dir("a") + ":" + Dir("b")), hardinfo.string());
}

TEST_F(FindSystemInfoToolTest, FirstDirectoryWinsForOneTool) {
  fs::path first = Make("a", "kinfocenter");
  Make("b", "kinfocenter");
  EXPECT_EQ(FindSystemInfoTool(Dir("a") + ":" + Dir("b")), first.string());
}

TEST_F(FindSystemInfoToolTest, SkipsWhatCannotBeRun) {
  Make("a", "hardinfo2", false);                     // not executable
  // Directories usually carry execute bits too, so a check of permissions alone would accept this
  // one.
  fs::create_directories(root_ / "b" / "hardinfo");  // a directory
  fs::path lxtask = Make("c", "lxtask");
  EXPECT_EQ(FindSystemInfoTool(Dir("a") + ":" + Dir("b") + ":" + Dir("c")), lxtask.string());
}

TEST_F(FindSystemInfoToolTest, RelativeAndEmptyEntriesAreNotSearched) {
  Make("rel", "hardinfo");
  fs::path cwd = fs::current_path();
  // From here both the empty entry and "." would lead to the hardinfo just made, if they were
  // searched.
  fs::current_path(root_ / "rel");
  std::string found = FindSystemInfoTool(":.:rel");
  // The current directory belongs to the whole process, so it is put back before the check and
  // before the next test runs.
  fs::current_path(cwd);
  EXPECT_EQ(found, "");
}

TEST_F(FindSystemInfoToolTest, NothingFound) {
  Make("a", "unrelated");
  EXPECT_EQ(FindSystemInfoTool(Dir("a") + ":/nonexistent"), "");
  EXPECT_EQ(FindSystemInfoTool(""), "");
}

using LinuxSystemToolsTest = FolderFixture;

TEST_F(LinuxSystemToolsTest, OffersTheToolAsTheFirstLookUp) {
  fs::path tool = Make("bin", "gnome-system-monitor");
  LinuxSystemTools tools(Dir("bin"));
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_TRUE(tools.ReadMachineValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", 1024,
                                     type, data));
  EXPECT_EQ(type, kRegSz);
  std::string expected = tool.string();
  // The value is delivered like registry string data, with its terminating zero counted in the
  // size.
  expected.push_back('\0');
  EXPECT_EQ(std::string(data.begin(), data.end()), expected);
  // Registry names do not care about case.
  EXPECT_TRUE(tools.ReadMachineValue("software\\microsoft\\shared tools\\msinfo", "Path", 1024,
                                     type, data));
}

TEST_F(LinuxSystemToolsTest, EveryOtherLookUpFails) {
  Make("bin", "hardinfo");
  LinuxSystemTools tools(Dir("bin"));
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  EXPECT_FALSE(tools.ReadMachineValue("SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", 1024,
                                      type, data));
  EXPECT_FALSE(tools.ReadMachineValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Other", 1024,
                                      type, data));
  // Too long for the reader's buffer counts as missing.
  EXPECT_FALSE(
      tools.ReadMachineValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", 4, type, data));
  // This directory is never created, so no tool is found and even the right key and value name
  // must fail.
  LinuxSystemTools none(Dir("empty"));
  EXPECT_FALSE(
      none.ReadMachineValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", 1024, type, data));
}

TEST_F(LinuxSystemToolsTest, OrdinaryFileExists) {
  fs::path file = Make("d", "MSINFO32.EXE", false);
  LinuxSystemTools tools("");
  // The file was made without execute permission: existing as an ordinary file is enough here,
  // unlike in the tool search.
  EXPECT_TRUE(tools.OrdinaryFileExists(file.string()));
  EXPECT_FALSE(tools.OrdinaryFileExists(Dir("d")));
  EXPECT_FALSE(tools.OrdinaryFileExists(Dir("d") + "/missing"));
  EXPECT_FALSE(tools.OrdinaryFileExists(""));
}

// Waits for a detached child's trace; the child runs on its own, so there is no other signal.
bool AppearsSoon(const fs::path& p) {
  // At most 500 waits of 10 ms, about five seconds, so a child that never delivers fails the test
  // instead of hanging it.
  for (int i = 0; i < 500 && !fs::exists(p); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(p);
}

TEST_F(LinuxSystemToolsTest, StartsProgramsWithoutAShell) {
  // Shell syntax in an argument stays one literal argument.
  const std::string odd = "a;b $(touch pwned) 'c'";
  fs::create_directories(root_ / "out");
  // touch creates a file named after its argument, so the file name shows exactly what the child
  // received. A shell would have split the text at the semicolon and run the command in the
  // parentheses.
  ASSERT_TRUE(StartDetached({"touch", odd}, true, Dir("out")));
  EXPECT_TRUE(AppearsSoon(root_ / "out" / odd));
  // Checked after the other file has appeared, since before the child has run the absence of this
  // one would prove nothing.
  EXPECT_FALSE(fs::exists(root_ / "out" / "pwned"));
}

TEST_F(LinuxSystemToolsTest, LaunchReportsAProgramThatCannotStart) {
  LinuxSystemTools tools("");
  EXPECT_FALSE(tools.Launch(""));
  EXPECT_FALSE(tools.Launch(Dir("missing") + "/tool"));
  EXPECT_FALSE(tools.Launch(Make("bin", "not-executable", false).string()));
  // A program that does start gives the opposite answer, so the failures above are not just a
  // Launch that refuses everything.
  EXPECT_TRUE(tools.Launch("/bin/true"));
}

}  // namespace
}  // namespace vel::test

#endif
