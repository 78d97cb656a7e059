/*
 * Simulates a windowing back end in memory, so a program can run with nothing drawn. Calls from
 * the program change window, control, timer and tray records and mostly leave a line in the log.
 * Traffic the other way starts as closures in one queue, and Deliver runs them, calling the
 * BackendEvents sink. Advance and PumpEvents alternate between draining that queue and firing one
 * due timer, so whatever a tick queues is handled before the next tick. Destroyed windows and
 * controls keep their records but are marked dead, which makes later calls on them do nothing.
 * After End, neither queued events nor timers run.
 */
#include "toolkit/headless/headless_backend.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace vel {

namespace {

// Uses the stream's default format, so whole values carry no decimals (1500.0 gives "1500") and at
// most six significant digits are kept. Move entries in the log depend on this form.
std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Depth-first search that compares an item before its submenu, so the first match in display order
// wins when names repeat. The name of the root menu itself is not compared. The result points into
// the given menu and is valid only as long as that menu is.
const MenuItem* FindItem(const MenuItem& menu, const std::string& name) {
  for (const MenuItem& item : menu.items) {
    if (item.name == name) return &item;
    if (const MenuItem* found = FindItem(item, name)) return found;
  }
  return nullptr;
}

}  // namespace

void HeadlessBackend::SetScreen(int widthPx, int heightPx, double twipsPerPixelX,
                                double twipsPerPixelY) {
  screenW_ = widthPx;
  screenH_ = heightPx;
  tppX_ = twipsPerPixelX;
  tppY_ = twipsPerPixelY;
}

void HeadlessBackend::WorkArea(double& left, double& top, double& width, double& height) const {
  // A non-positive width or height alone is enough to select the whole screen, and workLeft and
  // workTop are then ignored too.
  const bool whole = workWidth <= 0 || workHeight <= 0;
  left = whole ? 0 : workLeft * tppX_;
  top = whole ? 0 : workTop * tppY_;
  width = (whole ? screenW_ : workWidth) * tppX_;
  height = (whole ? screenH_ : workHeight) * tppY_;
}

// ---- clock and events ----

void HeadlessBackend::Queue(std::function<void()> event) {
  queue_.push_back(std::move(event));
}

void HeadlessBackend::Post(std::function<void()> event) {
  Queue(std::move(event));
}

// A user action names what was on screen when it was made; one whose window has gone since
// arrives nowhere, as on a real screen.
bool HeadlessBackend::Gone(int handle) const {
  const auto w = windows.find(handle);
  if (w != windows.end()) return !w->second.alive;
  const auto c = controls.find(handle);
  return c != controls.end() && !c->second.alive;
}

// The handle is fixed now, but the sink and the control's state are checked at delivery. A click
// queued before its window is destroyed is therefore dropped.
void HeadlessBackend::Click(int control) {
  Queue([this, control] {
    if (events_ && !Gone(control)) events_->OnClick(control);
  });
}

// The name is resolved at the call, not at delivery: a window of the same name created in between
// does not receive this click.
void HeadlessBackend::Click(const std::string& window, const std::string& control) {
  Click(Handle(window, control));
}

void HeadlessBackend::Close(int window) {
  Queue([this, window] {
    if (events_ && !Gone(window)) events_->OnCloseRequest(window);
  });
}

void HeadlessBackend::Close(const std::string& window) {
  const WindowRecord* w = Window(window);
  Close(w ? w->handle : 0);
}

void HeadlessBackend::Activate(int window) {
  Queue([this, window] {
    if (events_ && !Gone(window)) events_->OnActivate(window);
  });
}

// The control is read at delivery. It is 0 until an Add has been accepted, and the event is then
// dropped. Deleting the icon does not reset it, so this event still arrives afterwards.
void HeadlessBackend::TrayHost(bool present) {
  Queue([this, present] {
    if (events_ && lastTrayControl_ != 0) events_->OnTrayHost(lastTrayControl_, present);
  });
}

void HeadlessBackend::SessionEnd() {
  Queue([this] {
    if (events_) events_->OnSessionEnd();
  });
}

