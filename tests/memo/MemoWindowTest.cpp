// Memo capture from the check page and the memo window, driven through the real windows.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <csignal>
#include <functional>

#include "../claims/ClaimsRecords.h"
#include "memo/MemoEntry.h"
#include "store/TextHelpers.h"
#include "support/Texts.h"
#include "support/Wait.h"
#include "support/WindowFixture.h"
#include "support/WriteLimit.h"
#include "tables/AppError.h"
#include "ui/Rtf.h"

using namespace Qt::StringLiterals;
using testing_support::ReadData;
using testing_support::Sjis;

namespace {

using testing_support::ProgramEnds;

const QString kMemo = u"メモ.rtf"_s;

// A master of three additions (one name holding a comma), with 一包化加算 saved for checking
// with the keyword 嚥下.
const QByteArray kMaster = Sjis(
    u"\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
    "\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
    "\"450000870\",\"一包化加算\",\" \",\" \",\" \",\" \",\" \",\" \",\"\"\r\n"
    "\"450000100\",\"服薬管理指導料\",\" \",\" \",\" \",\" \",\" \",\" \",\"\"\r\n"
    "\"450000200\",\"外来服薬支援料,１\",\" \",\" \",\" \",\" \",\" \",\" \",\"\"\r\n"_s);
const QByteArray kSettings =
    Sjis(u"[Check]\r\nチェック加算=450000870\r\nキーワード=450000870/嚥下\r\n"_s);

// The month: 山田　花子 with 一包化加算 on days 1 and 15 and two summary lines; 佐藤　一郎 with
// two receipts of day 20, the second with a summary line; each receipt also carries 外来服薬支援料.
QByteArray Month() {
  using testing_support::Record;
  auto receipt = [](const QString& name, const QString& birth, const QStringList& days,
                    const QStringList& summary) {
    QByteArray out = Record("RE", {{3, u"50610"_s}, {4, name}, {6, birth}, {12, u"見本医院"_s}}, 40);
    for (const QString& day : days)
      out += Record("CZ", {{3, day}, {9, u"421000000"_s}, {16, u"450000870"_s}}, 46);
    for (const QString& line : summary) out += Record("TK", {{2, line}}, 3);
    out += Record("KI", {{2, u"1"_s}, {8, u"450000200"_s}}, 83);
    return out;
  };
  return Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50610"_s}}, 12) +
         receipt(u"山田　花子"_s, u"3450123"_s, {u"1"_s, u"15"_s},
                 {u"一包化理由：嚥下困難"_s, u"残薬調整あり"_s}) +
         receipt(u"佐藤　一郎"_s, u"4021231"_s, {u"20"_s}, {}) +
         receipt(u"佐藤　一郎"_s, u"4021231"_s, {u"20"_s}, {u"二枚目"_s}) +
         Record("GO", {{1, u"3"_s}}, 4);
}

const QString kAdditions =
    u"【調剤料加算】\n1 一包化加算 (450000870)\n15 一包化加算 (450000870)\n"_s;

QDateTime At(int hour, int minute, int second) {
  return QDateTime(QDate(2024, 11, 1), QTime(hour, minute, second));
}

// A memo file as the program writes it, holding the text.
QByteArray MemoRtf(const QString& text) {
  QTextDocument document;
  document.setPlainText(QString(text).replace(u"\r\n"_s, u"\n"_s));
  return ui::rtf::Write(document);
}

class MemoWindowTest : public testing_support::WindowTest {
 protected:
  void SetUp() override {
    store::SetClock([] { return At(9, 5, 7); });
  }
  void TearDown() override {
    store::SetClock({});
    WindowTest::TearDown();
  }

  // The program with the month read and completed on the home page and the check page open,
  // its saved addition ticked.
  void StartProgram() {
    folder.Write(u"作業用/System.ini"_s, kSettings);
    StartWithMaster(kMaster);
    folder.Write(u"claims/month.CYO"_s, Month());
    dialogs.ChooseFile(folder.PathOf(u"claims/month.CYO"_s));
    form1->Button3->click();
    dialogs.AnswerYes();
    form1->Button5->click();
    form1->Button8->click();
    TickItem(0);
    dialogs.ClearRecord();
  }

  // Ticks or unticks an item of the addition list as the user does.
  void TickItem(int item, bool ticked = true) {
    QAbstractItemModel* model = form1->CheckListBox1->model();
    ASSERT_LT(item, model->rowCount());
    model->setData(model->index(item, 0), ticked ? Qt::Checked : Qt::Unchecked,
                   Qt::CheckStateRole);
  }

  // Chooses a patient-list row with the mouse, as the user does.
  void ClickPatient(int row) {
    ui::StringGrid* grid = form1->StringGrid7;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row - 1, 0)).center());
  }

  void ClickDay(int item) {
    QListWidget* days = form1->ListBox2;
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                      days->visualItemRect(days->item(item)).center());
  }

  // The extraction by the ticked addition, and the first patient chosen: 山田　花子, days 1 and
  // 15, two summary lines.
  void ShowFirstPatient() {
    form1->Button9->click();
    ClickPatient(1);
  }

  void Click(QPushButton* button) { button->click(); }

  QStringList MemoFileLines() {
    ui::RichEdit box;
    box.LoadFromFile(folder.PathOf(kMemo));
    return memo::PaneLines(box.PlainText());
  }
  QStringList BoxLines() { return memo::PaneLines(form2->RichEdit1->PlainText()); }
  void Type(const QString& text) {
    form2->RichEdit1->moveCursor(QTextCursor::End);
    form2->RichEdit1->insertPlainText(text);
  }
  // The windows gone and the program folder as new, for the next start.
  void CloseAndForget() {
    form2.reset();
    form1.reset();
    QDir(folder.PathOf(u"作業用"_s)).removeRecursively();
    QFile::remove(folder.PathOf(kMemo));
    dialogs.ClearRecord();
  }
};

const QStringList kFirstDetail = {u"-------- 2024/11/01_09:05:07 --------"_s,
                                  u"【患者】山田　花子 (S45.01.23)"_s,
                                  u"調剤日　：1,15"_s,
                                  u"【調剤料加算】"_s,
                                  u"1 一包化加算 (450000870)"_s,
                                  u"15 一包化加算 (450000870)"_s,
                                  u""_s,
                                  u"レセ摘要："_s,
                                  u"一包化理由：嚥下困難"_s,
                                  u"残薬調整あり"_s,
                                  u""_s};

