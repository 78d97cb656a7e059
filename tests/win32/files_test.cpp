// The Windows file-system services on a real file system: the settings location, the
// replacement of the settings file, the file test of the about window, the system's profile
// reader next to our own, the executable's facts and the committed program icon file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/priority.h"
#include "platform/profile_reader.h"
#include "platform/running_facts_win32.h"
#include "platform/settings_location_win32.h"
#include "platform/system_tools_win32.h"
#include "resources/program_icon.h"
#include "resources/win32/ico_file.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/scratch.h"

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// Lists direct children only. The iteration order is unspecified, so callers compare with an empty
// list or a single name.
std::vector<std::wstring> Entries(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().wstring());
  return names;
}

// ---- where the settings file goes

TEST(SettingsLocation, TheProgramFolderWhenItCanBeWritten) {
  TempDir program;
  EXPECT_EQ(ChooseSettingsPath(program.Str(), "C:\\unused"), program.Str() + "\\Settings.inf");
  EXPECT_TRUE(Entries(program.Path()).empty()) << "the write probe was left behind";
}

TEST(SettingsLocation, TheUsersFolderWhenTheProgramFolderCannotBeWritten) {
  TempDir appData;
  // The path is only named, never created, so nothing can be written there.
  const std::string missing = appData.Str(L"no such folder");
  EXPECT_EQ(ChooseSettingsPath(missing, appData.Str()), appData.Str() + "\\Velmora\\Settings.inf");
  // Choosing the path also creates the folder, so the settings file can be written there straight
  // away.
  EXPECT_TRUE(fs::is_directory(appData.Path() / L"Velmora"));
  // With no user folder either, the program folder stays the answer (the write fails quietly).
  EXPECT_EQ(ChooseSettingsPath(missing, ""), missing + "\\Settings.inf");
}

TEST(SettingsLocation, TheUsersFolderWhenTheSetupInstalledTheProgram) {
  TempDir program, appData;
  // A folder of that name is not the setup's uninstaller.
  fs::create_directory(program.Path() / L"Uninstall.exe");
  EXPECT_EQ(ChooseSettingsPath(program.Str(), appData.Str()), program.Str() + "\\Settings.inf");
  // The folder has to go first: a stream cannot create a file where a folder has the same name.
  fs::remove(program.Path() / L"Uninstall.exe");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // next call looks for it.
  std::ofstream(program.Path() / L"Uninstall.exe") << "MZ";
  // The arguments are the same as before; only the kind of entry named Uninstall.exe has changed,
  // so that alone moves the answer.
  EXPECT_EQ(ChooseSettingsPath(program.Str(), appData.Str()),
            appData.Str() + "\\Velmora\\Settings.inf");
}

TEST(SettingsLocation, FoldersWithCyrillicNames) {
  TempDir scratch;
  const fs::path program = scratch.Path() / L"Программа";
  fs::create_directories(program);
  const std::string programUtf8 = Narrow(program.wstring());
  // Asked directly, because with an empty user folder the next answer is the program folder
  // whether or not it can be written.
  EXPECT_TRUE(FolderWritable(programUtf8));
  EXPECT_EQ(ChooseSettingsPath(programUtf8, ""), programUtf8 + "\\Settings.inf");
}

// ---- replacing the settings file

TEST(SettingsFileReplacement, WritesNewFilesAndReplacesOldOnesWhole) {
  TempDir dir;
  const fs::path file = dir.Path() / L"Настройки" / L"Settings.inf";
  // Neither the file nor its parent folder exists yet, so the call has to create both.
  ASSERT_TRUE(ReplaceFileAtomically(Narrow(file.wstring()), "[settings]\r\nscheck1=1\r\n"));
  EXPECT_EQ(ReadBytes(file), "[settings]\r\nscheck1=1\r\n");
  // Shorter on purpose: 7 bytes over 23. Overwriting in place without truncating would leave 16
  // old bytes at the end.
  ASSERT_TRUE(ReplaceFileAtomically(Narrow(file.wstring()), "short\r\n"));
  EXPECT_EQ(ReadBytes(file), "short\r\n");
  // One entry means that no temporary file stayed beside the result.
  EXPECT_EQ(Entries(file.parent_path()), std::vector<std::wstring>{L"Settings.inf"});
}

TEST(SettingsFileReplacement, AFileThatCannotBeReplacedKeepsItsContent) {
  TempDir dir;
  // A folder in the file's place: nothing can be renamed over it.
  const fs::path blocked = dir.Path() / L"Settings.inf";
  // Creates both levels at once. The child keeps the blocking folder from being empty, and its
  // survival shows that the failed call removed nothing.
  fs::create_directories(blocked / L"inside");
  EXPECT_FALSE(ReplaceFileAtomically(Narrow(blocked.wstring()), "new"));
  EXPECT_TRUE(fs::is_directory(blocked / L"inside"));
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::wstring>{L"Settings.inf"})
      << "the temporary file was left behind";
}

