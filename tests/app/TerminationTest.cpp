// The program ends normally when the system asks it to stop: the event loop returns, and so
// does a dialog that waits for a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <csignal>

#include "app/Termination.h"

namespace {

class TerminationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::EndOnTermination(); }

  // Runs the event loop until it ends, or fails after a while.
  int RunEventLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the event loop did not end";
      QCoreApplication::exit(99);
    });
    watchdog.start(10000);
    return QCoreApplication::exec();
  }
};

TEST_F(TerminationTest, EachSignalEndsTheEventLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QTimer::singleShot(0, [signal] { std::raise(signal); });
    EXPECT_EQ(RunEventLoop(), 0);
  }
}

TEST_F(TerminationTest, AQuestionWaitingForAClickEndsAsIfCancelled) {
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  bool answered = false;
  QTimer::singleShot(0, [&] {
    answer = QMessageBox::question(nullptr, {}, QStringLiteral("消去しますか？"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    answered = true;
  });
  // The signal comes once the question is up.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    if (QApplication::activeModalWidget() == nullptr) return;
    poll.stop();
    std::raise(SIGTERM);
  });
  poll.start(10);
  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_TRUE(answered);
  EXPECT_NE(answer, QMessageBox::Yes);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
