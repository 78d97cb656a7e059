// The about window over the headless back end with a fake system.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "about/frm_about.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {
namespace {

using namespace std::string_literals;

// Checks what the about window shows, where it opens, what its link and buttons start, and how it
// looks for the system information program. The window's requests to the system end in a fake that
// answers from preset maps and flags and logs each call, while the back end records windows and
// message boxes. Tests set the fake up first, then show the window or call it directly, and
// compare the logs. A simulated click is followed by Deliver before its effect is checked.
const std::string kFirstKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string kSecondKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char kUnavailable[] = "System Information Is Unavailable At This Time";

// The data is the raw bytes as stored, so a text value carries its closing NUL, and that byte
// counts toward the size limit.
struct Value {
  std::uint32_t type;
  std::string data;
};

// A registry of a few values, a set of files, and a record of what was started.
class FakeTools : public SystemTools {
 public:
  // The request is logged before the lookup, so failed reads show up in the log too. On failure
  // type and data stay untouched.
  bool ReadMachineValue(const std::string& keyName, const std::string& valueName,
                        std::size_t maxBytes, std::uint32_t& type,
                        std::vector<std::uint8_t>& data) override {
    reads.push_back(keyName + "|" + valueName);
    asked.push_back(maxBytes);
    auto it = values.find({keyName, valueName});
    // A value of exactly maxBytes still fits; one byte more is reported the same way as a missing
    // value.
    if (it == values.end() || it->second.data.size() > maxBytes) return false;
    type = it->second.type;
    data.assign(it->second.data.begin(), it->second.data.end());
    return true;
  }
  bool OrdinaryFileExists(const std::string& path) override {
    tested.push_back(path);
    return files.count(path) > 0;
  }
  // Attempts are logged whether or not they succeed. An empty path fails even while launchWorks is
  // true, which the expandable text case below relies on.
  bool Launch(const std::string& path) override {
    launched.push_back(path);
    return launchWorks && !path.empty();
  }
  bool OpenUrl(const std::string& url, const std::string& dir) override {
    opened.emplace_back(url, dir);
    return openWorks;
  }

  std::map<std::pair<std::string, std::string>, Value> values;
  std::set<std::string> files;
  bool launchWorks = true, openWorks = true;
  std::vector<std::string> reads, tested, launched;
  std::vector<std::size_t> asked;
  std::vector<std::pair<std::string, std::string>> opened;
};

// Declaration order matters: app is built from backend, and about from app and tools, so each must
// exist before the next. Every test gets a new set.
class AboutTest : public ::testing::Test {
 protected:
  HeadlessBackend backend;
  // The tests expect these facts back: the directory with opened pages, the title in lblTitle and
  // on message boxes, and the numbers as "Version 2.7.13".
  Application app{backend, AppFacts{"/opt/velmora", "velmora", "Velmora", 2, 7, 13}};
  FakeTools tools;
  frmAbout about{app, tools, "https://velmora.example.org/"};
};

TEST_F(AboutTest, LoadSetsItsTextsAndFloatsOnTop) {
  about.Show();
  const auto* w = backend.Window("frmAbout");
  EXPECT_EQ(w->caption, "О программе ");
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->topmost);
  EXPECT_EQ(about.label("lblVersion").Caption(), "Version 2.7.13");
  EXPECT_EQ(about.label("lblTitle").Caption(), "Velmora");
  // The label shows the address without its scheme and closing slash, while the click opens it in
  // full.
  EXPECT_EQ(backend.Text("frmAbout", "Label1"), "Сайт разработчика: velmora.example.org");
  EXPECT_EQ(backend.Text("frmAbout", "Label2"), "");
}

