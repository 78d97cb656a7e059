// The Win32 back end's windows: made from the layouts, laid out at the window's DPI, shown,
// moved and destroyed; controls' values and texts; timers, the message pump, message boxes and
// the notification icon, which Win32Tray keeps.
#include "toolkit/win32/win32_private.h"

#include <algorithm>
#include <cmath>

namespace vel::win32 {
namespace {

void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH brush) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  wc.cbWndExtra = sizeof(LONG_PTR);  // slot 0: the runtime's handle of the window or control
  RegisterClassExW(&wc);             // a second backend in the same process finds it there
}

NativeControl* OptionOf(const NativeWindow& w, HWND hwnd) {
  if (!hwnd) return nullptr;
  for (const auto& c : w.controls) {
    if (c->hwnd == hwnd && c->layout.kind == ControlKind::OptionButton) return c.get();
  }
  return nullptr;
}

void SetTabStop(HWND hwnd, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  const LONG_PTR wanted = on ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  if (wanted != style) SetWindowLongPtrW(hwnd, GWL_STYLE, wanted);
}

// As in the system's dialogs, Tab enters an option group once, at its selected option (the
// first when none is); the arrow keys move within it. A group is a run of option buttons of
// one container, the same run that WS_GROUP marks.
void UpdateOptionTabStops(const NativeWindow& w) {
  std::vector<const NativeControl*> run;
  auto close = [&run] {
    const NativeControl* stop = run.empty() ? nullptr : run.front();
    for (const NativeControl* c : run) {
      if (SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        stop = c;
        break;
      }
    }
    for (const NativeControl* c : run) SetTabStop(c->hwnd, c == stop);
    run.clear();
  };
  for (const auto& cp : w.controls) {
    const NativeControl& c = *cp;
    if (!c.hwnd) continue;  // painted by the parent: not in the dialog's order
    const bool option = c.layout.kind == ControlKind::OptionButton;
    if (!option || (!run.empty() && run.back()->layout.container != c.layout.container)) close();
    if (option) run.push_back(&c);
  }
  close();
}

