// A whole program over the headless back end: real windows and a real settings file in a
// temporary folder; scripted samplers and a recording autostart stand in for the platform.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "controller/frm_main.h"
#include "platform/autostart.h"
#include "sampling/load_sampler.h"
#include "tests/support/meter_names.h"
#include "tests/support/scripted_sampler.h"
#include "tests/support/temp_dir.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {

struct AutostartLog {
  std::vector<std::string> calls;          // "Add <name> <path>", "Remove <name>"
  std::optional<AutostartFailure> refuse;  // what every call then reports
};

class RecordingAutostart : public Autostart {
 public:
  explicit RecordingAutostart(AutostartLog& log) : log_(log) {}
  void AddToRun(const std::string& name, const std::string& path) override {
    log_.calls.push_back("Add " + name + " " + path);
  }
  void RemoveFromRun(const std::string& name) override { log_.calls.push_back("Remove " + name); }
  std::optional<AutostartFailure> LastFailure() const override { return log_.refuse; }

 private:
  AutostartLog& log_;
};

class ControllerTest : public ::testing::Test {
 protected:
  std::string SettingsPath() const { return dir / "Settings.inf"; }
  void WriteSettingsFile(const std::string& text) { WriteBytes(SettingsPath(), text); }

  // Builds the program over the headless back end and runs FrmMain's load step.
  void Start() {
    AppFacts facts;
    facts.directory = programDirectory.value_or(dir.Str());
    facts.exeName = "velmora";
    facts.title = "Velmora";
    app = std::make_unique<Application>(backend, facts);
    ProgramServices services;
    services.controller.samplers =
        samplerFactory ? *samplerFactory : [this]() -> std::unique_ptr<LoadSampler> {
      return std::make_unique<ScriptedSampler>(samplers);
    };
    services.controller.autostart = autostartOverride
                                        ? std::move(autostartOverride)
                                        : std::make_unique<RecordingAutostart>(autostart);
    services.controller.raisePriority = [this] { ++priorityRaises; };
    services.controller.settingsPath = settingsPathOverride.value_or(SettingsPath());
    program = std::make_unique<Program>(*app, std::move(services));
    program->Start();
  }

  FrmMain& Main() { return program->Main(); }
  Form& FormNamed(const std::string& name) { return *app->FindForm(name); }
  int ControllerSamplerId() const {
    return static_cast<ScriptedSampler*>(program->Main().Sampler())->Id();
  }

  // Picks a menu item at the next pop-up menu.
  void AnswerMenu(const std::string& item) {
    backend.menuAnswers.push_back([item](const MenuItem&) { return item; });
  }
  // A button release over the tray icon that chooses the item from the menu it opens.
  void ChooseFromTray(const std::string& item) {
    AnswerMenu(item);
    backend.TrayMessage(kWmRButtonUp);
    backend.Deliver();
  }

  std::vector<std::string> LoadedMeters() {
    std::vector<std::string> names;
    for (const std::string& name : kMeterNames) {
      if (FormNamed(name).Loaded()) names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> VisibleMeters() {
    std::vector<std::string> names;
    for (const std::string& name : kMeterNames) {
      if (FormNamed(name).Visible()) names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> CheckedModeItems() {
    std::vector<std::string> names;
    for (const MeterKind& kind : kMeterKinds) {
      if (Main().menu(kind.menuItem).checked) names.emplace_back(kind.menuItem);
    }
    return names;
  }

  TempDir dir;
  HeadlessBackend backend;
  SamplerScript samplers;
  AutostartLog autostart;
  int priorityRaises = 0;
  // Set before Start() to replace what the program is given.
  std::optional<std::string> settingsPathOverride;
  std::optional<std::string> programDirectory;
  std::unique_ptr<Autostart> autostartOverride;
  std::optional<SamplerFactory> samplerFactory;  // instead of the scripted samplers
  std::unique_ptr<Application> app;
  std::unique_ptr<Program> program;
};

// A settings file: "[settings]" and the given lines, each ended by CR LF.
inline std::string SettingsText(const std::vector<std::string>& lines) {
  std::string text = "[settings]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace vel::test