void HeadlessBackend::TrayMessage(double mouseMessage) {
  // The receiving control is taken when the message arrives, like the shell does.
  Queue([this, mouseMessage] {
    if (events_ && trayPresent && lastTrayControl_ != 0) {
      // The message travels as a horizontal mouse position in twips: at 15 twips per pixel, 10
      // arrives as 150. The receiver has to divide by the same factor to get the message back.
      events_->OnMouseMove(lastTrayControl_, mouseMessage * tppX_);
    }
  });
}

void HeadlessBackend::Deliver() {
  while (!queue_.empty() && !ended) {
    // The event leaves the queue before it runs, so a handler that pumps again cannot run it
    // twice. A nested call drains the remaining events, and this loop then finds the queue empty.
    auto event = std::move(queue_.front());
    queue_.pop_front();
    event();
  }
}

bool HeadlessBackend::FireNext(std::int64_t until) {
  if (ended) return false;
  int best = 0;
  const TimerRecord* pick = nullptr;
  // Picks the earliest due time and breaks ties by the lower order number, the timer scheduled
  // longer ago. Example: A starts with 1000 ms (order 1), then B with 500 ms (order 2). B fires at
  // 500 and is due again at 1000 with order 3, so at 1000 A fires before B.
  for (const auto& [handle, t] : timers) {
    if (!t.running || t.due > until) continue;
    if (!pick || t.due < pick->due || (t.due == pick->due && t.order < pick->order)) {
      pick = &t;
      best = handle;
    }
  }
  if (!pick) return false;
  TimerRecord& t = timers[best];
  if (t.due > now_) now_ = t.due;
  // Rescheduled before the tick runs, so a handler that restarts or stops it has the last word.
  t.due = now_ + t.interval;
  t.order = ++order_;
  if (events_) events_->OnTimer(best);
  return true;
}

void HeadlessBackend::Advance(std::int64_t ms) {
  // A negative ms counts as 0, which still delivers events and fires timers due right now. From
  // time 0 with a 1000 ms timer, Advance(2500) ticks at 1000 and 2000, leaves the next tick due at
  // 3000 and ends with the clock at 2500.
  const std::int64_t target = now_ + (ms > 0 ? ms : 0);
  Deliver();
  while (FireNext(target)) Deliver();
  // Covers the stretch after the last tick. The test keeps the clock from going back when a
  // handler has itself advanced it past the target.
  if (target > now_) now_ = target;
}

void HeadlessBackend::PumpEvents() {
  ++pumps;
  log.push_back("PumpEvents");
  // Events go first, then the timers already due. The timer loop ends because a fired timer is
  // rescheduled by its positive interval and so falls after the current time.
  Deliver();
  while (FireNext(now_)) Deliver();
}

// ---- look-ups ----

const HeadlessBackend::WindowRecord* HeadlessBackend::Window(const std::string& name) const {
  const WindowRecord* found = nullptr;
  for (const auto& [handle, w] : windows) {
    if (w.name == name) found = &w;  // handles grow, so the last one is the newest
  }
  return found;
}

const HeadlessBackend::WindowRecord* HeadlessBackend::Window(int handle) const {
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : &it->second;
}

// Gives the calls that change a window its record, or null if it is unknown or destroyed. They
// return on null before logging, so such calls leave no trace in the log.
HeadlessBackend::WindowRecord* HeadlessBackend::Live(int window) {
  auto it = windows.find(window);
  return it == windows.end() || !it->second.alive ? nullptr : &it->second;
}

// Searches only the newest window of that name, even if it is destroyed, and does not fall back to
// an older one. The first match in layout order wins.
const HeadlessBackend::ControlRecord* HeadlessBackend::Control(const std::string& window,
                                                               const std::string& control) const {
  const WindowRecord* w = Window(window);
  if (!w) return nullptr;
  for (int h : w->controls) {
    const ControlRecord* c = Control(h);
    if (c && c->name == control) return c;
  }
  return nullptr;
}

const HeadlessBackend::ControlRecord* HeadlessBackend::Control(int handle) const {
  auto it = controls.find(handle);
  return it == controls.end() ? nullptr : &it->second;
}

