// The promises of toolkit/backend.h, checked alike against every back end. Each back end's
// test program links backend_contract_test.cpp and defines MakeContractDriver(): the back end
// itself, a way to let its native events run, a look at what it shows, and the user's hands:
// what a user does to its windows, boxes, menus, notification area and session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"

namespace vel::test {

class ContractDriver {
 public:
  virtual ~ContractDriver() = default;
  virtual Backend& Native() = 0;
  // Lets native events (timers, queued clicks, activation) run for about ms milliseconds of
  // the back end's own clock.
  virtual void Wait(int ms) = 0;
  // What the screen shows.
  virtual bool Shown(int window) = 0;
  virtual int Value(int control) = 0;         // check box 0/1/2, option button 0/1
  virtual std::string Text(int control) = 0;  // label caption
  virtual std::string Caption(int window) = 0;
  // What a screen reader is told of a window or control; false where the back end has no
  // accessibility layer.
  virtual bool Accessible(int handle, std::string& name, std::string& description) = 0;
  // The user clicks a check box, option button or button; the user asks a window to close.
  virtual void UserClick(int control) = 0;
  virtual void UserClose(int window) = 0;
  // The user clicks a button in a moment: the click waits in the queue for the next pump.
  virtual void UserClickLater(int control) = 0;

  // The message box open now, if one is (its text and title).
  virtual bool OpenBox(std::string& text, std::string& title) = 0;
  // The user presses OK in the open box; it closes once the handler that asked returns.
  virtual void AnswerBox() = 0;
  // The user will choose the named item (inside a submenu too) in the next pop-up menu, which
  // shows this tree; an empty name dismisses that menu.
  virtual void ChooseInNextMenu(const MenuItem& menu, const std::string& name) = 0;
  // The user chooses the named item from the notification icon's menu, the way this back
  // end's shell or host shows it; returns when the choice was handled.
  virtual void ChooseFromTray(const MenuItem& menu, const std::string& name) = 0;
  // Whether the notification area can be missing here (shells that are always there never
  // report it), and a notification area that goes away (false) or appears (true). Where one is
  // always there, an appearing one is the shell made anew (its taskbar restarted).
  virtual bool TrayHostCanBeMissing() = 0;
  virtual void SetTrayHost(bool present) = 0;
  // The user's session ends (logoff, shutdown; on Linux a termination signal too).
  virtual void EndSession() = 0;
};

std::unique_ptr<ContractDriver> MakeContractDriver();

// The named item's index at each level of the tree, outermost first; false when it is not there.
inline bool PathTo(const MenuItem& tree, const std::string& name, std::vector<int>& path) {
  for (std::size_t i = 0; i < tree.items.size(); ++i) {
    path.push_back(static_cast<int>(i));
    if (tree.items[i].name == name || PathTo(tree.items[i], name, path)) return true;
    path.pop_back();
  }
  return false;
}

}  // namespace vel::test
