/*
 * Runs a form's life from load to teardown, and passes native events to handlers registered by
 * name. Most public calls go through Load first, which makes the controls from the layout, binds
 * their handles and creates the native window. Since the load handler may itself unload the form,
 * callers test loaded_ again before they use handle_. Visibility gates output: control state is
 * pushed to the back end only by a flush while the window shows. The handler maps belong to the
 * form and not to its controls, so they outlast each Teardown and serve the next load.
 */
#include "toolkit/form.h"

#include "toolkit/placement.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vel {

namespace {

// Being noreturn, it lets callers use a pointer or iterator straight after their check without a
// further branch.
[[noreturn]] void Misuse(const std::string& form, const std::string& what) {
  std::fprintf(stderr, "velmora: %s: %s\n", form.c_str(), what.c_str());
  std::abort();
}

// The class made here must match the kind, because As, Load, Teardown and ClearGroup use
// static_cast on the strength of Kind() alone. Each control keeps a reference to its layout entry,
// so layout_.controls must not be resized while controls exist.
std::unique_ptr<Control> MakeControl(Form& form, const ControlLayout& layout, int handle) {
  switch (layout.kind) {
    case ControlKind::Timer:
      return std::make_unique<Timer>(form, layout, handle);
    case ControlKind::PictureBox:
      return std::make_unique<PictureBox>(form, layout, handle);
    case ControlKind::Label:
      return std::make_unique<Label>(form, layout, handle);
    case ControlKind::CheckBox:
      return std::make_unique<CheckBox>(form, layout, handle);
    case ControlKind::OptionButton:
      return std::make_unique<OptionButton>(form, layout, handle);
    case ControlKind::Frame:
    case ControlKind::Image:
    case ControlKind::Line:
    case ControlKind::Button:
      break;
  }
  return std::make_unique<StaticControl>(form, layout, handle);
}

}  // namespace

Form::Form(Application& app, FormLayout layout, MenuItem menu)
    : app_(app), layout_(std::move(layout)), menuDesign_(std::move(menu)), menu_(menuDesign_) {
  app_.Register(*this);
}

Form::~Form() {
  // Goes straight to Teardown: the unload handler is not asked and cannot cancel a destruction.
  if (loaded_) Teardown();
  // Retired controls still refer to this form and its layout, so they must go before those members
  // do.
  app_.DropRetired(*this);
  app_.Unregister(*this);
}

void Form::Load() {
  if (loaded_) return;
  // Counted as loaded before anything runs, so a touch from inside the load does not load again.
  loaded_ = true;
  visible_ = false;
  handle_ = app_.NewHandle();
  caption_ = layout_.caption;
  // Check marks and other changes made to the menu during an earlier load are dropped here.
  menu_ = menuDesign_;
  controls_.clear();
  byName_.clear();
  std::vector<int> handles;
  handles.reserve(layout_.controls.size());
  for (const ControlLayout& cl : layout_.controls) {
    const int h = app_.NewHandle();
    handles.push_back(h);
    controls_.push_back(MakeControl(*this, cl, h));
    // Should two layout entries share a name, the later one is found by name; both still exist in
    // controls_.
    byName_[cl.name] = controls_.back().get();
    app_.Bind(h, controls_.back().get());
  }
  app_.BindWindow(handle_, this);
  app_.Native().CreateWindow(handle_, layout_, handles);
  centred_ = false;
  PlaceFromLayout();
  // Sync starts a timer only when Loaded() is true, so this depends on loaded_ being set above. It
  // comes before Form_Load, whose own changes to a timer then act on one that may already be
  // running.
  for (auto& c : controls_) {
    if (c->Kind() == ControlKind::Timer) static_cast<Timer*>(c.get())->Sync();
  }
  Application::Dispatch run(app_);
  if (!app_.Ended()) Form_Load();
}

void Form::Show() {
  Load();
  if (!loaded_) return;
  if (visible_) {
    // Already on screen: bring it forward (a window shown by the topmost call, such as the
    // about window, is visible without ever having been activated).
    app_.Native().SetVisible(handle_, true);
    return;
  }
  // Centred while still hidden, so the window does not appear in one place and jump to another.
  if (layout_.centerOnScreen && !centred_) CenterOnScreen();
  // Must be set before ShowControls, since FlushControls does nothing for a form that is not
  // visible.
  visible_ = true;
  app_.Native().SetVisible(handle_, true);
  ShowControls();
}

void Form::Hide() {
  Load();
  if (!loaded_ || !visible_) return;
  visible_ = false;
  app_.Native().SetVisible(handle_, false);
}

void Form::Unload() {
  if (!loaded_) return;
  bool cancel = false;
  {
    Application::Dispatch run(app_);
    // After the application has ended nobody is asked, cancel stays false and the unload goes
    // through.
    if (!app_.Ended()) Form_QueryUnload(cancel);
  }
  // The handler may have unloaded the form itself, in which case there is nothing left to tear
  // down.
  if (cancel || !loaded_) return;
  Teardown();
}

