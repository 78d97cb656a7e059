// What Qt does not say about an X11 desktop: the XEmbed tray's selection, the frame a window
// manager will put around a window before it is shown, and the taskbar and pager hints. Every
// call does nothing (or answers "none") when the program does not run on X11.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <functional>

class QWidget;

namespace vel::qt::x11 {

bool Running();  // the program talks to an X server

// The window that owns the XEmbed tray selection of our screen, 0 when no tray is there.
std::uint32_t TrayOwner();

// Calls back whenever an XEmbed tray appeared (true: a tray announces itself to all clients) or
// may have gone (false: the window that owned the selection ended).
class TrayWatch : public QAbstractNativeEventFilter {
 public:
  explicit TrayWatch(std::function<void(bool appeared)> changed);
  ~TrayWatch() override;
  TrayWatch(const TrayWatch&) = delete;
  TrayWatch& operator=(const TrayWatch&) = delete;
  // Follows the current owner, so that its end is noticed.
  void Follow(std::uint32_t owner);
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  std::function<void(bool)> changed_;
  std::uint32_t owner_ = 0;
};

// The frame the window manager will draw around the window, asked before the window is first
// shown (the window gets its native handle here). Empty without a window manager that answers.
QMargins FrameExtents(QWidget* window);

// Keeps the window out of taskbars and pagers; for a window that is not shown (the manager
// reads the state when the window is mapped).
void SkipTaskbarAndPager(QWidget* window);

// The X screen's size in device pixels (empty without X).
QSize RootSize();

// Puts the client area's corner at a point in device pixels (Qt's own pixels cannot name each
// of them at a scale that is not whole).
void MoveClient(QWidget* window, QPoint device);

// Asks the manager to show a window the program shows but the manager has hidden (the
// desktop's "show desktop" does that behind the program's back), as a pager would.
void BringBack(QWidget* window);

// Whether the window manager offers minimising to every ordinary window whatever its Motif
// hints say (openbox does, by design); there only a window's type takes the button away.
bool ManagerIgnoresMotifButtons();

// Marks a window as a torn-off toolbar, the one kind of window openbox offers neither
// minimising nor maximising (it ignores the Motif hints that say so). openbox reads the type
// only when it takes a window on, so the mark must be there before the window is mapped.
void ToolbarType(QWidget* window);

// Holds the X server for this connection alone while it lives: other clients (the window
// manager) see the properties changed meanwhile only as they end up. For Qt rewriting a shown
// window's type, which the program then marks again: the manager must never read the rewrite.
class ServerGrab {
 public:
  ServerGrab();
  ~ServerGrab();
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;
};

}  // namespace vel::qt::x11
