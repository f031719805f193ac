// The claims panel of the home page, driven through the real window.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "ClaimsRecords.h"
#include "claims/ClaimsRead.h"
#include "store/TextHelpers.h"
#include "support/WindowFixture.h"
#include "tables/Cp932.h"

#if !defined(Q_OS_WIN)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::Record;
using testing_support::Sjis;
using testing_support::WorkedExampleClaims;

namespace {

const QString kExtract = QStringLiteral("作業用/RECEIPTY_read.dat");
const QString kReceipts = QStringLiteral("作業用/RECEIPTY.dat");
const QString kIni = QStringLiteral("作業用/System.ini");

const QByteArray kMaster = Sjis(QStringLiteral(
    "\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
    "\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
    "\"450000870\",\"一包化加算\",\"ｲｯﾎﾟｳｶｶｻﾝ\",\"34\",\" \",\" \",\" \",\" \",\"\"\r\n"));

QByteArray Receipt(int n, const QString& name = QStringLiteral("患者")) {
  return Record("RE", {{3, QStringLiteral("42405")}, {4, name + QString::number(n)},
                       {6, QStringLiteral("3450101")}, {12, QStringLiteral("医療機関")}},
                40) +
         Record("CZ", {{3, QStringLiteral("05")}, {9, QStringLiteral("A100")}}, 46);
}

QByteArray Yk(const QString& pharmacy, const QString& month, const QString& payer = QStringLiteral("1")) {
  return Record("YK", {{1, payer}, {5, pharmacy}, {6, month}}, 12);
}

class ClaimsWindowTest : public testing_support::WindowTest {
 protected:
  void SetUp() override {
    store::SetClock([] { return QDateTime(QDate(2024, 11, 1), QTime(9, 5, 7)); });
  }
  void TearDown() override {
    store::SetClock({});
    WindowTest::TearDown();
  }
  void StartProgram() { StartWithMaster(kMaster); }
  // Writes a claims file (ended with a GO record) and reads it through Button3.
  void Read(const QString& name, const QByteArray& bytes) {
    ReadAsWritten(name, testing_support::EndedWithGo(bytes));
  }
  // The same with the bytes as they are.
  void ReadAsWritten(const QString& name, const QByteArray& bytes) {
    folder.Write(name, bytes);
    dialogs.ChooseFile(folder.PathOf(name));
    Button(QStringLiteral("Button3"))->click();
  }
  void Complete() {
    dialogs.AnswerYes();
    Button(QStringLiteral("Button5"))->click();
  }
  QPushButton* Button(const QString& name) { return Control<QPushButton>(name); }
  QString Text(const QString& label) { return Control<QLabel>(label)->text(); }
  QStringList FilesRead() {
    QStringList out;
    auto* list = Control<QListWidget>(QStringLiteral("ListBox1"));
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  QStringList ExtractNumbers() {
    QStringList numbers;
    for (const QByteArray& line : folder.Read(kExtract).split('\n'))
      if (line.contains(",RE,")) numbers << QString::fromLatin1(line.left(line.indexOf(',')));
    return numbers;
  }
};

TEST_F(ClaimsWindowTest, WorkedExampleThroughTheHomePage) {
  StartProgram();
  Read(QStringLiteral("RECEIPTY.CYO"), WorkedExampleClaims());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text, QStringLiteral("レセプトデータ|*.CYO"));
  EXPECT_EQ(folder.Read(kExtract),
            Sjis(QStringLiteral("1,RE,42405,患者Ａ,3450101,医療機関Ａ\r\n"
                                "1,CZ,05,1,A100,,B201,B202,,,,,,,,,,,,\r\n"
                                "1,CZ,05,1,A101,,B201,,,,,,,,,,,,,\r\n"
                                "1,CZ,19,2,A100,,B203,,,,,,,,,,,,,\r\n"
                                "1,TK,1,摘要一\r\n"
                                "1,TK,2,摘要二\r\n"
                                "1,KI,1,K001,M101,,,,,,,,,,,,T301,,,G401,,,,,,,,,,,,,05\r\n"
                                "1,KI,2,K001,M101,M102,,,,,,,,,,,,,,,,,,,,,,,,,,,19\r\n")));
  EXPECT_EQ(folder.Mode(kExtract), 0600);
  EXPECT_EQ(Text(QStringLiteral("Label1")), QStringLiteral("ネリモ薬局"));
  EXPECT_EQ(Text(QStringLiteral("Label2")), QStringLiteral("50610"));
  EXPECT_EQ(FilesRead(), QStringList{QStringLiteral("社保 50610")});
  EXPECT_TRUE(Button(QStringLiteral("Button5"))->isEnabled());

