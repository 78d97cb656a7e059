// The Windows program: the Win32 back end under the form runtime, then the controller.
#include "controller/program.h"
#include "toolkit/application.h"
#include "toolkit/win32/module_facts.h"
#include "toolkit/win32/wide_text.h"
#include "toolkit/win32/win32_backend.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const vel::AppFacts facts = vel::RunningModuleFacts();
  vel::win32::Win32Backend backend(instance);
  vel::Application app(backend, facts);
  vel::Program program(app, vel::PlatformServices(facts));
  program.Start();
  return backend.Run();
}
