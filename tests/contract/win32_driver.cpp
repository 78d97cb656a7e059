// The contract suite on the Win32 back end: real windows, the real message loop and the real
// notification area (under Wine, or on Windows). The user's keys reach menus through the
// thread's queue, where a menu's own loop reads them.
#include "tests/contract/backend_contract.h"
#include "toolkit/win32/win32_backend.h"

#include <vector>

namespace vel::test {
namespace {

// The message box of this thread that is open now, if one is.
HWND OpenBoxWindow() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM out) {
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        if (std::wstring(name) == L"#32770" && IsWindowVisible(hwnd)) {
          *reinterpret_cast<HWND*>(out) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), int(text.size()))));
  return Narrow(text);
}

class Win32Driver : public ContractDriver {
 public:
  Win32Driver() {
    backend_.SetEndAction([] {});
  }
  Backend& Native() override { return backend_; }
  void Wait(int ms) override {
    const DWORD start = GetTickCount();
    do {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, ms > 0 ? 10 : 0, QS_ALLINPUT);
      backend_.PumpEvents();
    } while (GetTickCount() - start < static_cast<DWORD>(ms > 0 ? ms : 0));
  }
  bool Shown(int window) override {
    HWND hwnd = backend_.WindowHandle(window);
    return hwnd && IsWindowVisible(hwnd);
  }
  int Value(int control) override {
    HWND hwnd = backend_.ControlHandle(control);
    if (!hwnd) return -1;
    switch (SendMessageW(hwnd, BM_GETCHECK, 0, 0)) {
      case BST_CHECKED:
        return 1;
      case BST_INDETERMINATE:
        return 2;
      default:
        return 0;
    }
  }
  std::string Text(int control) override { return backend_.ControlText(control); }
  std::string Caption(int window) override {
    HWND hwnd = backend_.WindowHandle(window);
    return hwnd ? WindowText(hwnd) : std::string();
  }
  // The names go to the system's annotation service, which Wine lacks: what a screen reader
  // hears cannot be asked here (the Win32 tests read a picture box's name themselves).
  bool Accessible(int, std::string&, std::string&) override { return false; }
  void UserClick(int control) override {
    if (HWND hwnd = backend_.ControlHandle(control)) SendMessageW(hwnd, BM_CLICK, 0, 0);
  }
  void UserClose(int window) override {
    if (HWND hwnd = backend_.WindowHandle(window)) SendMessageW(hwnd, WM_CLOSE, 0, 0);
  }
  void UserClickLater(int control) override {
    if (HWND hwnd = backend_.ControlHandle(control)) PostMessageW(hwnd, BM_CLICK, 0, 0);
  }
  bool OpenBox(std::string& text, std::string& title) override {
    HWND box = OpenBoxWindow();
    if (!box) return false;
    title = WindowText(box);
    // The text is the box's longest static control (the icon's has none).
    text.clear();
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[16] = {};
      GetClassNameW(child, name, 16);
      const std::string shown = WindowText(child);
      if (_wcsicmp(name, L"Static") == 0 && shown.size() > text.size()) text = shown;
    }
    return true;
  }
  void AnswerBox() override {
    if (HWND box = OpenBoxWindow()) PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  void ChooseInNextMenu(const MenuItem& menu, const std::string& name) override {
    std::vector<int> path;
    if (!name.empty() && !PathTo(menu, name, path)) return;
    // Queued now, read by the menu's loop once it is open: down to the item (the first press
    // selects the first item, separators are passed over), right into each submenu (which
    // selects its first item), Enter; Esc closes the menu unchosen.
    if (path.empty()) {
      Key(VK_ESCAPE);
      return;
    }
    const MenuItem* level = &menu;
    for (std::size_t i = 0; i < path.size(); ++i) {
      int steps = i == 0 ? 1 : 0;
      for (int k = 0; k < path[i]; ++k) steps += level->items[k].Separator() ? 0 : 1;
      for (int k = 0; k < steps; ++k) Key(VK_DOWN);
      level = &level->items[path[i]];
      if (i + 1 < path.size()) Key(VK_RIGHT);
    }
    PostMessageW(backend_.HostWindow(), WM_CHAR, L'\r', 0);
  }
  void ChooseFromTray(const MenuItem& menu, const std::string& name) override {
    // The shell sends the click; the program's own menu opens on the release.
    ChooseInNextMenu(menu, name);
    win32::Win32Tray& tray = backend_.Tray();
    SendMessageW(tray.Window(), tray.CallbackMessage(), 1, WM_RBUTTONUP);
  }
  bool TrayHostCanBeMissing() override { return false; }
  void SetTrayHost(bool present) override {
    win32::Win32Tray& tray = backend_.Tray();
    if (present) SendMessageW(tray.Window(), tray.TaskbarCreatedMessage(), 0, 0);
  }
  void EndSession() override {
    // As the system does: asked, then told, every top-level window of the thread.
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    for (HWND hwnd : windows) {
      if (IsWindow(hwnd)) SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    }
  }

 private:
  void Key(WORD key) { PostMessageW(backend_.HostWindow(), WM_KEYDOWN, key, 1); }

  win32::Win32Backend backend_;
};

}  // namespace

std::unique_ptr<ContractDriver> MakeContractDriver() {
  return std::make_unique<Win32Driver>();
}

}  // namespace vel::test
