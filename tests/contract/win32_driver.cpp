// The contract suite on the Win32 back end: real windows, the real message loop and the real
// notification area (under Wine, or on Windows).
#include "tests/contract/backend_contract.h"
#include "toolkit/win32/win32_backend.h"

namespace vel::test {
namespace {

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
  void UserClick(int control) override {
    if (HWND hwnd = backend_.ControlHandle(control)) SendMessageW(hwnd, BM_CLICK, 0, 0);
  }
  void UserClose(int window) override {
    if (HWND hwnd = backend_.WindowHandle(window)) SendMessageW(hwnd, WM_CLOSE, 0, 0);
  }

 private:
  win32::Win32Backend backend_;
};

}  // namespace

std::unique_ptr<ContractDriver> MakeContractDriver() {
  return std::make_unique<Win32Driver>();
}

}  // namespace vel::test