int HeadlessBackend::Handle(const std::string& window, const std::string& control) const {
  const ControlRecord* c = Control(window, control);
  return c ? c->handle : 0;
}

bool HeadlessBackend::Visible(const std::string& window) const {
  const WindowRecord* w = Window(window);
  return w && w->alive && w->visible;
}

bool HeadlessBackend::Alive(const std::string& window) const {
  const WindowRecord* w = Window(window);
  return w && w->alive;
}

std::string HeadlessBackend::Text(const std::string& window, const std::string& control) const {
  const ControlRecord* c = Control(window, control);
  return c ? c->text : std::string();
}

bool HeadlessBackend::TimerRunning(int timer) const {
  auto it = timers.find(timer);
  return it != timers.end() && it->second.running;
}

// Timers are controls as well: the handle found by name is also the key into the timers map.
bool HeadlessBackend::TimerRunning(const std::string& window, const std::string& timer) const {
  return TimerRunning(Handle(window, timer));
}

int HeadlessBackend::TimerInterval(const std::string& window, const std::string& timer) const {
  auto it = timers.find(Handle(window, timer));
  return it != timers.end() && it->second.running ? it->second.interval : 0;
}

std::string HeadlessBackend::TrayTip() const {
  const auto& tip = trayRecord.szTip;
  // The length is bounded by the array size, so a tip that fills the whole array without a NUL is
  // still read correctly.
  return std::string(tip.data(), strnlen(tip.data(), tip.size()));
}

std::vector<std::string> HeadlessBackend::LogOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& entry : log) {
    // A plain text prefix, not a whole word: "Show FrmA" also matches "Show FrmAB". An empty
    // prefix returns the whole log.
    if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
  }
  return out;
}

// Windows are looked up before controls, so the two kinds must not share handle numbers. A handle
// with no record is written as, for example, "#7".
std::string HeadlessBackend::Where(int handle) const {
  if (const WindowRecord* w = Window(handle)) return w->name;
  if (const ControlRecord* c = Control(handle)) {
    const WindowRecord* w = Window(c->window);
    return (w ? w->name : std::string("?")) + "." + c->name;
  }
  return "#" + std::to_string(handle);
}

// ---- windows ----

void HeadlessBackend::CreateWindow(int window, const FormLayout& layout,
                                   const std::vector<int>& controlHandles) {
  WindowRecord w;
  w.handle = window;
  w.name = layout.name;
  w.caption = layout.caption;
  w.border = layout.border;
  const bool tool = layout.border == BorderStyle::FixedToolWindow;
  const int border = tool ? kToolBorder : kFixedBorder;
  const int title = tool ? kToolTitle : kFixedTitle;
  // Client sizes are rounded to whole pixels before the frame is added. With a fixed border at 15
  // twips per pixel, 3000 x 1500 twips is 200 x 100 px inside and 206 x 128 px outside, stored as
  // 3090 x 1920 twips. Centred on 1024 x 768, its corner is at pixel (409, 320), or (6135, 4800)
  // twips.
  const long outerW = std::lround(layout.clientWidth / tppX_) + 2 * border;
  const long outerH = std::lround(layout.clientHeight / tppY_) + 2 * border + title;
  long leftPx, topPx;
  if (layout.centerOnScreen) {
    leftPx = (screenW_ - outerW) / 2;
    topPx = (screenH_ - outerH) / 2;
  } else {
    // The layout gives the client area's corner, so the frame and title are subtracted to get the
    // outer corner.
    leftPx = std::lround(layout.clientLeft / tppX_) - border;
    topPx = std::lround(layout.clientTop / tppY_) - border - title;
  }
  w.left = leftPx * tppX_;
  w.top = topPx * tppY_;
  w.width = outerW * tppX_;
  w.height = outerH * tppY_;
  w.controls = controlHandles;
  windows[window] = w;
  // Handles and layouts are paired by index, so both lists must be in the same order. Surplus
  // entries in the longer one get no record.
  for (std::size_t i = 0; i < controlHandles.size() && i < layout.controls.size(); ++i) {
    const ControlLayout& cl = layout.controls[i];
    ControlRecord c;
    c.handle = controlHandles[i];
    c.window = window;
    c.name = cl.name;
    c.kind = cl.kind;
    c.text = cl.caption;
    c.value = cl.value;
    controls[c.handle] = std::move(c);
  }
  ++created[layout.name];
  log.push_back("CreateWindow " + layout.name);
}