// The layout's place is the outer frame's, moved as little as needed to lie inside the work
// area: on a 1280 x 800 screen at 192 DPI (7.5 twips a pixel) it would reach past both edges.
TEST_F(AboutTest, OpensWithItsFrameAtTheLayoutsPlaceInsideTheWorkArea) {
  // Places are in twips, sizes in pixels. In the last case 7620 / 7.5 puts the left edge at pixel
  // 1016, and 1016 + 616 passes 1280, so it moves to 664, which is 4980 twips. The top moves from
  // 924 to 464, or 3480 twips.
  struct Case {
    const char* name;
    int screenW, screenH;
    double tpp;
    int workHeight;  // 0: the whole screen
    double left, top;
  } cases[] = {
      {"96 DPI", 1024, 768, 15, 0, 7620, 6930},
      {"96 DPI above a 48 px panel", 1024, 768, 15, 720, 7620, 6930},
      // The outer window is 464 x 229 px (client 458 x 201 and the headless frame): the left
      // fits, the bottom would be 122 px below the screen.
      {"144 DPI, 1280 x 800", 1280, 800, 10, 0, 7620, (800 - 229) * 10},
      // 616 x 296 px: past the right edge and the taskbar.
      {"192 DPI, 1280 x 800, 40 px taskbar", 1280, 800, 7.5, 760, (1280 - 616) * 7.5,
       (760 - 296) * 7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.SetScreen(c.screenW, c.screenH, c.tpp, c.tpp);
    // Zero in both fields means no separate work area, so the previous case's panel must be
    // cleared here.
    backend.workWidth = c.workHeight ? c.screenW : 0;
    backend.workHeight = c.workHeight;
    about.Show();
    const auto* w = backend.Window("frmAbout");
    EXPECT_EQ(w->left, c.left);
    EXPECT_EQ(w->top, c.top);
    // Showing a loaded window again creates no new one, so it is unloaded to make the next case
    // place it afresh.
    about.Unload();
  }
}

TEST_F(AboutTest, OpeningTwiceLeavesOneWindow) {
  about.Show();
  about.Show();
  // The count is of windows created under this name, so it would reveal a second one even if the
  // first had been replaced.
  EXPECT_EQ(backend.created["frmAbout"], 1);
  EXPECT_TRUE(backend.Window("frmAbout")->topmost);
}

TEST_F(AboutTest, OkClosesAndTheNextOpeningStartsAfresh) {
  // Enter and Esc both press the one button that is default and cancel at once.
  const ControlLayout* ok = nullptr;
  for (const ControlLayout& c : about.Layout().controls)
    if (c.name == "cmdOK") ok = &c;
  // Stops the test if the layout has no cmdOK, since the next lines dereference the pointer.
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault);
  EXPECT_TRUE(ok->isCancel);

  about.Show();
  backend.Click("frmAbout", "cmdOK");
  backend.Deliver();
  EXPECT_FALSE(about.Loaded());
  about.Show();
  // A second creation shows that OK unloaded the window rather than hiding it.
  EXPECT_EQ(backend.created["frmAbout"], 2);
  EXPECT_EQ(backend.Window("frmAbout")->caption, "О программе ");
}

TEST_F(AboutTest, SiteLinkOpensThePageFromTheProgramDirectory) {
  about.Show();
  tools.openWorks = false;  // a failure is not reported
  backend.Click("frmAbout", "Label1");
  backend.Deliver();
  // Exactly one entry also shows that the failed opening is not tried again.
  ASSERT_EQ(tools.opened.size(), 1u);
  EXPECT_EQ(tools.opened[0].first, "https://velmora.example.org/");
  EXPECT_EQ(tools.opened[0].second, "/opt/velmora");
  EXPECT_TRUE(backend.messageBoxes.empty());
}

TEST(About, WithoutAWebPageTheLineSaysSoAndOpensNothing) {
  HeadlessBackend backend;
  Application app{backend, AppFacts{"/opt/velmora", "velmora", "Velmora", 2, 7, 13}};
  FakeTools tools;
  // The page is given at construction, so this test builds its own objects instead of using the
  // fixture's window.
  frmAbout about{app, tools, ""};
  about.Show();
  EXPECT_EQ(backend.Text("frmAbout", "Label1"), "Сайт разработчика: пока нет");
  EXPECT_EQ(backend.Text("frmAbout", "Label2"), "");
  backend.Click("frmAbout", "Label1");
  backend.Deliver();
  EXPECT_TRUE(tools.opened.empty());
}

