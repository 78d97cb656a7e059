// The Linux program: the Qt back end under the form runtime, then the program's forms.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/program.h"
#include "build_info.h"
#include "controller/frm_main.h"
#include "platform/running_facts_linux.h"
#include "platform/single_instance.h"
#include "resources/program_icon.h"
#include "toolkit/app_facts.h"
#include "toolkit/application.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_widgets.h"
#include "toolkit/qt/session_end.h"

namespace {

// Qt settings that only this process should see: set before the application object reads
// them, taken out of the environment again afterwards so that the tools we start (the URL
// opener, the system information tool) run with the environment the user gave us.
class QtSettingsForThisProcess {
 public:
  QtSettingsForThisProcess() {
    // The meter repaints a few small areas every second. Through shared memory each repaint
    // first waits for the X server to confirm the previous one (a round trip and two thread
    // wake-ups); sent over the socket it needs no answer. A user's own choice is kept.
    set_ = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (set_) qputenv("QT_XCB_NO_MITSHM", "1");
    // Wayland leaves window placement, staying above others and a menu at the pointer to the
    // compositor; the meter needs all three. So on a Wayland session with XWayland it runs on
    // X11, unless the user chose a platform.
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    x11_ = wayland && qEnvironmentVariableIsSet("DISPLAY") &&
           !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (x11_) qputenv("QT_QPA_PLATFORM", "xcb");
  }
  void Restore() {
    if (set_) qunsetenv("QT_XCB_NO_MITSHM");
    if (x11_) qunsetenv("QT_QPA_PLATFORM");
    set_ = x11_ = false;
  }

 private:
  bool set_ = false;
  bool x11_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Before Qt is touched: no display needed, no window.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", vel::kProgramFileName, vel::kVersionText);
    return 0;
  }
  // A later start hands over before it touches the screen, the tray or the file.
  const std::unique_ptr<vel::SingleInstance> instance = vel::CreatePlatformSingleInstance();
  if (const std::optional<int> code = vel::HandOverToRunningProgram(*instance)) return *code;
  QtSettingsForThisProcess settings;
  QApplication qapp(argc, argv);
  settings.Restore();
  QApplication::setApplicationName(vel::kProgramFileName);
  QApplication::setDesktopFileName(vel::kProgramFileName);
  // Windows whose layout names no icon (the meters, message boxes) show the program's own.
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(vel::qt::ToImage(vel::ProgramIcon()))));

  const vel::AppFacts facts = vel::RunningFacts(argc > 0 ? argv[0] : nullptr);
  vel::qt::QtBackend backend;
  vel::Application app(backend, facts);
  vel::ProgramServices services = vel::PlatformServices(facts);
  vel::Program program(app, std::move(services));
  vel::qt::SessionEndWatcher sessionEnd([&app] { app.OnSessionEnd(); });
  instance->Listen([&program] { program.Main().BringForward(); });
  std::unique_ptr<QSocketNotifier> handOvers;
  if (instance->WatchedDescriptor() >= 0) {
    handOvers =
        std::make_unique<QSocketNotifier>(instance->WatchedDescriptor(), QSocketNotifier::Read);
    QObject::connect(handOvers.get(), &QSocketNotifier::activated,
                     [&instance] { instance->Serve(); });
  }
  program.Start();
  return QApplication::exec();
}