void Form::Teardown() {
  // Timers stop first, so nothing ticks into a window that is going away.
  for (auto& c : controls_) {
    if (c->Kind() == ControlKind::Timer) {
      auto* t = static_cast<Timer*>(c.get());
      if (t->running_) {
        // Cleared here so that the Timer's destructor, which may run much later, does not stop the
        // same handle again.
        t->running_ = false;
        app_.Native().StopTimer(t->Handle());
      }
    }
  }
  for (auto& c : controls_) {
    c->alive_ = false;
    app_.Bind(c->Handle(), nullptr);
  }
  // Kept in a local because the form already reads as unloaded, with handle 0, by the time the
  // native window is destroyed.
  const int window = handle_;
  loaded_ = false;
  visible_ = false;
  handle_ = 0;
  byName_.clear();
  app_.BindWindow(window, nullptr);
  app_.Native().DestroyWindow(window);
  // A handler of one of these controls may still be running: the application keeps them
  // until it returns.
  app_.Retire(std::move(controls_));
  controls_.clear();
}

// The back end's copy is treated as unknown after a show, so captions, pictures and accessible
// texts are sent even if unchanged.
void Form::ShowControls() {
  accessible_.Invalidate();
  for (auto& c : controls_) {
    c->Invalidate();
    c->accessible_.Invalidate();
  }
  FlushControls();
}

std::string Form::Caption() {
  Load();
  return caption_;
}

void Form::SetCaption(const std::string& text) {
  Load();
  if (!loaded_) return;
  caption_ = text;
  app_.Native().SetCaption(handle_, text);
}

namespace {

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
};

Rect Outer(const Backend& backend, int window) {
  Rect r;
  backend.WindowRect(window, r.left, r.top, r.width, r.height);
  return r;
}

}  // namespace

double Form::Left() {
  Load();
  return loaded_ ? Outer(app_.Native(), handle_).left : 0;
}

double Form::Top() {
  Load();
  return loaded_ ? Outer(app_.Native(), handle_).top : 0;
}

double Form::Width() {
  Load();
  return loaded_ ? Outer(app_.Native(), handle_).width : 0;
}

double Form::Height() {
  Load();
  return loaded_ ? Outer(app_.Native(), handle_).height : 0;
}

namespace {

TwipsRect WorkArea(const Backend& backend) {
  TwipsRect area;
  backend.WorkArea(area.left, area.top, area.width, area.height);
  return area;
}

}  // namespace

void Form::Move(double left, double top) {
  Load();
  if (!loaded_) return;
  // By the outer frame, then as little as needed to lie inside the work area: a window placed
  // at the screen's bottom edge would cover the taskbar.
  const Rect outer = Outer(app_.Native(), handle_);
  const TwipsRect at =
      KeepInside(TwipsRect{left, top, outer.width, outer.height}, WorkArea(app_.Native()));
  app_.Native().MoveWindow(handle_, at.left, at.top);
}

// Runs inside Load with loaded_ already true, so the Load call within Move returns at once.
void Form::PlaceFromLayout() {
  if (layout_.centerOnScreen) return;  // at the first show
  if (layout_.frameAtPlace) {
    Move(layout_.clientLeft, layout_.clientTop);
    return;
  }
  // The back end put the client area at the layout's place; only a window that does not fit
  // there moves.
  const Rect r = Outer(app_.Native(), handle_);
  const TwipsRect at =
      KeepInside(TwipsRect{r.left, r.top, r.width, r.height}, WorkArea(app_.Native()));
  if (at.left != r.left || at.top != r.top) app_.Native().MoveWindow(handle_, at.left, at.top);
}

// With a screen 28800 twips wide and a window 9000 wide, left is 14400 - 4500 = 9900. Move may
// still shift the result to fit the work area.
void Form::CenterOnScreen() {
  centred_ = true;
  const Rect r = Outer(app_.Native(), handle_);
  Move(app_.Native().ScreenWidthTwips() / 2 - r.width / 2,
       app_.Native().ScreenHeightTwips() / 2 - r.height / 2);
}

void Form::SetLeft(double left) {
  Move(left, Top());
}
void Form::SetTop(double top) {
  Move(Left(), top);
}

void Form::SetTopmost() {
  Load();
  if (!loaded_) return;
  const bool wasVisible = visible_;
  visible_ = true;
  app_.Native().SetTopmost(handle_);
  // A window that was already visible has had its controls sent, so only a newly shown one needs
  // the full push.
  if (!wasVisible) ShowControls();
}

Control& Form::control(const std::string& name) {
  Load();
  auto it = byName_.find(name);
  // Also reached when the load handler unloaded the form, because Teardown empties byName_.
  if (it == byName_.end()) Misuse(Name(), "no control named " + name);
  return *it->second;
}

