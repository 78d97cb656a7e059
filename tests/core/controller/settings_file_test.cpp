// Reading Settings.inf: the lookup rules, the conversions of the apply phase, and what the
// apply phase does to the controls (groups, order, refused values).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controller/settings_file.h"
#include "controller_fixture.h"
#include "platform/profile_reader.h"

namespace vel::test {
namespace {

// Follows the settings text from raw bytes to controls and back. The tables of cases feed three
// pure functions, one that looks up a key and two that turn its text into a check or option value,
// with an empty optional standing for refused text. Further tests read a file from a temporary
// folder and build the text that is written out. The last ones start the whole program on a
// prepared file, which must be written before Start(), and look at the controls and meter windows
// that result.
struct LookupCase {
  const char* what;
  std::string text;
  std::string key;
  std::string expected;
};

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FindsTheValue) {
  const LookupCase& c = GetParam();
  // The default is a word no case stores, so a key that is absent (dflt) can be told from a key
  // that is present but empty.
  EXPECT_EQ(LookUpProfileString(c.text, "settings", c.key, "dflt"), c.expected) << c.what;
}

// The first match decides and ends the search: an empty first [settings] section hides a later one
// that does hold the key. Quotes are what keeps outer blanks in a value, since unquoted ones are
// trimmed.
INSTANTIATE_TEST_SUITE_P(
    Rules, LookupTest,
    ::testing::Values(
        LookupCase{"plain", "[settings]\r\nscheck1=1\r\n", "scheck1", "1"},
        LookupCase{"case of section and key", "[SeTTings]\nSCHECK1=2\n", "scheck1", "2"},
        LookupCase{"blanks trimmed", "  [ settings ]  \n\t scheck1 \t=  two words \t\r\n",
                   "scheck1", "two words"},
        LookupCase{"last line without end", "[settings]\nsoption3=true", "soption3", "true"},
        LookupCase{"empty value is not the default", "[settings]\nscheck1=\n", "scheck1", ""},
        LookupCase{"missing key", "[settings]\nscheck2=1\n", "scheck1", "dflt"},
        LookupCase{"key of another section", "[other]\nscheck1=1\n[settings]\n", "scheck1", "dflt"},
        LookupCase{"no section", "scheck1=1\n", "scheck1", "dflt"},
        LookupCase{"lines before the section", "scheck1=0\n[settings]\nscheck1=1\n", "scheck1",
                   "1"},
        LookupCase{"first of two keys", "[settings]\nscheck1=1\nscheck1=2\n", "scheck1", "1"},
        LookupCase{"first of two sections", "[settings]\n[x]\n[settings]\nscheck1=1\n", "scheck1",
                   "dflt"},
        LookupCase{"equals sign in the value", "[settings]\nk=a=b\n", "k", "a=b"},
        LookupCase{"quotes removed", "[settings]\nk=\" padded \"\n", "k", " padded "},
        LookupCase{"prefix of a longer key", "[settings]\nscheck10=1\n", "scheck1", "dflt"},
        LookupCase{"byte order mark", "\xEF\xBB\xBF[settings]\nk=v\n", "k", "v"},
        LookupCase{"value held to 1023 characters",
                   "[settings]\nk=" + std::string(2000, 'x') + "\n", "k", std::string(1023, 'x')}));

TEST(ProfileFileTest, MissingFileGivesTheDefault) {
  TempDir dir;
  EXPECT_EQ(ReadProfileString("settings", "scheck1", "", dir / "none.inf"), "");
  // Trailing blanks are cut from the default too, not just from values found in a file.
  EXPECT_EQ(ReadProfileString("settings", "scheck1", "dflt  ", dir / "none.inf"), "dflt");
}

// Only the first and the last key are in the file, and in reverse order, so a result in file order
// or shifted by one place would fail.
TEST(ProfileFileTest, ReadPhaseGivesTheTwentyValuesInKeyOrder) {
  TempDir dir;
  WriteBytes(dir / "Settings.inf", "[settings]\r\nsoption17=True\r\nscheck1=2\r\n");
  const auto read = ReadSettingTexts(dir / "Settings.inf");
  EXPECT_FALSE(read.keepFile);
  const auto& texts = read.texts;
  for (int i = 0; i < kSettingCount; ++i) {
    // Index 0 is scheck1 and index 19 is soption17, after 3 checks and 17 options; a key the file
    // lacks gives empty text.
    const std::string expected = i == 0 ? "2" : i == kSettingCount - 1 ? "True" : "";
    EXPECT_EQ(texts[i], expected) << SettingKeys()[i];
  }
}

struct CheckCase {
  std::string text;
  std::optional<int> value;
};

class CheckConversionTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckConversionTest, AcceptsZeroOneTwoAfterRounding) {
  EXPECT_EQ(CheckValueFromText(GetParam().text), GetParam().value) << GetParam().text;
}

