#include "app/Termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "app/Unit1.h"

namespace app {

namespace {

// A signal handler may do almost nothing: it writes a byte to wake the event loop, which ends
// the program from there.
int wakeFds[2] = {-1, -1};

void WakeEventLoop(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void EndOnTermination() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeFds) != 0) return;
  auto* notifier =
      new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (::read(wakeFds[1], bytes, sizeof bytes) > 0) {
    }
    // The main window's way out, as when it is closed (the memo window is saved first); before
    // the main window exists, the program just ends.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* form1 = qobject_cast<TForm1*>(window)) {
        form1->close();
        return;
      }
    QCoreApplication::exit(0);
  });
  struct sigaction action = {};
  action.sa_handler = WakeEventLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace app