  Complete();
  EXPECT_EQ(dialogs.Questions(),
            QStringList{QStringLiteral("50610 分のレセプトデータ読込みを完了してよろしいですか？")});
  EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("レセプトデータ読込みが完了しました。")});
  EXPECT_EQ(folder.Read(kReceipts),
            Sjis(QStringLiteral(
                "\"レセプト番号\",\"調剤年月\",\"患者名\",\"生年月日\",\"医療機関\",\"調剤日\","
                "\"調剤料\",\"調剤料加算\",\"調剤基本料\",\"薬学管理料\",\"摘要薬学管理料\","
                "\"調剤基本料加算\",\"レセ摘要\",\"コメントコード\"\r\n"
                "\"1\",\"42405\",\"患者Ａ\",\"3450101\",\"医療機関Ａ\",\"05,19\","
                "\"05:A100,A101|19:A100\",\"05:B201,B202|19:B203\",\"05:K001|19:K001\","
                "\"05:M101|19:M101,M102\",\"05:T301\",\"05:G401\",\"摘要一|摘要二\",\"\"\r\n")));
  EXPECT_EQ(folder.Mode(kReceipts), 0600);
  EXPECT_EQ(Text(QStringLiteral("L_REcnt")), QStringLiteral("1"));
  EXPECT_EQ(Text(QStringLiteral("Label3")), QStringLiteral("2024/11/01_09:05:07"));
  EXPECT_EQ(folder.Read(kIni), Sjis(QStringLiteral("[DATA]\r\n薬局=ネリモ薬局\r\n請求月=50610\r\n"
                                                   "処理日=2024/11/01_09:05:07\r\n件数=1\r\n")));
  EXPECT_FALSE(Button(QStringLiteral("Button3"))->isEnabled());
  EXPECT_FALSE(Button(QStringLiteral("Button5"))->isEnabled());
  EXPECT_EQ(Control<QProgressBar>(QStringLiteral("ProgressBar2"))->value(), 0);
  EXPECT_EQ(Control<QProgressBar>(QStringLiteral("ProgressBar2"))->maximum(), 1);
  EXPECT_EQ(form1->SG[6].RowCount(), 2);
  EXPECT_EQ(form1->SG[6].Cell(12, 1), QStringLiteral("摘要一|摘要二"));
  // The list of files read stays after completion; the extract file is left in place.
  EXPECT_EQ(FilesRead().size(), 1);
  EXPECT_TRUE(folder.Exists(kExtract));
  Screenshot(QStringLiteral("home-completed"));

  // A restart restores the table and keeps reading locked.
  form2.reset();
  form1.reset();
  Start();
  EXPECT_EQ(form1->SG[6].Cell(9, 1), QStringLiteral("05:M101|19:M101,M102"));
  EXPECT_FALSE(Button(QStringLiteral("Button3"))->isEnabled());
  EXPECT_FALSE(Button(QStringLiteral("Button5"))->isEnabled());
  EXPECT_EQ(FilesRead(), QStringList{u"社保 50610"_qs});
}

TEST_F(ClaimsWindowTest, FilesOfAnotherPharmacyOrMonthAreRefused) {
  StartProgram();
  Read(QStringLiteral("a.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(1));
  Button(QStringLiteral("Button5"))->setEnabled(false);   // to see that a refusal leaves it
  const QByteArray before = folder.Read(kExtract);

  // Nothing of a file with a YK record of another pharmacy is read, not even the receipts
  // before it.
  Read(QStringLiteral("b.CYO"), Receipt(2) + Yk(QStringLiteral("他の薬局"), QStringLiteral("50611")) +
                                   Receipt(3));
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("薬局名が一致しません。"));
  EXPECT_EQ(ExtractNumbers(), (QStringList{u"1"_qs}));
  EXPECT_EQ(folder.Read(kExtract), before);

  Read(QStringLiteral("c.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50611")) + Receipt(4));
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("請求月が一致しません。"));
  EXPECT_EQ(Text(QStringLiteral("Label1")), QStringLiteral("ネリモ薬局"));
  EXPECT_EQ(Text(QStringLiteral("Label2")), QStringLiteral("50610"));
  EXPECT_EQ(FilesRead().size(), 1);
  EXPECT_FALSE(Button(QStringLiteral("Button5"))->isEnabled());
}

