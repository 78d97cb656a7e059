#include "meters/meter_windows.h"

#include <string>
#include <utility>

namespace vel {

namespace {

FormLayout NamedLayout(const MeterKind& kind) {
  FormLayout layout = kind.layout();
  layout.name = kind.form;
  return layout;
}

// What a screen reader names the window and each picture (the window's title is blank).
constexpr char kAccessibleWindowName[] = "CPU Usage";
std::string AccessiblePictureName(const std::string& control) {
  return control == "picGraph" ? "CPU Usage graph" : "CPU Usage bar";
}

// Position options 11 to 17 in the order they are tested.
enum class Vertical { Center, Top, Bottom };
enum class Horizontal { Center, Left, Right };
struct Place {
  int option;
  Vertical v;
  Horizontal h;
};
constexpr Place kPlaces[] = {
    {11, Vertical::Center, Horizontal::Center}, {12, Vertical::Top, Horizontal::Right},
    {13, Vertical::Top, Horizontal::Left},      {14, Vertical::Top, Horizontal::Center},
    {15, Vertical::Bottom, Horizontal::Right},  {16, Vertical::Bottom, Horizontal::Left},
    {17, Vertical::Bottom, Horizontal::Center},
};
// The "Lower" positions keep the window this far above the screen's bottom edge.
constexpr float kLowerMargin = 500;

}  // namespace

MeterWindow::MeterWindow(Application& app, const MeterKind& kind, MeterHost& host,
                         SamplerFactory samplers, UsageHistory& history)
    : Form(app, NamedLayout(kind)),
      kind_(kind),
      host_(host),
      samplers_(std::move(samplers)),
      history_(history) {
  BindTick("Timer1", [this] { Timer1_Timer(); });
}

void MeterWindow::Form_Load() {
  // Giving the interval to every meter timer loads the meter windows not yet loaded, each
  // running this same step nested in ours.
  for (const RefreshSpeed& speed : kRefreshSpeeds) {
    if (host_.OptionSelected(speed.option)) host_.ApplyRefreshInterval(speed.interval);
  }
  PlaceMeterWindow();
  // The previous sampler, if any, is simply released: only the controller ever terminates one.
  sampler_ = samplers_();
  if (sampler_) sampler_->Initialize();
}

void MeterWindow::PlaceMeterWindow() {
  // Single precision, and the window's own outer size read afresh just before each use.
  auto sw = [this] { return static_cast<float>(App().ScreenWidth()); };
  auto sh = [this] { return static_cast<float>(App().ScreenHeight()); };
  auto w = [this] { return static_cast<float>(Width()); };
  auto h = [this] { return static_cast<float>(Height()); };
  for (const Place& p : kPlaces) {
    if (!host_.OptionSelected(p.option)) continue;
    switch (p.v) {
      case Vertical::Center:
        SetTop(sh() / 2 - h() / 2);
        break;
      case Vertical::Top:
        SetTop(0);
        break;
      case Vertical::Bottom:
        SetTop(sh() - h() - kLowerMargin);
        break;
    }
    switch (p.h) {
      case Horizontal::Center:
        SetLeft(sw() / 2 - w() / 2);
        break;
      case Horizontal::Left:
        SetLeft(0);
        break;
      case Horizontal::Right:
        SetLeft(sw() - w());
        break;
    }
  }
}

void MeterWindow::Describe(const std::string& reading) {
  Accessible().Set(kAccessibleWindowName, reading);
  for (const ControlLayout& c : Layout().controls) {
    if (c.kind == ControlKind::PictureBox)
      control(c.name).Accessible().Set(AccessiblePictureName(c.name), reading);
  }
}

void MeterWindow::Form_Activate() {
  if (host_.Check1Value() == 1) SetTopmost();
}

void MeterWindow::Timer1_Timer() {
  UsageReading reading = sampler_ ? sampler_->Query() : UsageReading{};
  if (!reading) {
    // Stop first, so that this failure raises one box however long it stays open.
    timer("Timer1").SetEnabled(false);
    label("lblCpuUsage").SetCaption(":-(");
    Describe(kReadingFailedText);
    App().MsgBox(kReadingFailedText);
    return;
  }
  const std::int32_t shown = ClampUsage(*reading);
  if (kind_.draw) kind_.draw(*this, shown, history_);
  label("lblCpuUsage").SetCaption(std::to_string(shown) + "%");
  Describe("CPU Usage: " + std::to_string(shown) + "%");
  // Nothing of a hidden window is on screen, and the tick ends here: the loop it returns to
  // delivers whatever is waiting just as the two nested pumps would.
  if (!Visible()) return;
  App().DoEvents();
  App().DoEvents();
}

}  // namespace vel