// The patient-list entry after the extraction: the ticked addition, then the three receipts.
QStringList ListEntryAfterExtraction(const QString& stamp) {
  return {u"--（患者一覧）-- "_s + stamp + u" --------"_s, u"450000870　一包化加算  【嚥下】"_s,
          u"山田　花子 (S45.01.23)"_s, u"佐藤　一郎 (H02.12.31)"_s, u"佐藤　一郎 (H02.12.31)"_s,
          u""_s, u""_s};
}

// --- Capture -------------------------------------------------------------------------------

TEST_F(MemoWindowTest, FirstCaptureWithNoMemoFileCreatesItWithThatEntryOnly) {
  StartProgram();
  // Start-up leaves an empty memo file; a first capture starts from it as from no file.
  EXPECT_TRUE(folder.Exists(kMemo));
  EXPECT_EQ(folder.Read(kMemo), QByteArray());
  ShowFirstPatient();
  EXPECT_EQ(form1->Memo2->toPlainText(), kAdditions);
  Click(form1->Button13);
  EXPECT_EQ(MemoFileLines(), kFirstDetail);

  ASSERT_TRUE(QFile::remove(folder.PathOf(kMemo)));
  Click(form1->Button13);
  EXPECT_EQ(MemoFileLines(), kFirstDetail);
  EXPECT_TRUE(folder.Read(kMemo).startsWith("{\\rtf1"));
  EXPECT_EQ(folder.Mode(kMemo), 0600);
  EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(MemoWindowTest, TwoCapturesGiveTwoEntriesInOrder) {
  StartProgram();
  ShowFirstPatient();
  Click(form1->Button13);
  // Each capture says so beside the buttons, without a dialog.
  EXPECT_EQ(form1->Label37->text(), u"メモに追加しました"_s);
  store::SetClock([] { return At(10, 0, 1); });
  Click(form1->Button20);
  EXPECT_EQ(form1->Label37->text(), u"メモに追加しました（3人）"_s);
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(MemoFileLines(), kFirstDetail + ListEntryAfterExtraction(u"2024/11/01_10:00:01"_s));
  // The note goes with the next query.
  form1->Button9->click();
  EXPECT_TRUE(form1->Label37->text().isEmpty());
}

TEST_F(MemoWindowTest, AfterATextSearchBothEntriesNameTheSearchText) {
  StartProgram();
  form1->Edit3->setText(u" 嚥下 困難"_s);
  form1->Button19->click();
  ClickPatient(1);
  Click(form1->Button13);
  Click(form1->Button20);
  QStringList expected = kFirstDetail;
  expected.insert(2, u"《検索文字》 嚥下 困難"_s);
  expected << u"--（患者一覧）-- 2024/11/01_09:05:07 --------"_s << u"《検索文字》 嚥下 困難"_s
           << u"山田　花子 (S45.01.23)"_s << u""_s << u""_s;
  EXPECT_EQ(MemoFileLines(), expected);
}

TEST_F(MemoWindowTest, APastedSearchTextIsOneLineInTheMemo) {
  StartProgram();
  form1->Edit3->setFocus();
  QApplication::clipboard()->setText(u"嚥下\r\n困難\t"_s);
  QTest::keySequence(form1->Edit3, QKeySequence::Paste);
  EXPECT_EQ(form1->Edit3->text(), u"嚥下困難"_s);
  Click(form1->Button19);
  Click(form1->Button20);
  EXPECT_EQ(MemoFileLines(),
            (QStringList{u"--（患者一覧）-- 2024/11/01_09:05:07 --------"_s,
                         u"《検索文字》嚥下困難"_s, u"山田　花子 (S45.01.23)"_s, u""_s, u""_s}));
}

TEST_F(MemoWindowTest, AfterAnExtractionTheListEntryNamesTheTickedAdditions) {
  StartProgram();
  // Every addition listed; the first and the third ticked (the third's name holds a comma,
  // which breaks the line there).
  form1->RadioGroup2->Button(1)->click();
  TickItem(0);
  TickItem(2);
  ShowFirstPatient();
  Click(form1->Button13);
  Click(form1->Button20);
  // In the detail the ticked 外来服薬支援料 shows too; the comma of its name breaks the line.
  QStringList detail = kFirstDetail;
  for (const QString& line : {u"１ (450000200)"_s, u"1 外来服薬支援料"_s, u"【薬学管理料】"_s})
    detail.insert(6, line);
  EXPECT_EQ(MemoFileLines(),
            detail + QStringList({u"--（患者一覧）-- 2024/11/01_09:05:07 --------"_s,
                                        u"450000870　一包化加算  【嚥下】"_s,
                                        u"450000200　外来服薬支援料"_s, u"１ "_s,
                                        u"山田　花子 (S45.01.23)"_s, u"佐藤　一郎 (H02.12.31)"_s,
                                        u"佐藤　一郎 (H02.12.31)"_s, u""_s, u""_s}));
}

TEST_F(MemoWindowTest, OneDaySelectedNamesThatDayOnly) {
  StartProgram();
  ShowFirstPatient();
  ClickDay(1);
  Click(form1->Button13);
  EXPECT_EQ(
      MemoFileLines(),
      (QStringList{u"-------- 2024/11/01_09:05:07 --------"_s, u"【患者】山田　花子 (S45.01.23)"_s,
                   u"調剤日　：15"_s, u"【調剤料加算】"_s, u"15 一包化加算 (450000870)"_s, u""_s,
                   u"レセ摘要："_s, u"一包化理由：嚥下困難"_s, u"残薬調整あり"_s, u""_s}));
}

TEST_F(MemoWindowTest, AReceiptWithoutSummaryLinesEndsWithTwoEmptyLines) {
  StartProgram();
  form1->Button9->click();
  ClickPatient(2);
  Click(form1->Button13);
  EXPECT_EQ(MemoFileLines(),
            (QStringList{u"-------- 2024/11/01_09:05:07 --------"_s,
                         u"【患者】佐藤　一郎 (H02.12.31)"_s, u"調剤日　：20"_s,
                         u"【調剤料加算】"_s, u"20 一包化加算 (450000870)"_s, u""_s,
                         u"レセ摘要："_s, u""_s, u""_s}));
}

TEST_F(MemoWindowTest, APatientInTwoRowsIsCapturedFromTheRowShown) {
  StartProgram();
  form1->Button9->click();
  ClickPatient(3);   // the second receipt of 佐藤　一郎
  Click(form1->Button13);
  Click(form1->Button20);
  const QStringList lines = MemoFileLines();
  EXPECT_EQ(lines.mid(0, 8),
            (QStringList{u"-------- 2024/11/01_09:05:07 --------"_s,
                         u"【患者】佐藤　一郎 (H02.12.31)"_s, u"調剤日　：20"_s,
                         u"【調剤料加算】"_s, u"20 一包化加算 (450000870)"_s, u""_s,
                         u"レセ摘要："_s, u"二枚目"_s}));
  EXPECT_EQ(lines.mid(lines.indexOf(u"--（患者一覧）-- 2024/11/01_09:05:07 --------"_s)),
            ListEntryAfterExtraction(u"2024/11/01_09:05:07"_s));
}

TEST_F(MemoWindowTest, TheEntryNamesThePatientThePanesShow) {
  StartProgram();
  // A text search lists only 佐藤　一郎's second receipt; its panes stay after an extraction,
  // which lists 山田　花子 first: the entry still names 佐藤　一郎.
  form1->Edit3->setText(u"二枚目"_s);
  form1->Button19->click();
  ClickPatient(1);
  form1->Button9->click();
  ASSERT_EQ(form1->Patients.Cell(0, 1), u"山田　花子"_s);
  // No patient of the new list is highlighted until one is picked.
  EXPECT_EQ(form1->StringGrid7->Row(), 0);
  EXPECT_FALSE(form1->StringGrid7->currentIndex().isValid());
  Click(form1->Button13);
  EXPECT_EQ(MemoFileLines().mid(1, 1), QStringList{u"【患者】佐藤　一郎 (H02.12.31)"_s});
}

TEST_F(MemoWindowTest, NothingToCapture) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 before\\par}");
  // No patient shown: a message, the file untouched.
  form1->Button9->click();
  Click(form1->Button13);
  EXPECT_EQ(dialogs.Messages(), QStringList{u"メモに追加する内容がありません。"_s});
  // An empty patient list (as after a tick by the user): nothing at all.
  TickItem(0, false);
  Click(form1->Button20);
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(folder.Read(kMemo), QByteArray("{\\rtf1 before\\par}"));
}

