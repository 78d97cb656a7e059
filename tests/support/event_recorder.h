// Records what a back end reports, as text: "timer 6", "click 5", "close 1", "activate 1",
// "move 7 12" (the control and x, rounded), "host 7 1" (the control, whether a notification
// area is there) and "session end".
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/backend.h"

namespace vel::test {

class EventRecorder : public BackendEvents {
 public:
  void OnTimer(int timer) override {
    log.push_back("timer " + std::to_string(timer));
    if (onTimer) onTimer(timer);
  }
  void OnClick(int control) override {
    log.push_back("click " + std::to_string(control));
    if (onClick) onClick(control);
  }
  void OnCloseRequest(int window) override { log.push_back("close " + std::to_string(window)); }
  void OnActivate(int window) override { log.push_back("activate " + std::to_string(window)); }
  void OnMouseMove(int control, double x) override {
    log.push_back("move " + std::to_string(control) + " " + std::to_string(std::lround(x)));
  }
  void OnTrayHost(int control, bool present) override {
    log.push_back("host " + std::to_string(control) + (present ? " 1" : " 0"));
  }
  void OnSessionEnd() override { log.push_back("session end"); }

  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }
  bool Saw(const std::string& entry) const { return Count(entry) > 0; }

  std::vector<std::string> log;
  // Run after the event is noted.
  std::function<void(int timer)> onTimer;
  std::function<void(int control)> onClick;
};

}  // namespace vel::test
