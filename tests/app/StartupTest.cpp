// Start-up of the main window, its restored state, and the shell commands.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QDir>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

#include "support/Wait.h"
#include "support/WindowFixture.h"

using testing_support::Sjis;
using testing_support::WindowTest;

namespace {

// Tests compare the recorded messages with this text as a whole, so any change to the program's
// wording has to be repeated here, character for character.
const QString kFirstRun = QStringLiteral(
    "初めてこのプログラムを起動します。「設定」で「m.csvの読込み」を行ってください。"
    "詳しくは説明をご覧ください。");

// A heading and a single act, 450000870, each ended by CR LF. MasterWithoutACodeCountsAsFirstRun
// finds the end of the heading by its first CR LF, so the line ends must stay as they are.
const QByteArray kMaster = Sjis(QStringLiteral(
    "\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
    "\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
    "\"450000870\",\"一包化加算\",\"ｲｯﾎﾟｳｶｶｻﾝ\",\"34\",\" \",\" \",\" \",\" \",\"\"\r\n"));

// The settings of a completed month, in code page 932, with only the pharmacy name left to the
// caller. The code under [Check] is the one act of kMaster, so the ticked addition and its keyword
// refer to a row that exists.
QByteArray Ini(const QString& pharmacy) {
  return Sjis(QStringLiteral("[DATA]\r\n薬局=%1\r\n請求月=50610\r\n処理日=2024/11/01_09:05:07\r\n"
                             "件数=12\r\n[Check]\r\nチェック加算=450000870\r\n"
                             "キーワード=450000870/嚥下困難\r\n")
                  .arg(pharmacy));
}

class StartupTest : public WindowTest {};

// Create() and show() are called apart here, so that the record of dialogs can be looked at
// between showing the window and the first run of the event loop.
TEST_F(StartupTest, FirstRunCreatesTheWorkFolderAndAnEmptyMemoAndOpensSettings) {
  Create();
  form1->show();
  // The message waits for the window: it stands over the main window once that is painted.
  EXPECT_TRUE(dialogs.Shown().empty());
  // Waiting here runs the event loop, which lets the window be painted and the held-back message
  // come. The check that nothing was shown yet therefore has to stand before this line.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
  ASSERT_TRUE(testing_support::WaitUntil([this] { return !dialogs.Shown().empty(); }));
  // Asserted rather than expected, since the next lines index the first entry.
  ASSERT_EQ(dialogs.Shown().size(), size_t(1));
  EXPECT_EQ(dialogs.Shown()[0].parent, form1.get());
  EXPECT_TRUE(dialogs.Shown()[0].parentOnScreen);
  EXPECT_TRUE(QFileInfo(folder.PathOf(QStringLiteral("作業用"))).isDir());
  // The modes are octal: 0700 and 0600 leave the folder and the memo to their owner alone, as they
  // will hold patients' data.
  EXPECT_EQ(folder.Mode(QStringLiteral("作業用")), 0700);
  EXPECT_TRUE(folder.Exists(QStringLiteral("メモ.rtf")));
  EXPECT_EQ(QFileInfo(folder.PathOf(QStringLiteral("メモ.rtf"))).size(), 0);
  EXPECT_EQ(folder.Mode(QStringLiteral("メモ.rtf")), 0600);
  EXPECT_EQ(dialogs.Messages(), QStringList{kFirstRun});
  // Page 1 is the settings page; page 0 is home and page 2 the check page.
  EXPECT_EQ(Control<QStackedWidget>(QStringLiteral("PageControl1"))->currentIndex(), 1);
  for (const char* name : {"Label1", "Label2", "Label3", "L_REcnt", "Label35"})
    EXPECT_TRUE(Control<QLabel>(QString::fromLatin1(name))->text().isEmpty()) << name;
  EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button3"))->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button5"))->isEnabled());
  // RowCount() includes the heading row, so 1 means an empty table. SG[1] holds the master and
  // SG[6] the receipts.
  EXPECT_EQ(form1->SG[1].RowCount(), 1);
  EXPECT_EQ(form1->SG[6].RowCount(), 1);
  EXPECT_FALSE(form2->isVisible());
  Screenshot(QStringLiteral("settings-first-run"));
}