TEST_F(MemoWindowTest, ACaptureKeepsTheMemoThatIsThere) {
  StartProgram();
  folder.Write(kMemo, Sjis(u"以前のメモ\r\n"_s));  // a memo that is not RTF loads as text
  ShowFirstPatient();
  Click(form1->Button13);
  EXPECT_EQ(MemoFileLines(), QStringList{u"以前のメモ"_s} + kFirstDetail);
}

// --- The memo window -------------------------------------------------------------------------

TEST_F(MemoWindowTest, ShowingTheMemoLoadsTheFileBesideTheMainWindow) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1\\ansi\\ansicpg932 first line\\par second\\par}");
  form1->setMinimumSize(0, 0);
  form1->setGeometry(10, 20, 60, 300);
  Click(form1->Button15);
  ASSERT_TRUE(form2->isVisible());
  EXPECT_EQ(form2->Label1->text(), folder.Path());
  EXPECT_EQ(form2->MemoPath(), folder.PathOf(kMemo));
  EXPECT_EQ(form2->PageControl1->currentIndex(), 0);
  EXPECT_EQ(BoxLines(), (QStringList{u"first line"_s, u"second"_s}));
  // At the right of the main window, top edges level.
  EXPECT_EQ(form2->frameGeometry().left(), form1->frameGeometry().right() + 1);
  EXPECT_EQ(form2->frameGeometry().top(), form1->frameGeometry().top());
  EXPECT_FALSE(form2->isModal());

  // No room at the right of the screen: at the left.
  Click(form2->Button1);
  const QRect screen = form1->screen()->availableGeometry();
  ASSERT_GE(screen.width(), 800);
  form1->move(screen.right() + 1 - form1->frameGeometry().width() - 20, 20);
  Click(form1->Button15);
  EXPECT_EQ(form2->frameGeometry().right(), form1->frameGeometry().left() - 1);
  EXPECT_EQ(form2->frameGeometry().top(), form1->frameGeometry().top());
}

TEST_F(MemoWindowTest, ShowingTheWindowWithNoFileCreatesAnEmptyRtfFile) {
  StartProgram();
  ASSERT_TRUE(QFile::remove(folder.PathOf(kMemo)));
  Click(form1->Button15);
  ASSERT_TRUE(folder.Exists(kMemo));
  EXPECT_TRUE(folder.Read(kMemo).startsWith("{\\rtf1"));
  EXPECT_EQ(folder.Mode(kMemo), 0600);
  EXPECT_TRUE(MemoFileLines().isEmpty());
  EXPECT_TRUE(form2->RichEdit1->PlainText().isEmpty());
}

TEST_F(MemoWindowTest, AWindowShownWithoutTheProgramFolderWritesNoFile) {
  // Shown other than through メモ表示, the window knows no memo path: nothing is written in
  // the current folder, neither on showing nor on closing.
  Create();
  ASSERT_TRUE(QDir().mkpath(folder.PathOf(u"cwd"_s)));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.PathOf(u"cwd"_s)));
  form2->show();
  Type(u"x"_s);
  form2->close();
  QDir::setCurrent(before);
  EXPECT_TRUE(QDir(folder.PathOf(u"cwd"_s)).isEmpty());
}

