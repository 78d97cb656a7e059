// One program per user session. The first start claims the session; a later start hands over
// to it (the first brings its settings window forward) and ends without touching the settings
// file or the tray.
#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace vel {

// The platform's half: a named mutex and a message window on Windows, a lock file and a socket
// under $XDG_RUNTIME_DIR on Linux. Nothing is left behind that could block a later start when
// the program is killed.
class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // True when this process is the first of the session; it then holds the claim until it ends.
  // Also true when the platform offers no way to tell (the program then simply runs).
  virtual bool Claim() = 0;
  // As a later start: asks the first to come forward, waiting a little for a first that is
  // still starting. False when it could not be reached.
  virtual bool HandOver() = 0;
  // As the first: from now on a hand-over runs onRequest in the event loop. Where the event
  // loop must watch a descriptor for that, WatchedDescriptor gives it (else -1) and the loop
  // calls Serve when it is readable.
  virtual void Listen(std::function<void()> onRequest) = 0;
  // As the first: a setup or uninstaller that must replace or remove the program's files asks
  // it to end; onEnd then runs in the event loop and must take Exit's steps. Windows only.
  virtual void ListenForEnd(std::function<void()> onEnd) { (void)onEnd; }
  virtual int WatchedDescriptor() const { return -1; }
  virtual void Serve() {}
  // As the first, at its end: takes away what it made (on Linux its socket and lock file), and
  // only while it still holds the claim, so nothing of a later program is touched.
  virtual void Release() {}
};

std::unique_ptr<SingleInstance> CreatePlatformSingleInstance();

// The start's first decision, the same on every platform: empty when this process is the first
// and goes on as the program; otherwise it has handed over (or tried to) and ends with the
// code given.
std::optional<int> HandOverToRunningProgram(SingleInstance& instance);

}  // namespace vel