// Halves round to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. The range is
// checked after rounding, so -0.4 passes as 0 but 2.51 becomes 3 and is refused. Hex, words and
// numbers too large for a double are refused, not clamped.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckConversionTest,
    ::testing::Values(CheckCase{"0", 0}, CheckCase{"1", 1}, CheckCase{"2", 2}, CheckCase{"+1", 1},
                      CheckCase{"-0.4", 0}, CheckCase{"0.5", 0}, CheckCase{"1.5", 2},
                      CheckCase{"2.5", 2}, CheckCase{"1.49", 1}, CheckCase{".6", 1},
                      CheckCase{"1e0", 1}, CheckCase{"3", std::nullopt},
                      CheckCase{"2.51", std::nullopt}, CheckCase{"-1", std::nullopt},
                      CheckCase{"5", std::nullopt}, CheckCase{"", std::nullopt},
                      CheckCase{"True", std::nullopt}, CheckCase{"1x", std::nullopt},
                      CheckCase{"0x1", std::nullopt}, CheckCase{"inf", std::nullopt},
                      CheckCase{"nan", std::nullopt}, CheckCase{"1e999", std::nullopt},
                      CheckCase{".", std::nullopt}, CheckCase{"1 1", std::nullopt}));

struct OptionCase {
  std::string text;
  std::optional<bool> value;
};

class OptionConversionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionConversionTest, AcceptsWordsAndNumbers) {
  EXPECT_EQ(OptionValueFromText(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OptionConversionTest,
    ::testing::Values(OptionCase{"True", true}, OptionCase{"true", true}, OptionCase{"TRUE", true},
                      OptionCase{"False", false}, OptionCase{"fALSE", false}, OptionCase{"1", true},
                      OptionCase{"-1", true}, OptionCase{"0.25", true}, OptionCase{"0", false},
                      OptionCase{"-0.0", false}, OptionCase{"", std::nullopt},
                      OptionCase{"yes", std::nullopt}, OptionCase{"Truely", std::nullopt},
                      OptionCase{"T", std::nullopt}));

TEST(SettingsTextTest, TwentyOneLinesEachEndedByCrLf) {
  std::array<std::optional<int>, kCheckCount> checks{1, 0, 2};
  std::array<std::optional<bool>, kOptionCount> options{};
  // The braces leave each option without a value, so all are set to false before a few are turned
  // on.
  for (auto& o : options) o = false;
  // Indexes count from 0, so options[13] is written as soption14.
  options[1] = options[3] = options[13] = true;
  const std::string text = SettingsFileText(checks, options);
  // 45 is the 12 characters of the section line plus three check lines of 11, each counted with
  // its CR and LF.
  EXPECT_EQ(text.substr(0, 45), "[settings]\r\nscheck1=1\r\nscheck2=0\r\nscheck3=2\r\n");
  EXPECT_NE(text.find("\r\nsoption14=True\r\nsoption15=False\r\n"), std::string::npos);
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lines;
      EXPECT_EQ(text[i - 1], '\r');
    }
  }
  // One section line, 3 checks and 17 options.
  EXPECT_EQ(lines, 21);
  EXPECT_EQ(text.back(), '\n');
}

// The apply phase on the real settings window.
TEST_F(ControllerTest, ApplyPhaseConvertsPerControl) {
  // The texts mix accepted and refused values; keys not listed, such as soption4, show what the
  // controls do by themselves.
  WriteSettingsFile(SettingsText({"scheck1=2", "scheck3=5", "soption3=-1", "soption14=0",
                                  "soption12=maybe", "soption2=FALSE"}));
  Start();
  EXPECT_EQ(Main().check("Check1").Value(), 2);
  EXPECT_EQ(Main().check("Check3").Value(), 0);  // 5 refused: design value
  EXPECT_TRUE(Main().OptionSelected(3));
  EXPECT_FALSE(Main().OptionSelected(4));   // cleared by its group
  EXPECT_FALSE(Main().OptionSelected(14));  // 0 clears
  EXPECT_FALSE(Main().OptionSelected(12));
  EXPECT_FALSE(Main().OptionSelected(1));
  // Option2 is on by default, so this shows that the word FALSE really cleared it.
  EXPECT_FALSE(Main().OptionSelected(2));  // a clear runs nothing and selects no other
}

TEST_F(ControllerTest, TwoModesInTheFileRunBothHandlersAndTheLaterWins) {
  // Option 8 is listed first and still ends up selected, so the later one is the one with the
  // higher number, not the one listed last.
  WriteSettingsFile(SettingsText({"soption8=True", "soption6=True"}));
  Start();
  EXPECT_TRUE(Main().OptionSelected(8));
  EXPECT_FALSE(Main().OptionSelected(6));
  // The big bar's handler showed it; the graph's unloaded it again, and the start's interval
  // brought it back hidden.
  EXPECT_EQ(backend.LogOf("Show FrmBigBar").size(), 1u);
  EXPECT_EQ(backend.created["FrmBigBar"], 2);
  EXPECT_EQ(VisibleMeters(), std::vector<std::string>{"FrmGraph"});
  EXPECT_EQ(CheckedModeItems(), std::vector<std::string>{"MenuGraph"});
}

TEST_F(ControllerTest, OnTopAndPositionAreSetBeforeTheModeShowsItsWindow) {
  // Speed cleared: the mode's window is then the first meter loaded, after the positions.
  WriteSettingsFile(SettingsText({"soption4=False", "soption10=True", "soption13=True"}));
  // soption10 has a lower number than soption13, so applying the options strictly by number would
  // show the window before soption13 had been applied.
  Start();
  ASSERT_EQ(VisibleMeters(), std::vector<std::string>{"FrmNumber"});
  EXPECT_EQ(FormNamed("FrmNumber").Left(), 0);
  EXPECT_EQ(FormNamed("FrmNumber").Top(), 0);
}

}  // namespace
}  // namespace vel::test
