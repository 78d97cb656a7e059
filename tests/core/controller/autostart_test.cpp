// The desktop autostart entry: its Exec line keeps any path one argument, and the file is
// written whole and removed cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "controller_fixture.h"
#include "platform/xdg_autostart.h"

namespace vel::test {
namespace {

// A desktop entry's string escapes undone; nothing on a broken escape.
std::optional<std::string> Unescape(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      unescaped += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case '\\':
        unescaped += '\\';
        break;
      case 's':
        unescaped += ' ';
        break;
      case 'n':
        unescaped += '\n';
        break;
      case 't':
        unescaped += '\t';
        break;
      case 'r':
        unescaped += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return unescaped;
}

// Reads an Exec value back the way a desktop reads it: the string escapes first, then one
// quoted argument, then "%%" as a literal percent. Nothing on a failure or a second argument.
std::optional<std::string> ParseExec(const std::string& value) {
  const std::optional<std::string> text = Unescape(value);
  if (!text) return std::nullopt;
  const std::string& unescaped = *text;
  if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') {
    return std::nullopt;
  }
  std::string argument;
  for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
    char c = unescaped[i];
    if (c == '"') return std::nullopt;  // an unescaped quote would end the argument early
    if (c == '\\') {
      c = unescaped[++i];
      if (c != '"' && c != '`' && c != '$' && c != '\\') return std::nullopt;
      if (i + 1 >= unescaped.size()) return std::nullopt;
    } else if (c == '`' || c == '$') {
      return std::nullopt;  // reserved inside quotes unless escaped
    } else if (c == '%') {
      if (unescaped[++i] != '%') return std::nullopt;  // a field code
    }
    argument += c;
  }
  return argument;
}

struct ExecCase {
  std::string path;
  std::string exec;  // as written in the file
};

class ExecValueTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecValueTest, QuotesThePathAsOneArgument) {
  const std::string value = DesktopExecValue(GetParam().path);
  EXPECT_EQ(value, GetParam().exec);
  EXPECT_EQ(ParseExec(value), GetParam().path);
}

// The session skips the entry once the program is gone (removed with its package) instead of
// failing to start it at every login: TryExec names the very file Exec starts.
TEST_P(ExecValueTest, TryExecNamesTheSameFile) {
  const std::string text = DesktopEntryText("Velmora", GetParam().path);
  const std::size_t at = text.find("\nTryExec=");
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t from = at + 9;
  EXPECT_EQ(Unescape(text.substr(from, text.find('\n', from) - from)), GetParam().path) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecValueTest,
    ::testing::Values(ExecCase{"/opt/velmora/velmora", R"("/opt/velmora/velmora")"},
                      ExecCase{"/home/a b/My Apps/velmora", R"("/home/a b/My Apps/velmora")"},
                      ExecCase{R"(/tmp/say "hi"/velmora)", R"("/tmp/say \\"hi\\"/velmora")"},
                      ExecCase{"/tmp/$HOME/`id`/velmora", R"("/tmp/\\$HOME/\\`id\\`/velmora")"},
                      ExecCase{R"(/tmp/back\slash/velmora)", R"("/tmp/back\\\\slash/velmora")"},
                      ExecCase{"/tmp/100%f/velmora", R"("/tmp/100%%f/velmora")"},
                      ExecCase{"/tmp/it's; rm -rf ~ &/velmora",
                               R"("/tmp/it's; rm -rf ~ &/velmora")"},
                      ExecCase{"/tmp/new\nline/velmora", R"("/tmp/new\nline/velmora")"}));

class XdgAutostartTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string Folder() const { return dir / "autostart"; }
};

