#include "toolkit/controls.h"

#include <cmath>
#include <utility>

#include "toolkit/application.h"
#include "toolkit/form.h"

namespace vel {

Control::Control(Form& owner, const ControlLayout& layout, int handle)
    : owner_(owner), layout_(layout), handle_(handle) {}

Control::~Control() = default;

void Control::UserClick() {
  if (!alive_) return;
  owner_.RunClick(Name());
}

// Timer

Timer::Timer(Form& owner, const ControlLayout& layout, int handle)
    : Control(owner, layout, handle), interval_(layout.interval), enabled_(layout.value != 0) {}

Timer::~Timer() {
  if (running_) owner_.App().Native().StopTimer(handle_);
}

void Timer::SetInterval(int ms) {
  interval_ = ms;
  if (running_ && alive_ && interval_ > 0) {
    // A new interval starts the wait over, as the native timer does.
    owner_.App().Native().StartTimer(handle_, interval_);
    return;
  }
  Sync();
}

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  Sync();
}

void Timer::Sync() {
  const bool want = alive_ && owner_.Loaded() && enabled_ && interval_ > 0;
  if (want == running_) return;
  running_ = want;
  if (want) {
    owner_.App().Native().StartTimer(handle_, interval_);
  } else {
    owner_.App().Native().StopTimer(handle_);
  }
}

void Timer::Tick() {
  if (!alive_) return;
  Application::Dispatch run(owner_.App());
  owner_.RunTick(Name());
}

// PictureBox

namespace {

// The drawing surface is measured in pixels of 96 DPI, whatever the screen's DPI: what is drawn
// keeps the same geometry. One the program draws into is held at the screen's resolution, so a
// bar or graph fills its box at 150% too; one that shows a design picture keeps its pixels and
// is shown bigger by repeating them (toolkit/picture_scaling.h).
constexpr double kSurfaceTwipsPerPixel = 15;

Canvas MakeSurface(const ControlLayout& layout, double scale) {
  const int border = layout.border ? 4 : 0;  // 2 pixels on each side
  const int w = static_cast<int>(std::lround(layout.width / kSurfaceTwipsPerPixel)) - border;
  const int h = static_cast<int>(std::lround(layout.height / kSurfaceTwipsPerPixel)) - border;
  const Rgb back = layout.hasBackColor ? layout.backColor : kBlack;
  Canvas c = layout.picture ? Canvas(w, h, back) : Canvas::AtScale(w, h, scale, back);
  if (layout.picture) {
    // The design picture sits at the top-left of the drawing surface.
    const Canvas& p = *layout.picture;
    for (int y = 0; y < p.Height() && y < c.Height(); ++y) {
      for (int x = 0; x < p.Width() && x < c.Width(); ++x) {
        if (p.Opaque(x, y)) c.SetPixel(x, y, p.Pixel(x, y));
      }
    }
  }
  if (layout.userScale) c.ScaleUser(layout.scaleWidth, layout.scaleHeight);
  return c;
}

}  // namespace

PictureBox::PictureBox(Form& owner, const ControlLayout& layout, int handle)
    : Control(owner, layout, handle), scale_(owner.App().Native().PictureScale()) {}

Canvas& PictureBox::Surface() const {
  if (!made_) {
    canvas_ = MakeSurface(layout_, scale_);
    made_ = true;
  }
  return canvas_;
}

bool PictureBox::PaintsNow() {
  if (!owner_.Visible()) return false;
  pending_ = nullptr;
  return true;
}

void PictureBox::Settle() const {
  if (!pending_) return;
  // Moved out first: the paint may read the picture itself.
  auto paint = std::move(pending_);
  pending_ = nullptr;
  paint(Surface());
}

void PictureBox::Flush() {
  if (!alive_ || !owner_.Visible()) return;
  const Canvas& shown = Shown();
  if (&shown == shownPicture_ && shown.Version() == shownVersion_) return;
  shownPicture_ = &shown;
  shownVersion_ = shown.Version();
  owner_.App().Native().Repaint(handle_, shown);
}

// Label

Label::Label(Form& owner, const ControlLayout& layout, int handle)
    : Control(owner, layout, handle), caption_(layout.caption), shown_(layout.caption) {
  dirty_ = false;  // the native label is made with the layout's caption
}

void AccessibleText::Set(const std::string& name, const std::string& description) {
  name_ = name;
  description_ = description;
  set_ = true;
}

void AccessibleText::Flush(Application& app, int handle) {
  if (!set_ || (sent_ && name_ == sentName_ && description_ == sentDescription_)) return;
  sent_ = true;
  sentName_ = name_;
  sentDescription_ = description_;
  app.Native().SetAccessibleText(handle, name_, description_);
}

void Label::SetCaption(const std::string& text) {
  caption_ = text;
}

void Label::Flush() {
  if (!alive_ || !owner_.Visible()) return;
  if (!dirty_ && caption_ == shown_) return;
  dirty_ = false;
  shown_ = caption_;
  owner_.App().Native().SetText(handle_, caption_);
}

// CheckBox

CheckBox::CheckBox(Form& owner, const ControlLayout& layout, int handle)
    : Control(owner, layout, handle), value_(layout.value) {}

void CheckBox::SetValue(int value) {
  if (value < 0 || value > 2 || value == value_) return;
  value_ = value;
  if (!alive_) return;
  Application::Dispatch run(owner_.App());
  owner_.App().Native().SetValue(handle_, value_);
  owner_.RunClick(Name());
}

void CheckBox::UserClick() {
  SetValue(value_ == 0 ? 1 : 0);
}

// OptionButton

OptionButton::OptionButton(Form& owner, const ControlLayout& layout, int handle)
    : Control(owner, layout, handle), value_(layout.value != 0) {}

void OptionButton::SetValue(bool value) {
  if (value == value_) return;
  value_ = value;
  if (!alive_) return;
  Application::Dispatch run(owner_.App());
  owner_.App().Native().SetValue(handle_, value_ ? 1 : 0);
  if (!value_) return;  // clearing runs nothing
  owner_.ClearGroup(*this);
  owner_.RunClick(Name());
}

void OptionButton::UserClick() {
  SetValue(true);
}

void OptionButton::Clear() {
  if (!value_) return;
  value_ = false;
  if (alive_) owner_.App().Native().SetValue(handle_, 0);
}

}  // namespace vel
