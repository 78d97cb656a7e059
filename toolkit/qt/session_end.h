// The end of the user's session as Linux delivers it: SIGTERM, SIGHUP or SIGINT, or the session
// manager's Die. A signal handler may do almost nothing safely: it writes one byte into a pipe,
// and the event loop reads it and reports the end from there.
//
// The session manager's request to save is no end: a checkpoint ("save session") goes on
// running, and a logout may still be cancelled. The program saves, answers at once and keeps
// running until the manager says Die (or the session's signals arrive).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
class QSessionManager;

namespace vel::qt {

class SessionEndWatcher : public QObject {
 public:
  // onEnd runs in the event loop (also inside a modal loop); once per burst of signals. onSave
  // runs once per save request of the session manager, before it is answered.
  SessionEndWatcher(std::function<void()> onEnd, std::function<void()> onSave);
  ~SessionEndWatcher() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Drain();
  void SaveRequested(QSessionManager& manager);

  std::function<void()> onEnd_;
  std::function<void()> onSave_;
  QSocketNotifier* notifier_ = nullptr;
  QString savedFor_;  // the session key of the request last saved for
};

}  // namespace vel::qt