// Wine's virtual desktop raises a window brought forward above our always-on-top windows on
// screen, though its own window order keeps them above: their place is asked for again.
BOOL CALLBACK KeepTopmostAbove(HWND hwnd, LPARAM raised) {
  if (hwnd != reinterpret_cast<HWND>(raised) && IsWindowVisible(hwnd) &&
      (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  return TRUE;
}

void BroughtForward(HWND hwnd) {
  if (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) return;
  EnumThreadWindows(GetCurrentThreadId(), KeepTopmostAbove, reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace

Win32Backend::Win32Backend(HINSTANCE instance)
    : instance_(instance), tray_(instance, [this](int control, int message) {
        // The runtime wants the mouse message as a mouse-move X in twips.
        if (events_) events_->OnMouseMove(control, message * TwipsPerPixelX());
      }) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  RegisterClassOnce(instance_, kHostClass, HostProc, nullptr);
  RegisterClassOnce(instance_, kFormClass, FormProc, nullptr);
  RegisterClassOnce(instance_, kPictureClass, PictureProc, nullptr);
  systemDpi_ = GetDpiForSystem();
  if (systemDpi_ == 0) systemDpi_ = 96;
  // A hidden top-level window (not message-only): the tray menu needs a window that can be
  // brought to the foreground, and the end of the session is told to top-level windows.
  host_ = CreateWindowExW(WS_EX_TOOLWINDOW, kHostClass, L"Velmora", WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, instance_, this);
}

Win32Backend::~Win32Backend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  if (host_) ::DestroyWindow(host_);
  for (auto& [canvas, cached] : icons_) DestroyIcon(cached.icon);
}

int Win32Backend::Run() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

bool Win32Backend::PreTranslate(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  NativeWindow* w = WindowOf(root);
  if (!w) return false;
  const bool arrow = msg.wParam == VK_UP || msg.wParam == VK_DOWN || msg.wParam == VK_LEFT ||
                     msg.wParam == VK_RIGHT;
  if (msg.message == WM_KEYDOWN && arrow && OptionOf(*w, msg.hwnd)) {
    // The dialog manager only moves the focus between our (not automatic) option buttons;
    // a user expects the arrow to select, which is a click: the runtime selects the option
    // and runs its handler.
    const bool back = msg.wParam == VK_UP || msg.wParam == VK_LEFT;
    HWND next = GetNextDlgGroupItem(root, msg.hwnd, back);
    if (NativeControl* target = OptionOf(*w, next); target && next != msg.hwnd) {
      SetFocus(next);
      if (SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED && events_) {
        events_->OnClick(target->handle);  // may destroy this window
      }
    }
    return true;
  }
  return IsDialogMessageW(root, &msg) != FALSE;
}

// ---- lookup

NativeWindow* Win32Backend::FindWin(int window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

NativeWindow* Win32Backend::WindowOf(HWND hwnd) const {
  if (!hwnd || BackendOf(hwnd) != this) return nullptr;
  NativeWindow* w = FindWin(HandleOf(hwnd));
  return (w && w->hwnd == hwnd) ? w : nullptr;
}

NativeControl* Win32Backend::FindControl(int control) const {
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : it->second;
}

HWND Win32Backend::WindowHandle(int window) const {
  NativeWindow* w = FindWin(window);
  return w ? w->hwnd : nullptr;
}

HWND Win32Backend::ControlHandle(int control) const {
  NativeControl* c = FindControl(control);
  return c ? c->hwnd : nullptr;
}

std::string Win32Backend::ControlText(int control) const {
  NativeControl* c = FindControl(control);
  return c ? c->text : std::string();
}

// ---- screen facts

double Win32Backend::TwipsPerPixelX() const {
  return 1440.0 / systemDpi_;
}
double Win32Backend::TwipsPerPixelY() const {
  return 1440.0 / systemDpi_;
}
void Win32Backend::WorkArea(double& left, double& top, double& width, double& height) const {
  // The primary monitor less the taskbar and the desktop's tool bars.
  RECT r{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) || r.right <= r.left || r.bottom <= r.top) {
    Backend::WorkArea(left, top, width, height);
    return;
  }
  left = r.left * TwipsPerPixelX();
  top = r.top * TwipsPerPixelY();
  width = (r.right - r.left) * TwipsPerPixelX();
  height = (r.bottom - r.top) * TwipsPerPixelY();
}

double Win32Backend::PictureScale() const {
  return systemDpi_ / 96.0;
}
double Win32Backend::ScreenWidthTwips() const {
  return GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX();
}
double Win32Backend::ScreenHeightTwips() const {
  return GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY();
}

// ---- windows

void Win32Backend::CreateWindow(int window, const FormLayout& layout,
                                const std::vector<int>& controls) {
  if (FindWin(window)) DestroyWindow(window);
  auto w = std::make_unique<NativeWindow>();
  w->handle = window;
  w->layout = layout;
  w->dpi = systemDpi_;
  if (layout.hasBackColor) {
    w->ownBrush.reset(CreateSolidBrush(ToColorRef(layout.backColor)));
    w->brush = w->ownBrush.get();
  } else {
    w->brush = GetSysColorBrush(COLOR_BTNFACE);
  }
  for (std::size_t i = 0; i < layout.controls.size(); ++i) {
    auto c = std::make_unique<NativeControl>();
    c->handle = i < controls.size() ? controls[i] : 0;
    c->window = window;
    c->index = static_cast<int>(i);
    c->layout = layout.controls[i];
    c->text = c->layout.caption;
    w->controls.push_back(std::move(c));
  }

  const bool tool = layout.border == BorderStyle::FixedToolWindow;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (layout.minButton) style |= WS_MINIMIZEBOX;
  if (layout.maxButton) style |= WS_MAXIMIZEBOX;
  const DWORD exStyle = tool ? WS_EX_TOOLWINDOW : 0;
  // A window kept out of the taskbar without being a tool window is owned by the hidden host.
  HWND owner = (!tool && !layout.showInTaskbar) ? host_ : nullptr;
  w->hwnd = CreateWindowExW(exStyle, kFormClass, Widen(layout.caption).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner, nullptr, instance_, this);
  if (!w->hwnd) return;
  SetWindowLongPtrW(w->hwnd, 0, window);
  w->dpi = GetDpiForWindow(w->hwnd);
  if (w->dpi == 0) w->dpi = systemDpi_;

  NativeWindow& ref = *w;
  windows_[window] = std::move(w);
  for (auto& c : ref.controls) {
    if (c->handle) controls_[c->handle] = c.get();
  }

  // Outer size from the client size; place the client corner, or centre the whole window.
  RECT r{0, 0, Px(layout.clientWidth, ref.dpi), Px(layout.clientHeight, ref.dpi)};
  AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, ref.dpi);
  const int outerW = r.right - r.left, outerH = r.bottom - r.top;
  int x = Px(layout.clientLeft, ref.dpi) + r.left;
  int y = Px(layout.clientTop, ref.dpi) + r.top;
  if (layout.centerOnScreen) {
    x = (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2;
  }
  SetWindowPos(ref.hwnd, nullptr, x, y, outerW, outerH, SWP_NOZORDER | SWP_NOACTIVATE);

  if (layout.icon) {
    HICON icon = IconFor(layout.icon);
    SendMessageW(ref.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(ref.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  CreateChildren(ref);
}

void Win32Backend::CreateChildren(NativeWindow& w) {
  bool previousWasOption = false;
  std::string previousContainer;
  for (auto& cp : w.controls) {
    NativeControl& c = *cp;
    const ControlLayout& l = c.layout;
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (l.kind) {
      case ControlKind::PictureBox:
        cls = kPictureClass;
        style |= WS_CLIPCHILDREN;
        if (l.border) exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::CheckBox:
        cls = L"BUTTON";
        style |= BS_3STATE | WS_TABSTOP;  // the runtime decides the state
        break;
      case ControlKind::OptionButton:
        cls = L"BUTTON";
        style |= BS_RADIOBUTTON | WS_TABSTOP;
        break;
      case ControlKind::Frame:
        cls = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      case ControlKind::Button:
        cls = L"BUTTON";
        style |= (l.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
        break;
      case ControlKind::Image:
        cls = L"STATIC";
        style |= SS_BITMAP;
        break;
      case ControlKind::Label:
      case ControlKind::Line:
      case ControlKind::Timer:
        break;  // painted by the parent, or the runtime's own
    }
    const bool option = l.kind == ControlKind::OptionButton;
    if (!cls) continue;
    // Arrow keys move within one run of option buttons of the same container.
    if (!(option && previousWasOption && previousContainer == l.container)) style |= WS_GROUP;
    previousWasOption = option;
    previousContainer = l.container;

    HWND parent = nullptr;
    ContainerOrigin(w, l.container, parent);
    const std::wstring caption = (l.kind == ControlKind::PictureBox) ? L"" : Widen(l.caption);
    c.hwnd = CreateWindowExW(exStyle, cls, caption.c_str(), style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstChildId + c.index)),
                             instance_, this);
    if (!c.hwnd) continue;
    if (l.kind == ControlKind::Frame) {
      SetWindowSubclass(c.hwnd, FrameProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    if (l.kind == ControlKind::PictureBox) {
      SetWindowLongPtrW(c.hwnd, 0, c.handle);
      if (l.picture) SetPictureBits(w, c, *l.picture);
    }
    if (l.kind == ControlKind::CheckBox || option) {
      const WPARAM state = l.value == 2 ? BST_INDETERMINATE : l.value ? BST_CHECKED : BST_UNCHECKED;
      SendMessageW(c.hwnd, BM_SETCHECK, state, 0);
    }
    // A picture drawn on demand waits for the window's first showing.
    if (l.kind == ControlKind::Image && l.picture) UpdateImage(w, c, *l.picture);
    if (!l.tooltip.empty()) {
      if (!w.tooltip) {
        w.tooltip = CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr, instance_, nullptr);
      }
      std::wstring tip = Widen(l.tooltip);
      TOOLINFOW ti{};
      ti.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every common-controls version
      ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      ti.hwnd = w.hwnd;
      ti.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
      ti.lpszText = tip.data();
      SendMessageW(w.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  // Frames lie beneath everything they frame, whatever the layout's order.
  for (auto& c : w.controls) {
    if (c->hwnd && c->layout.kind == ControlKind::Frame) {
      SetWindowPos(c->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  UpdateOptionTabStops(w);
  ApplyGeometry(w);
}

POINT Win32Backend::ContainerOrigin(const NativeWindow& w, const std::string& container,
                                    HWND& parent) const {
  // Twips of the container's inner origin within the native parent's client area.
  POINT origin{0, 0};
  parent = w.hwnd;
  ForEachContainer(w, container, [&](const NativeControl& found) {
    if (found.layout.kind == ControlKind::PictureBox) {
      parent = found.hwnd;  // painted inside the picture, relative to its inner area
      return false;
    }
    origin.x += found.layout.left;
    origin.y += found.layout.top;
    return true;
  });
  return origin;
}

bool Win32Backend::EffectivelyVisible(const NativeWindow& w, const NativeControl& c) const {
  bool visible = c.layout.visible;
  if (visible) {
    ForEachContainer(w, c.layout.container, [&](const NativeControl& found) {
      visible = found.layout.visible;
      return visible;
    });
  }
  return visible;
}

RECT Win32Backend::ControlRect(const NativeWindow& w, const NativeControl& c) const {
  HWND parent = nullptr;
  const POINT o = ContainerOrigin(w, c.layout.container, parent);
  const int x = Px(o.x + c.layout.left, w.dpi), y = Px(o.y + c.layout.top, w.dpi);
  return RECT{x, y, x + Px(c.layout.width, w.dpi) + c.growW,
              y + Px(c.layout.height, w.dpi) + c.growH};
}

namespace {

// The caption as the control draws it: an ampersand marks the access key and is not drawn.
std::wstring Drawn(const std::wstring& caption) {
  std::wstring out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

}  // namespace

void Win32Backend::FitCaption(NativeWindow& w, NativeControl& c) {
  c.growW = c.growH = 0;
  const ControlKind kind = c.layout.kind;
  const bool box = kind == ControlKind::CheckBox || kind == ControlKind::OptionButton;
  if (!c.hwnd || c.text.empty() ||
      !(box || kind == ControlKind::Frame || kind == ControlKind::Button)) {
    return;
  }
  HDC dc = GetDC(c.hwnd);
  if (!dc) return;
  const ScopedSelectObject font(dc, FontFor(w, c.layout.font));
  const std::wstring text = Drawn(Widen(c.text));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ReleaseDC(c.hwnd, dc);
  // What the control needs beside its text: the box and the gap after it, a frame's inset on
  // both sides of its caption, a button's edges; generous enough for Windows' and Wine's own.
  auto scaled = [&](int px96) { return MulDiv(px96, static_cast<int>(w.dpi), 96); };
  int beside = scaled(12);
  if (box) {
    beside = std::max(GetSystemMetricsForDpi(SM_CXMENUCHECK, w.dpi), scaled(13)) + scaled(6);
  } else if (kind == ControlKind::Frame) {
    beside = scaled(20);
  }
  const int width = Px(c.layout.width, w.dpi), height = Px(c.layout.height, w.dpi);
  // A caption that does not fit makes its control wider (to the right) and, for a check box or
  // option button, taller (downwards); a frame's caption sits in its top edge.
  c.growW = std::max(0, static_cast<int>(extent.cx) + beside - width);
  if (box) c.growH = std::max(0, static_cast<int>(extent.cy) + scaled(2) - height);
}

void Win32Backend::ApplyGeometry(NativeWindow& w) {
  for (auto& cp : w.controls) {
    NativeControl& c = *cp;
    if (!c.hwnd) continue;
    FitCaption(w, c);
    const RECT r = ControlRect(w, c);
    SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.layout.kind != ControlKind::PictureBox && c.layout.kind != ControlKind::Image) {
      SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(w, c.layout.font)), FALSE);
    }
    ShowWindow(c.hwnd, EffectivelyVisible(w, c) ? SW_SHOWNA : SW_HIDE);
  }
  InvalidateRect(w.hwnd, nullptr, TRUE);
}

HFONT Win32Backend::FontFor(const NativeWindow& w, const FontSpec& spec, bool forceBold) {
  // A control without a face of its own takes the window's font.
  FontSpec f = spec.face.empty() ? w.layout.font : spec;
  const bool bold = spec.bold || forceBold || (spec.face.empty() && w.layout.font.bold);
  const std::wstring key = Widen(f.face) + L"|" + std::to_wstring(f.points) + L"|" +
                           (bold ? L"b" : L"n") + L"|" + std::to_wstring(f.charset) + L"|" +
                           std::to_wstring(w.dpi);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  HFONT font = nullptr;
  if (f.face.empty()) {
    // The toolkit's default: the system's message font at this DPI.
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, w.dpi)) {
      if (bold) ncm.lfMessageFont.lfWeight = FW_BOLD;
      font = CreateFontIndirectW(&ncm.lfMessageFont);
    }
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  } else {
    const double points = f.points > 0 ? f.points : 8.25;
    font = CreateFontW(-static_cast<int>(std::lround(points * w.dpi / 72.0)), 0, 0, 0,
                       bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       static_cast<DWORD>(f.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(f.face).c_str());
  }
  fonts_[key].reset(font);
  return font;
}

COLORREF Win32Backend::BackgroundOf(const NativeWindow& w) const {
  return w.layout.hasBackColor ? ToColorRef(w.layout.backColor) : GetSysColor(COLOR_BTNFACE);
}

void Win32Backend::DestroyWindow(int window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  std::unique_ptr<NativeWindow> w = std::move(it->second);
  windows_.erase(it);
  for (auto& c : w->controls) {
    if (c->handle) controls_.erase(c->handle);
  }
  // Messages that arrive while it goes find no window of ours and take the default path.
  if (w->tooltip) ::DestroyWindow(w->tooltip);
  if (w->hwnd) ::DestroyWindow(w->hwnd);
  // The window's brush and its images go with it, now that nothing draws with them.
}

void Win32Backend::SetVisible(int window, bool visible) {
  NativeWindow* w = FindWin(window);
  if (!w) return;
  if (visible && IsIconic(w->hwnd)) {
    // Minimised: showing means the window itself, restored and in front.
    ShowWindow(w->hwnd, SW_RESTORE);
    TakeForeground(w->hwnd);
    BroughtForward(w->hwnd);
    return;
  }
  if (visible && IsWindowVisible(w->hwnd)) {
    // Shown already (a topmost call shows without activating): showing again brings it forward.
    TakeForeground(w->hwnd);
    BroughtForward(w->hwnd);
    return;
  }
  ShowWindow(w->hwnd, visible ? SW_SHOW : SW_HIDE);
  if (visible) BroughtForward(w->hwnd);
}

void Win32Backend::SetCaption(int window, const std::string& text) {
  if (NativeWindow* w = FindWin(window)) {
    w->layout.caption = text;
    SetWindowTextW(w->hwnd, Widen(text).c_str());
  }
}

void Win32Backend::MoveWindow(int window, double leftTwips, double topTwips) {
  NativeWindow* w = FindWin(window);
  if (!w) return;
  SetWindowPos(w->hwnd, nullptr, static_cast<int>(std::lround(leftTwips / TwipsPerPixelX())),
               static_cast<int>(std::lround(topTwips / TwipsPerPixelY())), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::WindowRect(int window, double& left, double& top, double& width,
                              double& height) const {
  left = top = width = height = 0;
  NativeWindow* w = FindWin(window);
  RECT r{};
  if (!w || !GetWindowRect(w->hwnd, &r)) return;
  left = r.left * TwipsPerPixelX();
  top = r.top * TwipsPerPixelY();
  width = (r.right - r.left) * TwipsPerPixelX();
  height = (r.bottom - r.top) * TwipsPerPixelY();
}

void Win32Backend::SetTopmost(int window) {
  if (NativeWindow* w = FindWin(window)) {
    SetWindowPos(w->hwnd, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

// ---- controls

void Win32Backend::SetValue(int control, int value) {
  NativeControl* c = FindControl(control);
  if (!c || !c->hwnd) return;
  WPARAM state = value == 2 ? BST_INDETERMINATE : value ? BST_CHECKED : BST_UNCHECKED;
  if (c->layout.kind == ControlKind::OptionButton) state = value ? BST_CHECKED : BST_UNCHECKED;
  SendMessageW(c->hwnd, BM_SETCHECK, state, 0);
  if (c->layout.kind == ControlKind::OptionButton) {
    if (NativeWindow* w = FindWin(c->window)) UpdateOptionTabStops(*w);
  }
}

void Win32Backend::SetAccessibleText(int handle, const std::string& name,
                                     const std::string& description) {
  HWND hwnd = nullptr;
  if (NativeWindow* w = FindWin(handle)) {
    hwnd = w->hwnd;
  } else if (NativeControl* c = FindControl(handle)) {
    hwnd = c->hwnd;
    // A picture box shows no text, so its window text can carry the name: every screen reader
    // reads that, with or without the annotation service.
    if (hwnd && c->layout.kind == ControlKind::PictureBox) {
      const std::wstring wide = Widen(name);
      wchar_t now[128] = {};
      GetWindowTextW(hwnd, now, 128);
      if (wide != now) SetWindowTextW(hwnd, wide.c_str());
    }
  }
  if (hwnd) accessibleNames_.Set(hwnd, name, description);
}

void Win32Backend::SetText(int control, const std::string& text) {
  NativeControl* c = FindControl(control);
  if (!c) return;
  c->text = text;
  if (c->hwnd) {
    SetWindowTextW(c->hwnd, Widen(text).c_str());
    if (NativeWindow* w = FindWin(c->window)) {
      FitCaption(*w, *c);
      const RECT r = ControlRect(*w, *c);
      SetWindowPos(c->hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    return;
  }
  NativeWindow* w = FindWin(c->window);
  if (!w) return;
  HWND parent = nullptr;
  ContainerOrigin(*w, c->layout.container, parent);
  const RECT r = ControlRect(*w, *c);
  InvalidateRect(parent, &r, FALSE);
}

// ---- timers, pump, message box, foreground

void Win32Backend::TakeForeground(HWND hwnd) {
  // Wine asks the X server for the keyboard with the time of this thread's last posted or
  // input message. When another program took the keyboard after that message (the shell does
  // when a window of ours closes), the server ignores the older request: the window comes to
  // the foreground but the keys go on reaching the other program, which drops them. A message
  // of our own, taken now, makes that time the present.
  if (PostMessageW(host_, kInputTime, 0, 0)) {
    MSG msg{};
    PeekMessageW(&msg, host_, kInputTime, kInputTime, PM_REMOVE);
  }
  if (hwnd) SetForegroundWindow(hwnd);
}

void Win32Backend::StartTimer(int timer, int intervalMs) {
  if (intervalMs <= 0) {
    StopTimer(timer);
    return;
  }
  SetTimer(host_, static_cast<UINT_PTR>(timer), static_cast<UINT>(intervalMs), nullptr);
}

void Win32Backend::StopTimer(int timer) {
  KillTimer(host_, static_cast<UINT_PTR>(timer));
}

void Win32Backend::PumpEvents() {
  // A tick may pump while the tray menu or a message box is open: their input stays queued
  // for their own loop, or a key pressed in the menu would be lost.
  const UINT take =
      modalLoops_ > 0 ? PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE : PM_REMOVE;
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, take)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns it
      return;
    }
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void Win32Backend::MessageBox(const std::string& text, const std::string& title) {
  TakeForeground(nullptr);  // the box takes the foreground itself
  ++modalLoops_;
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(),
              MB_OK | MB_SETFOREGROUND | MB_TASKMODAL);
  --modalLoops_;
}

HICON Win32Backend::IconFor(const Canvas* picture) {
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return nullptr;
  // At the shell's small-icon size, like the tray's.
  const int size = tray_.IconSize();
  auto it = icons_.find(picture);
  if (it != icons_.end() && it->second.version == picture->Version() && it->second.size == size) {
    return it->second.icon;
  }
  HICON icon = MakeIcon(picture, size);
  if (it != icons_.end()) DestroyIcon(it->second.icon);
  icons_[picture] = CachedIcon{icon, picture->Version(), size};
  return icon;
}

bool Win32Backend::NotifyIcon(TrayOp op, const TrayIconData& data) {
  return tray_.NotifyIcon(op, data);
}

void Win32Backend::End() {
  if (endAction_) {
    endAction_();
    return;
  }
  ExitProcess(0);
}

}  // namespace vel::win32