TEST_F(ClaimsWindowTest, ReceiptNumbersGoOnAcrossFilesAndRestarts) {
  StartProgram();
  const QByteArray kokuho = Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610"), QStringLiteral("2")) +
                            Receipt(1) + Receipt(2);
  Read(QStringLiteral("1.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(1) +
                                   Receipt(2) + Receipt(3));
  Read(QStringLiteral("2.CYO"), kokuho);
  Read(QStringLiteral("3.CYO"), kokuho + Receipt(3));
  EXPECT_EQ(FilesRead(),
            (QStringList{u"社保 50610"_qs, u"国保 50610"_qs, u"国保 50610"_qs}));
  EXPECT_EQ(ExtractNumbers(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs}));

  // After a restart, reading goes on after the highest number in the extract file.
  form2.reset();
  form1.reset();
  Start();
  Read(QStringLiteral("4.CYO"), kokuho + Receipt(4));
  EXPECT_EQ(ExtractNumbers().mid(8), (QStringList{u"9"_qs, u"10"_qs, u"11"_qs}));
  Complete();
  EXPECT_EQ(Text(QStringLiteral("L_REcnt")), QStringLiteral("11"));
  // The bar counts the receipts of the whole loading, those read before the restart too.
  EXPECT_EQ(Control<QProgressBar>(QStringLiteral("ProgressBar2"))->maximum(), 11);
  EXPECT_EQ(form1->SG[6].RowCount(), 12);
  EXPECT_EQ(form1->SG[6].Cell(2, 9), QStringLiteral("患者1"));
}

TEST_F(ClaimsWindowTest, AFileWithoutClaimsRecordsOrReadBeforeIsRefusedAndChangesNothing) {
  StartProgram();
  const QByteArray month = Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(1) + Receipt(2);
  Read(QStringLiteral("RECEIPTY.CYO"), month);
  const QByteArray extract = folder.Read(kExtract);
  const QByteArray list = folder.Read(QStringLiteral("作業用/RECEIPTY_files.txt"));
  Button(QStringLiteral("Button5"))->setEnabled(false);   // to see that a refusal leaves it

  struct Case {
    const char* name;
    QByteArray bytes;
    QString message;
  };
  const Case cases[] = {
      {"m.csv", kMaster, u"ファイル m.csv はレセ電算データではありません。"_qs},
      {"memo.txt", Sjis(u"患者さんへの連絡\r\nRE の件\r\n"_qs),
       u"ファイル memo.txt はレセ電算データではありません。"_qs},
      {"empty.CYO", QByteArray(), u"ファイル empty.CYO はレセ電算データではありません。"_qs},
      // The same content again, under its own name or another.
      {"RECEIPTY.CYO", month, u"ファイル RECEIPTY.CYO は既に読み込んでいます。"_qs},
      {"copy.CYO", month, u"ファイル copy.CYO は既に読み込んでいます。"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearRecord();
    Read(QString::fromLatin1(c.name), c.bytes);
    EXPECT_EQ(dialogs.Messages(), QStringList{c.message});
    EXPECT_EQ(folder.Read(kExtract), extract);
    EXPECT_EQ(folder.Read(QStringLiteral("作業用/RECEIPTY_files.txt")), list);
    EXPECT_EQ(FilesRead(), QStringList{u"社保 50610"_qs});
    EXPECT_FALSE(Button(QStringLiteral("Button5"))->isEnabled());
  }

  // The dialog opens in the folder of the last file, with no name filled in.
  dialogs.ClearRecord();
  dialogs.CancelFile();
  Button(QStringLiteral("Button3"))->click();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].fileName, folder.PathOf(QString()) );

  // What was read is remembered across a restart.
  form2.reset();
  form1.reset();
  Start();
  dialogs.ClearRecord();
  Read(QStringLiteral("again.CYO"), month);
  EXPECT_EQ(dialogs.Messages(), QStringList{u"ファイル again.CYO は既に読み込んでいます。"_qs});
  EXPECT_EQ(folder.Read(kExtract), extract);

  // After the clear, the same month reads again.
  dialogs.AnswerYes();
  Button(QStringLiteral("Button4"))->click();
  EXPECT_FALSE(folder.Exists(QStringLiteral("作業用/RECEIPTY_files.txt")));
  dialogs.ClearRecord();
  Read(QStringLiteral("RECEIPTY.CYO"), month);
  EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join(u'\n').toStdString();
  EXPECT_EQ(folder.Read(kExtract), extract);
  EXPECT_TRUE(Button(QStringLiteral("Button5"))->isEnabled());
}