void HeadlessBackend::DestroyWindow(int window) {
  // A second call for the same window finds it dead and returns, so a destruction is counted once.
  WindowRecord* w = Live(window);
  if (!w) return;
  log.push_back("DestroyWindow " + w->name);
  w->alive = false;
  w->visible = false;
  // The controls die with their window; this is what makes Gone drop clicks still queued for them.
  for (int h : w->controls) {
    auto it = controls.find(h);
    if (it != controls.end()) it->second.alive = false;
  }
  ++destroyed[w->name];
}

void HeadlessBackend::SetVisible(int window, bool visible) {
  WindowRecord* w = Live(window);
  if (!w) return;
  log.push_back((visible ? "Show " : "Hide ") + w->name);
  // Each call is logged, but only a change from hidden to visible counts and activates. The
  // activation is queued, so its handler does not run inside this call.
  if (visible && !w->visible) {
    ++w->showCount;
    if (activateOnShow) Activate(window);
  }
  w->visible = visible;
}

void HeadlessBackend::SetCaption(int window, const std::string& text) {
  WindowRecord* w = Live(window);
  if (!w) return;
  log.push_back("SetCaption " + w->name + " " + text);
  w->caption = text;
}

// Stores and logs the snapped position, not the requested one: at 15 twips per pixel, 1510 rounds
// to 101 px and becomes 1515.
void HeadlessBackend::MoveWindow(int window, double leftTwips, double topTwips) {
  WindowRecord* w = Live(window);
  if (!w) return;
  // A real window sits on whole pixels.
  w->left = std::round(leftTwips / tppX_) * tppX_;
  w->top = std::round(topTwips / tppY_) * tppY_;
  log.push_back("Move " + w->name + " " + Num(w->left) + " " + Num(w->top));
}

void HeadlessBackend::WindowRect(int window, double& left, double& top, double& width,
                                 double& height) const {
  const WindowRecord* w = Window(window);
  if (!w || !w->alive) {
    left = top = width = height = 0;
    return;
  }
  left = w->left;
  top = w->top;
  width = w->width;
  height = w->height;
}

void HeadlessBackend::SetTopmost(int window) {
  WindowRecord* w = Live(window);
  if (!w) return;
  log.push_back("SetTopmost " + w->name);
  w->topmost = true;
  ++w->topmostCalls;
  if (!w->visible) ++w->showCount;  // shown, but not activated
  w->visible = true;
}

// ---- controls ----

void HeadlessBackend::SetValue(int control, int value) {
  auto it = controls.find(control);
  if (it == controls.end() || !it->second.alive) return;
  log.push_back("SetValue " + Where(control) + " " + std::to_string(value));
  it->second.value = value;
}

void HeadlessBackend::SetText(int control, const std::string& text) {
  auto it = controls.find(control);
  if (it == controls.end() || !it->second.alive) return;
  log.push_back("SetText " + Where(control) + " " + text);
  it->second.text = text;
  ++it->second.textSets;
}

void HeadlessBackend::SetAccessibleText(int handle, const std::string& name,
                                        const std::string& description) {
  // Generic because window and control records are unrelated types that share these three fields.
  auto record = [&](auto& r) {
    r.accessibleName = name;
    r.accessibleDescription = description;
    ++r.accessibleSets;
  };
  // Kept on the record, not in the log: it comes with every visible tick.
  if (auto w = windows.find(handle); w != windows.end() && w->second.alive) {
    record(w->second);
  } else if (auto c = controls.find(handle); c != controls.end() && c->second.alive) {
    record(c->second);
  }
}

void HeadlessBackend::Repaint(int control, const Canvas& picture) {
  auto it = controls.find(control);
  if (it == controls.end() || !it->second.alive) return;
  log.push_back("Repaint " + Where(control));
  it->second.picture = picture;
  ++it->second.repaints;
}

