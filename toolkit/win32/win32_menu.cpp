// The pop-up menu: built from the runtime's menu, tracked modally, returns the chosen name.
#include "toolkit/win32/win32_private.h"

namespace vel::win32 {
namespace {

HMENU BuildMenu(const std::vector<MenuItem>& items, std::vector<std::string>& names) {
  HMENU menu = CreatePopupMenu();
  for (const MenuItem& item : items) {
    if (item.Separator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.items.empty()) {
      HMENU sub = BuildMenu(item.items, names);
      AppendMenuW(menu, MF_POPUP | MF_STRING | (item.checked ? MF_CHECKED : 0),
                  reinterpret_cast<UINT_PTR>(sub), Widen(item.caption).c_str());
    } else {
      names.push_back(item.name);
      AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : 0), names.size() - 1,
                  Widen(item.caption).c_str());
    }
  }
  return menu;
}

}  // namespace

std::string Win32Backend::PopupMenu(int /*window*/, const MenuItem& menu) {
  std::vector<std::string> names(1);  // command 0 is "dismissed"
  HMENU popup = BuildMenu(menu.items, names);
  POINT at{};
  GetCursorPos(&at);
  // The menu needs its owner in the foreground, or it would not close when the user clicks
  // elsewhere. A hidden owner is not always enough for the keyboard to reach the menu (Wine),
  // so the host shows itself for the while: one pixel under the menu's corner.
  SetWindowPos(host_, HWND_TOPMOST, at.x, at.y, 1, 1, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  TakeForeground(host_);
  ++modalLoops_;
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
      at.y, 0, host_, nullptr));
  --modalLoops_;
  PostMessageW(host_, WM_NULL, 0, 0);
  ShowWindow(host_, SW_HIDE);
  DestroyMenu(popup);
  return chosen < names.size() ? names[chosen] : std::string();
}
}  // namespace vel::win32
