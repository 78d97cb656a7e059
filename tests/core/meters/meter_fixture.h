// The five meter windows over the headless back end, with a fake controller and scripted
// samplers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "meters/meter_windows.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {

inline const std::vector<std::string> kMeterNames = {"FrmGraph", "FrmLittleBar",
                                                     "FrmLittleBarGraph", "FrmNumber", "FrmBigBar"};

// The controller as the meters see it: its options, its check box, and ApplyRefreshInterval
// that really gives the interval to every meter timer (so loading cascades as in the program).
class FakeHost : public MeterHost {
 public:
  explicit FakeHost(Application& app) : app_(app) {}
  bool OptionSelected(int number) override { return options.count(number) > 0; }
  int Check1Value() override { return check1; }
  void ApplyRefreshInterval(int ms) override {
    applied.push_back(ms);
    for (const std::string& name : kMeterNames)
      app_.FindForm(name)->timer("Timer1").SetInterval(ms);
  }

  std::set<int> options;
  int check1 = 0;
  std::vector<int> applied;

 private:
  Application& app_;
};

// What happened to the samplers of one window, and what they will read next.
struct SamplerLog {
  int created = 0, initialized = 0, queried = 0, terminated = 0;
  std::deque<UsageReading> script;  // readings in order; then `steady` for ever
  UsageReading steady = 42;
};

class ScriptedSampler : public LoadSampler {
 public:
  explicit ScriptedSampler(SamplerLog& log) : log_(log) { ++log_.created; }
  void Initialize() override { ++log_.initialized; }
  UsageReading Query() override {
    ++log_.queried;
    if (log_.script.empty()) return log_.steady;
    UsageReading r = log_.script.front();
    log_.script.pop_front();
    return r;
  }
  void Terminate() override { ++log_.terminated; }

 private:
  SamplerLog& log_;
};

class MeterTest : public ::testing::Test {
 protected:
  SamplerFactory Samplers(const std::string& window) {
    SamplerLog& log = samplers[window];
    return [&log] { return std::make_unique<ScriptedSampler>(log); };
  }
  MeterWindow& Meter(const std::string& name) {
    return static_cast<MeterWindow&>(*app.FindForm(name));
  }
  int LoadedCount() {
    int n = 0;
    for (const std::string& name : kMeterNames) n += app.FindForm(name)->Loaded();
    return n;
  }

  HeadlessBackend backend;
  Application app{backend, AppFacts{"/opt/velmora", "velmora"}};
  FakeHost host{app};
  UsageHistory history;
  std::map<std::string, SamplerLog> samplers;
  FrmBigBar bigBar{app, host, Samplers("FrmBigBar"), history};
  FrmLittleBar littleBar{app, host, Samplers("FrmLittleBar"), history};
  FrmGraph graph{app, host, Samplers("FrmGraph"), history};
  FrmLittleBarGraph littleBarGraph{app, host, Samplers("FrmLittleBarGraph"), history};
  FrmNumber number{app, host, Samplers("FrmNumber"), history};
};

}  // namespace vel::test