TEST_F(ClaimsWindowTest, ClearRemovesThePatientDataAndUnlocksReading) {
  StartProgram();
  Read(QStringLiteral("a.CYO"), WorkedExampleClaims());
  Complete();
  dialogs.AnswerNo();
  Button(QStringLiteral("Button4"))->click();
  EXPECT_TRUE(folder.Exists(kReceipts));
  EXPECT_EQ(Text(QStringLiteral("Label1")), QStringLiteral("ネリモ薬局"));

  dialogs.AnswerYes();
  Button(QStringLiteral("Button4"))->click();
  EXPECT_EQ(dialogs.Questions().last(),
            QStringLiteral("現在読み込んであるレセプトデータを全てクリアします。よろしいですか？"));
  // Enter alone answers いいえ: the question deletes the month.
  EXPECT_EQ(dialogs.QuestionsDefaultingToNo(), dialogs.Questions().mid(1));
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("クリアしました。"));
  EXPECT_FALSE(folder.Exists(kExtract));
  EXPECT_FALSE(folder.Exists(kReceipts));
  for (const char* label : {"Label1", "Label2", "Label3", "L_REcnt"})
    EXPECT_TRUE(Text(QString::fromLatin1(label)).isEmpty()) << label;
  EXPECT_TRUE(FilesRead().isEmpty());
  EXPECT_EQ(folder.Read(kIni), Sjis(QStringLiteral("[DATA]\r\n薬局=\r\n請求月=\r\n処理日=\r\n件数=\r\n")));
  EXPECT_TRUE(Button(QStringLiteral("Button3"))->isEnabled());
  EXPECT_FALSE(Button(QStringLiteral("Button5"))->isEnabled());
  EXPECT_EQ(form1->SG[6].RowCount(), 1);
  EXPECT_TRUE(form1->SG[6].Cell(2, 1).isEmpty());

  // The next loading starts again at receipt 1.
  Read(QStringLiteral("a.CYO"), WorkedExampleClaims(QStringLiteral("別の薬局")));
  EXPECT_EQ(ExtractNumbers(), QStringList{u"1"_qs});
  EXPECT_TRUE(Button(QStringLiteral("Button5"))->isEnabled());
}

// The program killed while it reads a file (a crash, a power cut): at the next start the
// lines of that file are taken out of the extract file, and the loading goes on from the files
// read whole, with their pharmacy and month.
TEST_F(ClaimsWindowTest, AReadingCutOffByACrashIsTakenBackAtTheNextStart) {
#if defined(Q_OS_WIN)
  GTEST_SKIP() << "kills a child process made by fork";
#else
  StartProgram();
  Read(QStringLiteral("first.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(1));
  const QByteArray extract = folder.Read(kExtract);
  form2.reset();
  form1.reset();

  // A big file read by a child process, killed once it has written part of it.
  QByteArray big = Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610"), QStringLiteral("2"));
  for (int n = 0; n < 40000; ++n) big += Receipt(n);
  folder.Write(QStringLiteral("big.CYO"), testing_support::EndedWithGo(big));
  const claims::LoadingFiles loading = {folder.PathOf(kExtract),
                                        folder.PathOf(QStringLiteral("作業用/RECEIPTY_files.txt")),
                                        folder.PathOf(QStringLiteral("作業用/RECEIPTY_reading.txt"))};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    claims::ReadState state = claims::LoadingOf(claims::ReadFilesRead(loading.list));
    state.receiptCounter = 1;
    claims::FileRead read;
    claims::ReadClaimsFile(folder.PathOf(QStringLiteral("big.CYO")), loading, state, read);
    _exit(0);
  }
  QElapsedTimer waited;
  waited.start();
  while (QFileInfo(loading.extract).size() < extract.size() + 100000 && waited.elapsed() < 20000)
    QThread::msleep(1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished reading before it was killed";
  ASSERT_GT(QFileInfo(loading.extract).size(), extract.size());
  ASSERT_TRUE(folder.Exists(QStringLiteral("作業用/RECEIPTY_reading.txt")));

  Start();
  EXPECT_EQ(dialogs.Messages(),
            QStringList{u"前回、ファイル big.CYO の読込みが終わらないうちにプログラムが終了しました。"
                        u"そのファイルの分は取り除きましたので、もう一度読み込んでください。"_qs});
  EXPECT_EQ(folder.Read(kExtract), extract);
  EXPECT_FALSE(folder.Exists(QStringLiteral("作業用/RECEIPTY_reading.txt")));
  // The loading as it stood: its file, pharmacy and month.
  EXPECT_EQ(FilesRead(), QStringList{u"社保 50610"_qs});
  EXPECT_EQ(Text(QStringLiteral("Label1")), QStringLiteral("ネリモ薬局"));
  EXPECT_EQ(Text(QStringLiteral("Label2")), QStringLiteral("50610"));
  // So a file of another pharmacy or month is still refused after the restart.
  dialogs.ClearRecord();
  Read(QStringLiteral("other.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50611")) + Receipt(7));
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("請求月が一致しません。"));
  EXPECT_EQ(folder.Read(kExtract), extract);
  // The file read again reads whole, numbered after the receipt before it.
  dialogs.ClearRecord();
  Read(QStringLiteral("second.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610"), QStringLiteral("2")) + Receipt(2));
  EXPECT_EQ(ExtractNumbers(), (QStringList{u"1"_qs, u"2"_qs}));
  Complete();
  EXPECT_EQ(Text(QStringLiteral("L_REcnt")), QStringLiteral("2"));
