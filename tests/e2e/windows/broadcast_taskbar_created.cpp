// Tells every top-level window that the taskbar was made anew, as the shell does after a
// restart; programs with a notification icon must add it again.
#include "toolkit/win32/wide_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  if (message == 0) return 1;
  DWORD_PTR result = 0;
  // Sent, not posted, so that every window has handled it before we return.
  return SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) ? 0 : 1;
}