// System.ini alone is written, without its RECEIPTY.dat. The header labels and the disabled
// buttons must thus come from the settings file, even though the receipts themselves are reported
// missing.
TEST_F(StartupTest, RestoredHeaderDisablesReadingAndCompletion) {
  folder.Write(QStringLiteral("作業用/System.ini"), Ini(QStringLiteral("ネリモ薬局　本店")));
  // Has to come before start-up, because the expected error is raised during it.
  dialogs.AllowErrors();
  StartWithMaster(kMaster);
  // A completed month without its receipt file is said to be missing, not shown as empty.
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].startsWith(
      QStringLiteral("レセプトデータのファイル %1 がありません。")
          .arg(QDir::toNativeSeparators(folder.PathOf(QStringLiteral("作業用/RECEIPTY.dat"))))))
      << dialogs.Errors()[0].toStdString();
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("「読込みデータ消去」")));
  EXPECT_EQ(Control<QStackedWidget>(QStringLiteral("PageControl1"))->currentIndex(), 0);
  EXPECT_EQ(Control<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("ネリモ薬局　本店"));
  EXPECT_EQ(Control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("50610"));
  EXPECT_EQ(Control<QLabel>(QStringLiteral("Label3"))->text(),
            QStringLiteral("2024/11/01_09:05:07"));
  EXPECT_EQ(Control<QLabel>(QStringLiteral("L_REcnt"))->text(), QStringLiteral("12"));
  EXPECT_EQ(Control<QLabel>(QStringLiteral("Label35"))->text(),
            QStringLiteral("450000870/嚥下困難"));
  EXPECT_FALSE(Control<QPushButton>(QStringLiteral("Button3"))->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(QStringLiteral("Button5"))->isEnabled());
  // No RECEIPTY.dat: the receipt table stays empty.
  EXPECT_EQ(form1->SG[6].RowCount(), 1);
  EXPECT_EQ(form1->SG[1].RowCount(), 2);
  // Cell() takes the column first, then the row, both from 0 with the heading as row 0: (1, 1) is
  // the act's name in the first data row.
  EXPECT_EQ(form1->SG[1].Cell(1, 1), QStringLiteral("一包化加算"));
  Screenshot(QStringLiteral("home-restored"));
}

// The keys are there but hold nothing. What disables reading and completion is a filled header,
// not the mere presence of System.ini.
TEST_F(StartupTest, ClearedHeaderKeepsButtonsEnabled) {
  folder.Write(QStringLiteral("作業用/System.ini"),
               Sjis(QStringLiteral("[DATA]\r\n薬局=\r\n請求月=\r\n処理日=\r\n件数=\r\n")));
  StartWithMaster(kMaster);
  EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button3"))->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button5"))->isEnabled());
  EXPECT_TRUE(Control<QLabel>(QStringLiteral("Label1"))->text().isEmpty());
}

TEST_F(StartupTest, MasterWithoutACodeCountsAsFirstRun) {
  // The 2 added keeps the heading's own CR LF, so the first case is a well-formed file of one
  // line.
  const QByteArray header = kMaster.left(kMaster.indexOf("\r\n") + 2);
  // Two masters without a usable act: the heading alone, and a heading with a row whose code is
  // three spaces. A row with a blank code must not count as a master, although it has a name.
  for (const QByteArray& master :
       {header, QByteArray(header + "\"   \",\"名前\",\" \",\" \",\" \",\" \",\" \",\" \",\"\"\r\n")}) {
    SCOPED_TRACE(master.toStdString());
    // The message is compared as the whole record, so the first pass's message must not remain
    // when the second is checked.
    dialogs.ClearRecord();
    StartWithMaster(master);
    EXPECT_EQ(dialogs.Messages(), QStringList{kFirstRun});
    EXPECT_EQ(Control<QStackedWidget>(QStringLiteral("PageControl1"))->currentIndex(), 1);
  }
}

TEST_F(StartupTest, RestoresTheReceiptTable) {
  // Two columns are enough here, and no System.ini gives a count to compare with. The names hold 髙
  // and 﨑, which are in code page 932's extension rows but not in plain JIS X 0208, so a narrower
  // decoder would fail the check below.
  folder.Write(QStringLiteral("作業用/RECEIPTY.dat"),
               Sjis(QStringLiteral("\"レセプト番号\",\"患者名\"\r\n\"1\",\"髙橋　一郎\"\r\n"
                                   "\"2\",\"山﨑　花子\"\r\n")));
  StartWithMaster(kMaster);
  ASSERT_EQ(form1->SG[6].RowCount(), 3);
  EXPECT_EQ(form1->SG[6].Cell(1, 2), QStringLiteral("山﨑　花子"));
}

TEST_F(StartupTest, AnExistingMemoIsNotTouched) {
  const QByteArray memo = "{\\rtf1\\ansi memo\\par}";
  folder.Write(QStringLiteral("メモ.rtf"), memo);
  // The time is compared as well as the bytes: a memo rewritten with the same content would pass
  // the first check but not the second.
  const QDateTime before = QFileInfo(folder.PathOf(QStringLiteral("メモ.rtf"))).lastModified();
  StartWithMaster(kMaster);
  EXPECT_EQ(folder.Read(QStringLiteral("メモ.rtf")), memo);
  EXPECT_EQ(QFileInfo(folder.PathOf(QStringLiteral("メモ.rtf"))).lastModified(), before);
}