TEST_F(MemoWindowTest, ShowingTheMemoAgainBringsItForwardWithWhatIsTyped) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 saved\\par}");
  Click(form1->Button15);
  Type(u"typed, not saved"_s);
  const QTextDocument* shown = form2->RichEdit1->document();
  folder.Write(kMemo, "{\\rtf1 saved\\par written meanwhile\\par}");
  form1->activateWindow();
  Click(form1->Button15);
  // Nothing is loaded again: the box keeps what is typed, the file is as it was.
  EXPECT_TRUE(form2->isVisible());
  EXPECT_EQ(form2->RichEdit1->document(), shown);
  EXPECT_EQ(BoxLines(), (QStringList{u"saved"_s, u"typed, not saved"_s}));
  EXPECT_EQ(folder.Read(kMemo), QByteArray("{\\rtf1 saved\\par written meanwhile\\par}"));
  EXPECT_TRUE(testing_support::WaitUntil([&] { return form2->isActiveWindow(); }, 2000));
  // Closing saves what is typed.
  Click(form2->Button1);
  EXPECT_EQ(MemoFileLines(), (QStringList{u"saved"_s, u"typed, not saved"_s}));

  // Minimized, it comes back the same way.
  Click(form1->Button15);
  Type(u"！"_s);
  form2->showMinimized();
  Click(form1->Button15);
  EXPECT_FALSE(form2->isMinimized());
  EXPECT_EQ(BoxLines(), (QStringList{u"saved"_s, u"typed, not saved"_s, u"！"_s}));
}

TEST_F(MemoWindowTest, ALongMemoShownIsLaidOutWhileTheUserGoesOn) {
  StartProgram();
  QString text;
  for (int i = 0; i < 42000; ++i) text += u"山田　花子 (S45.01.23) 行 %1\r\n"_s.arg(i);
  folder.Write(kMemo, MemoRtf(text));
  // The click returns before the end of the memo is laid out, and the layout goes on in the
  // background until the whole memo is.
  Click(form1->Button15);
  QTextDocument* document = form2->RichEdit1->document();
  EXPECT_EQ(document->blockCount(), 42001);
  EXPECT_EQ(document->lastBlock().previous().layout()->lineCount(), 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form2.get()));
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] { return document->lastBlock().previous().layout()->lineCount() > 0; }, 60000));
  // Shown again: the same document, laid out already.
  Click(form1->Button15);
  EXPECT_EQ(form2->RichEdit1->document(), document);
  EXPECT_EQ(BoxLines().size(), 42000);
}

TEST_F(MemoWindowTest, CloseSavesTheBoxAndHides) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 saved\\par}");
  Click(form1->Button15);
  Type(u"追記"_s);
  Click(form2->Button1);
  EXPECT_FALSE(form2->isVisible());
  EXPECT_EQ(MemoFileLines(), (QStringList{u"saved"_s, u"追記"_s}));
  EXPECT_EQ(folder.Mode(kMemo), 0600);
}

TEST_F(MemoWindowTest, ClearThenCloseDeletesTheFile) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 saved\\par}");
  Click(form1->Button15);
  dialogs.AnswerNo();
  Click(form2->Button7);
  EXPECT_EQ(BoxLines(), QStringList{u"saved"_s});
  dialogs.AnswerYes();
  Click(form2->Button7);
  EXPECT_EQ(dialogs.Questions(), QStringList(2, u"メモを全てクリアします。よろしいですか？"_s));
  EXPECT_EQ(dialogs.QuestionsDefaultingToNo(), dialogs.Questions());
  EXPECT_TRUE(form2->RichEdit1->PlainText().isEmpty());
  // Nothing happens to the file until the window is closed.
  EXPECT_EQ(folder.Read(kMemo), QByteArray("{\\rtf1 saved\\par}"));
  Click(form2->Button1);
  EXPECT_FALSE(folder.Exists(kMemo));
  EXPECT_FALSE(form2->isVisible());
}

TEST_F(MemoWindowTest, EmptyMemoRefusesPrintAndExport) {
  StartProgram();
  Click(form1->Button15);
  Click(form2->Button2);
  Click(form2->Button4);
  EXPECT_EQ(dialogs.Messages(),
            (QStringList{u"印刷する内容がありません。"_s, u"出力する内容がありません。"_s}));
}

