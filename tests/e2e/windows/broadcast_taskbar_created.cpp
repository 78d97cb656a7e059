// What a restarted shell does to programs with a notification icon, for the end-to-end tests.
//   broadcast_taskbar_created.exe          tells every top-level window "TaskbarCreated"
//   broadcast_taskbar_created.exe /forget  first drops the icons of our program's windows from
//                                          the notification area, as a shell that went away does
#include "text/wide_text_win32.h"

#include <shellapi.h>

#include <cwchar>

namespace {

BOOL CALLBACK Forget(HWND hwnd, LPARAM) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (std::wcscmp(name, L"VelmoraTray") == 0) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = hwnd;
    nid.uID = 1;
    Shell_NotifyIconW(NIM_DELETE, &nid);
  }
  return TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR args, int) {
  if (args && std::wcsstr(args, L"/forget")) {
    EnumWindows(Forget, 0);
    return 0;
  }
  const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  if (message == 0) return 1;
  DWORD_PTR result = 0;
  // Sent, not posted, so that every window has handled it before we return.
  return SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) ? 0
                                                                                             : 1;
}
