#include "toolkit/win32/win32_backend.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace vel {
namespace {

constexpr wchar_t kHostClass[] = L"VelmoraHost";
constexpr wchar_t kFormClass[] = L"VelmoraForm";
constexpr wchar_t kPictureClass[] = L"VelmoraPicture";

// Twips to pixels at a DPI (1440 twips per inch).
int Px(double twips, UINT dpi) {
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

COLORREF ToColorRef(Rgb c) {
  return RGB(c.r, c.g, c.b);
}

// Canvas pixels (0xAARRGGBB) over a background, as opaque 0x00RRGGBB for a 32-bit DIB.
std::uint32_t Over(std::uint32_t argb, COLORREF back) {
  const std::uint32_t a = argb >> 24;
  if (a == 0xFF) return argb & 0xFFFFFF;
  const std::uint32_t br = GetRValue(back), bg = GetGValue(back), bb = GetBValue(back);
  auto mix = [a](std::uint32_t fg, std::uint32_t bgc) { return (fg * a + bgc * (255 - a)) / 255; };
  return (mix((argb >> 16) & 0xFF, br) << 16) | (mix((argb >> 8) & 0xFF, bg) << 8) |
         mix(argb & 0xFF, bb);
}

BITMAPINFO TopDownInfo(int width, int height, WORD bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = bits;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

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

// Windows store the backend in GWLP_USERDATA (set at WM_NCCREATE) and their runtime handle in
// the extra slot.
Win32Backend* BackendOf(HWND hwnd) {
  return reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}
void Attach(HWND hwnd, LPARAM lp) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
}
int HandleOf(HWND hwnd) {
  return static_cast<int>(GetWindowLongPtrW(hwnd, 0));
}

}  // namespace

struct Win32Backend::NativeControl {
  int handle = 0;
  int window = 0;
  int index = 0;
  ControlLayout layout;
  HWND hwnd = nullptr;                // native child; none for labels, lines and timers
  std::string text;                   // label caption
  std::vector<std::uint32_t> pixels;  // picture box content, opaque 0x00RRGGBB
  int pw = 0, ph = 0;
  HBITMAP bitmap = nullptr;  // image content
};

struct Win32Backend::NativeWindow {
  int handle = 0;
  HWND hwnd = nullptr;
  FormLayout layout;
  UINT dpi = 96;
  HBRUSH brush = nullptr;  // owned when the layout gives a colour
  bool ownBrush = false;
  HWND tooltip = nullptr;
  std::vector<std::unique_ptr<NativeControl>> controls;
};

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  RegisterClassOnce(instance_, kHostClass, HostProc, nullptr);
  RegisterClassOnce(instance_, kFormClass, FormProc, nullptr);
  RegisterClassOnce(instance_, kPictureClass, PictureProc, nullptr);
  systemDpi_ = GetDpiForSystem();
  if (systemDpi_ == 0) systemDpi_ = 96;
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
  // A hidden top-level window (not message-only): the shell broadcasts "TaskbarCreated" to
  // top-level windows, and the tray menu needs a window that can be brought to the foreground.
  host_ = CreateWindowExW(WS_EX_TOOLWINDOW, kHostClass, L"Velmora", WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, instance_, this);
  // Windows 10 and later would otherwise filter the broadcast for a process of another level.
  ChangeWindowMessageFilterEx(host_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
}

Win32Backend::~Win32Backend() {
  if (trayAdded_) {
    NOTIFYICONDATAW nid = TrayRecord();
    Shell(NIM_DELETE, nid);
  }
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  if (host_) ::DestroyWindow(host_);
  for (auto& [canvas, cached] : icons_) DestroyIcon(cached.icon);
  for (auto& [key, font] : fonts_) DeleteObject(font);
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
  if (!WindowOf(root)) return false;
  return IsDialogMessageW(root, &msg) != FALSE;
}

// ---- lookup

Win32Backend::NativeWindow* Win32Backend::FindWin(int window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

Win32Backend::NativeWindow* Win32Backend::WindowOf(HWND hwnd) const {
  if (!hwnd || BackendOf(hwnd) != this) return nullptr;
  NativeWindow* w = FindWin(HandleOf(hwnd));
  return (w && w->hwnd == hwnd) ? w : nullptr;
}

Win32Backend::NativeControl* Win32Backend::FindControl(int control) const {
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

// ---- screen facts

double Win32Backend::TwipsPerPixelX() const {
  return 1440.0 / systemDpi_;
}
double Win32Backend::TwipsPerPixelY() const {
  return 1440.0 / systemDpi_;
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
    w->brush = CreateSolidBrush(ToColorRef(layout.backColor));
    w->ownBrush = true;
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
  ApplyGeometry(w);
}

POINT Win32Backend::ContainerOrigin(const NativeWindow& w, const std::string& container,
                                    HWND& parent) const {
  // Twips of the container's inner origin within the native parent's client area.
  POINT origin{0, 0};
  parent = w.hwnd;
  std::string name = container;
  for (int depth = 0; !name.empty() && depth < 16; ++depth) {
    const NativeControl* found = nullptr;
    for (auto& c : w.controls) {
      if (c->layout.name == name) found = c.get();
    }
    if (!found) break;
    if (found->layout.kind == ControlKind::PictureBox) {
      parent = found->hwnd;  // painted inside the picture, relative to its inner area
      break;
    }
    origin.x += found->layout.left;
    origin.y += found->layout.top;
    name = found->layout.container;
  }
  return origin;
}

bool Win32Backend::EffectivelyVisible(const NativeWindow& w, const NativeControl& c) const {
  if (!c.layout.visible) return false;
  std::string name = c.layout.container;
  for (int depth = 0; !name.empty() && depth < 16; ++depth) {
    const NativeControl* found = nullptr;
    for (auto& o : w.controls) {
      if (o->layout.name == name) found = o.get();
    }
    if (!found) break;
    if (!found->layout.visible) return false;
    name = found->layout.container;
  }
  return true;
}

RECT Win32Backend::ControlRect(const NativeWindow& w, const NativeControl& c) const {
  HWND parent = nullptr;
  const POINT o = ContainerOrigin(w, c.layout.container, parent);
  const int x = Px(o.x + c.layout.left, w.dpi), y = Px(o.y + c.layout.top, w.dpi);
  return RECT{x, y, x + Px(c.layout.width, w.dpi), y + Px(c.layout.height, w.dpi)};
}

void Win32Backend::ApplyGeometry(NativeWindow& w) {
  for (auto& cp : w.controls) {
    NativeControl& c = *cp;
    if (!c.hwnd) continue;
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
  if (it != fonts_.end()) return it->second;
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
  fonts_[key] = font;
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
  for (auto& c : w->controls) {
    if (c->bitmap) DeleteObject(c->bitmap);
  }
  if (w->ownBrush) DeleteObject(w->brush);
}

void Win32Backend::SetVisible(int window, bool visible) {
  NativeWindow* w = FindWin(window);
  if (!w) return;
  if (visible && IsWindowVisible(w->hwnd)) {
    // Shown already (a topmost call shows without activating): showing again brings it forward.
    SetForegroundWindow(w->hwnd);
    return;
  }
  ShowWindow(w->hwnd, visible ? SW_SHOW : SW_HIDE);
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
}

void Win32Backend::SetText(int control, const std::string& text) {
  NativeControl* c = FindControl(control);
  if (!c) return;
  c->text = text;
  if (c->hwnd) {
    SetWindowTextW(c->hwnd, Widen(text).c_str());
    return;
  }
  NativeWindow* w = FindWin(c->window);
  if (!w) return;
  HWND parent = nullptr;
  ContainerOrigin(*w, c->layout.container, parent);
  const RECT r = ControlRect(*w, *c);
  InvalidateRect(parent, &r, FALSE);
}

void Win32Backend::SetPictureBits(NativeWindow& w, NativeControl& c, const Canvas& picture) {
  const COLORREF back = c.layout.hasBackColor ? ToColorRef(c.layout.backColor) : BackgroundOf(w);
  c.pw = picture.Width();
  c.ph = picture.Height();
  const auto& argb = picture.Argb();
  c.pixels.resize(argb.size());
  for (std::size_t i = 0; i < argb.size(); ++i) c.pixels[i] = Over(argb[i], back);
}

void Win32Backend::UpdateImage(NativeWindow& w, NativeControl& c, const Canvas& picture) {
  // 24-bit on purpose: a 32-bit bitmap makes the static control keep a copy of its own.
  const int width = picture.Width(), height = picture.Height();
  if (width <= 0 || height <= 0) return;
  BITMAPINFO bi = TopDownInfo(width, height, 24);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return;
  const COLORREF back = BackgroundOf(w);
  const int stride = ((width * 3 + 3) / 4) * 4;
  auto* row = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < height; ++y, row += stride) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = Over(picture.PixelArgb(x, y), back);
      row[x * 3 + 0] = static_cast<std::uint8_t>(p & 0xFF);
      row[x * 3 + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
    }
  }
  auto old = reinterpret_cast<HBITMAP>(
      SendMessageW(c.hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)));
  if (old && old != bmp) DeleteObject(old);
  c.bitmap = bmp;
  // The static control sizes itself to the bitmap; the layout's box wins (and clips).
  const RECT r = ControlRect(w, c);
  SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::Repaint(int control, const Canvas& picture) {
  NativeControl* c = FindControl(control);
  if (!c || !c->hwnd) return;
  NativeWindow* w = FindWin(c->window);
  if (!w) return;
  if (c->layout.kind == ControlKind::Image) {
    UpdateImage(*w, *c, picture);
    return;
  }
  SetPictureBits(*w, *c, picture);
  InvalidateRect(c->hwnd, nullptr, FALSE);
}

// ---- painting

void Win32Backend::PaintPainted(const NativeWindow& w, HDC dc, HWND parent) {
  for (const auto& cp : w.controls) {
    const NativeControl& c = *cp;
    if (c.layout.kind != ControlKind::Label && c.layout.kind != ControlKind::Line) continue;
    HWND owner = nullptr;
    const POINT o = ContainerOrigin(w, c.layout.container, owner);
    if (owner != parent || !EffectivelyVisible(w, c)) continue;
    if (c.layout.kind == ControlKind::Line) {
      const int width =
          std::max(1, static_cast<int>(std::lround(c.layout.lineWidth * w.dpi / 96.0)));
      HPEN pen = CreatePen(PS_SOLID, width, ToColorRef(c.layout.foreColor));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, Px(o.x + c.layout.left, w.dpi), Px(o.y + c.layout.top, w.dpi), nullptr);
      LineTo(dc, Px(o.x + c.layout.width, w.dpi), Px(o.y + c.layout.height, w.dpi));
      SelectObject(dc, old);
      DeleteObject(pen);
      continue;
    }
    RECT r = ControlRect(w, c);
    if (!c.layout.transparent) {
      const COLORREF back =
          c.layout.hasBackColor ? ToColorRef(c.layout.backColor) : BackgroundOf(w);
      HBRUSH brush = CreateSolidBrush(back);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
    HGDIOBJ oldFont = SelectObject(dc, FontFor(w, c.layout.font, c.layout.font.bold));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(c.layout.foreColor));
    const std::wstring text = Widen(c.text);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_NOPREFIX | DT_WORDBREAK | (c.layout.centered ? DT_CENTER : DT_LEFT));
    SelectObject(dc, oldFont);
  }
}

