// The contract suite on the headless back end: its virtual clock is the one that runs.
#include "tests/contract/backend_contract.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {
namespace {

class HeadlessDriver : public ContractDriver {
 public:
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
  void UserClick(int control) override { backend_.Click(control); }
  void UserClose(int window) override { backend_.Close(window); }

 private:
  HeadlessBackend backend_;
};

}  // namespace

std::unique_ptr<ContractDriver> MakeContractDriver() {
  return std::make_unique<HeadlessDriver>();
}

}  // namespace vel::test