// ---- the about window's file test

TEST(OrdinaryFile, OnlyVisibleNonSystemFilesCount) {
  TempDir dir;
  struct Case {
    const wchar_t* name;
    DWORD attributes;  // 0: a folder
    bool counts;
  };
  const Case cases[] = {
      {L"plain.exe", FILE_ATTRIBUTE_NORMAL, true},
      {L"readonly.exe", FILE_ATTRIBUTE_READONLY, true},
      {L"сведения.exe", FILE_ATTRIBUTE_NORMAL, true},
      {L"hidden.exe", FILE_ATTRIBUTE_HIDDEN, false},
      {L"system.exe", FILE_ATTRIBUTE_SYSTEM, false},
      {L"folder.exe", 0, false},
  };
  RegistrySystemTools tools;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const fs::path path = dir.Path() / c.name;
    // FILE_ATTRIBUTE_NORMAL is 0x80, not zero, which leaves 0 free to mark the folder case.
    if (c.attributes == 0) {
      fs::create_directories(path);
    } else {
      // The content goes in before the attributes, since a file already marked read-only could not
      // be opened for writing.
      WriteBytes(path, "MZ");
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
    }
    EXPECT_EQ(tools.OrdinaryFileExists(Narrow(path.wstring())), c.counts);
  }
  EXPECT_FALSE(tools.OrdinaryFileExists(dir.Str(L"missing.exe")));
  // Launch is tried only on a path with no file behind it, so the test starts no program.
  EXPECT_FALSE(tools.Launch(dir.Str(L"missing.exe")));
}

// ---- the system's profile reader against our own, on the same files

TEST(ProfileReader, TheSystemsReaderAndOursAgree) {
  // Long enough to show up a difference in how much of a value each reader returns.
  const std::string longValue(1500, 'v');
  struct File {
    const char* name;
    std::string text;
  };
  const File files[] = {
      {"as written", "[settings]\r\nscheck1=1\r\nscheck2=0\r\nsoption8=True\r\n"},
      {"capitals", "[SETTINGS]\r\nSCHECK1=2\r\nSoption3=TRUE\r\n"},
      {"blanks", "  [ settings ]  \r\n  scheck1 =  1  \r\n\tsoption3\t=\tfalse\t\r\n"},
      {"quotes", "[settings]\r\nsoption3=\"True\"\r\nsoption4='1'\r\nsoption5=\"x\r\n"},
      {"line feeds only", "[settings]\nscheck1=1\nscheck2=2\n"},
      {"no final line end", "[settings]\r\nscheck1=2"},
      {"comments and junk", ";scheck1=0\r\n[settings]\r\n; a note\r\njunk line\r\nscheck1=1\r\n"},
      {"keys before the section", "scheck1=0\r\n[settings]\r\nscheck1=1\r\n"},
      {"repeated key", "[settings]\r\nscheck1=1\r\nscheck1=2\r\n"},
      {"other sections",
       "[other]\r\nscheck1=0\r\n[settings]\r\nscheck1=1\r\n[more]\r\nscheck2=1\r\n"},
      {"equals in the value", "[settings]\r\nscheck1=a=b\r\nscheck2==\r\n"},
      {"empty values", "[settings]\r\nscheck1=\r\nscheck2=   \r\n"},
      {"byte order mark", "\xEF\xBB\xBF[settings]\r\nscheck1=1\r\n"},
      {"long value", "[settings]\r\nscheck1=" + longValue + "\r\n"},
      {"empty file", ""},
  };
  // The last key occurs in none of the files, so each file also exercises the default.
  const char* keys[] = {"scheck1",  "scheck2",  "soption3", "soption4",
                        "soption5", "soption8", "missing"};
  TempDir dir;
  int n = 0;
  for (const File& f : files) {
    // Every text gets a file of its own, case1.inf to case15.inf, so no lookup can see an earlier
    // case's content.
    const fs::path path = dir.Path() / (L"case" + std::to_wstring(++n) + L".inf");
    // Written in binary, so the mix of CR LF and bare LF reaches both readers unchanged.
    WriteBytes(path, f.text);
    const std::string file = Narrow(path.wstring());
    // Three sections, seven keys and two defaults make 42 lookups per file. "Settings" checks that
    // both readers treat letter case alike, and "missing" names a section that no file has.
    for (const char* section : {"settings", "Settings", "missing"}) {
      for (const char* key : keys) {
        // The trailing blanks show whether both readers trim a default in the same way.
        for (const char* defaultValue : {"", "fallback  "}) {
          SCOPED_TRACE(std::string(f.name) + " [" + section + "] " + key + " default '" +
                       defaultValue + "'");
          // The two results are compared with each other, not with a literal, so a case states no
          // expected value of its own.
          EXPECT_EQ(ReadProfileString(section, key, defaultValue, file),
                    ReadProfileStringPortable(section, key, defaultValue, file));
        }
      }
    }
  }
  // No file at all.
  const std::string missing = dir.Str(L"missing.inf");
  EXPECT_EQ(ReadProfileString("settings", "scheck1", "", missing), "");
  EXPECT_EQ(ReadProfileString("settings", "scheck1", "x ", missing),
            ReadProfileStringPortable("settings", "scheck1", "x ", missing));
}

