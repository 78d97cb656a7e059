// The end of the user's session as Linux delivers it: SIGTERM, SIGHUP or SIGINT, or the session
// manager asking the program to save. A signal handler may do almost nothing safely: it writes
// one byte into a pipe, and the event loop reads it and reports the end from there.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vel::qt {

class SessionEndWatcher : public QObject {
 public:
  // onEnd runs in the event loop (also inside a modal loop); once per burst of signals.
  explicit SessionEndWatcher(std::function<void()> onEnd);
  ~SessionEndWatcher() override;

 private:
  void Drain();

  std::function<void()> onEnd_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vel::qt
