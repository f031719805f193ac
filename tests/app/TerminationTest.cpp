// The program ends normally when the system asks it to stop: the main window closes the way
// プログラム終了 leaves, the event loop returns, and so does a dialog that waits for a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTextCursor>
#include <QTimer>
#include <csignal>

#include "app/Termination.h"
#include "support/WindowFixture.h"
#include "ui/RichEdit.h"

using testing_support::Sjis;

namespace {

// Each test runs in a program of its own: the handlers are installed there once.
void InstallHandlers() {
  static const bool installed = [] {
    app::EndOnTermination();
    return true;
  }();
  (void)installed;
}

// Runs the event loop with the action until it ends (its exit code), or fails after a while.
int RunEventLoop(const std::function<void()>& action) {
  QTimer::singleShot(0, action);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    ADD_FAILURE() << "the event loop did not end";
    QCoreApplication::exit(99);
  });
  watchdog.start(10000);
  return QCoreApplication::exec();
}

TEST(Termination, EachSignalEndsTheEventLoop) {
  InstallHandlers();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(RunEventLoop([signal] { std::raise(signal); }), 0);
  }
}

TEST(Termination, AQuestionWaitingForAClickEndsAsIfCancelled) {
  InstallHandlers();
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  bool answered = false;
  // The signal comes once the question is up.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    if (QApplication::activeModalWidget() == nullptr) return;
    poll.stop();
    std::raise(SIGTERM);
  });
  poll.start(10);
  EXPECT_EQ(RunEventLoop([&] {
              answer = QMessageBox::question(nullptr, {}, QStringLiteral("消去しますか？"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
              answered = true;
            }),
            0);
  EXPECT_TRUE(answered);
  EXPECT_NE(answer, QMessageBox::Yes);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class TerminationWindowTest : public testing_support::WindowTest {};

TEST_F(TerminationWindowTest, TheMainWindowLeavesAsWhenClosedSavingTheMemoWindow) {
  InstallHandlers();
  StartWithMaster(Sjis(QStringLiteral("\"コード\",\"名称\"\r\n\"450000870\",\"一包化加算\"\r\n")));
  form1->Button15->click();
  form2->RichEdit1->moveCursor(QTextCursor::End);
  form2->RichEdit1->insertPlainText(QStringLiteral("終了前の編集"));
  EXPECT_EQ(RunEventLoop([] { std::raise(SIGTERM); }), 0);
  EXPECT_FALSE(form1->isVisible());
  ui::RichEdit saved;
  saved.LoadFromFile(folder.PathOf(QStringLiteral("メモ.rtf")));
  EXPECT_EQ(saved.PlainText().trimmed(), QStringLiteral("終了前の編集"));
  EXPECT_TRUE(dialogs.Errors().isEmpty());
}

}  // namespace
