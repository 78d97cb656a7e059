// The contract suite on the headless back end: its virtual clock is the one that runs.
#include "tests/contract/backend_contract.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {
namespace {

// Stands in for a user and a desktop by driving the headless back end directly, so contract tests
// can click, close, choose from menus and read state without real windows. Waiting advances the
// back end's clock instead of sleeping. A message box becomes a nested loop over that clock: the
// handler publishes the box in shared state, and code that runs as the clock advances reads it
// there and answers it, which ends the loop.
class HeadlessDriver : public ContractDriver {
 public:
  HeadlessDriver() {
    // An open box lets the clock run until the user answers it (a minute at most).
    backend_.onMessageBox = [this](const std::string& text, const std::string& title) {
      // Published before the clock moves, so code run by Advance finds the box open; this also
      // clears an answer left from before.
      box_ = {true, false, text, title};
      for (int waited = 0; !box_.answered && waited < 60000; waited += 20) backend_.Advance(20);
      box_ = {};
    };
  }
  Backend& Native() override { return backend_; }
  void Wait(int ms) override { backend_.Advance(ms); }
  bool Shown(int window) override {
    const auto* w = backend_.Window(window);
    return w && w->alive && w->visible;
  }
  int Value(int control) override {
    const auto* c = backend_.Control(control);
    return c ? c->value : -1;
  }
  std::string Text(int control) override {
    const auto* c = backend_.Control(control);
    return c ? c->text : std::string();
  }
  std::string Caption(int window) override {
    const auto* w = backend_.Window(window);
    return w ? w->caption : std::string();
  }
  // Unlike lookups that return a fallback, an unknown handle leaves both strings as the caller
  // passed them.
  bool Accessible(int handle, std::string& name, std::string& description) override {
    if (const auto* w = backend_.Window(handle)) {
      name = w->accessibleName;
      description = w->accessibleDescription;
    } else if (const auto* c = backend_.Control(handle)) {
      name = c->accessibleName;
      description = c->accessibleDescription;
    }
    return true;
  }
  void UserClick(int control) override { backend_.Click(control); }
  void UserClose(int window) override { backend_.Close(window); }
  void UserClickLater(int control) override { backend_.Click(control); }
  // With no box open the state is reset, so both texts come back empty along with false.
  bool OpenBox(std::string& text, std::string& title) override {
    text = box_.text;
    title = box_.title;
    return box_.open;
  }
  void AnswerBox() override { box_.answered = true; }
  void ChooseInNextMenu(const MenuItem&, const std::string& name) override {
    // The answer is queued before the menu opens and outlives this call, so the name is captured
    // by copy.
    backend_.menuAnswers.push_back([name](const MenuItem&) { return name; });
  }
  void ChooseFromTray(const MenuItem& menu, const std::string& name) override {
    ChooseInNextMenu(menu, name);
    backend_.TrayMessage(kWmRButtonUp);
    backend_.Deliver();
  }
  bool TrayHostCanBeMissing() override { return true; }
  void SetTrayHost(bool present) override { backend_.TrayHost(present); }
  void EndSession() override { backend_.SessionEnd(); }

 private:
  struct Box {
    bool open = false, answered = false;
    std::string text, title;
  };
  HeadlessBackend backend_;
  Box box_;
};

}  // namespace

std::unique_ptr<ContractDriver> MakeContractDriver() {
  return std::make_unique<HeadlessDriver>();
}

}  // namespace vel::test