#endif
}

// Completion refuses an extract file that is not what the list of files read says it holds,
// and a clear names each file it could not remove.
TEST_F(ClaimsWindowTest, ADamagedExtractFileIsNotCompletedAndAClearNamesWhatStays) {
  StartProgram();
  Read(QStringLiteral("a.CYO"), WorkedExampleClaims());
  const QByteArray extract = folder.Read(kExtract);
  folder.Write(kExtract, extract.left(extract.size() / 2));
  dialogs.AllowErrors();
  dialogs.ClearRecord();
  Complete();
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("RECEIPTY_read.dat が壊れています")))
      << dialogs.Errors()[0].toStdString();
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("「読込みデータ消去」")));
  EXPECT_FALSE(folder.Exists(kReceipts));
  EXPECT_TRUE(Text(QStringLiteral("Label3")).isEmpty());

  // Gone altogether: neither completed nor read into anew.
  QFile::remove(folder.PathOf(kExtract));
  dialogs.ClearRecord();
  Complete();
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("RECEIPTY_read.dat がありません")));
  dialogs.ClearRecord();
  Button(QStringLiteral("Button3"))->click();   // no file is asked for
  EXPECT_TRUE(dialogs.LastMessage().contains(QStringLiteral("RECEIPTY_read.dat がありません")));
  EXPECT_FALSE(folder.Exists(kExtract));

  // A folder where RECEIPTY.dat stood cannot be removed: the clear says so, naming it.
  ASSERT_TRUE(QDir().mkpath(folder.PathOf(kReceipts + QStringLiteral("/x"))));
  dialogs.AnswerYes();
  dialogs.ClearRecord();
  Button(QStringLiteral("Button4"))->click();
  const QString message = dialogs.LastMessage();
  EXPECT_TRUE(message.startsWith(QStringLiteral("クリアしましたが、次のファイルは削除できませんでした。")))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(QDir::toNativeSeparators(folder.PathOf(kReceipts)))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("RECEIPTY_files.txt")));
  EXPECT_TRUE(FilesRead().isEmpty());
}

TEST_F(ClaimsWindowTest, CompletionRefusesWithoutAFileAndOnNo) {
  StartProgram();
  Button(QStringLiteral("Button5"))->click();
  EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("レセプトデータが読み込まれていません。")});
  Read(QStringLiteral("a.CYO"), WorkedExampleClaims());
  dialogs.AnswerNo();
  Button(QStringLiteral("Button5"))->click();
  EXPECT_FALSE(folder.Exists(kReceipts));
  EXPECT_TRUE(Text(QStringLiteral("L_REcnt")).isEmpty());
  EXPECT_TRUE(Button(QStringLiteral("Button5"))->isEnabled());
}

