// The master import, driven through Button2 of the real settings page.
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "claims/ClaimsRecords.h"
#include "master/MasterFiles.h"
#include "settings/CheckSettings.h"
#include "support/Texts.h"
#include "support/WindowFixture.h"
#include "ui/StringGrid.h"

using testing_support::MasterAct;
using testing_support::MasterCsv;
using testing_support::McsvText;
using testing_support::ShownDialog;
using testing_support::Sjis;

namespace {

// This path is relative to the test's program folder, so it goes through folder.PathOf or
// folder.Read, not straight to a file call.
const QString kMcsv = QStringLiteral("作業用/mcsv.txt");
const QString kDone = QStringLiteral("m.csv読込み完了");
// Start shows this when there is no master yet. Tests that count messages therefore either clear
// the record after Start or expect this text first.
const QString kFirstRun = QStringLiteral(
    "初めてこのプログラムを起動します。「設定」で「m.csvの読込み」を行ってください。"
    "詳しくは説明をご覧ください。");

// Sets just the first three members. The others keep the defaults of MasterAct, which the tests
// below see as 34, 3, 0, 0, 0 in columns 3 to 7 of the master table.
MasterAct Act(const char* code, const char* name, const char* kana) {
  return {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(kana)};
}

// Fixture for the import tests; the folder, the scripted dialogs and the windows come from
// WindowTest. The result shows up in three tables of form1: SG[0] holds the imported lines without
// a heading row, SG[1] the master under a heading row, and SG[5] the settings table, also with a
// heading. The tests compare these with mcsv.txt, because a refused file must leave all of them as
// they were.
class MasterWindowTest : public testing_support::WindowTest {
 protected:
  // Writes an m.csv in its own folder and imports it through Button2.
  void Import(const QByteArray& bytes, const QString& folderName = QStringLiteral("dl")) {
    // The file has to be called m.csv, so a test that imports twice varies the folder to keep the
    // two files apart.
    const QString name = folderName + QStringLiteral("/m.csv");
    folder.Write(name, bytes);
    // The answer is queued before the click, because click() runs the whole import, file dialog
    // included, before it returns.
    dialogs.ChooseFile(folder.PathOf(name));
    Control<QPushButton>(QStringLiteral("Button2"))->click();
  }
  // The master table as rows of cells, heading row included.
  std::vector<QStringList> MasterRows() const {
    // Rows are copied out, so a result taken before an import can be compared with the table after
    // it.
    std::vector<QStringList> rows;
    for (int r = 0; r < form1->SG[1].RowCount(); ++r) rows.push_back(form1->SG[1].Row(r));
    return rows;
  }
  // Reads column 1 of the settings table. Row 0 is the heading, so a full list starts with
  // 調剤行為コード, and callers that want the acts alone use mid(1).
  QStringList SettingsCodes() const {
    QStringList codes;
    for (int r = 0; r < form1->SG[5].RowCount(); ++r) codes << form1->SG[5].Cell(1, r).toString();
    return codes;
  }
  QString Text(const char* label) { return Control<QLabel>(QString::fromLatin1(label))->text(); }
};

}  // namespace

