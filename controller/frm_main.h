// FrmMain: the settings window, the owner of the tray icon and its pop-up menu, of the refresh
// timer and of the controller's own load sampler. Its load step starts the program and its
// "Exit" item ends it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "meters/meter_host.h"
#include "meters/meter_kinds.h"
#include "platform/autostart.h"
#include "sampling/load_sampler.h"
#include "toolkit/backend.h"
#include "toolkit/form.h"

namespace vel {

// What the controller needs of the platform.
struct ControllerServices {
  SamplerFactory samplers;
  std::unique_ptr<Autostart> autostart;  // may be missing: then the box changes nothing
  std::function<void()> raisePriority;   // may be missing
  std::string settingsPath;              // the one path of the run, read and written
};

class FrmMain : public Form, public MeterHost {
 public:
  FrmMain(Application& app, ControllerServices services);
  ~FrmMain() override;

  // MeterHost
  bool OptionSelected(int number) override;
  int Check1Value() override;
  void ApplyRefreshInterval(int ms) override;

  // Handlers, public so that the program's other parts and tests can run them as the toolkit
  // would.
  void tmrRefresh_Timer();
  void pic1_MouseMove(double x);
  void menuExit_Click();
  // The end of the user's session: Exit's steps, once, as soon as the load step has finished.
  void EndSession();
  // The session manager asks for the settings to be saved, and the program goes on: what Exit
  // would write, written now.
  void SaveForSession();
  // A later start of the program handed over: the settings window comes forward.
  void BringForward();
  void DisplayModeClick(int option);  // Option6..Option10
  void SpeedClick(int option);        // Option3..Option5
  void ShowModeFromMenu(int option);  // the five "Show ..." items
  void Check2_Click();
  // The notification area appeared (true) or none is there (false).
  void TrayHostChanged(bool present);
  // The start's wait for a notification area is over.
  void tmrTrayWait_Timer();
  void UserTouched() override;

  // The tray icon.
  void SysTray();
  void ModifyIcon();
  void FillTrayRecord();
  const TrayIconData& TrayIcon() const { return trayIconData_; }
  std::int32_t LastUsage() const { return lastUsage_; }
  bool TrayMenuBusy() const { return trayMenuBusy_; }
  int LastTrayMessage() const { return lastTrayMessage_; }
  bool NoTrayHost() const { return noTrayHost_; }

  // Settings.inf.
  const std::string& SettingsFilePath() const { return settingsPath_; }
  void WriteSettings();
  LoadSampler* Sampler() const { return sampler_.get(); }

 protected:
  void Form_Load() override;
  void Form_QueryUnload(bool& cancel) override;

 private:
  void ReadPhase();
  void ApplyPhase();
  void SetModeChecks(int option);
  void ShowForMissingTray();
  Form& MeterForm(const MeterKind& kind);

  ControllerServices services_;
  std::string settingsPath_;
  std::array<std::string, 20> settingTexts_;
  bool keepSettingsFile_ = false;  // it exists but could not be read: Exit leaves it alone
  bool saveFailureReported_ = false;
  std::unique_ptr<LoadSampler> sampler_;
  TrayIconData trayIconData_;
  bool trayAdded_ = false;
  bool noTrayHost_ = false;
  bool shownForMissingTray_ = false;
  bool trayWaitOver_ = false;
  bool touchedSinceShown_ = false;
  bool loadFinished_ = false;
  bool endPending_ = false;  // the session ended while the load step ran
  bool exiting_ = false;
  std::int32_t lastUsage_ = 0;
  bool trayMenuBusy_ = false;
  int lastTrayMessage_ = 0;
  bool showingAutostartState_ = false;
};

// The message shown when autostart could not be set (adding) or cleared, naming the place.
std::string AutostartFailureText(bool adding, const std::string& place);

// The text of the tray tip for a reading: "CPU Usage: N%" with N held to 0..100, one NUL, then
// spaces up to 64 characters.
std::array<char, 64> TrayTip(std::int32_t reading);
// The colour picture (1..20) and number picture (1..101) that show a reading, held to 0..100.
int ColorIconIndex(std::int32_t reading);
int NumberIconIndex(std::int32_t reading);

}  // namespace vel
