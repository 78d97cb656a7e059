// What one refresh costs inside the program: one tick of each meter window (sample, draw,
// label, repaint of the visible window) and of the tray refresh (sample, icon, tooltip), on the
// headless back end with the real platform sampler.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/program.h"
#include "controller/frm_main.h"
#include "sampling/counter_reads.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/headless/headless_backend.h"

namespace vel {
namespace {

class NoAutostart : public Autostart {
 public:
  void AddToRun(const std::string&, const std::string&) override {}
  void RemoveFromRun(const std::string&) override {}
};

// Settings.inf choosing refresh 1 s, the given display mode (6..10, 0 for none) and icon style.
std::string SettingsText(int mode, bool colourIcons) {
  std::string s = "[settings]\r\nscheck1=1\r\nscheck2=0\r\nscheck3=0\r\n";
  s += std::string("soption1=") + (colourIcons ? "True" : "False") + "\r\n";
  s += std::string("soption2=") + (colourIcons ? "False" : "True") + "\r\n";
  s += "soption3=False\r\nsoption4=True\r\nsoption5=False\r\n";
  for (int i = 6; i <= 10; ++i)
    s += "soption" + std::to_string(i) + (i == mode ? "=True\r\n" : "=False\r\n");
  for (int i = 11; i <= 17; ++i)
    s += "soption" + std::to_string(i) + (i == 14 ? "=True\r\n" : "=False\r\n");
  return s;
}

// A running program on the headless back end, started from a settings file.
struct Running {
  explicit Running(int mode, bool colourIcons = false)
      : dir(std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(mode))) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Settings.inf", std::ios::binary) << SettingsText(mode, colourIcons);
    AppFacts facts;
    facts.directory = dir.string();
    facts.exeName = "velmora";
    app = std::make_unique<Application>(backend, facts);
    ProgramServices services;
    services.controller.samplers = PlatformSamplerFactory(CreatePlatformCounterReads());
    services.controller.autostart = std::make_unique<NoAutostart>();
    services.tools = CreatePlatformSystemTools();
    services.controller.raisePriority = [] {};
    services.controller.settingsPath = (dir / "Settings.inf").string();
    program = std::make_unique<Program>(*app, std::move(services));
    program->Start();
  }
  ~Running() {
    program.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  HeadlessBackend backend;
  std::unique_ptr<Application> app;
  std::unique_ptr<Program> program;
};

void BM_MeterTick(benchmark::State& state, int mode, const char* form) {
  Running run(mode);
  Form* meter = run.app->FindForm(form);
  if (!meter || !meter->Visible()) {
    state.SkipWithError("meter window not shown");
    return;
  }
  const int timer = meter->timer("Timer1").Handle();
  for (auto _ : state) run.app->OnTimer(timer);
}
BENCHMARK_CAPTURE(BM_MeterTick, big_bar, 6, "FrmBigBar");
BENCHMARK_CAPTURE(BM_MeterTick, little_bar, 7, "FrmLittleBar");
BENCHMARK_CAPTURE(BM_MeterTick, graph, 8, "FrmGraph");
BENCHMARK_CAPTURE(BM_MeterTick, little_bar_with_graph, 9, "FrmLittleBarGraph");
BENCHMARK_CAPTURE(BM_MeterTick, number, 10, "FrmNumber");

void BM_TrayTick(benchmark::State& state, bool colourIcons) {
  Running run(0, colourIcons);
  const int timer = run.program->Main().timer("tmrRefresh").Handle();
  for (auto _ : state) run.app->OnTimer(timer);
}
BENCHMARK_CAPTURE(BM_TrayTick, number_icons, false);
BENCHMARK_CAPTURE(BM_TrayTick, colour_icons, true);

}  // namespace
}  // namespace vel