TEST_F(ClaimsWindowTest, CancelledDialogOnlyCreatesTheExtractFile) {
  StartProgram();
  dialogs.CancelFile();
  Button(QStringLiteral("Button3"))->click();
  EXPECT_TRUE(folder.Exists(kExtract));
  EXPECT_EQ(folder.Read(kExtract), QByteArray());
  EXPECT_TRUE(FilesRead().isEmpty());
  EXPECT_TRUE(Text(QStringLiteral("Label1")).isEmpty());
}

TEST_F(ClaimsWindowTest, MonthOfOnlyYkRecordsCompletesWithNoReceipts) {
  StartProgram();
  Read(QStringLiteral("a.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) +
                                   Record("GO", {{1, u"0"_qs}}, 4));
  Complete();
  EXPECT_EQ(Text(QStringLiteral("L_REcnt")), QStringLiteral("0"));
  EXPECT_EQ(form1->SG[6].RowCount(), 1);
  EXPECT_EQ(folder.Read(kReceipts).count("\r\n"), 1);
}

TEST_F(ClaimsWindowTest, RecordTypesInAnyLetterCaseReachTheReceiptTable) {
  StartProgram();
  // Every record of the receipt written in lower case, the comments too.
  const QByteArray claims =
      Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) +
      Record("re", {{3, u"42405"_qs}, {4, u"患者１"_qs}, {6, u"3450101"_qs}}, 13) +
      Record("cz", {{3, u"05"_qs}, {9, u"A100"_qs}, {16, u"B201"_qs}}, 46) +
      Record("tk", {{1, u"1"_qs}, {2, u"一包化"_qs}}, 3) +
      Record("co", {{1, u"850100366"_qs}, {2, u"５０６１０１５"_qs}}, 3) +
      Record("Tk", {{1, u"2"_qs}, {2, u"嚥下"_qs}}, 3) +
      Record("ki", {{2, u"1"_qs}, {4, u"K001"_qs}}, 83);
  Read(QStringLiteral("a.CYO"), claims);
  EXPECT_TRUE(folder.Read(kExtract).contains(
      Sjis(u"1,tk,1,一包化\r\n1,co,850100366,５０６１０１５\r\n1,Tk,2,嚥下"_qs)));
  Complete();
  ASSERT_EQ(form1->SG[6].RowCount(), 2);
  EXPECT_EQ(form1->SG[6].Row(1).mid(5),
            (QStringList{u"05"_qs, u"05:A100"_qs, u"05:B201"_qs, u"05:K001"_qs, {}, {}, {},
                         u"一包化|５０６１０１５|嚥下"_qs, u"850100366"_qs}));
  EXPECT_TRUE(
      folder.Read(kReceipts).contains(Sjis(u"\"一包化|５０６１０１５|嚥下\",\"850100366\"\r\n"_qs)));
}

TEST_F(ClaimsWindowTest, BadDataStopsCompletionAndWritesNothing) {
  StartProgram();
  Read(QStringLiteral("a.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(1) +
                                   Record("RE", {{4, u"乙"_qs}}, 13) +
                                   Record("TK", {}, 2));
  dialogs.AllowErrors();
  Complete();
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("「2」")));
  EXPECT_FALSE(folder.Exists(kReceipts));
  EXPECT_TRUE(Text(QStringLiteral("Label3")).isEmpty());
  EXPECT_EQ(Text(QStringLiteral("L_REcnt")), QStringLiteral("2"));
  EXPECT_FALSE(folder.Exists(kIni));
  EXPECT_TRUE(Button(QStringLiteral("Button3"))->isEnabled());
  EXPECT_TRUE(Button(QStringLiteral("Button5"))->isEnabled());
  // The receipt assembled before the bad one keeps its cells.
  EXPECT_EQ(form1->SG[6].Cell(5, 1), QStringLiteral("05"));
}

