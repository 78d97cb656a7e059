#include "toolkit/qt/session_end.h"

#include <fcntl.h>
#include <unistd.h>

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

SessionEndWatcher::SessionEndWatcher(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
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
  // The session manager's request to save comes before it ends the session.
  connect(
      qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { onEnd_(); },
      Qt::DirectConnection);
}

SessionEndWatcher::~SessionEndWatcher() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == OnEndSignal)
      ::sigaction(signal, &action, nullptr);
  }
}

void SessionEndWatcher::Drain() {
  char bytes[64];
  while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (onEnd_) onEnd_();
}

}  // namespace vel::qt