TEST_F(MemoWindowTest, ExportProposesTheStampedNameAndSavesUnderTheNameChosen) {
  store::SetClock([] { return QDateTime(QDate(2012, 6, 1), QTime(9, 5, 3)); });
  // The user's documents folder, as the desktop names it.
  const QString documents = folder.PathOf(u"書類"_s);
  ASSERT_TRUE(QDir().mkpath(documents));
  folder.Write(u"config/user-dirs.dirs"_s, "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
  const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", folder.PathOf(u"config"_s).toUtf8());
  StartProgram();
  folder.Write(kMemo, MemoRtf(u"書き出すメモ"_s));
  Click(form1->Button15);

  // Cancelled: nothing written, nothing said. The dialog opens in the documents folder.
  dialogs.CancelFile();
  Click(form2->Button4);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, testing_support::ShownDialog::Kind::SaveFile);
  EXPECT_EQ(dialogs.Shown()[0].text, u"RTFファイル|*.rtf"_s);
  EXPECT_EQ(dialogs.Shown()[0].fileName, documents + u"/レセチェックメモ_20120601_090503.rtf"_s);

  // A name typed without an extension is used as it is.
  const QString target = folder.PathOf(u"出力/チェック結果"_s);
  ASSERT_TRUE(QDir().mkpath(folder.PathOf(u"出力"_s)));
  dialogs.ChooseFile(target);
  Click(form2->Button4);
  EXPECT_TRUE(dialogs.Questions().isEmpty());
  EXPECT_EQ(QDir(folder.PathOf(u"出力"_s)).entryList(QDir::Files), QStringList{u"チェック結果"_s});
  ui::RichEdit exported;
  exported.LoadFromFile(target);
  EXPECT_EQ(exported.PlainText(), u"書き出すメモ\n"_s);
  EXPECT_TRUE(folder.Read(u"出力/チェック結果"_s).startsWith("{\\rtf1"));
  EXPECT_EQ(dialogs.LastMessage(),
            u"ファイル(RTF形式)を出力しました。Wordなどで開くことができます。\n"_s + target);

  // The next export opens in the folder last written to.
  dialogs.CancelFile();
  Click(form2->Button4);
  EXPECT_EQ(dialogs.Shown().back().fileName,
            folder.PathOf(u"出力/レセチェックメモ_20120601_090503.rtf"_s));
  if (configBefore.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", configBefore);
}

TEST_F(MemoWindowTest, ExportAsksBeforeReplacingAFile) {
  StartProgram();
  folder.Write(kMemo, MemoRtf(u"書き出すメモ"_s));
  Click(form1->Button15);
  const QString target = folder.PathOf(u"前の出力.rtf"_s);
  folder.Write(u"前の出力.rtf"_s, "old");
  const QString question = u"ファイル "_s + target + u" は既にあります。置き換えますか？"_s;

  // No, the answer to Enter alone: the file stays as it was, and nothing is exported.
  dialogs.ChooseFile(target);
  dialogs.AnswerNo();
  Click(form2->Button4);
  EXPECT_EQ(dialogs.Questions(), QStringList{question});
  EXPECT_EQ(dialogs.QuestionsDefaultingToNo(), QStringList{question});
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  EXPECT_EQ(folder.Read(u"前の出力.rtf"_s), QByteArray("old"));
  EXPECT_EQ(QDir(folder.Path()).entryList({u"*.rtf"_s}, QDir::Files),
            (QStringList{u"メモ.rtf"_s, u"前の出力.rtf"_s}));

  // Yes: replaced by the memo.
  dialogs.ChooseFile(target);
  dialogs.AnswerYes();
  Click(form2->Button4);
  EXPECT_EQ(dialogs.Questions(), QStringList(2, question));
  ui::RichEdit exported;
  EXPECT_TRUE(exported.LoadFromFile(target));
  EXPECT_EQ(exported.PlainText(), u"書き出すメモ\n"_s);
  EXPECT_EQ(folder.Mode(u"前の出力.rtf"_s), 0600);
  EXPECT_EQ(dialogs.LastMessage(),
            u"ファイル(RTF形式)を出力しました。Wordなどで開くことができます。\n"_s + target);
  EXPECT_TRUE(dialogs.ScriptUsed());
}

TEST_F(MemoWindowTest, LastAndFirstMoveTheCaretAndTheView) {
  StartProgram();
  QString text;
  for (int i = 1; i <= 120; ++i) text += u"行 %1\r\n"_s.arg(i);
  folder.Write(kMemo, text.toUtf8());
  Click(form1->Button15);
  QApplication::processEvents();
  QScrollBar* bar = form2->RichEdit1->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  form2->Button1->setFocus();

  Click(form2->Button5);
  QTextCursor cursor = form2->RichEdit1->textCursor();
  EXPECT_EQ(cursor.block().text(), u"行 120"_s);
  EXPECT_EQ(cursor.positionInBlock(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(form2->focusWidget(), form2->Button1);  // 最後 leaves the focus where it was

  Click(form2->Button6);
  EXPECT_EQ(form2->RichEdit1->textCursor().position(), 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(form2->focusWidget(), form2->RichEdit1);
}

TEST_F(MemoWindowTest, LastOnAOneLineMemoPutsTheCaretAtItsStart) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 only line\\par}");
  Click(form1->Button15);
  form2->RichEdit1->moveCursor(QTextCursor::End);
  Click(form2->Button5);
  EXPECT_EQ(form2->RichEdit1->textCursor().position(), 0);
}

TEST_F(MemoWindowTest, LastGoesToTheStartOfTheLastWrappedLine) {
  StartProgram();
  QString words;
  for (int i = 0; i < 200; ++i) words += u"word%1 "_s.arg(i);
  folder.Write(kMemo, words.toUtf8());
  Click(form1->Button15);
  QApplication::processEvents();
  Click(form2->Button5);
  const QTextCursor cursor = form2->RichEdit1->textCursor();
  ASSERT_GT(cursor.block().layout()->lineCount(), 1);
  const QTextLine last = cursor.block().layout()->lineAt(cursor.block().layout()->lineCount() - 1);
  EXPECT_EQ(cursor.positionInBlock(), last.textStart());
}

TEST_F(MemoWindowTest, PrinterSetUpRunsOnThePrinterThatPrints) {
  StartProgram();
  Click(form1->Button15);
  dialogs.AcceptPrinterSetup(false);
  Click(form2->Button3);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, testing_support::ShownDialog::Kind::PrinterSetup);
}

TEST_F(MemoWindowTest, NoPrinterGivesAMessage) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 memo\\par}");
  Click(form1->Button15);
  const QString message =
      u"プリンターが見つかりません。プリンターを接続・設定してから、もう一度印刷してください。"_s;
  // On a machine without printers, the printer as Qt gives it.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    Click(form2->Button2);
    EXPECT_EQ(dialogs.Messages(), QStringList{message});
    dialogs.ClearRecord();
  }
  // What Qt gives when the system has no printer: PDF output without a file.
  form2->Printer().setOutputFormat(QPrinter::PdfFormat);
  form2->Printer().setOutputFileName({});
  Click(form2->Button2);
  EXPECT_EQ(dialogs.Messages(), QStringList{message});
  EXPECT_TRUE(QDir(folder.Path()).entryList({u"*.pdf"_s}, QDir::Files).isEmpty());
}

// --- The faults mended ----------------------------------------------------------------------

TEST_F(MemoWindowTest, ACaptureWhileTheWindowIsShownAppearsThereAndSurvivesClosing) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 saved\\par}");
  Click(form1->Button15);
  Type(u"手で書いた行"_s);
  ShowFirstPatient();
  Click(form1->Button13);
  // The file gets the entry after what was saved; the window shows it after the typed line.
  EXPECT_EQ(MemoFileLines(), QStringList{u"saved"_s} + kFirstDetail);
  EXPECT_EQ(BoxLines(), QStringList({u"saved"_s, u"手で書いた行"_s}) + kFirstDetail);
  Click(form2->Button1);
  EXPECT_EQ(MemoFileLines(), QStringList({u"saved"_s, u"手で書いた行"_s}) + kFirstDetail);

  // A capture while the window is hidden does not touch the hidden box.
  form2->RichEdit1->ClearAll();
  Click(form1->Button13);
  EXPECT_TRUE(form2->RichEdit1->PlainText().isEmpty());
}

TEST_F(MemoWindowTest, TheCloseBoxDoesWhatCloseDoes) {
  StartProgram();
  folder.Write(kMemo, "{\\rtf1 saved\\par}");
  Click(form1->Button15);
  Type(u"閉じる前の編集"_s);
  EXPECT_TRUE(form2->close());
  EXPECT_FALSE(form2->isVisible());
  EXPECT_EQ(MemoFileLines(), (QStringList{u"saved"_s, u"閉じる前の編集"_s}));

  // Emptied and closed by the box: the file goes.
  Click(form1->Button15);
  dialogs.AnswerYes();
  Click(form2->Button7);
  EXPECT_TRUE(form2->close());
  EXPECT_FALSE(folder.Exists(kMemo));
}

