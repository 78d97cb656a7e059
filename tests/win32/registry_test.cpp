// The autostart routines and the about window's look-ups against the real registry (Wine's, or
// Windows'), always under a scratch key of HKEY_CURRENT_USER.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "about/frm_about.h"
#include "platform/autostart_win32.h"
#include "platform/system_tools_win32.h"
#include "tests/win32/scratch.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

// After windows.h, which wide_text_win32.h includes with its settings.
#include <sddl.h>

namespace vel::test {
namespace {

using test::KeyExists;
using test::QueryValue;
using test::ScratchKey;
using test::WideBytes;

// Two Run keys of our own standing in for the machine's and the user's.
class RunKeyTest : public ::testing::Test {
 protected:
  ScratchKey scratch;
  const std::wstring machinePath = scratch.Path() + L"\\Machine\\Run";
  const std::wstring userPath = scratch.Path() + L"\\User\\Run";
  RegistryAutostart autostart{{HKEY_CURRENT_USER, machinePath}, {HKEY_CURRENT_USER, userPath}};

  std::optional<test::RegistryValue> Machine(const std::wstring& name = L"Velmora") {
    return QueryValue(HKEY_CURRENT_USER, machinePath, name);
  }
  std::optional<test::RegistryValue> User(const std::wstring& name = L"Velmora") {
    return QueryValue(HKEY_CURRENT_USER, userPath, name);
  }
};

TEST_F(RunKeyTest, AddStoresTheExecutablePathAsTextWithItsNul) {
  struct Case {
    const char* directory;
    const char* exeName;
    std::wstring expected;
  };
  const Case cases[] = {
      {"C:\\Tools", "meter", L"C:\\Tools\\meter.exe"},
      {"C:", "meter", L"C:\\meter.exe"},
      {"D:\\Программы\\Измеритель", "загрузка", L"D:\\Программы\\Измеритель\\загрузка.exe"},
      {"C:\\Program Files\\Velmora", "velmora", L"C:\\Program Files\\Velmora\\velmora.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    AppFacts facts;
    facts.directory = c.directory;
    facts.exeName = c.exeName;
    autostart.AddToRun("Velmora", ExecutablePath(facts));
    auto value = Machine();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    // Quoted, and the length counts the terminating NUL: 42 bytes for "C:\Tools\meter.exe".
    EXPECT_EQ(value->data, WideBytes(L"\"" + c.expected + L"\""));
    EXPECT_FALSE(User());
  }
}

TEST_F(RunKeyTest, AddRewritesAnExistingValueAndLeavesOthers) {
  scratch.SetText(L"Machine\\Run", L"Velmora", L"C:\\Old\\velmora.exe");
  scratch.SetText(L"Machine\\Run", L"Other", L"C:\\Other\\other.exe");
  autostart.AddToRun("Velmora", "C:\\New\\velmora.exe");
  EXPECT_EQ(Machine()->data, WideBytes(L"\"C:\\New\\velmora.exe\""));
  EXPECT_EQ(Machine(L"Other")->data, WideBytes(L"C:\\Other\\other.exe"));
}

TEST_F(RunKeyTest, RemoveDeletesOnlyOurValueFromBothKeys) {
  scratch.SetText(L"Machine\\Run", L"Velmora", L"C:\\Tools\\meter.exe");
  scratch.SetText(L"Machine\\Run", L"Other", L"C:\\Other\\other.exe");
  scratch.SetText(L"User\\Run", L"Velmora", L"C:\\Tools\\meter.exe");
  autostart.RemoveFromRun("Velmora");
  EXPECT_FALSE(Machine());
  EXPECT_FALSE(User());
  EXPECT_TRUE(Machine(L"Other"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, userPath));  // the key itself stays
}

TEST_F(RunKeyTest, RemovingWhatIsNotThereIsHarmlessAndCreatesNothing) {
  autostart.RemoveFromRun("Velmora");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, machinePath));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, userPath));
  EXPECT_FALSE(DeleteValue(HKEY_CURRENT_USER, machinePath, L"Velmora"));
}