// ---- timers ----

void HeadlessBackend::StartTimer(int timer, int intervalMs) {
  TimerRecord& t = timers[timer];
  log.push_back("StartTimer " + Where(timer) + " " + std::to_string(intervalMs));
  ++t.starts;
  if (intervalMs <= 0) {  // no interval, no ticks
    t.running = false;
    return;
  }
  t.running = true;
  t.interval = intervalMs;
  t.due = now_ + intervalMs;
  // A restart takes a new order number, so the timer goes behind others already due at the same
  // time.
  t.order = ++order_;
}

void HeadlessBackend::StopTimer(int timer) {
  log.push_back("StopTimer " + Where(timer));
  auto it = timers.find(timer);
  if (it != timers.end()) it->second.running = false;
}

// ---- modal calls ----

void HeadlessBackend::MessageBox(const std::string& text, const std::string& title) {
  // Once CloseMessageBoxes has been called, later boxes are only logged, and the hook does not run
  // for them.
  if (messageBoxesClosed > 0) {
    log.push_back("MessageBox not shown " + text);
    return;
  }
  log.push_back("MessageBox " + text);
  messageBoxes.emplace_back(text, title);
  // Raised around the hook, so code run from it sees this box as open; a box opened inside the
  // hook makes the count 2.
  ++openMessageBoxes;
  if (onMessageBox) {
    auto hook = onMessageBox;  // the hook may replace itself
    hook(text, title);
  }
  --openMessageBoxes;
}

void HeadlessBackend::CloseMessageBoxes() {
  log.push_back("CloseMessageBoxes " + std::to_string(openMessageBoxes));
  ++messageBoxesClosed;
}

std::string HeadlessBackend::PopupMenu(int window, const MenuItem& menu) {
  log.push_back("PopupMenu " + Where(window) + " " + menu.name);
  ++popups;
  lastMenu = menu;
  if (menuAnswers.empty()) return {};
  auto answer = std::move(menuAnswers.front());
  // Removed before it runs, so a menu popped up from within this answer takes the next one in the
  // queue.
  menuAnswers.pop_front();
  ++openPopups;
  std::string chosen = answer ? answer(menu) : std::string();
  --openPopups;
  if (chosen.empty()) return {};
  const MenuItem* item = FindItem(menu, chosen);
  if (!item || item->Separator() || !item->items.empty()) {
    // A real menu cannot return such an item: treat it as dismissed, and say so in the log.
    log.push_back("PopupMenu refused " + chosen);
    return {};
  }
  return chosen;
}

// ---- tray ----

void HeadlessBackend::SetTrayMenu(int window, const MenuItem& menu) {
  log.push_back("SetTrayMenu " + Where(window) + " " + menu.name);
  trayMenu = menu;
}

bool HeadlessBackend::NotifyIcon(TrayOp op, const TrayIconData& data) {
  switch (op) {
    case TrayOp::Add:
      log.push_back("NotifyIcon Add");
      // A second Add while an icon is present is refused and leaves the existing record as it was.
      if (failTrayAdd || trayPresent) {
        ++trayAddsRefused;
        return false;
      }
      ++trayAdds;
      trayPresent = true;
      lastTrayControl_ = data.hWnd;
      break;
    case TrayOp::Modify:
      log.push_back("NotifyIcon Modify");
      if (!NamesTrayIcon(data)) return false;
      ++trayModifies;
      break;
    case TrayOp::Delete:
      log.push_back("NotifyIcon Delete");
      if (!NamesTrayIcon(data)) return false;
      ++trayDeletes;
      trayPresent = false;
      // Returns before the copy below, so trayRecord still shows the last accepted Add or Modify
      // after the icon is gone.
      return true;
  }
  trayRecord = data;
  // A record without a picture leaves the previous trayIcon in place.
  if (data.hIcon) {
    trayIcon = *data.hIcon;
  }
  return true;
}

void HeadlessBackend::End() {
  log.push_back("End");
  ended = true;
  // Drops what is waiting. Events queued later stay in the queue, because Deliver stops once ended
  // is set.
  queue_.clear();
}

}  // namespace vel