TEST_F(MemoWindowTest, AFailedSaveKeepsTheOldMemoAndTheWindow) {
  StartProgram();
  const QByteArray old = "{\\rtf1 saved\\par}";
  folder.Write(kMemo, old);
  Click(form1->Button15);
  for (int i = 0; i < 200; ++i) Type(u"患者の行 %1\n"_s.arg(i));
  dialogs.AllowErrors();

  bool closed = true;
  {
    const testing_support::WriteLimit limit(1024);
    Click(form2->Button1);
    closed = form2->close();
  }

  EXPECT_FALSE(closed);
  EXPECT_TRUE(form2->isVisible());
  EXPECT_EQ(folder.Read(kMemo), old);
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{kMemo});
  const QString error = tables::FileWriteError(folder.PathOf(kMemo)).Message();
  EXPECT_EQ(dialogs.Errors(), (QStringList{error, error}));
  EXPECT_EQ(BoxLines().size(), 201);
}

// --- Memo files that cannot be read whole ----------------------------------------------------

const QString kKept = u"メモ_読めなかった_20241101_090507.rtf"_s;

QString KeptMessage(const QString& kept) {
  return u"メモのファイルに読み取れない部分があったため、元のファイルを次の名前で残しました。\n"_s +
         kept + u"\nメモは読み取れた内容から始まります。"_s;
}

struct UnreadableCase {
  const char* what;
  QByteArray bytes;
  QStringList read;  // the lines that could be read
};

// Memo files the reader cannot read whole, with the text it shows of each.
const UnreadableCase kUnreadable[] = {
    {"a picture cut short",
     QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS;}}{\\pict\\pngblip"
                "\\bin40000 \x89PNG\r\n\x1a\n\0\0\0\rIHDR") +
         Sjis(u"\\par 【患者】山田　花子\\par}"_s),
     {}},
    {"text after an unclosed {\\*",
     "{\\rtf1 first\\par{\\*\\unknown note\\par after\\par}", {u"first"_s}},
    {"text after the end", "{\\rtf1 first\\par}after\\par", {u"first"_s}},
    {"a picture", "{\\rtf1 first{\\pict\\pngblip 89504e470d0a1a0a}\\par}", {u"first"_s}},
    {"not RTF", Sjis(u"以前のメモ\r\n"_s), {u"以前のメモ"_s}},
};

class UnreadableMemoTest : public MemoWindowTest {
 protected:
  QStringList KeptFiles() {
    return QDir(folder.Path()).entryList({u"メモ_読めなかった_*"_s}, QDir::Files);
  }
  // The memo file holds the bytes, and nothing is kept yet.
  void WriteMemo(const QByteArray& bytes) {
    for (const QString& kept : KeptFiles()) ASSERT_TRUE(QFile::remove(folder.PathOf(kept)));
    folder.Write(kMemo, bytes);
    dialogs.ClearRecord();
  }
  // The bytes are kept as they were, privately, in one file, and the user was told where.
  void ExpectKept(const QByteArray& bytes) {
    EXPECT_EQ(KeptFiles(), QStringList{kKept});
    EXPECT_EQ(folder.Read(kKept), bytes);
    EXPECT_EQ(folder.Mode(kKept), 0600);
    EXPECT_EQ(dialogs.Messages(), QStringList{KeptMessage(folder.PathOf(kKept))});
  }
};

TEST_F(UnreadableMemoTest, OpeningAndClosingTheMemoKeepsTheFileAside) {
  StartProgram();
  for (const UnreadableCase& c : kUnreadable) {
    SCOPED_TRACE(c.what);
    WriteMemo(c.bytes);
    Click(form1->Button15);
    // Kept before anything is written.
    ExpectKept(c.bytes);
    EXPECT_EQ(BoxLines(), c.read);
    EXPECT_EQ(folder.Read(kMemo), c.bytes);

    // Closed: what could be read is saved, and the memo file is whole again; an empty box
    // leaves the file as it was.
    Click(form2->Button1);
    ASSERT_TRUE(folder.Exists(kMemo));
    if (c.read.isEmpty()) {
      EXPECT_EQ(folder.Read(kMemo), c.bytes);
    } else {
      EXPECT_EQ(MemoFileLines(), c.read);
      QTextDocument saved;
      EXPECT_TRUE(ui::rtf::Read(folder.Read(kMemo), saved));
    }

    // Opened again: a memo still unreadable is told of again, kept once; a memo saved since
    // is whole.
    dialogs.ClearRecord();
    Click(form1->Button15);
    if (c.read.isEmpty()) {
      ExpectKept(c.bytes);
    } else {
      EXPECT_EQ(KeptFiles(), QStringList{kKept});
      EXPECT_TRUE(dialogs.Messages().isEmpty());
    }
    Click(form2->Button1);
  }
}

TEST_F(UnreadableMemoTest, AddingAnEntryKeepsTheFileAsideFirst) {
  StartProgram();
  ShowFirstPatient();
  for (const UnreadableCase& c : kUnreadable) {
    SCOPED_TRACE(c.what);
    WriteMemo(c.bytes);
    Click(form1->Button13);
    ExpectKept(c.bytes);
    // The entry follows what could be read.
    EXPECT_EQ(MemoFileLines(), c.read + kFirstDetail);

    // The memo file is whole now: the next entry keeps nothing and says nothing.
    dialogs.ClearRecord();
    Click(form1->Button20);
    EXPECT_EQ(KeptFiles(), QStringList{kKept});
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_EQ(MemoFileLines(),
              c.read + kFirstDetail + ListEntryAfterExtraction(u"2024/11/01_09:05:07"_s));
  }
}