TEST_F(RunKeyTest, AMachineKeyThatCannotBeWrittenFallsBackToTheUsersKey) {
  // The registry refuses a lasting key below a volatile one: a real refusal, like a missing
  // right on HKEY_LOCAL_MACHINE.
  scratch.Set(L"Volatile", L"", REG_NONE, {}, REG_OPTION_VOLATILE);
  const std::wstring refused = scratch.Path() + L"\\Volatile\\Run";
  ASSERT_FALSE(SaveString(HKEY_CURRENT_USER, refused, L"Velmora", L"x"));

  RegistryAutostart fallback{{HKEY_CURRENT_USER, refused}, {HKEY_CURRENT_USER, userPath}};
  fallback.AddToRun("Velmora", "C:\\Tools\\meter.exe");
  ASSERT_TRUE(User());
  EXPECT_EQ(User()->data, WideBytes(L"\"C:\\Tools\\meter.exe\""));
  EXPECT_FALSE(fallback.LastFailure());

  fallback.RemoveFromRun("Velmora");
  EXPECT_FALSE(User());
}

TEST_F(RunKeyTest, WritingTheMachineKeyDropsAnOlderValueOfThisCopyOnly) {
  // Left by a run without administrator rights, two entries would start the program twice;
  // a value naming another copy is that copy's autostart and stays.
  const struct {
    const wchar_t* userValue;
    bool dropped;
  } cases[] = {
      {L"C:\\Tools\\meter.exe", true},         {L"\"C:\\Tools\\meter.exe\"", true},
      {L"\"c:\\tools\\METER.EXE\"", true},     {L"\"D:\\Portable\\meter.exe\"", false},
      {L"C:\\Tools\\meter.exe --tray", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.userValue));
    scratch.SetText(L"User\\Run", L"Velmora", c.userValue);
    autostart.AddToRun("Velmora", "C:\\Tools\\meter.exe");
    EXPECT_TRUE(Machine());
    EXPECT_EQ(!User(), c.dropped);
  }
}

// A copy the setup installed for one user: its uninstaller lies beside it.
class PerUserInstall {
 public:
  PerUserInstall()
      : folder_(std::filesystem::temp_directory_path() /
                ("velmora-install-" + Narrow(TestName()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "Uninstall.exe") << "MZ";
  }
  ~PerUserInstall() { std::filesystem::remove_all(folder_); }
  std::string Exe() const { return Narrow((folder_ / "velmora.exe").wstring()); }

 private:
  std::filesystem::path folder_;
};

TEST_F(RunKeyTest, ACopyInstalledForOneUserRegistersInThatUsersKeyOnly) {
  PerUserInstall install;
  const std::wstring exe = Widen(install.Exe());
  // The machine's key can be written here (an elevated start); another copy's value is in it.
  scratch.SetText(L"Machine\\Run", L"Velmora", L"\"D:\\Portable\\velmora.exe\"");
  autostart.AddToRun("Velmora", install.Exe());
  ASSERT_TRUE(User());
  EXPECT_EQ(User()->data, WideBytes(L"\"" + exe + L"\""));
  EXPECT_EQ(Machine()->data, WideBytes(L"\"D:\\Portable\\velmora.exe\""));
  EXPECT_FALSE(autostart.LastFailure());

  // What an earlier version wrote to the machine's key for this very copy goes.
  scratch.SetText(L"Machine\\Run", L"Velmora", exe);
  autostart.AddToRun("Velmora", install.Exe());
  EXPECT_FALSE(Machine());
  EXPECT_TRUE(User());
}

TEST_F(RunKeyTest, ABarePathFromAnEarlierVersionIsRewrittenQuoted) {
  // At logon a bare C:\Программы\Вел мора\velmora.exe would run C:\Программы\Вел.exe.
  scratch.SetText(L"Machine\\Run", L"Velmora", L"C:\\Программы\\Вел мора\\velmora.exe");
  autostart.AddToRun("Velmora", "C:\\Программы\\Вел мора\\velmora.exe");
  EXPECT_EQ(Machine()->data, WideBytes(L"\"C:\\Программы\\Вел мора\\velmora.exe\""));
  EXPECT_FALSE(autostart.LastFailure());
}

// A key whose access list lets everyone read but nobody change it: the machine's Run key as a
// user without administrator rights has it.
class DeniedKey {
 public:
  DeniedKey(HKEY parent, const std::wstring& path) {
    RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~DeniedKey() {
    if (key_) RegCloseKey(key_);
  }
  // Sets the access list; false when the registry did not take it.
  bool Deny() {
    PSECURITY_DESCRIPTOR sd = nullptr;
    // Everyone (WD) may read; nothing else is granted.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1,
                                                              &sd, nullptr)) {
      return false;
    }
    const LONG rc = RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    return rc == ERROR_SUCCESS;
  }
  void Allow() {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)", SDDL_REVISION_1, &sd,
                                                         nullptr);
    RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
  }

 private:
  HKEY key_ = nullptr;
};

