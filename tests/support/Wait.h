#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace testing_support {

// Lets the event loop run until the condition holds, for at most timeoutMs; true when it held.
// (QTest's QTRY macros report nothing to GoogleTest: a failure there would pass unseen.)
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace testing_support