TEST_F(StartupTest, UnreadableMasterIsReportedAndStartUpGoesOn) {
  // A folder where the master file should be cannot be read as a file.
  QDir().mkpath(folder.PathOf(QStringLiteral("作業用/mcsv.txt")));
  dialogs.AllowErrors();
  Start();
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("mcsv.txt")));
  // The unread master leaves the heading alone in the table, so start-up goes on as a first run
  // and gives its message too.
  EXPECT_EQ(form1->SG[1].RowCount(), 1);
  EXPECT_EQ(dialogs.Messages(), QStringList{kFirstRun});
}

TEST_F(StartupTest, WorkFolderThatCannotBeCreatedIsReported) {
  // A plain file that already has the folder's name keeps the folder from being made.
  folder.Write(QStringLiteral("作業用"), "not a folder");
  dialogs.AllowErrors();
  Start();
  // Only the first error is looked at, and the number is left open, since work files inside the
  // folder may fail after it.
  ASSERT_FALSE(dialogs.Errors().isEmpty());
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("作業用")));
  // Start-up went on to the first-run message.
  EXPECT_TRUE(dialogs.Messages().contains(kFirstRun));
}

TEST_F(StartupTest, HelpOpensTheGuideBesideTheProgramWithoutAQuestion) {
  StartWithMaster(kMaster);
  // The same full path is expected in both messages and, as a file URL, in what is opened.
  const QString help = folder.PathOf(QStringLiteral("Tremoa_Help.pdf"));
  auto* button = Control<QPushButton>(QStringLiteral("Button21"));

  // No guide beside the program: say where it should be.
  button->click();
  EXPECT_TRUE(dialogs.OpenedUrls().empty());
  EXPECT_EQ(dialogs.Messages(),
            QStringList{QStringLiteral("説明書のファイルが見つかりません。\n") + help});

  folder.Write(QStringLiteral("Tremoa_Help.pdf"), "%PDF-1.4\n");
  dialogs.ClearRecord();
  button->click();
  ASSERT_EQ(dialogs.OpenedUrls().size(), 1u);
  EXPECT_EQ(dialogs.OpenedUrls()[0], QUrl::fromLocalFile(help));
  // Unlike the web links, the guide is a local file and opens straight away.
  EXPECT_TRUE(dialogs.Questions().isEmpty());
  EXPECT_TRUE(dialogs.Messages().isEmpty());

  // A desktop without a program for PDF files: the message gives the guide's full path.
  dialogs.ClearRecord();
  dialogs.FailOpenUrl();
  button->click();
  EXPECT_EQ(
      dialogs.Messages(),
      QStringList{QStringLiteral("説明書（PDF）を開くプログラムが見つかりません。\n"
                                 "PDF を表示できるプログラムで、次のファイルを開いてください。\n") +
                  help});
}

TEST_F(StartupTest, AnInstalledProgramMakesItsFilesInTheUsersDataFolder) {
  // Ends in a slash because file names are appended to it directly, as in the memo's path below.
  // None of these folders exists beforehand, so start-up must make the whole chain, each level
  // with mode 0700.
  const QString data = folder.PathOf(QStringLiteral("home/.local/share/トレモア/"));
  const QString help = folder.PathOf(QStringLiteral("usr/share/tremoa/Tremoa_Help.pdf"));
  Start(data, help);
  for (const char* level : {"home", "home/.local", "home/.local/share",
                            "home/.local/share/トレモア", "home/.local/share/トレモア/作業用"})
    EXPECT_EQ(folder.Mode(QString::fromUtf8(level)), 0700) << level;
  EXPECT_EQ(folder.Mode(QStringLiteral("home/.local/share/トレモア/メモ.rtf")), 0600);
  EXPECT_EQ(dialogs.Messages(), QStringList{kFirstRun});
  // Nothing beside the program.
  EXPECT_FALSE(folder.Exists(QStringLiteral("作業用")));
  EXPECT_FALSE(folder.Exists(QStringLiteral("メモ.rtf")));
  // The memo window opens the data folder's memo, and 説明 the installed guide.
  Control<QPushButton>(QStringLiteral("Button15"))->click();
  EXPECT_EQ(form2->MemoPath(), data + QStringLiteral("メモ.rtf"));
  // The guide is written only after start-up, so the click must look for the file at that moment
  // and not rely on what was there when the program began.
  folder.Write(QStringLiteral("usr/share/tremoa/Tremoa_Help.pdf"), "%PDF-1.4\n");
  Control<QPushButton>(QStringLiteral("Button21"))->click();
  ASSERT_EQ(dialogs.OpenedUrls().size(), 1u);
  EXPECT_EQ(dialogs.OpenedUrls()[0], QUrl::fromLocalFile(help));
}

