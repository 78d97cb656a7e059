// The five meter windows over the headless back end, with a fake controller and scripted
// samplers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "meters/meter_windows.h"
#include "tests/support/meter_names.h"
#include "tests/support/scripted_sampler.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {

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

class MeterTest : public ::testing::Test {
 protected:
  SamplerFactory Samplers(const std::string& window) {
    SamplerScript& script = samplers[window];
    script.reading = 42;  // what every window reads until a test says otherwise
    return [&script] { return std::make_unique<ScriptedSampler>(script); };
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
  Application app{backend, AppFacts{"/opt/velmora", "velmora", "Velmora"}};
  FakeHost host{app};
  UsageHistory history;
  std::map<std::string, SamplerScript> samplers;
  std::vector<std::unique_ptr<MeterWindow>> windows = [this] {
    std::vector<std::unique_ptr<MeterWindow>> made;
    for (const MeterKind& kind : kMeterKinds)
      made.push_back(std::make_unique<MeterWindow>(app, kind, host, Samplers(kind.form), history));
    return made;
  }();
  MeterWindow& bigBar = Meter("FrmBigBar");
  MeterWindow& littleBar = Meter("FrmLittleBar");
  MeterWindow& graph = Meter("FrmGraph");
  MeterWindow& littleBarGraph = Meter("FrmLittleBarGraph");
  MeterWindow& number = Meter("FrmNumber");
};

}  // namespace vel::test