TEST_F(XdgAutostartTest, AddWritesTheEntryAndMakesTheFolder) {
  XdgAutostart autostart(Folder());
  const std::string path = "/home/user/My \"Tools\"/velmora";
  autostart.AddToRun("Velmora", path);
  const std::string entry = Folder() + "/velmora.desktop";
  EXPECT_EQ(autostart.EntryPath("Velmora"), entry);
  EXPECT_EQ(ReadBytes(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Velmora\n"
            "Exec=\"/home/user/My \\\\\"Tools\\\\\"/velmora\"\n"
            "TryExec=/home/user/My \"Tools\"/velmora\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

TEST_F(XdgAutostartTest, AddAgainReplacesTheEntry) {
  XdgAutostart autostart(Folder());
  autostart.AddToRun("Velmora", "/old/velmora");
  autostart.AddToRun("Velmora", "/new/velmora");
  const std::string text = ReadBytes(Folder() + "/velmora.desktop");
  EXPECT_NE(text.find("Exec=\"/new/velmora\"\n"), std::string::npos);
  EXPECT_EQ(text.find("/old/"), std::string::npos);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Folder())) files += (void(e), 1);
  EXPECT_EQ(files, 1u);
}

TEST_F(XdgAutostartTest, RemoveDeletesOnlyOurEntry) {
  XdgAutostart autostart(Folder());
  autostart.AddToRun("Velmora", "/opt/velmora");
  WriteBytes(Folder() + "/other.desktop", "[Desktop Entry]\n");
  autostart.RemoveFromRun("Velmora");
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/velmora.desktop"));
  EXPECT_TRUE(std::filesystem::exists(Folder() + "/other.desktop"));
  autostart.RemoveFromRun("Velmora");  // already gone: nothing happens
}

TEST_F(XdgAutostartTest, ARefusedChangeNamesTheEntryAndWhatStays) {
  XdgAutostart autostart(Folder());
  autostart.AddToRun("Velmora", "/opt/velmora");
  EXPECT_FALSE(autostart.LastFailure());
  // A folder in the entry's place cannot be removed as a file (this holds even for root).
  const std::string entry = Folder() + "/velmora.desktop";
  std::filesystem::remove(entry);
  std::filesystem::create_directories(entry + "/keep");
  autostart.RemoveFromRun("Velmora");
  ASSERT_TRUE(autostart.LastFailure());
  EXPECT_EQ(autostart.LastFailure()->place, entry);
  EXPECT_TRUE(autostart.LastFailure()->registered);

  // An autostart folder that is a file cannot take the entry.
  WriteBytes(Folder() + "/file", "x");
  XdgAutostart blocked(Folder() + "/file");
  blocked.AddToRun("Velmora", "/opt/velmora");
  ASSERT_TRUE(blocked.LastFailure());
  EXPECT_EQ(blocked.LastFailure()->place, Folder() + "/file/velmora.desktop");
  EXPECT_FALSE(blocked.LastFailure()->registered);
  blocked.RemoveFromRun("Velmora");  // nothing there: what was asked
  EXPECT_FALSE(blocked.LastFailure());
}

TEST_F(XdgAutostartTest, ProgramNameCannotLeaveTheFolder) {
  XdgAutostart autostart(Folder());
  EXPECT_EQ(autostart.EntryPath("../Evil Name"), Folder() + "/___evil_name.desktop");
}

#if defined(__linux__)
TEST(ExecutablePathTest, DirectoryAndNameWithoutExtension) {
  AppFacts facts;
  facts.directory = "/opt/my tools";
  facts.exeName = "velmora";
  EXPECT_EQ(ExecutablePath(facts), "/opt/my tools/velmora");
}

// The box in the settings window, through the real entry.
TEST_F(ControllerTest, AutostartBoxWritesAndRemovesTheDesktopEntry) {
  const std::string entry = dir / "autostart/velmora.desktop";
  autostartOverride = std::make_unique<XdgAutostart>(dir / "autostart");
  programDirectory = dir / "with space";
  Start();
  Main().check("Check2").SetValue(1);
  EXPECT_NE(ReadBytes(entry).find("Exec=\"" + dir.Str() + "/with space/velmora\"\n"),
            std::string::npos);
  Main().check("Check2").SetValue(0);
  EXPECT_FALSE(std::filesystem::exists(entry));
}
#endif

}  // namespace
}  // namespace vel::test
