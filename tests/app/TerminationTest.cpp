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

using testing_support::ProgramEnds;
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

TEST(Termination, EachSignalEndsTheEventLoop) {
  InstallHandlers();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_TRUE(ProgramEnds([signal] { std::raise(signal); }));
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
  EXPECT_TRUE(ProgramEnds([&] {
    answer = QMessageBox::question(nullptr, {}, QStringLiteral("消去しますか？"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    answered = true;
  }));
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
  EXPECT_TRUE(ProgramEnds([] { std::raise(SIGTERM); }));
  EXPECT_FALSE(form1->isVisible());
  ui::RichEdit saved;
  saved.LoadFromFile(folder.PathOf(QStringLiteral("メモ.rtf")));
  EXPECT_EQ(saved.PlainText().trimmed(), QStringLiteral("終了前の編集"));
  EXPECT_TRUE(dialogs.Errors().isEmpty());
}

}  // namespace
