// A load sampler that reads what the test scripts and notes what it was asked.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sampling/load_sampler.h"

namespace vel::test {

// What the scripted samplers of one owner read, and what was asked of them.
struct SamplerScript {
  std::deque<UsageReading> upcoming;  // read in order by Query; then `reading` every time
  UsageReading reading = 50;
  int created = 0, initialized = 0, queried = 0, terminated = 0;
  std::vector<std::string> calls;  // "<id> Initialize", "<id> Query", "<id> Terminate"
  std::function<void(int id)> onInitialize;
  std::function<void(int id)> onTerminate;

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

// Samplers of one script are numbered from 1 in the order they are made.
class ScriptedSampler : public LoadSampler {
 public:
  explicit ScriptedSampler(SamplerScript& script) : script_(script), id_(++script.created) {}
  int Id() const { return id_; }
  void Initialize() override {
    ++script_.initialized;
    script_.calls.push_back(std::to_string(id_) + " Initialize");
    if (script_.onInitialize) script_.onInitialize(id_);
  }
  UsageReading Query() override {
    ++script_.queried;
    script_.calls.push_back(std::to_string(id_) + " Query");
    if (script_.upcoming.empty()) return script_.reading;
    const UsageReading next = script_.upcoming.front();
    script_.upcoming.pop_front();
    return next;
  }
  void Terminate() override {
    ++script_.terminated;
    script_.calls.push_back(std::to_string(id_) + " Terminate");
    if (script_.onTerminate) script_.onTerminate(id_);
  }

 private:
  SamplerScript& script_;
  int id_;
};

}  // namespace vel::test
