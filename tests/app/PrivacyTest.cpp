// Patient data on a shared machine: private modes, and nothing left after a clear.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "../claims/ClaimsRecords.h"
#include "support/WindowFixture.h"

using testing_support::Sjis;

namespace {

// A single master row. Its code 450000870 is repeated in the CZ record of Claims() and under
// チェック加算 in the System.ini of the clear test, so the three have to change together.
const QByteArray kMaster = Sjis(QStringLiteral(
    "\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
    "\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
    "\"450000870\",\"一包化加算\",\" \",\" \",\" \",\" \",\" \",\" \",\"\"\r\n"));

// One receipt of 患者Ａ with 一包化加算 and a summary line.
QByteArray Claims() {
  using testing_support::Record;
  // The patient's name goes in twice: as a field of its own in RE, and inside free text in TK,
  // where a clear that only looked at name columns would miss it. 50610 is likewise the same in YK
  // and RE.
  return Record("YK", {{1, QStringLiteral("1")}, {5, QStringLiteral("ネリモ薬局")}, {6, QStringLiteral("50610")}}, 12) +
         Record("RE", {{3, QStringLiteral("50610")}, {4, QStringLiteral("患者Ａ")},
                       {6, QStringLiteral("3450101")}, {12, QStringLiteral("見本医院")}},
                40) +
         Record("CZ", {{3, QStringLiteral("05")}, {9, QStringLiteral("421000000")},
                       {16, QStringLiteral("450000870")}},
                46) +
         Record("TK", {{2, QStringLiteral("一包化：患者Ａの希望")}}, 3) +
         Record("GO", {{1, QStringLiteral("1")}}, 4);
}

// Adds nothing to the fixture but a suite name; folder, dialogs, form1 and Control come from
// WindowTest.
class PrivacyTest : public testing_support::WindowTest {};

// Modes are first set too wide, then the window is started and must have narrowed them. The second
// half widens one file again under the running window and imports claims.
TEST_F(PrivacyTest, PatientFilesAndTheWorkFolderArePrivateEvenWhenLeftOpen) {
  folder.Write(QStringLiteral("作業用/mcsv.txt"), kMaster);
  folder.Write(QStringLiteral("作業用/RECEIPTY.dat"), Sjis(QStringLiteral("\"レセプト番号\"\r\n")));
  folder.Write(QStringLiteral("作業用/RECEIPTY_read.dat"), QByteArray());
  folder.Write(QStringLiteral("メモ.rtf"), "{\\rtf1 memo\\par}");
  // Set explicitly, so the starting mode (0705 here, 0604 for the files below) does not depend on
  // the umask of the machine running the test.
  ASSERT_TRUE(QFile::setPermissions(folder.PathOf(QStringLiteral("作業用")),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther));
  for (const char16_t* file : {u"作業用/RECEIPTY.dat", u"作業用/RECEIPTY_read.dat", u"メモ.rtf"})
    ASSERT_TRUE(QFile::setPermissions(folder.PathOf(QString::fromUtf16(file)),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  // Taken after the permission change and before Start(), so that only what the program does can
  // move it.
  const QDateTime memoTime = QFileInfo(folder.PathOf(QStringLiteral("メモ.rtf"))).lastModified();
  Start();
  EXPECT_EQ(folder.Mode(QStringLiteral("作業用")), 0700);
  EXPECT_EQ(folder.Mode(QStringLiteral("作業用/RECEIPTY.dat")), 0600);
  EXPECT_EQ(folder.Mode(QStringLiteral("作業用/RECEIPTY_read.dat")), 0600);
  EXPECT_EQ(folder.Mode(QStringLiteral("メモ.rtf")), 0600);
  // The memo itself is left as it was.
  EXPECT_EQ(folder.Read(QStringLiteral("メモ.rtf")), QByteArray("{\\rtf1 memo\\par}"));
  // Equal bytes alone would also pass if the memo had been rewritten with the same text; the
  // unchanged time rules that out.
  EXPECT_EQ(QFileInfo(folder.PathOf(QStringLiteral("メモ.rtf"))).lastModified(), memoTime);

  // An extract file made readable to others while the program runs is narrowed again before
  // anything is appended to it.
  QFile::setPermissions(folder.PathOf(QStringLiteral("作業用/RECEIPTY_read.dat")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  folder.Write(QStringLiteral("claims/a.CYO"), testing_support::WorkedExampleClaims());
  // The answer has to be lined up before the click, because click() runs the button's handler
  // before it returns.
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("claims/a.CYO")));
  Control<QPushButton>(QStringLiteral("Button3"))->click();
  EXPECT_EQ(folder.Mode(QStringLiteral("作業用/RECEIPTY_read.dat")), 0600);
}

// Every file below a folder, read whole.
QList<QByteArray> FilesBelow(const QString& path) {
  // An empty file still adds an empty entry, while one that cannot be opened adds none.
  QList<QByteArray> out;
  QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) out << file.readAll();
  }
  return out;
}

// Spreads the name through tables, labels and memo first, then clears with Button4 and searches
// both the raw files and the widgets.
TEST_F(PrivacyTest, AfterAClearNoPatientNameRemainsInTheWorkFolderOrTheWindow) {
  folder.Write(QStringLiteral("作業用/System.ini"),
               Sjis(QStringLiteral("[Check]\r\nチェック加算=450000870\r\nキーワード=\r\n")));
  StartWithMaster(kMaster);
  folder.Write(QStringLiteral("claims/a.CYO"), Claims());
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("claims/a.CYO")));
  Control<QPushButton>(QStringLiteral("Button3"))->click();
  dialogs.AnswerYes();
  Control<QPushButton>(QStringLiteral("Button5"))->click();
  // The patient on the check page, in the detail panes and in a memo entry.
  Control<QPushButton>(QStringLiteral("Button8"))->click();
  QAbstractItemModel* items = form1->CheckListBox1->model();
  items->setData(items->index(0, 0), Qt::Checked, Qt::CheckStateRole);
  Control<QPushButton>(QStringLiteral("Button9"))->click();
  ui::StringGrid* patients = form1->StringGrid7;
  // Item views receive mouse events on their viewport, and visualRect() is in viewport
  // coordinates, so the centre of cell (0, 0) can be passed unchanged.
  QTest::mouseClick(patients->viewport(), Qt::LeftButton, {},
                    patients->visualRect(patients->model()->index(0, 0)).center());
  const QString name = QStringLiteral("患者Ａ");
  // Proves the name was on screen before the clear; otherwise the emptiness checks below could
  // pass without anything having been cleared. The birth date 3450101 shows as S45.01.01: 3
  // becomes S, then 45, 01 and 01.
  ASSERT_EQ(form1->Label13->text(), name + QStringLiteral(" (S45.01.01)"));
  Control<QPushButton>(QStringLiteral("Button13"))->click();

  dialogs.AnswerYes();
  Control<QPushButton>(QStringLiteral("Button4"))->click();
  // The files are searched as raw bytes, so the name must be encoded too.
  const QByteArray nameBytes = Sjis(name);
  for (const QByteArray& bytes : FilesBelow(folder.PathOf(QStringLiteral("作業用"))))
    EXPECT_FALSE(bytes.contains(nameBytes));
  // Looks for the name anywhere within a cell, so leftover text such as 一包化：患者Ａの希望 fails as well.
  for (int table = 0; table < static_cast<int>(form1->SG.size()); ++table)
    for (int r = 0; r < form1->SG[table].RowCount(); ++r)
      for (const QString& cell : form1->SG[table].Row(r))
        EXPECT_FALSE(cell.contains(name)) << "table " << table << " row " << r;
  EXPECT_TRUE(form1->Label13->text().isEmpty());
  EXPECT_TRUE(form1->Label12->text().isEmpty());
  EXPECT_EQ(form1->ListBox2->count(), 0);
  EXPECT_TRUE(form1->Memo2->toPlainText().isEmpty());
  EXPECT_TRUE(form1->Memo3->toPlainText().isEmpty());
  EXPECT_TRUE(form1->Label36->text().isEmpty());
  // The memo is the user's own record and keeps the entry.
  EXPECT_FALSE(folder.Read(QStringLiteral("メモ.rtf")).isEmpty());
}

}  // namespace