// The question is UTF-16 for QString::fromUtf16. The address is plain ASCII and serves twice: as
// the URL expected to open and as the text to copy when no browser is found.
struct Link {
  const char* control;
  const char16_t* question;
  const char* address;
};

TEST_F(StartupTest, LinksAskFirstAndOpenOnlyOnYes) {
  const Link links[] = {
      {"Button23", u"ネリモ薬局ホームページを開きますか？", "https://www.example.jp/"},
      {"Image1", u"Varneloホームページを開きますか？", "https://www.example.jp/"},
      {"Button17", u"ダウンロードサイトを開きますか？",
       "https://shinryohoshu.mhlw.go.jp/shinryohoshu/downloadMenu/"},
  };
  StartWithMaster(kMaster);
  for (const Link& link : links) {
    SCOPED_TRACE(link.control);
    dialogs.ClearRecord();
    dialogs.AnswerNo();
    // The control is looked up as a QObject because Image1 is not a push button: buttons get
    // click(), anything else a real mouse click. The lambda returns nothing, which ASSERT_NE
    // inside it requires.
    auto click = [&] {
      QObject* control = form1->findChild<QObject*>(QString::fromLatin1(link.control));
      ASSERT_NE(control, nullptr);
      if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->click();
      } else {
        QTest::mouseClick(static_cast<QWidget*>(control), Qt::LeftButton);
      }
    };
    click();
    EXPECT_EQ(dialogs.Questions(), QStringList{QString::fromUtf16(link.question)});
    EXPECT_TRUE(dialogs.OpenedUrls().empty());
    dialogs.AnswerYes();
    click();
    // The record is not cleared after the refused question, so exactly one URL here also shows
    // that the answer No opened nothing.
    ASSERT_EQ(dialogs.OpenedUrls().size(), 1u);
    EXPECT_EQ(dialogs.OpenedUrls()[0], QUrl(QString::fromLatin1(link.address)));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // Without a browser on the desktop, the message gives the address to copy.
    dialogs.ClearRecord();
    dialogs.AnswerYes();
    dialogs.FailOpenUrl();
    click();
    EXPECT_EQ(dialogs.Messages(),
              QStringList{QStringLiteral("ページを開くプログラム（ブラウザー）が見つかりません。\n"
                                         "次のアドレスをブラウザーに貼り付けて開いてください。\n") +
                          QString::fromLatin1(link.address)});
  }
}

TEST_F(StartupTest, ExitEndsTheEventLoopWithoutAQuestion) {
  StartWithMaster(kMaster);
  EXPECT_TRUE(testing_support::ProgramEnds(
      [this] { Control<QPushButton>(QStringLiteral("Button1"))->click(); }));
  EXPECT_TRUE(dialogs.Questions().isEmpty());
}

}  // namespace