TEST_F(UnreadableMemoTest, AnEmptyBoxRemovesTheMemoFileOnlyWhenItWasReadWhole) {
  StartProgram();
  const QByteArray unreadable = "{\\rtf1 first\\par}after\\par";
  const struct {
    const char* what;
    QByteArray bytes;
    bool removed;
  } cases[] = {
      {"read whole", "{\\rtf1 saved\\par}", true},
      {"the Windows control's memo", ReadData(u"rtf/win_cp932.rtf"_s), true},
      {"not read whole", unreadable, false},
      {"not RTF", Sjis(u"以前のメモ\r\n"_s), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMemo(c.bytes);
    Click(form1->Button15);
    dialogs.AnswerYes();
    Click(form2->Button7);
    Click(form2->Button1);
    EXPECT_EQ(folder.Exists(kMemo), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(folder.Read(kMemo), c.bytes);
    }
    EXPECT_EQ(KeptFiles().size(), c.removed ? 0 : 1);
  }

  // Once the box is saved, the memo file is whole: emptied again, it goes.
  WriteMemo(unreadable);
  Click(form1->Button15);
  Click(form2->Button1);
  Click(form1->Button15);
  dialogs.AnswerYes();
  Click(form2->Button7);
  Click(form2->Button1);
  EXPECT_FALSE(folder.Exists(kMemo));
  EXPECT_EQ(folder.Read(kKept), unreadable);
}

TEST_F(UnreadableMemoTest, AMemoFileTooLargeIsRefusedUntouched) {
  StartProgram();
  ShowFirstPatient();
  const QString path = folder.PathOf(kMemo);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.write("{\\rtf1 "));
    ASSERT_TRUE(file.resize(ui::kMaxMemoFileBytes + 1));  // sparse: no disk taken
  }
  dialogs.AllowErrors();
  dialogs.ClearRecord();
  const QString refused = u"ファイル "_s + path + u" は大きすぎるため読み込めません（256 MB まで）。"_s;
  Click(form1->Button15);
  EXPECT_FALSE(form2->isVisible());
  Click(form1->Button13);
  Click(form1->Button20);
  EXPECT_EQ(dialogs.Errors(), QStringList(3, refused));
  EXPECT_EQ(QFileInfo(path).size(), ui::kMaxMemoFileBytes + 1);
  EXPECT_TRUE(KeptFiles().isEmpty());
  EXPECT_TRUE(form1->Label37->text().isEmpty());
}

// --- Leaving the program with the memo window open -----------------------------------------

struct WayOut {
  const char* what;
  std::function<void(TForm1&)> leave;
};

const WayOut kWaysOut[] = {
    {"プログラム終了", [](TForm1& form) { form.Button1->click(); }},
    {"the title-bar close", [](TForm1& form) { form.close(); }},
};

TEST_F(MemoWindowTest, LeavingTheProgramSavesTheMemoWindowFirst) {
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.what);
    StartProgram();
    folder.Write(kMemo, "{\\rtf1 saved\\par}");
    Click(form1->Button15);
    Type(u"終了前の編集"_s);
    EXPECT_TRUE(ProgramEnds([&] { way.leave(*form1); }));
    EXPECT_EQ(MemoFileLines(), (QStringList{u"saved"_s, u"終了前の編集"_s}));
    EXPECT_TRUE(dialogs.Errors().isEmpty());
    CloseAndForget();
  }
}

TEST_F(MemoWindowTest, AMemoThatCannotBeSavedKeepsTheProgramOpenWithEverythingTyped) {
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.what);
    StartProgram();
    folder.Write(kMemo, "{\\rtf1 saved\\par}");
    Click(form1->Button15);
    Type(u"保存できない編集"_s);
    // A folder where the memo file was: the memo cannot be replaced.
    ASSERT_TRUE(QFile::remove(folder.PathOf(kMemo)));
    ASSERT_TRUE(QDir().mkpath(folder.PathOf(kMemo)));
    dialogs.AllowErrors();
    dialogs.ClearRecord();

    EXPECT_FALSE(ProgramEnds([&] { way.leave(*form1); }));
    EXPECT_EQ(dialogs.Errors(),
              QStringList{tables::FileWriteError(folder.PathOf(kMemo)).Message()});
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(BoxLines(), (QStringList{u"saved"_s, u"保存できない編集"_s}));

    // Once the memo can be saved, the same way out ends the program with the text kept.
    ASSERT_TRUE(QDir(folder.PathOf(kMemo)).removeRecursively());
    EXPECT_TRUE(ProgramEnds([&] { way.leave(*form1); }));
    EXPECT_EQ(MemoFileLines(), (QStringList{u"saved"_s, u"保存できない編集"_s}));
    CloseAndForget();
  }
}

// --- Memo files other programs wrote ---------------------------------------------------------

TEST_F(MemoWindowTest, MemoFilesOfOtherProgramsReadAsTheyWrote) {
  StartProgram();
  // A Latin font's run in a code page 932 document (as Word and WordPad write "café").
  folder.Write(kMemo,
               "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}"
               "{\\f1\\fswiss\\fcharset0 Tahoma;}}\\pard\\f1 caf\\'e9\\f0\\'93\\'fa\\par\r\n}");
  Click(form1->Button15);
  EXPECT_EQ(BoxLines(), QStringList{u"café日"_s});
  Click(form2->Button1);
  EXPECT_EQ(MemoFileLines(), QStringList{u"café日"_s});

  // The Windows control's empty memo: the first entry starts the memo, no blank line first.
  folder.Write(
      kMemo,
      "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}}\r\n"
      "\\viewkind4\\uc1\\pard\\f0\\fs18\\lang1041\\par\r\n}\r\n");
  Click(form1->Button15);
  EXPECT_TRUE(form2->RichEdit1->PlainText().isEmpty());
  Click(form2->Button1);
  ShowFirstPatient();
  Click(form1->Button13);
  EXPECT_EQ(MemoFileLines(), kFirstDetail);
}

// --- Printing --------------------------------------------------------------------------------

QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word {
  QString text;
  QRectF box;  // points from the page's top left
  int page;
};

// The words of a PDF with their boxes, as pdftotext finds them.
std::vector<Word> PdfWords(const QString& pdf) {
  const QString html = RunTool(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
  std::vector<Word> words;
  int page = 0;
  static const QRegularExpression tag(
      uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(u"<page"_s)) {
      ++page;
      continue;
    }
    words.push_back({m.captured(5),
                     QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                     page});
  }
  return words;
}