// Whether this registry (Wine's, Windows') enforces a key's access list.
bool AccessListsHeld(HKEY parent, const std::wstring& path) {
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(parent, path.c_str(), 0, KEY_SET_VALUE, &key);
  if (key) RegCloseKey(key);
  return rc == ERROR_ACCESS_DENIED;
}

TEST_F(RunKeyTest, ARemovalTheAccessListRefusesIsReportedWithTheKey) {
  scratch.SetText(L"Machine\\Run", L"Velmora", L"\"C:\\Tools\\meter.exe\"");
  DeniedKey denied(HKEY_CURRENT_USER, machinePath);
  ASSERT_TRUE(denied.Deny());
  if (!AccessListsHeld(HKEY_CURRENT_USER, machinePath)) {
    denied.Allow();
    GTEST_SKIP() << "this registry does not enforce key access lists";
  }
  autostart.RemoveFromRun("Velmora");
  ASSERT_TRUE(autostart.LastFailure());
  EXPECT_EQ(autostart.LastFailure()->place, "HKEY_CURRENT_USER\\" + Narrow(machinePath));
  EXPECT_TRUE(autostart.LastFailure()->registered);
  EXPECT_TRUE(Machine());
  denied.Allow();  // so that the scratch key can go
}

TEST_F(RunKeyTest, AnAddNeitherKeyTakesIsReportedWithBothKeys) {
  scratch.Set(L"Volatile", L"", REG_NONE, {}, REG_OPTION_VOLATILE);
  const std::wstring refused = scratch.Path() + L"\\Volatile\\Run";
  RegistryAutostart neither{{HKEY_CURRENT_USER, refused}, {HKEY_CURRENT_USER, refused}};
  neither.AddToRun("Velmora", "C:\\Tools\\meter.exe");
  ASSERT_TRUE(neither.LastFailure());
  const std::string name = "HKEY_CURRENT_USER\\" + Narrow(refused);
  EXPECT_EQ(neither.LastFailure()->place, name + ", " + name);
  EXPECT_FALSE(neither.LastFailure()->registered);
}

// ---- the about window's look-ups

struct ReadCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> stored;
  bool found;
  std::string bytes;  // what the portable decoder receives
};

std::vector<BYTE> Dword(std::uint32_t v) {
  return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
          static_cast<BYTE>(v >> 24)};
}

