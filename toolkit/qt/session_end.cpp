#include "toolkit/qt/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace vel::qt {
namespace {

int endPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds an end that the loop has yet to see.
  [[maybe_unused]] const ssize_t n = ::write(endPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

SessionEndWatcher::SessionEndWatcher(std::function<void()> onEnd, std::function<void()> onSave)
    : onEnd_(std::move(onEnd)), onSave_(std::move(onSave)) {
  // The manager's Die reaches the application as a quit event. Qt would answer it by closing
  // every window (each close a request the program may cancel) and leaving the event loop,
  // without Exit's steps; the program never quits by itself, so any quit is the session's.
  qApp->installEventFilter(this);
  // Both signals come with one request (commitData first, then saveState for a save of both
  // kinds); a local save brings only the second.
  connect(
      qApp, &QGuiApplication::commitDataRequest, this,
      [this](QSessionManager& manager) { SaveRequested(manager); }, Qt::DirectConnection);
  connect(
      qApp, &QGuiApplication::saveStateRequest, this,
      [this](QSessionManager& manager) { SaveRequested(manager); }, Qt::DirectConnection);

  if (endPipe[0] < 0 && ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // Started with hang-ups or interrupts ignored (nohup, a background job): they stay ignored.
    struct sigaction old {};
    if (signal != SIGTERM && ::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
}

SessionEndWatcher::~SessionEndWatcher() {
  if (qApp) qApp->removeEventFilter(this);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == OnEndSignal)
      ::sigaction(signal, &action, nullptr);
  }
}

bool SessionEndWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched != qApp || event->type() != QEvent::Quit) return false;
  if (onEnd_) onEnd_();
  return true;
}

void SessionEndWatcher::SaveRequested(QSessionManager& manager) {
  // The program starts with the session through its own autostart entry (when the user chose
  // that); restored by the manager as well, it would start twice at the next login.
  manager.setRestartHint(QSessionManager::RestartNever);
  // Each request has a key of its own; a request of both kinds saves once.
  if (manager.sessionKey() == savedFor_ && !savedFor_.isEmpty()) return;
  savedFor_ = manager.sessionKey();
  if (onSave_) onSave_();
}

void SessionEndWatcher::Drain() {
  char bytes[64];
  while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (onEnd_) onEnd_();
}

}  // namespace vel::qt
