#include <string>

#include "platform/single_instance.h"
#include "text/wide_text_win32.h"

namespace vel {
namespace {

// "Local\" is the namespace of the user's session: another session runs its own copy.
constexpr wchar_t kMutexName[] = L"Local\\Velmora.SingleInstance";
// A message-only window of this class receives the hand-over; it is the one window a later
// start can find without knowing any other.
constexpr wchar_t kWindowClass[] = L"Velmora.HandOver";

UINT HandOverMessage() {
  static const UINT message = RegisterWindowMessageW(L"Velmora.HandOver");
  return message;
}

// Posted by the setup and the uninstaller with the tick count of the request: end as "Exit"
// does, so that the files can go. They wait this long; a request found later (we were stuck)
// is one they gave up on, and the user may have cancelled.
constexpr DWORD kEndRequestLifeMs = 5000;
UINT EndMessage() {
  static const UINT message = RegisterWindowMessageW(L"Velmora.End");
  return message;
}

class Win32SingleInstance final : public SingleInstance {
 public:
  ~Win32SingleInstance() override {
    if (window_) DestroyWindow(window_);
    if (mutex_) CloseHandle(mutex_);
  }

  bool Claim() override {
    mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex_) return true;  // no way to tell: run
    // The system closes the handle with the process, however it ends.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return true;
    CloseHandle(mutex_);
    mutex_ = nullptr;
    return false;
  }

  bool HandOver() override {
    // The first may hold the mutex and not have its window yet: a few tries over five seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (HWND first = FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(first, &pid);
        // We were started by the user and may take the foreground; the first may have it now.
        AllowSetForegroundWindow(pid);
        return PostMessageW(first, HandOverMessage(), 0, 0) != 0;
      }
      Sleep(100);
    }
    return false;
  }

  void Listen(std::function<void()> onRequest) override {
    onRequest_ = std::move(onRequest);
    if (!mutex_ || window_) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32SingleInstance::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, kWindowClass, L"Velmora", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  void ListenForEnd(std::function<void()> onEnd) override { onEnd_ = std::move(onEnd); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HandOverMessage()) {
      auto* self = reinterpret_cast<Win32SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (self && self->onRequest_) self->onRequest_();
      return 0;
    }
    if (message == EndMessage()) {
      if (GetTickCount() - static_cast<DWORD>(wParam) > kEndRequestLifeMs) return 0;
      auto* self = reinterpret_cast<Win32SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (self && self->onEnd_) self->onEnd_();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
  std::function<void()> onRequest_;
  std::function<void()> onEnd_;
};

}  // namespace

std::unique_ptr<SingleInstance> CreatePlatformSingleInstance() {
  return std::make_unique<Win32SingleInstance>();
}

}  // namespace vel
