// The whole program over a form runtime: builds every form and starts the controller.
// Each main (app/main_*.cpp) makes a back end, the Application, then a Program, then runs the
// back end's event loop.
#pragma once

#include <memory>
#include <string>

#include "controller/frm_main.h"
#include "platform/system_tools.h"
#include "toolkit/application.h"

namespace vel {

struct ProgramServices {
  // Samplers (in the real program PlatformSamplerFactory over the program's one
  // CreatePlatformCounterReads, shared by the meter windows too), autostart, priority
  // (RaisePlatformPriority) and the settings file's path.
  ControllerServices controller;
  std::unique_ptr<SystemTools> tools;
  std::string webPage;  // opened by the about window; none yet when empty (kHomePage)
  std::string guide;    // the installed user guide, opened while there is no web page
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
