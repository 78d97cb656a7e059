// Window procedures: the native messages of the host, form and picture windows become the
// runtime's events.
#include "toolkit/win32/win32_private.h"

#include <windowsx.h>

namespace vel::win32 {

// The end of the session reaches every top-level window: the hidden host always, the forms
// when they exist. Whichever hears it first saves; the runtime runs the end only once.
bool Win32Backend::OnSessionMessage(UINT msg, WPARAM wp, LRESULT& result) {
  if (msg == WM_QUERYENDSESSION) {
    // Asked whether the session may end: always yes, at once. Nothing is saved here, as the
    // end may still be called off; holding up the answer would hold up the user's logoff.
    result = TRUE;
    return true;
  }
  if (msg == WM_ENDSESSION) {
    // The session ends (wParam TRUE) and the process may be ended as soon as this returns:
    // the settings are saved and the icon removed before. FALSE: it was called off.
    if (wp && events_) events_->OnSessionEnd();
    result = 0;
    return true;
  }
  return false;
}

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
  if (LRESULT r = 0; OnSessionMessage(msg, wp, r)) return r;
  if (msg == WM_TIMER) {
    if (events_) events_->OnTimer(static_cast<int>(wp));
    return 0;
  }
  if (msg == WM_CLOSE) return 0;  // only Exit ends the program
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Backend::OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  NativeWindow* w = WindowOf(hwnd);
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  const int window = w->handle;
  if (LRESULT r = 0; OnSessionMessage(msg, wp, r)) return r;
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
    case WM_SHOWWINDOW:
      // Pictures drawn on demand are made when their window is first shown, however shown.
      if (wp) {
        for (const auto& c : w->controls) {
          if (c->layout.kind == ControlKind::Image && c->layout.drawPicture && !c->bitmap) {
            UpdateImage(*w, *c, *c->layout.Picture());
          }
        }
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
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
      // Pictures repeat their pixels by the new DPI's factor.
      for (const auto& c : w->controls) {
        if (c->layout.kind == ControlKind::Image && (c->layout.picture || c->bitmap)) {
          UpdateImage(*w, *c, *c->layout.Picture());
        }
      }
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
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
}  // namespace vel::win32
