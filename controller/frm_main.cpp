#include "controller/frm_main.h"

#include "build_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/settings_file.h"
#include "meters/md_misc.h"
#include "meters/meter_kinds.h"
#include "platform/atomic_file.h"
#include "resources/frm_main_layout.h"
#include "resources/tray_icons.h"

namespace vel {
namespace {

constexpr std::uint32_t kTrayRecordSize = 88;
constexpr std::uint32_t kTrayFlags = kTrayMessage | kTrayIcon | kTrayTip;

// Start-up and shutdown run every step under one rule: a step that fails is skipped and the
// next one runs.
template <class F>
void Step(F&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

std::string OptionName(int number) {
  return "Option" + std::to_string(number);
}

// The Show submenu: one item per meter window, in the order of their options.
std::vector<MenuItem> ShowMenuItems() {
  std::vector<MenuItem> items;
  for (int option = 6; option <= 10; ++option) {
    const MeterKind& kind = MeterKindOfOption(option);
    MenuItem item;
    item.name = kind.menuItem;
    item.caption = kind.menuText;
    items.push_back(std::move(item));
  }
  return items;
}

// Options 3 to 5 only.
int SpeedInterval(int option) {
  for (const RefreshSpeed& speed : kRefreshSpeeds) {
    if (speed.option == option) return speed.interval;
  }
  return kRefreshSpeeds.back().interval;
}

}  // namespace

std::array<char, 64> TrayTip(std::int32_t reading) {
  std::array<char, 64> tip;
  tip.fill(' ');
  std::string text = "CPU Usage: " + std::to_string(ClampUsage(reading)) + "%";
  text += '\0';
  std::copy_n(text.begin(), std::min(text.size(), tip.size()), tip.begin());
  return tip;
}

int ColorIconIndex(std::int32_t reading) {
  const std::int32_t v = ClampUsage(reading);
  return v <= 5 ? 1 : (v + 4) / 5;
}

std::string AutostartFailureText(bool adding, const std::string& place) {
  return adding
             ? "Velmora could not be set to start with the system: " + place + " cannot be written."
             : "Velmora could not be removed from the programs started with the system: " + place +
                   " cannot be changed.";
}

int NumberIconIndex(std::int32_t reading) {
  return ClampUsage(reading) + 1;
}

FrmMain::FrmMain(Application& app, ControllerServices services)
    : Form(app, FrmMainLayout(), FrmMainMenu(ShowMenuItems())), services_(std::move(services)) {
  BindTick("tmrRefresh", [this] { tmrRefresh_Timer(); });
  BindMouseMove("Pic1", [this](double x) { pic1_MouseMove(x); });
  BindTrayHost("Pic1", [this](bool present) { TrayHostChanged(present); });
  BindTick("tmrTrayWait", [this] { tmrTrayWait_Timer(); });
  BindClick("Check2", [this] { Check2_Click(); });
  for (int option = 3; option <= 5; ++option) {
    BindClick(OptionName(option), [this, option] { SpeedClick(option); });
  }
  for (const MeterKind& kind : kMeterKinds) {
    const int option = kind.option;
    BindClick(OptionName(option), [this, option] { DisplayModeClick(option); });
    BindClick(kind.menuItem, [this, option] { ShowModeFromMenu(option); });
  }
  BindClick("MenuSettings", [this] { Show(); });
  BindClick("menuabout", [this] {
    if (Form* about = App().FindForm("frmAbout")) about->Show();
  });
  BindClick("menuExit", [this] { menuExit_Click(); });
  app.SetSessionEndHandler([this] { EndSession(); });
  app.SetSessionSaveHandler([this] { SaveForSession(); });
}

FrmMain::~FrmMain() {
  App().SetSessionEndHandler(nullptr);
  App().SetSessionSaveHandler(nullptr);
}

// --- MeterHost ---------------------------------------------------------------------------

bool FrmMain::OptionSelected(int number) {
  return option(OptionName(number)).Value();
}

int FrmMain::Check1Value() {
  return check("Check1").Value();
}

void FrmMain::ApplyRefreshInterval(int ms) {
  timer("tmrRefresh").SetInterval(ms);
  for (const MeterKind& kind : kMeterKinds) {
    Form& meter = MeterForm(kind);
    // Setting the interval loads a window that is not loaded; one that cannot be loaded must
    // not keep the others from their interval.
    Step([&] { meter.timer("Timer1").SetInterval(ms); });
  }
}

Form& FrmMain::MeterForm(const MeterKind& kind) {
  // Every kind has its window (the program builds one per row); a missing one is a slip in
  // the wiring, never a step that may quietly fail.
  Form* form = App().FindForm(kind.form);
  if (!form) {
    std::fprintf(stderr, "velmora: no meter window %s\n", kind.form);
    std::abort();
  }
  return *form;
}

// --- Start and stop ------------------------------------------------------------------------

void FrmMain::Form_Load() {
  Step([&] { App().DoEvents(); });
  settingsPath_ = services_.settingsPath;
  Step([&] { ReadPhase(); });
  Step([&] { App().DoEvents(); });
  ApplyPhase();  // each assignment is a step of its own
  Step([&] { App().DoEvents(); });
  Step([&] { SetCaption("Натройки"); });
  Step([&] { App().DoEvents(); });
  Step([&] {
    // Three separate tests: normally exactly one applies.
    for (int option = 3; option <= 5; ++option) {
      if (OptionSelected(option)) ApplyRefreshInterval(SpeedInterval(option));
    }
  });
  Step([&] { App().DoEvents(); });
  Step([&] { SysTray(); });
  Step([&] { timer("tmrTrayWait").SetEnabled(true); });
  Step([&] {
    if (services_.raisePriority) services_.raisePriority();
  });
  Step([&] {
    sampler_.reset();
    if (services_.samplers) sampler_ = services_.samplers();
  });
  Step([&] {
    if (sampler_) sampler_->Initialize();
  });
  Step([&] { timer("tmrRefresh").SetEnabled(true); });
  Step([&] { tmrRefresh_Timer(); });
  Step([&] {
    if (check("Check3").Value() != 1) return;
    for (const MeterKind& kind : kMeterKinds) {
      Form& meter = MeterForm(kind);
      Step([&] { meter.Unload(); });
    }
    App().DoEvents();
  });
  Step([&] { Hide(); });
  loadFinished_ = true;
  // A half-applied start must not be saved: an end asked for meanwhile runs now.
  if (endPending_) menuExit_Click();
}

void FrmMain::ReadPhase() {
  // What an interrupted write of an earlier run left beside the file.
  RemoveStaleTempFiles(settingsPath_);
  SettingsRead read = ReadSettingTexts(settingsPath_);
  settingTexts_ = std::move(read.texts);
  keepSettingsFile_ = read.keepFile;
  if (keepSettingsFile_) {
    std::fprintf(stderr,
                 "velmora: cannot read %s (%s); started with the standard settings, the file "
                 "is kept as it is and the settings of this run will not be saved\n",
                 settingsPath_.c_str(), read.problem.c_str());
  }
}

void FrmMain::ApplyPhase() {
  auto applyCheck = [this](int number) {
    Step([&] {
      const std::optional<int> value = CheckValueFromText(settingTexts_.at(number - 1));
      if (value) check("Check" + std::to_string(number)).SetValue(*value);
    });
  };
  auto applyOption = [this](int number) {
    Step([&] {
      const std::optional<bool> value =
          OptionValueFromText(settingTexts_.at(kCheckCount + number - 1));
      if (value) option(OptionName(number)).SetValue(*value);
    });
  };
  // The order matters: a meter window shown by a display-mode option reads "on top", the speed
  // and the position options as they stand at that moment.
  for (int n = 1; n <= 3; ++n) applyCheck(n);
  for (int n = 1; n <= 5; ++n) applyOption(n);
  for (int n = 11; n <= 17; ++n) applyOption(n);
  for (int n = 6; n <= 10; ++n) applyOption(n);
}

void FrmMain::Form_QueryUnload(bool& cancel) {
  // The settings window is only ever hidden; "Exit" is the one way out. Without a notification
  // area nothing could bring it back or reach "Exit", so closing it then is the way out.
  cancel = true;
  if (noTrayHost_) {
    menuExit_Click();
    return;
  }
  Hide();
}

void FrmMain::menuExit_Click() {
  // Its pumps may deliver another end (a second signal, the session's end during "Exit").
  if (exiting_) return;
  exiting_ = true;
  Step([&] { WriteSettings(); });
  Step([&] { App().DoEvents(); });
  Step([&] { App().Native().NotifyIcon(TrayOp::Delete, trayIconData_); });
  Step([&] { timer("tmrRefresh").SetEnabled(false); });
  Step([&] {
    if (sampler_) sampler_->Terminate();
  });
  Step([&] { sampler_.reset(); });
  Step([&] { App().DoEvents(); });
  Step([&] { App().End(); });
}

void FrmMain::EndSession() {
  if (!loadFinished_) {
    endPending_ = true;
    return;
  }
  menuExit_Click();
}

void FrmMain::SaveForSession() {
  // Until the start is complete the file holds exactly what this start read (a manager asks
  // every program that registers once); a half-applied start is never saved.
  if (!loadFinished_ || exiting_) return;
  Step([&] { WriteSettings(); });
}

void FrmMain::BringForward() {
  if (exiting_) return;
  Application::Dispatch run(App());
  Step([&] { Show(); });
}

void FrmMain::WriteSettings() {
  std::array<std::optional<int>, kCheckCount> checks;
  std::array<std::optional<bool>, kOptionCount> options;
  for (int n = 1; n <= kCheckCount; ++n) {
    Step([&] { checks[n - 1] = check("Check" + std::to_string(n)).Value(); });
  }
  for (int n = 1; n <= kOptionCount; ++n) {
    Step([&] { options[n - 1] = option(OptionName(n)).Value(); });
  }
  // A file that could not be read at start is the user's, not ours to replace.
  if (keepSettingsFile_) return;
  // The old file stays whole when the new one cannot be written; the user hears of it once
  // (a session save and Exit may both fail), with the path, as the changes are lost.
  if (!ReplaceFileAtomically(settingsPath_, SettingsFileText(checks, options)) &&
      !saveFailureReported_) {
    saveFailureReported_ = true;
    std::fprintf(stderr,
                 "velmora: cannot save the settings to %s; the changes of this run are lost\n",
                 settingsPath_.c_str());
  }
}

// --- Display mode and speed ----------------------------------------------------------------

void FrmMain::SpeedClick(int option) {
  if (!OptionSelected(option)) return;
  ApplyRefreshInterval(SpeedInterval(option));
}

void FrmMain::DisplayModeClick(int option) {
  bool selected = false;
  Step([&] { selected = OptionSelected(option); });
  if (!selected) return;
  const MeterKind& shown = MeterKindOfOption(option);
  for (MeterId id : shown.unloads) {
    Form& meter = MeterForm(MeterKindOf(id));
    Step([&] { meter.Unload(); });
  }
  Step([&] { App().DoEvents(); });
  Form& meter = MeterForm(shown);
  Step([&] { meter.Show(); });
  Step([&] { SetModeChecks(option); });
}

void FrmMain::ShowModeFromMenu(int option) {
  // Selecting runs the mode's handler only when it was not selected; running it again anyway
  // brings back a window the user closed.
  this->option(OptionName(option)).SetValue(true);
  DisplayModeClick(option);
  SetModeChecks(option);
}

void FrmMain::SetModeChecks(int option) {
  for (const MeterKind& kind : kMeterKinds) menu(kind.menuItem).checked = kind.option == option;
  ExportTrayMenu("mnufile");
}

// --- Autostart -----------------------------------------------------------------------------

void FrmMain::Check2_Click() {
  if (showingAutostartState_) return;  // the box set to what the system holds, below
  const int value = check("Check2").Value();
  if (!services_.autostart || (value != 0 && value != 1)) return;
  Autostart& autostart = *services_.autostart;
  if (value == 1) autostart.AddToRun(kProgramName, ExecutablePath(App().Facts()));
  if (value == 0) autostart.RemoveFromRun(kProgramName);
  const std::optional<AutostartFailure> failure = autostart.LastFailure();
  if (!failure) return;
  // Never a silent failure: the user is told where, and the box shows what really happens at
  // the next logon.
  showingAutostartState_ = true;
  check("Check2").SetValue(failure->registered ? 1 : 0);
  showingAutostartState_ = false;
  App().MsgBox(AutostartFailureText(value == 1, failure->place));
}

// --- The tray icon -------------------------------------------------------------------------

// The six fields both the add and every update write, in this order; the window and the
// picture are read afresh from Pic1 each time.
void FrmMain::FillTrayRecord() {
  PictureBox& pic1 = picture("Pic1");
  trayIconData_.cbSize = kTrayRecordSize;
  trayIconData_.hWnd = pic1.Handle();
  trayIconData_.hIcon = pic1.Held();
  trayIconData_.uID = 1;
  trayIconData_.uFlags = kTrayFlags;
  trayIconData_.uCallbackMessage = kWmMouseMove;
}

void FrmMain::SysTray() {
  FillTrayRecord();
  trayAdded_ = App().Native().NotifyIcon(TrayOp::Add, trayIconData_);
  ExportTrayMenu("mnufile");
}

void FrmMain::TrayHostChanged(bool present) {
  noTrayHost_ = !present;
  if (present) {
    // Shown only because no notification area was there: it goes again, unless the user has
    // begun to use it.
    if (shownForMissingTray_ && !touchedSinceShown_ && Visible()) Hide();
    shownForMissingTray_ = false;
    return;
  }
  // While the session is still coming up the wait's end decides.
  if (trayWaitOver_) ShowForMissingTray();
}

void FrmMain::tmrTrayWait_Timer() {
  timer("tmrTrayWait").SetEnabled(false);
  trayWaitOver_ = true;
  if (noTrayHost_) ShowForMissingTray();
}

void FrmMain::ShowForMissingTray() {
  // Shown once per absence, so that a desktop without a notification area still reaches the
  // program.
  if (shownForMissingTray_) return;
  shownForMissingTray_ = true;
  touchedSinceShown_ = Visible();  // already open at the user's wish: it stays
  Show();
}

void FrmMain::UserTouched() {
  touchedSinceShown_ = true;
}

void FrmMain::ModifyIcon() {
  FillTrayRecord();
  trayIconData_.szTip = TrayTip(lastUsage_);
  // An add that failed at start (no notification area yet) is tried again with each update.
  if (trayAdded_) {
    App().Native().NotifyIcon(TrayOp::Modify, trayIconData_);
  } else {
    trayAdded_ = App().Native().NotifyIcon(TrayOp::Add, trayIconData_);
  }
}

void FrmMain::tmrRefresh_Timer() {
  UsageReading reading;
  try {
    if (sampler_) reading = sampler_->Query();
  } catch (...) {
    reading.reset();  // a fault inside the sampler is a failed reading
  }
  if (!reading) {
    // Stopped first, so that one failure brings one message box.
    timer("tmrRefresh").SetEnabled(false);
    App().MsgBox(kReadingFailedText);
    return;
  }
  lastUsage_ = *reading;
  // The two styles are separate tests, as the options are read afresh on every tick.
  if (option("Option1").Value()) {
    picture("Pic1").SetHeld(&IL1(ColorIconIndex(lastUsage_)));
    App().DoEvents();
    if (App().Ended()) return;
    ModifyIcon();
    App().DoEvents();
    if (App().Ended()) return;
  }
  if (option("Option2").Value()) {
    picture("Pic1").SetHeld(&IL2(NumberIconIndex(lastUsage_)));
    App().DoEvents();
    if (App().Ended()) return;
    ModifyIcon();
    App().DoEvents();
  }
}

void FrmMain::pic1_MouseMove(double x) {
  // The shell's mouse message arrives as X = message * twips per pixel.
  const double message = std::nearbyint(x / App().TwipsPerPixelX());  // halves to even
  lastTrayMessage_ = std::isfinite(message) && std::abs(message) <= std::numeric_limits<int>::max()
                         ? static_cast<int>(message)
                         : 0;
  if (trayMenuBusy_) return;
  trayMenuBusy_ = true;
  // Cleared however the menu ends, or no menu would ever open again.
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{trayMenuBusy_};
  if (lastTrayMessage_ == kWmLButtonUp || lastTrayMessage_ == kWmRButtonUp) {
    PopupMenu("mnufile");
  }
}

}  // namespace vel
