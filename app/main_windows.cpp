// The Windows program: the Win32 back end under the form runtime, then the program's forms.
#include "app/command_line.h"
#include "app/program.h"
#include "build_info.h"
#include "controller/frm_main.h"
#include "platform/running_facts_win32.h"
#include "platform/single_instance.h"
#include "text/wide_text_win32.h"
#include "toolkit/app_facts.h"
#include "toolkit/application.h"
#include "toolkit/win32/win32_backend.h"

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr vel::UsagePlaces kUsagePlaces{
    "Settings.inf beside velmora.exe when its folder can be written (never for a\n"
    "copy the setup installed), else %APPDATA%\\Velmora\\Settings.inf",
    "the value \"Velmora\" under Software\\Microsoft\\Windows\\CurrentVersion\\Run\n"
    "(HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER), while the settings window's\n"
    "\"start with the system\" box is checked"};

// The words after the program's own name, split as the C runtime splits them.
std::vector<std::string> Arguments() {
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return words;
  for (int i = 1; i < count; ++i) words.push_back(vel::Narrow(argv[i]));
  LocalFree(argv);
  return words;
}

bool WriteAll(HANDLE out, const std::string& text) {
  DWORD written = 0;
  return WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

bool WriteAllToConsole(HANDLE console, const std::wstring& text) {
  DWORD written = 0;
  return WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A windows-subsystem program, so no console ever flashes up. The text goes where the asker
// will see it: into a redirected or inherited output (a pipe, a file, a script; UTF-8), else
// into the console of the command prompt it was typed in, else (from a shortcut or the Run
// box) into a message box.
void Tell(const std::string& text, bool isError) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  HANDLE out = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE && WriteAll(out, lines)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    // The console shows UTF-16 whatever its code page.
    const bool ok =
        console != INVALID_HANDLE_VALUE && WriteAllToConsole(console, vel::Widen(lines));
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (ok) return;
  }
  const std::wstring title = vel::Widen(vel::kProgramName);
  MessageBoxW(nullptr, vel::Widen(text).c_str(), title.c_str(),
              MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before any window: answered also while another copy runs.
  const vel::CommandLine line = vel::ParseCommandLine(Arguments());
  switch (line.action) {
    case vel::CommandLineAction::Run:
      break;
    case vel::CommandLineAction::Help:
      Tell(vel::UsageText(kUsagePlaces), false);
      return 0;
    case vel::CommandLineAction::Version:
      Tell(vel::VersionText(), false);
      return 0;
    case vel::CommandLineAction::Error:
      Tell(std::string(vel::kProgramFileName) + ": " + line.error + "\n" +
               vel::UsageText(kUsagePlaces),
           true);
      return vel::kCommandLineErrorExitCode;
  }
  // A later start hands over before it makes a window, touches the tray or reads the file.
  const std::unique_ptr<vel::SingleInstance> single = vel::CreatePlatformSingleInstance();
  if (const std::optional<int> code = vel::HandOverToRunningProgram(*single)) return *code;
  const vel::AppFacts facts = vel::RunningModuleFacts();
  vel::win32::Win32Backend backend(instance);
  vel::Application app(backend, facts);
  vel::Program program(app, vel::PlatformServices(facts));
  // Its message window is served by the back end's loop, like every window of this thread.
  single->Listen([&program] { program.Main().BringForward(); });
  // The setup or the uninstaller: the settings saved and the icon gone, as at the session's end.
  single->ListenForEnd([&app] { app.OnSessionEnd(); });
  program.Start();
  return backend.Run();
}
