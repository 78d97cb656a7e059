#include "app/program.h"

#include <memory>
#include <utility>
#include <vector>

#include "about/frm_about.h"
#include "controller/frm_main.h"
#include "meters/md_misc.h"
#include "meters/meter_kinds.h"
#include "meters/meter_windows.h"

namespace vel {
namespace {

// Stands in when no system tools were given: every look-up and launch simply fails, which the
// about window reports as it would on a system without the tool.
class NoSystemTools : public SystemTools {
 public:
  bool ReadMachineValue(const std::string&, const std::string&, std::size_t, std::uint32_t&,
                        std::vector<std::uint8_t>&) override {
    return false;
  }
  bool OrdinaryFileExists(const std::string&) override { return false; }
  bool Launch(const std::string&) override { return false; }
  bool OpenUrl(const std::string&, const std::string&) override { return false; }
};

}  // namespace

// Declared in the order they are made; they end in reverse, the controller last, since every
// meter window holds it as its host.
struct Program::Forms {
  ProgramServices services;
  NoSystemTools noTools;
  UsageHistory history;
  std::unique_ptr<FrmMain> main;
  std::vector<std::unique_ptr<MeterWindow>> meters;  // one per row of kMeterKinds
  std::unique_ptr<frmAbout> about;
};

Program::Program(Application& app, ProgramServices services) : forms_(std::make_unique<Forms>()) {
  Forms& f = *forms_;
  f.services = std::move(services);
  const SamplerFactory samplers = f.services.controller.samplers;  // the controller takes its own
  f.main = std::make_unique<FrmMain>(app, std::move(f.services.controller));
  for (const MeterKind& kind : kMeterKinds) {
    f.meters.push_back(std::make_unique<MeterWindow>(app, kind, *f.main, samplers, f.history));
  }
  SystemTools& tools = f.services.tools ? *f.services.tools : f.noTools;
  f.about = std::make_unique<frmAbout>(app, tools, f.services.webPage, f.services.guide);
}

Program::~Program() = default;

void Program::Start() {
  forms_->main->Load();
}

FrmMain& Program::Main() {
  return *forms_->main;
}

}  // namespace vel