TEST_F(ClaimsWindowTest, ShortRecordStopsReadingWithFileLineAndType) {
  StartProgram();
  dialogs.AllowErrors();
  Read(QStringLiteral("short.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(1) +
                                       Record("CZ", {{3, u"06"_qs}}, 20) + Receipt(2));
  ASSERT_EQ(dialogs.Errors().size(), 1);
  const QString error = dialogs.Errors()[0];
  EXPECT_TRUE(error.contains(QStringLiteral("short.CYO"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("4 行目"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("CZ"))) << error.toStdString();
  // Nothing of the file stays, and the extract file reads the next file from the same number.
  EXPECT_TRUE(ExtractNumbers().isEmpty());
  EXPECT_TRUE(FilesRead().isEmpty());
  Read(QStringLiteral("ok.CYO"), Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610")) + Receipt(5));
  EXPECT_EQ(ExtractNumbers(), (QStringList{u"1"_qs}));
}

// A claims file that is not what it claims to be is refused, naming the file and what is wrong,
// and nothing of it is read: the extract file, the list of files read and the panel stay as
// they were.
TEST_F(ClaimsWindowTest, FilesThatAreNotWholeClaimsFilesAreRefused) {
  StartProgram();
  const QByteArray yk = Yk(QStringLiteral("ネリモ薬局"), QStringLiteral("50610"));
  const QByteArray go = Record("GO", {{1, u"1"_qs}}, 4);
  Read(QStringLiteral("first.CYO"), yk + Receipt(1));
  const QByteArray extract = folder.Read(kExtract);
  const QByteArray list = folder.Read(QStringLiteral("作業用/RECEIPTY_files.txt"));
  Button(QStringLiteral("Button5"))->setEnabled(false);   // to see that a refusal leaves it
  QByteArray crOnly = yk + Receipt(2) + go;
  crOnly.replace("\r\n", "\r");
  const QByteArray receipt = Receipt(2);
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 7919) % 256));
  struct Case {
    const char* name;
    QByteArray bytes;
    QString what;  // a part of the message
  } cases[] = {
      {"utf8.CYO", tables::cp932::Decode(yk + Receipt(2) + go).toUtf8(), u"シフトJIS"_qs},
      {"invalid.CYO", yk + "RE,1,2,42405,\x81\x20\xff\xfd,,3450101,,,,,,x\r\n" + go, u"2 行目に、シフトJIS"_qs},
      {"nul.CYO", yk + QByteArray("TK,1,a\0b\r\n", 10) + go, u"シフトJIS"_qs},
      {"nogo.CYO", yk + Receipt(2), u"GO レコードがありません"_qs},
      {"cut.CYO", yk + receipt + Sjis(u"TK,1,摘要"_qs).chopped(1), u"シフトJIS"_qs},
      {"cutline.CYO", yk + receipt + "TK,1,ab", u"GO レコードがありません"_qs},
      {"eof.CYO", yk + receipt + "\x1A" + receipt + go, u"0x1A"_qs},
      {"cr.CYO", crOnly, u"CR だけの改行"_qs},
      {"garbage.CYO", "YK," + garbage + go, u"シフトJIS"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearRecord();
    dialogs.AllowErrors();
    ReadAsWritten(QString::fromLatin1(c.name), c.bytes);
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QString::fromLatin1(c.name))) << dialogs.Errors()[0].toStdString();
    EXPECT_TRUE(dialogs.Errors()[0].contains(c.what)) << dialogs.Errors()[0].toStdString();
    EXPECT_TRUE(dialogs.Errors()[0].contains(u"読み込みませんでした"_qs));
    EXPECT_EQ(folder.Read(kExtract), extract);
    EXPECT_EQ(folder.Read(QStringLiteral("作業用/RECEIPTY_files.txt")), list);
    EXPECT_FALSE(folder.Exists(QStringLiteral("作業用/RECEIPTY_reading.txt")));
    EXPECT_EQ(FilesRead(), QStringList{u"社保 50610"_qs});
    EXPECT_FALSE(Button(QStringLiteral("Button5"))->isEnabled());
  }
  // A file with padding after its end mark, a last line without its line end and a long
  // summary read as they are.
  const QByteArray longLine = "TK,1," + QByteArray(4 * 1024 * 1024, 'x') + "\r\n";
  dialogs.ClearRecord();
  ReadAsWritten(QStringLiteral("ok.CYO"), yk + Receipt(7) + longLine + go.chopped(2) + "\x1A\x1A\r\n");
  EXPECT_EQ(dialogs.Shown().size(), 1u);  // the open dialog
  EXPECT_TRUE(dialogs.Errors().empty()) << dialogs.Errors().join(u'\n').toStdString();
  EXPECT_EQ(FilesRead(), (QStringList{u"社保 50610"_qs, u"社保 50610"_qs}));
  Complete();
  EXPECT_EQ(Text(QStringLiteral("L_REcnt")), QStringLiteral("2"));
  // A cell holds at most 999999 characters.
  EXPECT_EQ(form1->SG[6].Cell(12, 2).size(), 999999);
}

}  // namespace
