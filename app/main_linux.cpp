// The Linux program: the Qt back end under the form runtime, then the program's forms.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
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

constexpr vel::UsagePlaces kUsagePlaces{
    "Settings.inf beside the program when its folder can be written (never for an\n"
    "installed copy), else $XDG_CONFIG_HOME/velmora/Settings.inf (default ~/.config)",
    "$XDG_CONFIG_HOME/autostart/velmora.desktop, written while the settings\n"
    "window's \"Стартовать с системой\" (start with the system) is checked"};

}  // namespace

int main(int argc, char** argv) {
  // Before Qt is touched: no display needed, no window. Qt's own options (-platform, -display)
  // are refused too: the program takes none, and a mistyped word should not start it.
  const vel::CommandLine line =
      vel::ParseCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
  switch (line.action) {
    case vel::CommandLineAction::Run:
      break;
    case vel::CommandLineAction::Help:
      std::fputs(vel::UsageText(kUsagePlaces).c_str(), stdout);
      return 0;
    case vel::CommandLineAction::Version:
      std::fputs(vel::VersionText().c_str(), stdout);
      return 0;
    case vel::CommandLineAction::Error:
      std::fprintf(stderr, "%s: %s\n%s", vel::kProgramFileName, line.error.c_str(),
                   vel::UsageText(kUsagePlaces).c_str());
      return vel::kCommandLineErrorExitCode;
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
  backend.WatchSessionEnd();
  instance->Listen([&program] { program.Main().BringForward(); });
  // Exit and the session's end leave no lock or socket of ours in the runtime folder.
  backend.SetBeforeEnd([&instance] { instance->Release(); });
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