TEST(MachineValueRead, HandsOnTextAsUtf8AndOtherDataUnchanged) {
  using namespace std::string_literals;
  const ReadCase cases[] = {
      {"text with NUL", REG_SZ, WideBytes(L"C:\\Tools\\msinfo32.exe"), true,
       "C:\\Tools\\msinfo32.exe\0"s},
      {"text without NUL", REG_SZ, WideBytes(L"C:\\Tools", false), true, "C:\\Tools"},
      {"Cyrillic text", REG_SZ, WideBytes(L"C:\\Сведения"), true, "C:\\Сведения\0"s},
      {"expandable text", REG_EXPAND_SZ, WideBytes(L"%SystemRoot%"), true, "%SystemRoot%\0"s},
      {"number", REG_DWORD, Dword(0x0001A2B3), true, "\xB3\xA2\x01\x00"s},
      {"no data", REG_SZ, {}, true, ""},
      {"1024 bytes fit", REG_SZ, WideBytes(std::wstring(1023, L'a')), true,
       std::string(1023, 'a') + "\0"s},
      {"1025 bytes do not", REG_SZ, WideBytes(std::wstring(1024, L'a')), false, ""},
      {"512 Cyrillic letters take 1025 bytes", REG_SZ, WideBytes(std::wstring(512, L'ж')), false,
       ""},
  };
  ScratchKey scratch;
  RegistrySystemTools tools(scratch.Key());
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.Set(L"Values", Widen(c.name), c.type, c.stored);
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data{1, 2, 3};
    ASSERT_EQ(tools.ReadMachineValue("Values", c.name, 1024, type, data), c.found);
    if (!c.found) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes);
  }
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  EXPECT_FALSE(tools.ReadMachineValue("Values", "missing", 1024, type, data));
  EXPECT_FALSE(tools.ReadMachineValue("No such key", "PATH", 1024, type, data));
}

TEST(MachineValueRead, AKeyThatMayOnlyBeReadIsStillRead) {
  ScratchKey scratch;
  scratch.SetText(L"Tool", L"PATH", L"C:\\Tools\\msinfo32.exe");
  // Our root handle itself carries read access only; a look-up asking for more would fail
  // where the user may only read.
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, scratch.Path().c_str(), 0, KEY_READ, &readOnly),
            ERROR_SUCCESS);
  RegistrySystemTools tools(readOnly);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  EXPECT_TRUE(tools.ReadMachineValue("Tool", "PATH", 1024, type, data));
  RegCloseKey(readOnly);
}

// GetKeyValue of the about window, over the real registry: the look-up and the decoding meet.
TEST(GetKeyValueThroughTheRegistry, DecodesWhatTheRegistryHolds) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> stored;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {"PATH", REG_SZ, WideBytes(L"C:\\Tools\\msinfo32.exe"), true, "C:\\Tools\\msinfo32.exe"},
      {"unterminated", REG_SZ, WideBytes(L"C:\\Tools\\msinfo32.exe", false), true,
       "C:\\Tools\\msinfo32.exe"},
      {"Cyrillic", REG_SZ, WideBytes(L"C:\\Сведения"), true, "C:\\Сведения"},
      {"expandable", REG_EXPAND_SZ, WideBytes(L"%SystemRoot%\\msinfo32.exe"), true, ""},
      {"number", REG_DWORD, Dword(0x0001A2B3), true, "&h1A2B3"},
      {"too long", REG_SZ, WideBytes(std::wstring(1100, L'a')), false, ""},
  };
  ScratchKey scratch;
  RegistrySystemTools tools(scratch.Key());
  HeadlessBackend backend;
  Application app{backend, AppFacts{"C:\\Tools", "velmora", "Velmora"}};
  frmAbout about{app, tools, "https://velmora.example.org/"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.Set(L"Shared Tools\\MSINFO", Widen(c.name), c.type, c.stored);
    std::string text;
    EXPECT_EQ(about.GetKeyValue(kHkeyLocalMachine, "Shared Tools\\MSINFO", c.name, text), c.found);
    EXPECT_EQ(text, c.text);
  }
  // A value without any data stops the search.
  scratch.Set(L"Shared Tools\\MSINFO", L"empty", REG_SZ, {});
  std::string text;
  EXPECT_THROW(about.GetKeyValue(kHkeyLocalMachine, "Shared Tools\\MSINFO", "empty", text),
               KeyValueError);
}

}  // namespace
}  // namespace vel::test
