// The whole program over a form runtime: builds every form and starts the controller.
// Each main (app/main_*.cpp) makes a back end, the Application, then a Program, then runs the
// back end's event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "about/system_tools.h"
#include "controller/autostart.h"
#include "sampling/load_sampler.h"
#include "toolkit/application.h"

namespace vel {

class FrmMain;

struct ProgramServices {
  SamplerFactory samplers;  // CreatePlatformSampler in the real program
  std::unique_ptr<Autostart> autostart;
  std::unique_ptr<SystemTools> tools;
  std::function<void()> raisePriority;  // RaisePlatformPriority in the real program
  std::string settingsPath;             // full path of Settings.inf
  std::string webPage;  // opened by the about window; none yet when empty (VELMORA_HOMEPAGE)
};

// The services of the platform this was built for.
ProgramServices PlatformServices(const AppFacts& facts);

class Program {
 public:
  Program(Application& app, ProgramServices services);
  ~Program();
  // Loads FrmMain, which starts everything; returns when its load step has finished.
  void Start();
  FrmMain& Main();

 private:
  struct Forms;
  std::unique_ptr<Forms> forms_;
};

}  // namespace vel