void Win32Backend::PaintWindow(NativeWindow& w, HDC dc) {
  RECT client{};
  GetClientRect(w.hwnd, &client);
  // Drawn off screen first, so labels over a repainted background never flicker.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
  HGDIOBJ old = SelectObject(mem, bmp);
  FillRect(mem, &client, w.brush);
  PaintPainted(w, mem, w.hwnd);
  BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void Win32Backend::PaintPicture(NativeWindow& w, NativeControl& c, HDC dc) {
  RECT client{};
  GetClientRect(c.hwnd, &client);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
  HGDIOBJ old = SelectObject(mem, bmp);
  const COLORREF back = c.layout.hasBackColor ? ToColorRef(c.layout.backColor) : RGB(0, 0, 0);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(mem, &client, brush);
  DeleteObject(brush);
  if (c.pw > 0 && c.ph > 0 && c.pixels.size() == static_cast<std::size_t>(c.pw) * c.ph) {
    BITMAPINFO bi = TopDownInfo(c.pw, c.ph, 32);
    if (c.pw == client.right && c.ph == client.bottom) {
      SetDIBitsToDevice(mem, 0, 0, c.pw, c.ph, 0, 0, 0, c.ph, c.pixels.data(), &bi, DIB_RGB_COLORS);
    } else if (c.layout.picture && !c.layout.userScale && c.pw <= client.right &&
               c.ph <= client.bottom) {
      // A held picture (an icon) shows at its own size in the corner.
      SetDIBitsToDevice(mem, 0, 0, c.pw, c.ph, 0, 0, 0, c.ph, c.pixels.data(), &bi, DIB_RGB_COLORS);
    } else {
      // The window's DPI changed since the runtime sized the picture: stretch to fit.
      SetStretchBltMode(mem, COLORONCOLOR);
      StretchDIBits(mem, 0, 0, client.right, client.bottom, 0, 0, c.pw, c.ph, c.pixels.data(), &bi,
                    DIB_RGB_COLORS, SRCCOPY);
    }
  }
  PaintPainted(w, mem, c.hwnd);
  BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

int Win32Backend::LabelAt(const NativeWindow& w, HWND parent, POINT p) const {
  int hit = 0;
  for (const auto& cp : w.controls) {
    const NativeControl& c = *cp;
    if (c.layout.kind != ControlKind::Label || !EffectivelyVisible(w, c)) continue;
    HWND owner = nullptr;
    ContainerOrigin(w, c.layout.container, owner);
    const RECT r = ControlRect(w, c);
    if (owner == parent && PtInRect(&r, p)) hit = c.handle;  // the last painted is on top
  }
  return hit;
}

// ---- window procedures

LRESULT CALLBACK Win32Backend::HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) Attach(hwnd, lp);
  Win32Backend* self = BackendOf(hwnd);
  return self ? self->OnHostMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Win32Backend::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) Attach(hwnd, lp);
  Win32Backend* self = BackendOf(hwnd);
  return self ? self->OnFormMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Win32Backend::PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) Attach(hwnd, lp);
  Win32Backend* self = BackendOf(hwnd);
  return self ? self->OnPictureMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

