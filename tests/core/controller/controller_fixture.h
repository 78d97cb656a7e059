// A whole program over the headless back end: real windows and a real settings file in a
// temporary folder; scripted samplers and a recording autostart stand in for the platform.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controller/autostart.h"
#include "controller/frm_main.h"
#include "app/program.h"
#include "sampling/load_sampler.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::testing {

// A fresh folder under the system's temporary folder, removed again at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              ("velmora-controller-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What every scripted sampler reports, and what was asked of them.
struct SamplerScript {
  UsageReading reading = 50;  // returned by every Query until changed
  int created = 0;
  std::vector<std::string> calls;  // "<id> Initialize", "<id> Query", "<id> Terminate"
  std::function<void(int id)> onInitialize;
  std::function<void(int id)> onTerminate;

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

class ScriptedSampler : public LoadSampler {
 public:
  ScriptedSampler(SamplerScript& script, int id) : script_(script), id_(id) {}
  int Id() const { return id_; }
  void Initialize() override {
    script_.calls.push_back(std::to_string(id_) + " Initialize");
    if (script_.onInitialize) script_.onInitialize(id_);
  }
  UsageReading Query() override {
    script_.calls.push_back(std::to_string(id_) + " Query");
    return script_.reading;
  }
  void Terminate() override {
    script_.calls.push_back(std::to_string(id_) + " Terminate");
    if (script_.onTerminate) script_.onTerminate(id_);
  }

 private:
  SamplerScript& script_;
  int id_;
};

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

constexpr const char* kMeterNames[] = {"FrmBigBar", "FrmLittleBar", "FrmGraph", "FrmLittleBarGraph",
                                       "FrmNumber"};

class ControllerTest : public ::testing::Test {
 protected:
  std::string SettingsPath() const { return dir / "Settings.inf"; }
  void WriteSettingsFile(const std::string& text) { WriteBytes(SettingsPath(), text); }

  // Builds the program over the headless back end and runs FrmMain's load step.
  void Start() {
    AppFacts facts;
    facts.directory = programDirectory.value_or(dir.Str());
    facts.exeName = "velmora";
    app = std::make_unique<Application>(backend, facts);
    ProgramServices services;
    services.samplers = [this]() -> std::unique_ptr<LoadSampler> {
      return std::make_unique<ScriptedSampler>(samplers, ++samplers.created);
    };
    services.autostart = autostartOverride ? std::move(autostartOverride)
                                           : std::make_unique<RecordingAutostart>(autostart);
    services.raisePriority = [this] { ++priorityRaises; };
    services.settingsPath = settingsPathOverride.value_or(SettingsPath());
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
    for (const char* name : kMeterNames) {
      if (FormNamed(name).Loaded()) names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> VisibleMeters() {
    std::vector<std::string> names;
    for (const char* name : kMeterNames) {
      if (FormNamed(name).Visible()) names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> CheckedModeItems() {
    std::vector<std::string> names;
    for (const char* item :
         {"MenuShowLarge", "MenuLittle", "MenuGraph", "MenuLittleWithGraph", "MenuNumbers"}) {
      if (Main().menu(item).checked) names.push_back(item);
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
  std::unique_ptr<Application> app;
  std::unique_ptr<Program> program;
};

// A settings file: "[settings]" and the given lines, each ended by CR LF.
inline std::string SettingsText(const std::vector<std::string>& lines) {
  std::string text = "[settings]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace vel::testing