// While there is no web site, the line names the guide that came with the program and opens it;
// a configured site keeps the line and the click.
TEST(About, WithoutAWebPageTheLineOpensTheGuide) {
  struct Case {
    const char* webPage;
    const char* guide;
    const char* line;
    std::vector<std::string> opened;
  };
  // The three cases fix the order of preference: a site wins over a guide, a guide over nothing,
  // and with neither the click opens nothing.
  const Case cases[] = {
      {"",
       "/usr/share/doc/velmora/guide/index.html",
       "Руководство пользователя",
       {"/usr/share/doc/velmora/guide/index.html"}},
      {"https://velmora.example.org/",
       "/usr/share/doc/velmora/guide/index.html",
       "Сайт разработчика: velmora.example.org",
       {"https://velmora.example.org/"}},
      {"", "", "Сайт разработчика: пока нет", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.webPage) + " | " + c.guide);
    HeadlessBackend backend;
    Application app{backend, AppFacts{"/opt/velmora", "velmora", "Velmora", 2, 7, 13}};
    FakeTools tools;
    frmAbout about{app, tools, c.webPage, c.guide};
    about.Show();
    EXPECT_EQ(backend.Text("frmAbout", "Label1"), c.line);
    backend.Click("frmAbout", "Label1");
    backend.Deliver();
    std::vector<std::string> opened;
    for (const auto& [url, dir] : tools.opened) {
      opened.push_back(url);
      EXPECT_EQ(dir, "/opt/velmora");
    }
    // Comparing whole lists catches an extra opening as well as a missing or wrong one.
    EXPECT_EQ(opened, c.opened);
    EXPECT_TRUE(backend.messageBoxes.empty());
  }
}

// One row of the search: what the registry and disk hold, then what must be launched, whether the
// second key is consulted and whether the user sees the message.
struct SysInfoCase {
  const char* what;
  std::optional<Value> first;   // PATH under the first key
  std::optional<Value> second;  // MSINFO under the second key
  bool fileThere;               // dir\MSINFO32.EXE exists
  bool launchWorks;
  std::vector<std::string> launched;
  bool secondRead;
  bool message;
};