TEST(ProfileReader, ReadsTheFileTheProgramWrites) {
  const fs::path fixture = HostPath(VELMORA_FIXTURES) / "controller" / "graph_chosen.inf";
  // Stops here if the fixture is absent; otherwise the lookups would return their empty defaults
  // and hide the real cause.
  ASSERT_TRUE(fs::exists(fixture));
  const std::string file = Narrow(fixture.wstring());
  EXPECT_EQ(ReadProfileString("settings", "scheck1", "", file), "1");
  EXPECT_EQ(ReadProfileString("settings", "soption8", "", file), "True");
  EXPECT_EQ(ReadProfileString("settings", "soption17", "", file), "False");
}

// ---- the program's own facts and priority

TEST(ModuleFacts, SplitsTheExecutablePath) {
  // The path goes in as wide text and the parts come out as UTF-8. Only the last extension is
  // dropped, so a name ending in ".v2.exe" keeps its ".v2", and a file in the root gives "C:"
  // without a backslash.
  struct Case {
    std::wstring path;
    const char* directory;
    const char* exeName;
  };
  const Case cases[] = {
      {L"C:\\Tools\\meter.exe", "C:\\Tools", "meter"},
      {L"C:\\meter.exe", "C:", "meter"},
      {L"C:\\Program Files\\Velmora\\VELMORA.EXE", "C:\\Program Files\\Velmora", "VELMORA"},
      {L"D:\\Программы\\измеритель.v2.exe", "D:\\Программы", "измеритель.v2"},
      {L"\\\\server\\share\\velmora.exe", "\\\\server\\share", "velmora"},
  };
  for (const Case& c : cases) {
    const AppFacts facts = FactsFromModulePath(c.path);
    EXPECT_EQ(facts.directory, c.directory);
    EXPECT_EQ(facts.exeName, c.exeName);
  }
  const AppFacts running = RunningModuleFacts();
  EXPECT_EQ(running.exeName, "velmora_win32_tests");
  // Joining the parts again has to lead back to the running file, which checks the split against a
  // real path.
  EXPECT_TRUE(fs::exists(Widen(running.directory + "\\" + running.exeName + ".exe")));
}

TEST(Priority, RaisesTheThreadAndTheProcess) {
  // The raise acts on the test process itself, so the old values are kept and put back for the
  // tests that follow.
  const int thread = GetThreadPriority(GetCurrentThread());
  const DWORD process = GetPriorityClass(GetCurrentProcess());
  RaisePlatformPriority();
  // These checks are EXPECT, not ASSERT, so a failure still reaches the two restoring calls below.
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  SetThreadPriority(GetCurrentThread(), thread);
  SetPriorityClass(GetCurrentProcess(), process);
}

// ---- the committed icon file follows the program icon picture

TEST(ProgramIconFile, MatchesTheProgramIconPicture) {
  const fs::path ico = HostPath(VELMORA_SOURCE_DIR) / "resources" / "win32" / "velmora.ico";
  const std::string committed = ReadBytes(ico);
  std::vector<Canvas> pictures;
  // The comparison is byte for byte, so the order of the sizes matters as well as the pictures.
  for (int size : kProgramIconSizes) pictures.push_back(ProgramIconAt(size));
  const std::vector<std::uint8_t> expected = IcoFileBytes(pictures);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole binary file, as
  // EXPECT_EQ would.
  EXPECT_TRUE(committed == std::string(expected.begin(), expected.end()))
      << "build the program_ico target after changing the program icon";
}

// What the shell gets from velmora.exe: for every size it asks for, the system's own choice
// among the program's icon images is an image of exactly that size, so nothing is scaled.
TEST(ProgramIconFile, TheProgramCarriesEverySizeTheShellAsksFor) {
  const fs::path exe = HostPath(VELMORA_BINARY_DIR) / "velmora.exe";
  // Loaded as data, the program's resources can be read without running any of its code.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << exe;
  // The group is only a directory of sizes, colour depths and ids; each image is an RT_ICON
  // resource of its own.
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  // The pointer leads into the loaded module, so it needs no freeing but is valid only until
  // FreeLibrary.
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
  for (int size : {16, 20, 24, 32, 48, 64, 256}) {
    SCOPED_TRACE(size);
    // The system returns its best match even when no image has the exact size, so the chosen
    // image's own header is checked below.
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(image, nullptr);
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, image)));
    EXPECT_EQ(header->biWidth, size);
    // An icon bitmap's height counts the colour rows and the mask rows together: at size 48 the
    // header says 96.
    EXPECT_EQ(header->biHeight, 2 * size);  // colour and mask
    EXPECT_EQ(header->biBitCount, 32);
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace vel::test
