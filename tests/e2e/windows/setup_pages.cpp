// Reads the setup's and the uninstaller's windows as a user sees them, for the packaging tests.
// Without arguments, the components page: every entry of its list with whether the entry's text
// fits the list's width, and whether the list scrolls sideways; one line per entry ("fits
// <text>" or "cut <text>"), then "hscroll yes|no"; exit code 1 when no components list is open.
// With "texts": the text of every visible window and control, one a line (a message box's
// question among them).
#include "text/wide_text_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HWND found = nullptr;

BOOL CALLBACK FindTree(HWND child, LPARAM) {
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  if (std::wstring(cls) == WC_TREEVIEWW && IsWindowVisible(child)) {
    found = child;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK PrintText(HWND hwnd, LPARAM) {
  if (!IsWindowVisible(hwnd)) return TRUE;
  wchar_t text[1024] = {};
  if (GetWindowTextW(hwnd, text, 1024) > 0) std::printf("%s\n", vel::Narrow(text).c_str());
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND top, LPARAM) {
  if (!IsWindowVisible(top)) return TRUE;
  PrintText(top, 0);
  EnumChildWindows(top, PrintText, 0);
  return TRUE;
}

BOOL CALLBACK FindInTopLevel(HWND top, LPARAM) {
  if (!IsWindowVisible(top)) return TRUE;
  EnumChildWindows(top, FindTree, 0);
  return found ? FALSE : TRUE;
}

}  // namespace

// The list lives in the uninstaller's process: what a message fills in must be there too.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, SIZE_T size)
      : process_(process),
        at_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  char* At() const { return static_cast<char*>(at_); }
  bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
    return WriteProcessMemory(process_, At() + offset, data, size, nullptr);
  }
  bool Read(SIZE_T offset, void* data, SIZE_T size) const {
    return ReadProcessMemory(process_, At() + offset, data, size, nullptr);
  }

 private:
  HANDLE process_;
  void* at_;
};

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  if (commandLine && std::wstring(commandLine) == L"texts") {
    EnumWindows(PrintTopLevel, 0);
    return 0;
  }
  EnumWindows(FindInTopLevel, 0);
  if (!found) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(found, &pid);
  HANDLE process = OpenProcess(
      PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE,
      pid);
  if (!process) return 2;
  constexpr int kTextChars = 256;
  constexpr SIZE_T kTextAt = 512;  // after the item record
  RemoteBuffer remote(process, kTextAt + kTextChars * sizeof(wchar_t));
  if (!remote.At()) return 2;
  RECT client{};
  GetClientRect(found, &client);
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(found, TVM_GETNEXTITEM, TVGN_ROOT, 0));
       item; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                 found, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)))) {
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = reinterpret_cast<wchar_t*>(remote.At() + kTextAt);
    tv.cchTextMax = kTextChars;
    wchar_t text[kTextChars] = {};
    remote.Write(0, &tv, sizeof tv);
    SendMessageW(found, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.At()));
    remote.Read(kTextAt, text, sizeof text - sizeof(wchar_t));
    RECT r{};
    std::memcpy(&r, &item, sizeof item);  // the message takes the item in the rectangle
    remote.Write(0, &r, sizeof r);
    SendMessageW(found, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.At()));
    remote.Read(0, &r, sizeof r);
    const bool fits = r.right > r.left && r.left >= 0 && r.right <= client.right;
    std::printf("%s %s\n", fits ? "fits" : "cut", vel::Narrow(text).c_str());
  }
  CloseHandle(process);
  const bool hscroll = (GetWindowLongW(found, GWL_STYLE) & WS_HSCROLL) != 0;
  std::printf("hscroll %s\n", hscroll ? "yes" : "no");
  return 0;
}
