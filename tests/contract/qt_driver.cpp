// The contract suite on the Qt back end with real widgets on the offscreen platform.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "tests/contract/backend_contract.h"
#include "toolkit/qt/qt_backend.h"

namespace vel::test {
namespace {

class QtDriver : public ContractDriver {
 public:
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
  void UserClick(int control) override {
    if (auto* button = qobject_cast<QAbstractButton*>(backend_.Widget(control))) button->click();
  }
  void UserClose(int window) override {
    if (QWidget* w = backend_.Widget(window)) w->close();
  }

 private:
  qt::QtBackend backend_;
};

}  // namespace

std::unique_ptr<ContractDriver> MakeContractDriver() {
  return std::make_unique<QtDriver>();
}

}  // namespace vel::test