// A completed month whose receipt file is damaged is said to be so at start-up, naming the file
// and the fault, and every query says it again instead of "no patients".
TEST_F(StartupTest, ADamagedReceiptFileIsSaidAndNoQueryAnswersFromIt) {
  // Thirteen columns, without a line end, so that each case can add its own. The row below has the
  // same thirteen fields.
  const QString header = QStringLiteral(
      "\"レセプト番号\",\"調剤年月\",\"患者名\",\"生年月日\",\"医療機関\",\"調剤日\",\"調剤料\","
      "\"調剤料加算\",\"調剤基本料\",\"薬学管理料\",\"摘要薬学管理料\",\"調剤基本料加算\","
      "\"レセ摘要\"");
  // The receipt number goes into both places marked %1: row.arg(2) gives receipt "2" of patient
  // "患者2".
  const QString row = QStringLiteral(
      "\"%1\",\"50609\",\"患者%1\",\"3450101\",\"医院\",\"05\",\"05:421000010\",\"05:450000870\","
      "\" \",\" \",\" \",\" \",\"一包化\"\r\n");
  const QString whole = header + QStringLiteral("\r\n") + row.arg(1) + row.arg(2);
  struct Case {
    const char* what;
    QString file;
    QString reason;
  } cases[] = {
      {"a short row", whole + QStringLiteral("\"3\",\"50609\",\"患者3\"\r\n"), u"4 行目の項目の数が違います"_qs},
      {"cut in half", whole.left(whole.size() / 2), u"の項目の数が違います"_qs},
      {"another header", QStringLiteral("\"a\",\"b\"\r\n") + row.arg(1) + row.arg(2),
       u"1 行目が見出しの行ではありません"_qs},
      {"fewer receipts than its count", header + QStringLiteral("\r\n") + row.arg(1),
       u"件数は 2 件ですが、レセプトは 1 件です"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written anew for each case, so none depends on what the case before left
    // behind.
    folder.Write(QStringLiteral("作業用/RECEIPTY.dat"), Sjis(c.file));
    folder.Write(QStringLiteral("作業用/System.ini"),
                 Sjis(QStringLiteral("[DATA]\r\n薬局=ネリモ薬局\r\n請求月=50610\r\n"
                                     "処理日=2024/11/01_09:05:07\r\n件数=2\r\n")));
    dialogs.ClearRecord();
    dialogs.AllowErrors();
    StartWithMaster(kMaster);
    ASSERT_EQ(dialogs.Errors().size(), 1);
    const QString said = dialogs.Errors()[0];
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(folder.PathOf(QStringLiteral("作業用/RECEIPTY.dat")))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("「読込みデータ消去」"))) << said.toStdString();
    // Nothing of a damaged file is kept, not even the whole receipts that stand before the fault.
    EXPECT_EQ(form1->SG[6].RowCount(), 1);
    // The check page's queries say the same.
    Control<QPushButton>(QStringLiteral("Button8"))->click();
    // Cleared after the check page is opened, so that the list compared below holds the errors of
    // the two queries alone.
    dialogs.ClearRecord();
    Control<QPushButton>(QStringLiteral("Button9"))->click();
    Control<QPushButton>(QStringLiteral("Button18"))->click();
    // Both queries must repeat the start-up message word for word, once each.
    EXPECT_EQ(dialogs.Errors(), (QStringList{said, said}));
    EXPECT_FALSE(dialogs.Messages().contains(QStringLiteral("対象患者はありません。")));
    form2.reset();
    form1.reset();
  }
  // The file whole, of the form before comment codes were kept, is a month.
  folder.Write(QStringLiteral("作業用/RECEIPTY.dat"), Sjis(whole));
  // System.ini still stands from the last case, and its count of 2 agrees with the two receipts of
  // the whole file. Errors are still allowed from the loop, so their absence is checked outright.
  dialogs.ClearRecord();
  StartWithMaster(kMaster);
  EXPECT_TRUE(dialogs.Errors().isEmpty()) << dialogs.Errors().join(u'\n').toStdString();
  EXPECT_EQ(form1->SG[6].RowCount(), 3);
}

#if !defined(Q_OS_WIN)
// A FIFO or a link where a work file should be: start-up names it and goes on, never waiting.
TEST_F(StartupTest, AFifoOrALinkAmongTheWorkFilesIsNamedAndStartUpGoesOn) {
  // Writing this file first makes the work folder, without which mkfifo would have no place for
  // the FIFO. The file itself is soon replaced by the link.
  folder.Write(QStringLiteral("作業用/System.ini"), Ini(QStringLiteral("")));
  // The link's target is a readable file outside the work folder. Its bytes are compared at the
  // end, to show that nothing was written through the link.
  folder.Write(QStringLiteral("outside.txt"), kMaster);
  const QString master = folder.PathOf(QStringLiteral("作業用/mcsv.txt"));
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here does. A start-up that simply opened the master would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(master).constData(), 0600), 0);
  const QString ini = folder.PathOf(QStringLiteral("作業用/System.ini"));
  // QFile::link does not replace an existing file, so the name has to be free first.
  QFile::remove(ini);
  ASSERT_TRUE(QFile::link(folder.PathOf(QStringLiteral("outside.txt")), ini));
  dialogs.AllowErrors();
  Create();
  form1->show();
  // Read straight after show(), without running the event loop: both errors must have been raised
  // by then.
  const QStringList errors = dialogs.Errors();
  // The order is fixed too: the master is reported first, then the settings.
  ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(QDir::toNativeSeparators(master) + QStringLiteral(" は通常のファイルではない")));
  EXPECT_TRUE(errors[1].startsWith(QDir::toNativeSeparators(ini) + QStringLiteral(" は通常のファイルではない")));
  EXPECT_EQ(folder.Read(QStringLiteral("outside.txt")), kMaster);
  // The program goes on: a first run, with no master.
  EXPECT_EQ(Control<QStackedWidget>(QStringLiteral("PageControl1"))->currentIndex(), 1);
}
#endif