// The lines go in as 450000870, 430000010, 410000110 and come out as 450000870, 410000110,
// 430000010. ｲ sorts before ﾁ, and the two names that share ﾁｮｳｻﾞｲ are decided by the next
// character, ｷ before ﾘ.
TEST_F(MasterWindowTest, EveryLineBecomesARowInKanaOrderAndMcsvIsWrittenQuoted) {
  Start();
  // Drops what start-up showed, so that the record holds just the file dialog and the closing
  // message.
  dialogs.ClearRecord();
  MasterAct empty = Act("430000010", "調剤料", "ﾁｮｳｻﾞｲﾘｮｳ");
  empty.perReceipt.clear();  // an empty field of m.csv
  // The first line is an ordinary record, not a heading.
  Import(MasterCsv({Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ"), empty,
                    Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1")}));

  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[0].kind, ShownDialog::Kind::OpenFile);
  EXPECT_EQ(dialogs.Shown()[0].text, QStringLiteral("m.csv|m.csv|CSV|*.csv"));
  EXPECT_EQ(dialogs.Shown()[1].kind, ShownDialog::Kind::Message);
  EXPECT_EQ(dialogs.Shown()[1].text, kDone);

  // Three lines give three rows here, while the master table below has four with its heading. Had
  // the first line been taken for a heading, 450000870 would be lost.
  EXPECT_EQ(form1->SG[0].RowCount(), 3);
  EXPECT_EQ(form1->SG[0].ColCount(), 65);
  // Compared as code page 932 bytes, so quoting, CRLF line ends and the order of the rows are all
  // fixed. The emptied field of 430000010 is written as a quoted space.
  EXPECT_EQ(
      folder.Read(kMcsv),
      Sjis(QStringLiteral(
          "\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
          "\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
          "\"450000870\",\"一包化加算\",\"ｲｯﾎﾟｳｶｶｻﾝ\",\"34\",\"3\",\"0\",\"0\",\"0\",\"\"\r\n"
          "\"410000110\",\"調剤基本料１\",\"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1\",\"34\",\"3\",\"0\",\"0\",\"0\",\"\"\r\n"
          "\"430000010\",\"調剤料\",\"ﾁｮｳｻﾞｲﾘｮｳ\",\"34\",\"3\",\"0\",\" \",\"0\",\"\"\r\n")));
  ASSERT_EQ(form1->SG[1].RowCount(), 4);
  EXPECT_EQ(form1->SG[1].ColCount(), 9);
  // Cell takes the column first, then the row. Row 3 is 430000010, the act whose column 6 was
  // empty in m.csv and is held as one space; its keyword in column 8 stays truly empty.
  EXPECT_EQ(form1->SG[1].Cell(6, 3), QStringLiteral(" "));
  EXPECT_EQ(form1->SG[1].Cell(8, 3), QString());

  // The settings table was rebuilt from the new master.
  EXPECT_EQ(SettingsCodes(),
            (QStringList{QStringLiteral("調剤行為コード"), QStringLiteral("450000870"),
                         QStringLiteral("410000110"), QStringLiteral("430000010")}));
  EXPECT_EQ(Text("Label27"), QStringLiteral("450000870"));
  EXPECT_EQ(Text("Label28"), QStringLiteral("一包化加算"));
}

// Pins the order of acts with equal kana. The result is not the order of the file, so replacing
// the sort with a stable one would break this test.
TEST_F(MasterWindowTest, SameKanaAtRows9And10ComeAsRow10ThenRow9) {
  Start();
  std::vector<MasterAct> acts;
  // Codes run from 410000000 to 410000010. The kana names are ﾜ followed by ｱ, ｲ, ｳ and so on,
  // which already ascend, so acts 0 to 8 should keep their order.
  for (int i = 0; i < 11; ++i)
    acts.push_back({QStringLiteral("4100000%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("加算%1").arg(i), QStringLiteral("ﾜ%1").arg(QChar(u'ｱ' + i))});
  // ｶ sorts before ﾜ, so the two equal names move from the end of the file to the top of the
  // master, where their order to each other can be read.
  acts[9].kana = QStringLiteral("ｶｻﾝ");
  acts[10].kana = QStringLiteral("ｶｻﾝ");
  Import(MasterCsv(acts));
  ASSERT_EQ(form1->SG[1].RowCount(), 12);
  EXPECT_EQ(form1->SG[1].Cell(0, 1), QStringLiteral("410000010"));
  EXPECT_EQ(form1->SG[1].Cell(0, 2), QStringLiteral("410000009"));
  // Act i lands in row i + 3, after the heading and the two ｶｻﾝ rows: act 0 is in row 3, act 8 in
  // row 11.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(form1->SG[1].Cell(0, i + 3), acts[size_t(i)].code);
}

// A comma, a space and quotes inside one quoted field must neither split the field nor shift the
// columns after it.
TEST_F(MasterWindowTest, KanaNameWithCommaSpaceAndQuoteBringsItsOwnRow) {
  Start();
  Import(MasterCsv({Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1"),
                    Act("431540000", "夜間・休日等加算", "ﾔｶﾝ,ｷｭｳｼﾞﾂ ﾄｳ\"ｶｻﾝ\""),
                    Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ")}));
  // ﾔ sorts after ｲ and ﾁ, so the act is in the last row, 3, although it was the second line of
  // the file.
  EXPECT_EQ(MasterRows()[3],
            (QStringList{QStringLiteral("431540000"), QStringLiteral("夜間・休日等加算"),
                         QStringLiteral("ﾔｶﾝ,ｷｭｳｼﾞﾂ ﾄｳ\"ｶｻﾝ\""), QStringLiteral("34"),
                         QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("0"), QString()}));
  // The inner quotes are doubled, so mcsv.txt reads back whole.
  EXPECT_TRUE(folder.Read(kMcsv).contains(Sjis(QStringLiteral("\"ﾔｶﾝ,ｷｭｳｼﾞﾂ ﾄｳ\"\"ｶｻﾝ\"\"\""))));
  // Loads the written file back into the master table, so the next check sees what the file says
  // and not what the import left in memory.
  form1->LoadTable(1, folder.PathOf(kMcsv));
  EXPECT_EQ(form1->SG[1].Cell(2, 3), QStringLiteral("ﾔｶﾝ,ｷｭｳｼﾞﾂ ﾄｳ\"ｶｻﾝ\""));
}

TEST_F(MasterWindowTest, SecondShorterImportReplacesEveryRow) {
  Start();
  Import(MasterCsv({Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1"),
                    Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ"),
                    Act("431540000", "夜間・休日等加算", "ﾔｶﾝｷｭｳｼﾞﾂﾄｳｶｻﾝ")}));
  const std::vector<MasterAct> shorter{Act("430004770", "嚥下困難者用製剤加算", "ｴﾝｹﾞｺﾝﾅﾝ")};
  Import(MasterCsv(shorter), QStringLiteral("dl2"));
  // The heading and one act: the two surplus rows of the first import must be gone, not merely
  // blank.
  EXPECT_EQ(MasterRows().size(), 2u);
  EXPECT_EQ(folder.Read(kMcsv), McsvText(shorter));
  EXPECT_EQ(SettingsCodes(),
            (QStringList{QStringLiteral("調剤行為コード"), QStringLiteral("430004770")}));
  // The record was not cleared in this test, so it holds the start-up message and then one
  // completion message for each import.
  EXPECT_EQ(dialogs.Messages(), (QStringList{kFirstRun, kDone, kDone}));
}

// The claims dialog of Button3 and the master dialog of Button2 share one remembered file name.
// The test follows it through three steps: m.csv chosen, claims file chosen, master dialog
// cancelled.
TEST_F(MasterWindowTest, OpenDialogSharesItsFileNameAndCancellingChangesNothing) {
  Start();
  Import(MasterCsv({Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ")}));
  const QString masterPath = folder.PathOf(QStringLiteral("dl/m.csv"));
  // Taken before the dialogs are opened again, to show at the end that the cancelled import
  // changed neither tables nor file.
  const auto rows = MasterRows();
  const QStringList settings = SettingsCodes();
  const QByteArray mcsv = folder.Read(kMcsv);

  // The claims dialog starts in the folder of the m.csv just chosen, with no name filled in;
  // then the master dialog starts with the claims file.
  folder.Write(QStringLiteral("RECEIPTY.CYO"), testing_support::WorkedExampleClaims());
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("RECEIPTY.CYO")));
  dialogs.ClearRecord();
  Control<QPushButton>(QStringLiteral("Button3"))->click();
  // Only the first dialog matters here. Reading the claims may show more after it, so the number
  // is not fixed.
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown()[0].kind, ShownDialog::Kind::OpenFile);
  EXPECT_EQ(dialogs.Shown()[0].fileName, QFileInfo(masterPath).path() + u'/');
  dialogs.ClearRecord();
  dialogs.CancelFile();
  Control<QPushButton>(QStringLiteral("Button2"))->click();
  // Exactly one dialog: after a cancel there is no completion message and no error.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text, QStringLiteral("m.csv|m.csv|CSV|*.csv"));
  EXPECT_EQ(dialogs.Shown()[0].fileName, folder.PathOf(QStringLiteral("RECEIPTY.CYO")));
  EXPECT_EQ(MasterRows(), rows);
  EXPECT_EQ(SettingsCodes(), settings);
  EXPECT_EQ(folder.Read(kMcsv), mcsv);

  dialogs.ClearRecord();
  dialogs.CancelFile();
  Control<QPushButton>(QStringLiteral("Button3"))->click();
  // The cancelled master dialog kept the name it had; the claims dialog offers its folder.
  EXPECT_EQ(dialogs.Shown()[0].fileName, folder.PathOf(QString()));
}

// Runs a table of files through the import. A refused file must give one message naming the file
// and the fault and leave the master, the imported lines, the settings and mcsv.txt alone. An
// accepted one must replace them.
TEST_F(MasterWindowTest, AnyFileNamedMCsvGivesADefinedMasterOrIsRefused) {
  struct Case {
    const char* what;
    QByteArray bytes;
    int rows;         // master rows, heading included; 0: refused, the master before stays
    QString refusal;  // the message that refuses it, after the file's name
    qint64 size = 0;  // when not 0, the file is grown to this size (with zeros, unwritten)
  };
  const MasterAct act = Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ");
  const QByteArray line = MasterCsv({act});
  // Whole copies of one line are added until 10 MB is reached, so the division below is exact. The
  // copies all have the same code, and the expected bigLines + 1 rows show that repeated acts are
  // not merged.
  QByteArray big;
  while (big.size() < 10 * 1024 * 1024) big += line;
  const int bigLines = int(big.size() / line.size());
  const std::vector<MasterAct> threeActs{Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1"), act,
                                         Act("430000010", "調剤料", "ﾁｮｳｻﾞｲﾘｮｳ")};
  const QByteArray three = MasterCsv(threeActs);
  // The third line cut after its twentieth field.
  const QByteArray cut =
      MasterCsv({threeActs[0], threeActs[1]}) +
      Sjis(testing_support::MasterLine(threeActs[2]).split(u',').mid(0, 20).join(u','));
  // Common ending of the refusals that ask for a new download. The message for a file without acts
  // does not carry it.
  const QString again = QStringLiteral(
      "診療報酬情報提供サービスから調剤行為マスターの m.csv をダウンロードし直して、"
      "もう一度読み込んでください。マスターは変更していません。");
  const QString tooFew =
      QStringLiteral(" の %1 行目は項目が %2 個しかありません（49 個以上必要です）。"
                     "途中で切れたファイルか、調剤行為マスターではないファイルです。") +
      again;
  const QString notCp932 =
      QStringLiteral(" の %1 行目はシフトJIS（コードページ932）として読めない文字を含んでいます。"
                     "文字コードの違うファイルか、壊れたファイルです。") +
      again;
  const QString badCode =
      QStringLiteral(" の %1 行目は調剤行為コード（3 番目の項目）が %2 文字です（9 文字のはずです）。"
                     "調剤行為マスターではないファイルか、壊れたファイルです。") +
      again;
  const QString noActs = QStringLiteral(" に調剤行為がありません。");
  const std::vector<Case> cases = {
      {"three fields a line", "a,b,c\r\nd,e,f\r\n", 0, tooFew.arg(1).arg(3)},
      {"invalid bytes", QByteArray::fromHex("81202cff2c80a00d0a82"), 0, notCp932.arg(1)},
      {"the master in UTF-8", (testing_support::MasterLine(act) + QStringLiteral("\r\n")).toUtf8(),
       0, notCp932.arg(1)},
      {"a byte that is no character in the third line",
       three.left(three.size() - 20) + "\x85\x40" + three.right(20), 0, notCp932.arg(3)},
      {"cut in half", cut, 0, tooFew.arg(3).arg(20)},
      {"a code of eight characters", line + MasterCsv({Act("45000087", "加算", "ｶｻﾝ")}), 0,
       badCode.arg(2).arg(8)},
      {"one line of 10 MB", QByteArray(10 * 1024 * 1024, 'x'), 0, tooFew.arg(1).arg(1)},
      {"larger than 32 MB", line, 0,
       QStringLiteral(" は 33 MB あり、m.csv としては大きすぎます（32 MB まで）。") + again,
       qint64(32) * 1024 * 1024 + 1},
      {"empty file", QByteArray(), 0, noActs},
      {"blank lines only", "\r\n\r\n  ,  ,  \r\n", 0, noActs},
      {"10 MB of master lines", big, bigLines + 1, {}},
  };
  Start();
  // Gives the refused cases a master to lose; with an empty one, "unchanged" would prove little.
  Import(MasterCsv({Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1")}), QStringLiteral("first"));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for every case, so a case is measured against the state the one before it left
    // and the order of the table does not matter.
    const auto rowsBefore = MasterRows();
    const QByteArray mcsvBefore = folder.Read(kMcsv);
    const QStringList importBefore = form1->SG[0].Row(0);
    const QStringList settingsBefore = SettingsCodes();
    const QString labelBefore = Text("Label28");
    dialogs.ClearRecord();
    // Each case has its own numbered folder, as the file name itself must stay m.csv.
    const QString name = QStringLiteral("case%1/m.csv").arg(n++);
    folder.Write(name, c.bytes);
    // The file is grown between writing and choosing it, which is why this loop does not use
    // Import.
    if (c.size > 0) {
      QFile file(folder.PathOf(name));
      // ReadWrite keeps the line already written. WriteOnly alone would truncate the file on
      // opening.
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.resize(c.size));
    }
    dialogs.ChooseFile(folder.PathOf(name));
    Control<QPushButton>(QStringLiteral("Button2"))->click();
    if (c.rows == 0) {
      EXPECT_EQ(dialogs.Messages(),
                QStringList{QStringLiteral("ファイル ") + folder.PathOf(name) + c.refusal});
      EXPECT_EQ(MasterRows(), rowsBefore);
      EXPECT_EQ(folder.Read(kMcsv), mcsvBefore);
      EXPECT_EQ(form1->SG[0].Row(0), importBefore);
      EXPECT_EQ(SettingsCodes(), settingsBefore);
      EXPECT_EQ(Text("Label28"), labelBefore);
      continue;
    }
    EXPECT_EQ(dialogs.Messages(), QStringList{kDone});
    EXPECT_EQ(form1->SG[1].RowCount(), c.rows);
    EXPECT_EQ(form1->SG[1].ColCount(), 9);
    // Every line of mcsv.txt ends with CRLF, so the count is the heading plus the acts, the same
    // number as the table's rows.
    EXPECT_EQ(folder.Read(kMcsv).count("\r\n"), c.rows);
    EXPECT_EQ(form1->SG[5].RowCount(), c.rows);
  }
}

TEST_F(MasterWindowTest, BlankLinesAreNoActsAndTheFirstLineKeepsItsSpaces) {
  Start();
  // The first line's name holds a half-width space outside quotes; blank lines stand between
  // the acts and at the end, and one line's code is only spaces.
  QString first = testing_support::MasterLine(Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ"));
  // Taking the quotes away puts the space in a bare field, where a reader that trims or splits at
  // spaces would damage it.
  first.replace(QStringLiteral("\"一包化加算\""), QStringLiteral("一包化 加算"));
  const QString second =
      testing_support::MasterLine(Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1"));
  // Only the code is blank here. The line has a name and a kana name and is still left out, so the
  // code decides whether a line is an act.
  QString spaces = testing_support::MasterLine(Act("   ", "空白", "ｸｳﾊｸ"));
  Import(Sjis(first + QStringLiteral("\r\n\r\n") + spaces + QStringLiteral("\r\n") + second +
              QStringLiteral("\r\n\r\n")));
  EXPECT_EQ(form1->SG[0].RowCount(), 2);
  EXPECT_EQ(form1->SG[0].ColCount(), 65);
  const auto rows = MasterRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].mid(0, 4),
            (QStringList{QStringLiteral("450000870"), QStringLiteral("一包化 加算"),
                         QStringLiteral("ｲｯﾎﾟｳｶｶｻﾝ"), QStringLiteral("34")}));
  EXPECT_EQ(rows[2][0], QStringLiteral("410000110"));
  EXPECT_EQ(folder.Read(kMcsv).count("\r\n"), 3);

  // The next start finds a master: no first-run message, and the settings table begins with
  // the first act.
  form2.reset();
  // Both windows are dropped but the folder stays, so the master of the next Start can come only
  // from mcsv.txt.
  form1.reset();
  dialogs.ClearRecord();
  Start();
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  Control<QPushButton>(QStringLiteral("Button16"))->click();
  EXPECT_EQ(SettingsCodes().mid(1),
            (QStringList{QStringLiteral("450000870"), QStringLiteral("410000110")}));
}

TEST_F(MasterWindowTest, LinesOfTheFieldsUsedKeepWhatStandsAtTheEightPositions) {
  Start();
  // Lines of 49 fields, the last position used being 48; the second line's empty fields are
  // held as single spaces (its last one quoted: a comma at the end of a line adds no field).
  QStringList first;
  QStringList second(49, QString());
  // Each field is named after its own position, so the expected row shows which positions are
  // used: 2, 4, 6, 11, 27, 28, 46 and 48.
  for (int i = 0; i < 49; ++i) first << QStringLiteral("c%1").arg(i);
  first[2] = QStringLiteral("430000010");
  second[2] = QStringLiteral("410000110");
  second[6] = QStringLiteral("d6");
  second[48] = QStringLiteral("\"\"");
  // The second line has no line break after it and must still be imported.
  Import((first.join(u',') + QStringLiteral("\r\n") + second.join(u',')).toLatin1());
  EXPECT_EQ(dialogs.LastMessage(), kDone);
  EXPECT_EQ(form1->SG[0].ColCount(), 49);
  ASSERT_EQ(MasterRows().size(), 3u);
  // Position 6 is the sort key: c6 comes before d6, so 430000010 stands above 410000110 despite
  // its higher code.
  EXPECT_EQ(MasterRows()[1], (QStringList{QStringLiteral("430000010"), QStringLiteral("c4"),
                                          QStringLiteral("c6"), QStringLiteral("c11"),
                                          QStringLiteral("c27"), QStringLiteral("c28"),
                                          QStringLiteral("c46"), QStringLiteral("c48"), {}}));
  const QString space = QStringLiteral(" ");
  EXPECT_EQ(MasterRows()[2], (QStringList{QStringLiteral("410000110"), space,
                                          QStringLiteral("d6"), space, space, space, space,
                                          space, {}}));
}

TEST_F(MasterWindowTest, ALineOfTenMegabytesImportsAndIsShownByItsStart) {
  Start();
  // The first act by kana carries a name of ten megabytes (five million characters, in the
  // line twice): the settings page shows it in its grid, fitted to the part a grid shows.
  MasterAct longName = Act("450000870", "", "ｱ");
  // Five million characters of two bytes each in code page 932.
  longName.name = QString(5 * 1000 * 1000, QChar(u'加'));
  Import(MasterCsv({Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1"), longName}));
  EXPECT_EQ(dialogs.LastMessage(), kDone);
  ASSERT_EQ(form1->SG[1].RowCount(), 3);
  // The table and mcsv.txt keep the whole name; just the grid on the settings page shortens it.
  EXPECT_EQ(form1->SG[1].Cell(1, 1), longName.name);
  EXPECT_EQ(folder.Read(kMcsv), McsvText({longName, Act("410000110", "調剤基本料１",
                                                        "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1")}));

  auto* grid = Control<ui::StringGrid>(QStringLiteral("StringGrid5"));
  const QString shown = longName.name.left(ui::kShownChars);
  EXPECT_EQ(grid->model()->index(0, settings::kNameCol).data().toString(), shown);
  // The width is measured on the shortened text plus 10 pixels. Measuring the full name would make
  // the column millions of characters wide.
  EXPECT_EQ(grid->ColWidth(settings::kNameCol),
            QFontMetrics(grid->font()).horizontalAdvance(shown) + 10);
  // A short name fits as before.
  EXPECT_EQ(grid->model()->index(1, settings::kNameCol).data().toString(),
            QStringLiteral("調剤基本料１"));
}

TEST_F(MasterWindowTest, UnreadableMCsvChangesNothing) {
  Start();
  Import(MasterCsv({Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ")}));
  const auto rows = MasterRows();
  const QStringList settings = SettingsCodes();
  const QByteArray mcsv = folder.Read(kMcsv);
  const QStringList importRow = form1->SG[0].Row(0);
  dialogs.ClearRecord();
  // The error dialog is expected here, so it is allowed before the click that raises it.
  dialogs.AllowErrors();
  // Nothing was written to this folder, so the chosen file cannot be opened.
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("gone/m.csv")));
  Control<QPushButton>(QStringLiteral("Button2"))->click();
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("m.csv")))
      << dialogs.Errors()[0].toStdString();
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  EXPECT_EQ(form1->SG[0].Row(0), importRow);
  EXPECT_EQ(MasterRows(), rows);
  EXPECT_EQ(SettingsCodes(), settings);
  EXPECT_EQ(folder.Read(kMcsv), mcsv);
}

TEST_F(MasterWindowTest, UnwritableMcsvKeepsTheNewMasterInMemoryOnly) {
  Start();
  Import(MasterCsv({Act("450000870", "一包化加算", "ｲｯﾎﾟｳｶｶｻﾝ")}));
  const QStringList settings = SettingsCodes();
  // A folder in the place of mcsv.txt: the file cannot be replaced.
  ASSERT_TRUE(QFile::remove(folder.PathOf(kMcsv)));
  // mkpath creates a directory with the file's own name.
  ASSERT_TRUE(QDir().mkpath(folder.PathOf(kMcsv)));
  dialogs.ClearRecord();
  dialogs.AllowErrors();
  Import(MasterCsv({Act("430004770", "嚥下困難者用製剤加算", "ｴﾝｹﾞｺﾝﾅﾝ"),
                    Act("410000110", "調剤基本料１", "ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1")}),
         QStringLiteral("dl2"));
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("mcsv.txt")))
      << dialogs.Errors()[0].toStdString();
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  // The heading and two new acts: the table in memory was replaced before the write failed.
  EXPECT_EQ(form1->SG[1].RowCount(), 3);
  EXPECT_EQ(form1->SG[1].Cell(0, 1), QStringLiteral("430004770"));
  // The settings table still lists the first import's act, so the failed write stopped the import
  // before that table was rebuilt.
  EXPECT_EQ(SettingsCodes(), settings);
}