// A value read from the first key settles the search, even if its launch fails. Only when that
// read fails is the second key's directory tried, and its file must exist before it is launched.
// Any path that starts nothing ends in one message. The window is never shown here, so the search
// must work without it being loaded.
TEST_F(AboutTest, StartSysInfoDecisions) {
  const std::string file = "C:\\Tools\\MSINFO32.EXE";
  // The s suffix keeps the written NUL inside the string; a plain literal would be cut at it. The
  // launched path is expected without it.
  const Value path{kRegSz, "C:\\Info\\msinfo32.exe\0"s};
  const Value dir{kRegSz, "C:\\Tools\0"s};
  // The size rows sit on either side of the limit: 1023 characters and a NUL make 1024 bytes and
  // are read, while 1025 bytes count as missing and send the search to the second key. An empty
  // first value differs from a missing one: it was read, so the second key stays unread and
  // nothing is launched.
  const SysInfoCase cases[] = {
      {"first key's path starts untested",
       path,
       dir,
       false,
       true,
       {"C:\\Info\\msinfo32.exe"},
       false,
       false},
      {"first key's launch fails", path, dir, true, false, {"C:\\Info\\msinfo32.exe"}, false, true},
      {"second key's directory holds the file", {}, dir, true, true, {file}, true, false},
      {"second key's directory lacks the file", {}, dir, false, true, {}, true, true},
      {"second key's file does not start", {}, dir, true, false, {file}, true, true},
      {"neither key", {}, {}, false, true, {}, true, true},
      {"expandable text counts as found, empty",
       Value{kRegExpandSz, "%X%\\info.exe\0"s},
       dir,
       true,
       true,
       {""},
       false,
       true},
      {"value too long for the buffer counts as missing",
       Value{kRegSz, std::string(1025, 'x')},
       dir,
       true,
       true,
       {file},
       true,
       false},
      {"value of 1024 bytes is read",
       Value{kRegSz, std::string(1023, 'x') + '\0'},
       dir,
       true,
       true,
       {std::string(1023, 'x')},
       false,
       false},
      {"first value without data stops the search",
       Value{kRegSz, ""},
       dir,
       true,
       true,
       {},
       false,
       true},
      {"second value without data", {}, Value{kRegSz, ""}, true, true, {}, true, true},
  };
  for (const SysInfoCase& c : cases) {
    // Assigned in place because the window keeps working with this same object; it empties the
    // logs and maps and sets both flags back to true.
    tools = FakeTools{};
    if (c.first) tools.values[{kFirstKey, "PATH"}] = *c.first;
    if (c.second) tools.values[{kSecondKey, "MSINFO"}] = *c.second;
    if (c.fileThere) tools.files.insert(file);
    tools.launchWorks = c.launchWorks;
    // The back end outlives the cases, so messages from the previous one would otherwise be
    // counted again.
    backend.messageBoxes.clear();

    about.StartSysInfo();

    EXPECT_EQ(tools.launched, c.launched) << c.what;
    bool secondRead = false;
    // Must match the "key|value" form that ReadMachineValue logs.
    for (const std::string& r : tools.reads) secondRead |= r == kSecondKey + "|MSINFO";
    EXPECT_EQ(secondRead, c.secondRead) << c.what;
    for (std::size_t n : tools.asked) EXPECT_EQ(n, 1024u) << c.what;
    if (c.message) {
      // The size is asserted before the first entry is read; a failure here ends the whole test,
      // leaving later cases unrun.
      ASSERT_EQ(backend.messageBoxes.size(), 1u) << c.what;
      EXPECT_EQ(backend.messageBoxes[0].first, kUnavailable) << c.what;
    } else {
      EXPECT_TRUE(backend.messageBoxes.empty()) << c.what;
    }
  }
  // The first key's path is used as it is: never tested for existence.
  tools = FakeTools{};
  tools.values[{kFirstKey, "PATH"}] = path;
  about.StartSysInfo();
  EXPECT_TRUE(tools.tested.empty());
}

// The fake registry is empty here, so neither key is found and the click ends in the message,
// titled with the program's name.
TEST_F(AboutTest, SysInfoButtonRunsTheLauncherAndTheWindowStaysOpen) {
  about.Show();
  backend.Click("frmAbout", "cmdSysInfo");
  backend.Deliver();
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].first, kUnavailable);
  EXPECT_EQ(backend.messageBoxes[0].second, "Velmora");
  EXPECT_TRUE(about.Visible());
}

// The text starts non-empty so that a failed read which merely left it alone would be noticed.
TEST_F(AboutTest, GetKeyValueEmptiesTheTextWhenNothingIsRead) {
  std::string value = "left over";
  EXPECT_FALSE(about.GetKeyValue(kHkeyLocalMachine, kFirstKey, "PATH", value));
  EXPECT_EQ(value, "");
  tools.values[{kFirstKey, "PATH"}] = Value{kRegSz, "x\0"s};
  value = "left over";
  EXPECT_FALSE(about.GetKeyValue(0x80000001, kFirstKey, "PATH", value));  // another hive
  EXPECT_EQ(value, "");
  // The same key and name succeed under the right hive, so the refusal just before was due to the
  // hive and not to a missing value. The two stored bytes come back as "x", without the NUL.
  EXPECT_TRUE(about.GetKeyValue(kHkeyLocalMachine, kFirstKey, "PATH", value));
  EXPECT_EQ(value, "x");
}

}  // namespace
}  // namespace vel::test