// A group box paints only its line and caption, and the form does not paint beneath its
// children: without this the inside of every frame would stay unpainted (black).
LRESULT CALLBACK Win32Backend::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR data) {
  if (msg == WM_ERASEBKGND) {
    auto* self = reinterpret_cast<Win32Backend*>(data);
    if (NativeWindow* w = self->WindowOf(GetAncestor(hwnd, GA_ROOT))) {
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, w->brush);
      return 1;
    }
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, FrameProc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT Win32Backend::OnHostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    if (wp == kTrayRetryTimer) {
      TrayAdd();
    } else if (events_) {
      events_->OnTimer(static_cast<int>(wp));
    }
    return 0;
  }
  if (msg == kTrayCallback) {
    // The mouse message arrives in lParam; the runtime wants it as a mouse-move X in twips.
    if (events_) events_->OnMouseMove(tray_.hWnd, LOWORD(lp) * TwipsPerPixelX());
    return 0;
  }
  if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
    // The taskbar was (re)made: our icon is gone from it. Add it again with the latest record.
    if (trayAdded_ || trayPending_) {
      trayAdded_ = false;
      if (!TrayAdd()) TrayRetryLater();
    }
    return 0;
  }
  if (msg == WM_CLOSE) return 0;  // only Exit ends the program
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Backend::OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  NativeWindow* w = WindowOf(hwnd);
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  const int window = w->handle;
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      int target = 0;
      if (id == IDOK || id == IDCANCEL) {
        // Enter and Esc, through IsDialogMessage: the default and the cancel button.
        for (auto& c : w->controls) {
          if (c->layout.kind == ControlKind::Button && EffectivelyVisible(*w, *c) &&
              (id == IDOK ? c->layout.isDefault : c->layout.isCancel)) {
            target = c->handle;
          }
        }
      } else if (HIWORD(wp) == BN_CLICKED && id >= kFirstChildId &&
                 id - kFirstChildId < static_cast<int>(w->controls.size())) {
        target = w->controls[id - kFirstChildId]->handle;
      }
      if (target && events_) events_->OnClick(target);  // may destroy this window
      return 0;
    }
    case WM_CLOSE:
      if (events_) events_->OnCloseRequest(window);  // the runtime decides; never destroyed here
      return 0;
    case WM_ACTIVATE: {
      const LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
      if (LOWORD(wp) != WA_INACTIVE) {
        // Like a dialog: the keyboard goes to the default button when the window is activated
        // from outside, so Enter and Esc work at once (the about window).
        HWND focus = GetFocus();
        if (!focus || focus == hwnd || !IsChild(hwnd, focus)) {
          for (auto& c : w->controls) {
            if (c->layout.kind == ControlKind::Button && c->layout.isDefault && c->hwnd &&
                EffectivelyVisible(*w, *c)) {
              SetFocus(c->hwnd);
              break;
            }
          }
        }
        if (events_) events_->OnActivate(window);
      }
      return r;
    }
    case WM_GETMINMAXINFO: {
      // The layouts decide the size: a meter narrower than the system's smallest captioned
      // window (the bars are about 63 pixels) keeps its own width.
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      mmi->ptMinTrackSize = POINT{1, 1};
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintWindow(*w, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintWindow(*w, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetBkColor(dc, BackgroundOf(*w));
      return reinterpret_cast<LRESULT>(w->brush);
    }
    case WM_LBUTTONUP: {
      const int label = LabelAt(*w, hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (label && events_) events_->OnClick(label);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: take the suggested size and lay out again.
      w->dpi = HIWORD(wp);
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyGeometry(*w);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT Win32Backend::OnPictureMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  NativeControl* c = FindControl(HandleOf(hwnd));
  NativeWindow* w = c ? FindWin(c->window) : nullptr;
  if (!c || !w || c->hwnd != hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPicture(*w, *c, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintPicture(*w, *c, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_LBUTTONUP: {
      int target = LabelAt(*w, hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (!target) target = c->handle;
      if (events_) events_->OnClick(target);
      return 0;
    }
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Controls placed inside a picture report to the form like all others.
      return SendMessageW(w->hwnd, msg, wp, lp);
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// ---- timers, pump, dialogs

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
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(),
              MB_OK | MB_SETFOREGROUND | MB_TASKMODAL);
}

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
  SetForegroundWindow(host_);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
      at.y, 0, host_, nullptr));
  PostMessageW(host_, WM_NULL, 0, 0);
  ShowWindow(host_, SW_HIDE);
  DestroyMenu(popup);
  return chosen < names.size() ? names[chosen] : std::string();
}

// ---- the notification icon

HICON Win32Backend::IconFor(const Canvas* picture) {
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return nullptr;
  auto it = icons_.find(picture);
  if (it != icons_.end() && it->second.version == picture->Version()) return it->second.icon;
  const int w = picture->Width(), h = picture->Height();
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = w;
  bi.bV5Height = -h;
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  if (!color) return nullptr;
  std::memcpy(bits, picture->Argb().data(), static_cast<std::size_t>(w) * h * 4);
  // The mask marks the transparent pixels; word-aligned rows of one bit per pixel.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!picture->Opaque(x, y))
        mask[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  HBITMAP monochrome = CreateBitmap(w, h, 1, 1, mask.data());
  ICONINFO info{TRUE, 0, 0, monochrome, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(monochrome);
  if (it != icons_.end()) DestroyIcon(it->second.icon);
  icons_[picture] = CachedIcon{icon, picture->Version()};
  return icon;
}

NOTIFYICONDATAW Win32Backend::TrayRecord() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  nid.hWnd = host_;
  nid.uID = tray_.uID;
  nid.uFlags = tray_.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
  nid.uCallbackMessage = kTrayCallback;
  nid.hIcon = IconFor(tray_.hIcon);
  // The runtime's tip is NUL-ended and padded; only the text before the NUL is shown.
  const std::size_t len = strnlen(tray_.szTip.data(), tray_.szTip.size());
  const std::wstring tip = Widen(std::string_view(tray_.szTip.data(), len));
  const std::size_t n = std::min(tip.size(), std::size(nid.szTip) - 1);
  std::copy_n(tip.begin(), n, nid.szTip);
  nid.szTip[n] = L'\0';
  return nid;
}

bool Win32Backend::Shell(DWORD message, NOTIFYICONDATAW& nid) {
  if (shell_) return shell_(message, nid);
  return Shell_NotifyIconW(message, &nid) != FALSE;
}

bool Win32Backend::TrayAdd() {
  NOTIFYICONDATAW nid = TrayRecord();
  // An icon that is still there (a late TaskbarCreated, a double add) takes a modify instead.
  if (Shell(NIM_ADD, nid) || Shell(NIM_MODIFY, nid)) {
    trayAdded_ = true;
    trayPending_ = false;
    KillTimer(host_, kTrayRetryTimer);
    return true;
  }
  return false;
}

void Win32Backend::TrayRetryLater() {
  trayPending_ = true;
  SetTimer(host_, kTrayRetryTimer, trayRetryMs_, nullptr);
}

bool Win32Backend::NotifyIcon(TrayOp op, const TrayIconData& data) {
  tray_ = data;
  switch (op) {
    case TrayOp::Add:
      if (TrayAdd()) return true;
      // No taskbar yet (started with the session): try again until it is there.
      TrayRetryLater();
      return false;
    case TrayOp::Modify: {
      if (!trayAdded_) return false;  // kept in tray_; the pending add shows it
      NOTIFYICONDATAW nid = TrayRecord();
      return Shell(NIM_MODIFY, nid);
    }
    case TrayOp::Delete: {
      KillTimer(host_, kTrayRetryTimer);
      trayPending_ = false;
      if (!trayAdded_) return false;
      trayAdded_ = false;
      NOTIFYICONDATAW nid = TrayRecord();
      return Shell(NIM_DELETE, nid);
    }
  }
  return false;
}

void Win32Backend::End() {
  if (endAction_) {
    endAction_();
    return;
  }
  ExitProcess(0);
}

}  // namespace vel
