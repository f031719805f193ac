#include "platform/Session.h"

#include <QCoreApplication>

#if !defined(Q_OS_WIN)
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#endif

namespace platform {

#if defined(Q_OS_WIN)

void OnTermination(std::function<void()>) {}

#else

namespace {

// A signal handler may do almost nothing: it writes a byte to wake the event loop, which calls
// the leave from there.
int wakeFds[2] = {-1, -1};

void WakeEventLoop(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void OnTermination(std::function<void()> leave) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeFds) != 0) return;
  auto* notifier =
      new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [leave = std::move(leave)] {
    char bytes[16];
    while (::read(wakeFds[1], bytes, sizeof bytes) > 0) {
    }
    leave();
  });
  struct sigaction action = {};
  action.sa_handler = WakeEventLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

#endif

}  // namespace platform
