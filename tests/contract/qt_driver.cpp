// The contract suite on the Qt back end with real widgets on the offscreen platform. There is no
// notification area offscreen: the driver plays the host, and chooses in the menu the tray
// icon hands to hosts that draw it themselves.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>

#include "tests/contract/backend_contract.h"
#include "toolkit/qt/qt_backend.h"

namespace vel::test {
namespace {

// Runs events until the condition holds, at most ten seconds (only a guard against a hang).
template <class Condition>
bool RunUntil(Condition done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

QMenu* OpenMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

class QtDriver : public ContractDriver {
 public:
  QtDriver() {
    backend_.TrayArea().SetHostCheck([this] { return hostPresent_; });
    backend_.WatchSessionEnd();
  }
  Backend& Native() override { return backend_; }
  void Wait(int ms) override {
    if (ms <= 0) {
      backend_.PumpEvents();
    } else {
      QTest::qWait(ms);
    }
  }
  bool Shown(int window) override {
    QWidget* w = backend_.Widget(window);
    return w && w->isVisible();
  }
  int Value(int control) override {
    QWidget* w = backend_.Widget(control);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::Unchecked ? 0 : 2;
    }
    if (auto* option = qobject_cast<QRadioButton*>(w)) return option->isChecked() ? 1 : 0;
    return -1;
  }
  std::string Text(int control) override {
    auto* label = qobject_cast<QLabel*>(backend_.Widget(control));
    return label ? label->text().toStdString() : std::string();
  }
  std::string Caption(int window) override {
    QWidget* w = backend_.Widget(window);
    return w ? w->windowTitle().toStdString() : std::string();
  }
  bool Accessible(int handle, std::string& name, std::string& description) override {
    if (QWidget* w = backend_.Widget(handle)) {
      name = w->accessibleName().toStdString();
      description = w->accessibleDescription().toStdString();
    }
    return true;
  }
  void UserClick(int control) override {
    if (auto* button = qobject_cast<QAbstractButton*>(backend_.Widget(control))) button->click();
  }
  void UserClose(int window) override {
    if (QWidget* w = backend_.Widget(window)) w->close();
  }
  void UserClickLater(int control) override {
    QTimer::singleShot(0, [this, control] { UserClick(control); });
  }
  bool OpenBox(std::string& text, std::string& title) override {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    text = box->text().toStdString();
    title = box->windowTitle().toStdString();
    return true;
  }
  void AnswerBox() override {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->button(QMessageBox::Ok)->click();
    }
  }
  void ChooseInNextMenu(const MenuItem& menu, const std::string& name) override {
    std::vector<int> path;
    if (!name.empty() && !PathTo(menu, name, path)) return;
    QTimer::singleShot(0, [path] {
      QMenu* open = nullptr;
      RunUntil([&] { return (open = OpenMenu()) != nullptr; });
      if (!open) return;
      if (path.empty()) {
        open->close();
        return;
      }
      // With the keys, as a user would: down to the item, into each submenu, Enter.
      for (std::size_t level = 0; level < path.size(); ++level) {
        QAction* action = open->actions().value(path[level]);
        if (!action) return;
        open->setActiveAction(action);
        if (level + 1 == path.size()) {
          QTest::keyClick(open, Qt::Key_Return);
          return;
        }
        QMenu* sub = action->menu();
        QTest::keyClick(open, Qt::Key_Right);
        RunUntil([&] { return OpenMenu() == sub; });
        open = sub;
      }
    });
  }
  void ChooseFromTray(const MenuItem& menu, const std::string& name) override {
    // The host draws the exported copy; its choice comes back through the icon. A pop-up
    // that opens all the same is closed, so that such a fault fails rather than hangs.
    QTimer::singleShot(2000, &guard_, [] {
      if (QMenu* open = OpenMenu()) open->close();
    });
    std::vector<int> path;
    QSystemTrayIcon* icon = backend_.Tray();
    if (!icon || !icon->contextMenu() || !PathTo(menu, name, path)) return;
    QMenu* level = icon->contextMenu();
    for (std::size_t i = 0; level && i < path.size(); ++i) {
      QAction* action = level->actions().value(path[i]);
      if (!action) return;
      if (i + 1 == path.size()) action->trigger();
      level = action->menu();
    }
  }
  bool TrayHostCanBeMissing() override { return true; }
  void SetTrayHost(bool present) override {
    hostPresent_ = present;
    backend_.TrayArea().HostMaybeChanged(present);
  }
  void EndSession() override { std::raise(SIGTERM); }

 private:
  qt::QtBackend backend_;
  bool hostPresent_ = true;
  QObject guard_;  // ends the driver's pending checks with the driver
};

}  // namespace

std::unique_ptr<ContractDriver> MakeContractDriver() {
  return std::make_unique<QtDriver>();
}

}  // namespace vel::test
