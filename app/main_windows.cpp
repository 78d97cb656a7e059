// The Windows program: the Win32 back end under the form runtime, then the program's forms.
#include "app/program.h"
#include "build_info.h"
#include "controller/frm_main.h"
#include "platform/running_facts_win32.h"
#include "platform/single_instance.h"
#include "text/wide_text_win32.h"
#include "toolkit/app_facts.h"
#include "toolkit/application.h"
#include "toolkit/win32/win32_backend.h"

#include <cwchar>
#include <memory>
#include <optional>
#include <string>

namespace {

bool AskedForVersion(PCWSTR commandLine) {
  std::wstring args = commandLine ? commandLine : L"";
  while (!args.empty() && (args.back() == L' ' || args.back() == L'\t')) args.pop_back();
  while (!args.empty() && (args.front() == L' ' || args.front() == L'\t')) args.erase(0, 1);
  return args == L"--version";
}

bool WriteAll(HANDLE out, const std::string& text) {
  DWORD written = 0;
  return WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A windows-subsystem program, so no console ever flashes up. The version goes where the
// asker will see it: into a redirected or inherited output (a pipe, a file, a script), else
// into the console of the command prompt it was typed in, else (from a shortcut or the Run
// box) into a message box.
int PrintVersion() {
  const std::string line = std::string(vel::kProgramFileName) + " " + vel::kVersionText + "\r\n";
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE && WriteAll(out, line)) return 0;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    const bool ok = console != INVALID_HANDLE_VALUE && WriteAll(console, line);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (ok) return 0;
  }
  const std::wstring title = vel::Widen(vel::kProgramName);
  const std::wstring text = title + L" " + vel::Widen(vel::kVersionText);
  MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  if (AskedForVersion(commandLine)) return PrintVersion();
  // A later start hands over before it makes a window, touches the tray or reads the file.
  const std::unique_ptr<vel::SingleInstance> single = vel::CreatePlatformSingleInstance();
  if (const std::optional<int> code = vel::HandOverToRunningProgram(*single)) return *code;
  const vel::AppFacts facts = vel::RunningModuleFacts();
  vel::win32::Win32Backend backend(instance);
  vel::Application app(backend, facts);
  vel::Program program(app, vel::PlatformServices(facts));
  // Its message window is served by the back end's loop, like every window of this thread.
  single->Listen([&program] { program.Main().BringForward(); });
  program.Start();
  return backend.Run();
}