// The bounding box of the ink on each page, rendered at the given resolution.
std::vector<QRect> InkBoxes(const QString& pdf, int dpi, const QString& prefix) {
  RunTool(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-gray"_s, u"-png"_s, pdf, prefix});
  const QFileInfo info(prefix);
  QStringList pages =
      QDir(info.path()).entryList({info.fileName() + u"-*.png"_s}, QDir::Files, QDir::Name);
  std::vector<QRect> boxes;
  for (const QString& name : pages) {
    const QImage image(info.path() + u'/' + name);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    boxes.push_back(ink);
  }
  return boxes;
}

constexpr double kPointsPerMm = 72.0 / 25.4;

// A word naming a number in capitals: the PDF text layer leaves out the digits of the CJK font,
// and small letters may join into ligatures (fi, ff).
QString Letters(const QString& prefix, int n) {
  return prefix + QChar(u'A' + n / 26) + QChar(u'A' + n % 26);
}

TEST_F(MemoWindowTest, PrintsInsideTheMarginsAsOneJobTitledWithTheMemoPath) {
  StartProgram();
  // Entries in Japanese, numbered ASCII lines to follow across pages, and one long line that
  // must wrap at the right margin.
  QString text = u"【患者】山田　花子 (S45.01.23)\r\nレセ摘要：一包化理由\r\n"_s;
  for (int i = 0; i < 150; ++i) text += Letters(u"Line"_s, i) + u" memo\r\n"_s;
  for (int i = 0; i < 60; ++i) text += Letters(u"wrap"_s, i) + u' ';
  text += u"\r\n"_s;
  folder.Write(kMemo, MemoRtf(text));
  Click(form1->Button15);

  const QString pdf = folder.PathOf(u"memo.pdf"_s);
  QPrinter& printer = form2->Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  // An earlier file of that name, readable by all, is replaced and made private.
  folder.Write(u"memo.pdf"_s, "old");
  QFile(pdf).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
  Click(form2->Button2);
  ASSERT_TRUE(QFileInfo::exists(pdf));
  // The PDF holds patient names: readable by its owner only; the message names it.
  EXPECT_EQ(folder.Mode(u"memo.pdf"_s), 0600);
  EXPECT_EQ(dialogs.Messages(), QStringList{u"PDFファイルに印刷しました。\n"_s + pdf});

  // One document, titled with the memo path, of several pages.
  const QString info = RunTool(u"pdfinfo"_s, {pdf});
  EXPECT_TRUE(info.contains(
      QRegularExpression(u"Title:\\s+"_s + QRegularExpression::escape(folder.PathOf(kMemo)))))
      << info.toStdString();
  const QRegularExpression pagesLine(u"Pages:\\s+(\\d+)"_s);
  const int pages = pagesLine.match(info).captured(1).toInt();
  EXPECT_GE(pages, 3);

  // The text rectangle, in points: 15 mm from the left edge, 10 mm from the others (a PDF page
  // has no unprintable strips).
  const QRectF page(0, 0, 210 * kPointsPerMm, 297 * kPointsPerMm);
  const QRectF margins(
      QPointF(15 * kPointsPerMm, 10 * kPointsPerMm),
      QPointF(page.right() - 10 * kPointsPerMm, page.bottom() - 10 * kPointsPerMm));

  const std::vector<Word> words = PdfWords(pdf);
  QStringList numbered;
  int wrapWords = 0;
  double wrapRight = 0;
  for (const Word& w : words) {
    SCOPED_TRACE(w.text.toStdString());
    EXPECT_GE(w.box.left(), margins.left() - 0.5);
    EXPECT_LE(w.box.right(), margins.right() + 0.5);
    EXPECT_GE(w.box.top(), margins.top() - 0.5);
    EXPECT_LE(w.box.bottom(), margins.bottom() + 0.5);
    if (w.text.startsWith(u"Line"_s)) {
      numbered << w.text;
      // Each line starts at the left margin.
      EXPECT_NEAR(w.box.left(), margins.left(), 1.5);
    }
    if (w.text.startsWith(u"wrap"_s)) {
      ++wrapWords;
      wrapRight = std::max(wrapRight, w.box.right());
    }
  }
  // Every numbered line once, in order: no line is cut between two pages.
  QStringList expected;
  for (int i = 0; i < 150; ++i) expected << Letters(u"Line"_s, i);
  EXPECT_EQ(numbered, expected) << numbered.join(u' ').toStdString();
  EXPECT_EQ(wrapWords, 60);
  EXPECT_GT(wrapRight, margins.right() - 40);  // the wrapped line fills the width
  EXPECT_GT(words.back().page, 1);

  // The ink of every page, Japanese included, lies inside the rectangle, and the first page
  // starts at its top left corner.
  const int dpi = 100;
  const double px = dpi / 72.0;
  const std::vector<QRect> ink = InkBoxes(pdf, dpi, folder.PathOf(u"page"_s));
  ASSERT_EQ(static_cast<int>(ink.size()), pages);
  for (size_t i = 0; i < ink.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(ink[i].isNull());
    EXPECT_GE(ink[i].left(), margins.left() * px - 1);
    EXPECT_LE(ink[i].right(), margins.right() * px + 1);
    EXPECT_GE(ink[i].top(), margins.top() * px - 1);
    EXPECT_LE(ink[i].bottom(), margins.bottom() * px + 1);
  }
  EXPECT_NEAR(ink[0].left(), margins.left() * px, 3);
  EXPECT_NEAR(ink[0].top(), margins.top() * px, 8);
  // The font is the box's 13 pixels as points: a line is about 14 points high.
  const auto first =
      std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == u"LineAA"_s; });
  const auto second =
      std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == u"LineAB"_s; });
  ASSERT_TRUE(first != words.end() && second != words.end());
  EXPECT_NEAR(second->box.top() - first->box.top(), 14, 3);
}

TEST_F(MemoWindowTest, ScreenshotOfTheMemoWindow) {
  StartProgram();
  ShowFirstPatient();
  Click(form1->Button13);
  Click(form1->Button20);
  Click(form1->Button15);
  QApplication::processEvents();
  Screenshot(u"memo-window"_s, form2.get());
  EXPECT_EQ(BoxLines().first(), u"-------- 2024/11/01_09:05:07 --------"_s);
}

}  // namespace