template <class T>
T& Form::As(const std::string& name, ControlKind kind) {
  Control& c = control(name);
  if (c.Kind() != kind) Misuse(Name(), name + " is not of the kind asked for");
  return static_cast<T&>(c);
}

Timer& Form::timer(const std::string& name) {
  return As<Timer>(name, ControlKind::Timer);
}
PictureBox& Form::picture(const std::string& name) {
  return As<PictureBox>(name, ControlKind::PictureBox);
}
Label& Form::label(const std::string& name) {
  return As<Label>(name, ControlKind::Label);
}
CheckBox& Form::check(const std::string& name) {
  return As<CheckBox>(name, ControlKind::CheckBox);
}
OptionButton& Form::option(const std::string& name) {
  return As<OptionButton>(name, ControlKind::OptionButton);
}

// Depth first, the item itself before its children, so the first of several equal names wins.
MenuItem* Form::FindMenu(MenuItem& item, const std::string& name) {
  if (item.name == name) return &item;
  for (MenuItem& sub : item.items) {
    if (MenuItem* found = FindMenu(sub, name)) return found;
  }
  return nullptr;
}

MenuItem& Form::menu(const std::string& name) {
  Load();
  MenuItem* item = FindMenu(menu_, name);
  if (!item) Misuse(Name(), "no menu named " + name);
  return *item;
}

void Form::PopupMenu(const std::string& name) {
  // A copy goes to the back end: handlers running while the menu is open may change the
  // check marks (or reload the form) without pulling the menu from under it.
  const MenuItem shown = menu(name);
  if (app_.Ended()) return;
  std::string chosen;
  {
    Application::Dispatch run(app_);
    app_.Flush();
    chosen = app_.Native().PopupMenu(handle_, shown);
  }
  // Menu items and controls share the clicks_ map, so an item named like a control runs that
  // control's handler. An empty name means nothing was chosen.
  if (!chosen.empty()) RunClick(chosen);
}

void Form::ExportTrayMenu(const std::string& name) {
  const MenuItem& tree = menu(name);
  if (app_.Ended()) return;
  app_.Native().SetTrayMenu(handle_, tree);
}

void Form::RunClick(const std::string& control) {
  if (app_.Ended()) return;
  auto it = clicks_.find(control);
  if (it == clicks_.end()) return;
  const auto handler = it->second;  // a copy: the handler may register handlers itself
  // Keeps controls that the handler unloads in memory until the outermost Dispatch ends.
  Application::Dispatch run(app_);
  handler();
}

void Form::RunTick(const std::string& timer) {
  if (app_.Ended()) return;
  auto it = ticks_.find(timer);
  if (it == ticks_.end()) return;
  const auto handler = it->second;
  Application::Dispatch run(app_);
  handler();
}

void Form::RunMouseMove(const std::string& control, double x) {
  if (app_.Ended()) return;
  auto it = moves_.find(control);
  if (it == moves_.end()) return;
  const auto handler = it->second;
  Application::Dispatch run(app_);
  handler(x);
}

void Form::RunTrayHost(const std::string& control, bool present) {
  if (app_.Ended()) return;
  auto it = trayHosts_.find(control);
  if (it == trayHosts_.end()) return;
  const auto handler = it->second;
  Application::Dispatch run(app_);
  handler(present);
}

void Form::RunActivate() {
  // A hidden window cannot be the active one: an activation queued before a Hide is stale.
  if (app_.Ended() || !Visible()) return;
  Application::Dispatch run(app_);
  Form_Activate();
}

void Form::RequestClose() {
  Application::Dispatch run(app_);
  Unload();
}

void Form::FlushControls() {
  if (!Visible()) return;
  for (auto& c : controls_) {
    c->Flush();
    c->accessible_.Flush(app_, c->Handle());
  }
  accessible_.Flush(app_, handle_);
}

// Only option buttons with the same container are cleared, through Clear and not SetValue, so no
// sibling's click handler runs.
void Form::ClearGroup(OptionButton& selected) {
  for (auto& c : controls_) {
    if (c.get() == &selected || c->Kind() != ControlKind::OptionButton) continue;
    if (c->Layout().container != selected.Layout().container) continue;
    static_cast<OptionButton*>(c.get())->Clear();
  }
}

// A second handler for the same name replaces the first. Names are not checked against the layout,
// so a misspelt one simply never runs.
void Form::BindClick(const std::string& name, std::function<void()> handler) {
  clicks_[name] = std::move(handler);
}

void Form::BindTick(const std::string& timer, std::function<void()> handler) {
  ticks_[timer] = std::move(handler);
}

void Form::BindMouseMove(const std::string& control, std::function<void(double x)> handler) {
  moves_[control] = std::move(handler);
}

void Form::BindTrayHost(const std::string& control, std::function<void(bool present)> handler) {
  trayHosts_[control] = std::move(handler);
}

}  // namespace vel
