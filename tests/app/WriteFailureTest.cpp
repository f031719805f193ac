// Every file the program writes, made to fail part-way through the real windows: the file
// error is shown, the old file stays whole, and the program goes on working.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <functional>

#include "../claims/ClaimsRecords.h"
#include "support/WindowFixture.h"
#include "support/WriteLimit.h"
#include "tables/AppError.h"

using testing_support::Record;
using testing_support::Sjis;
using testing_support::WriteLimit;

namespace {

const QString kMcsv = QStringLiteral("作業用/mcsv.txt");
const QString kExtract = QStringLiteral("作業用/RECEIPTY_read.dat");
const QString kReceipts = QStringLiteral("作業用/RECEIPTY.dat");
const QString kIni = QStringLiteral("作業用/System.ini");
const QString kMemo = QStringLiteral("メモ.rtf");

// A master of n additions (m.csv: no header, the code at field 2, the name at field 4, and as
// many fields as the published master, whose last used is field 48).
QByteArray MasterCsv(int n) {
  QByteArray out;
  for (int i = 0; i < n; ++i) {
    QStringList fields(65);
    fields[2] = QString::number(450000000 + i);
    fields[4] = QStringLiteral("加算") + QString::number(i);
    fields[6] = QStringLiteral("ｶｻﾝ") + QString::number(i);
    out += Sjis(fields.join(u',')) + "\r\n";
  }
  return out;
}

// A month of n receipts of one pharmacy, each carrying addition 450000000.
QByteArray Month(int receipts, int first = 1) {
  QByteArray out = Record("YK", {{1, QStringLiteral("1")}, {5, QStringLiteral("ネリモ薬局")},
                                 {6, QStringLiteral("50610")}},
                          12);
  for (int n = first; n < first + receipts; ++n) {
    out += Record("RE", {{3, QStringLiteral("50610")}, {4, QStringLiteral("患者") + QString::number(n)},
                         {6, QStringLiteral("3450101")}, {12, QStringLiteral("見本医院")}},
                  40);
    out += Record("CZ", {{3, QStringLiteral("05")}, {9, QStringLiteral("421000000")},
                         {16, QStringLiteral("450000000")}},
                  46);
    out += Record("TK", {{2, QStringLiteral("摘要") + QString::number(n)}}, 3);
  }
  return out + Record("GO", {{1, QString::number(receipts)}}, 4);
}

class WriteFailureTest : public testing_support::WindowTest {
 protected:
  void SetUp() override { dialogs.AllowErrors(); }

  // The program with a master imported and one month read and completed.
  void StartLoaded() {
    Start();
    Import(MasterCsv(3));
    ReadClaims(QStringLiteral("a.CYO"), Month(3));
    Complete();
    dialogs.ClearRecord();
  }
  // The inputs are written first: a write limit must stop only the program's own files.
  void Import(const QByteArray& master) {
    folder.Write(QStringLiteral("in/m.csv"), master);
    ImportWritten();
  }
  void ImportWritten() {
    dialogs.ChooseFile(folder.PathOf(QStringLiteral("in/m.csv")));
    form1->Button2->click();
  }
  void ReadClaims(const QString& name, const QByteArray& bytes) {
    folder.Write(QStringLiteral("in/") + name, bytes);
    ReadWritten(name);
  }
  void ReadWritten(const QString& name) {
    dialogs.ChooseFile(folder.PathOf(QStringLiteral("in/") + name));
    form1->Button3->click();
  }
  void Complete() {
    dialogs.AnswerYes();
    form1->Button5->click();
  }
  // Shows the first patient of an extraction by the master's first addition.
  void ShowFirstPatient() {
    form1->Button8->click();
    form1->RadioGroup2->SetItemIndex(1);
    QAbstractItemModel* items = form1->CheckListBox1->model();
    items->setData(items->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    form1->Button9->click();
    ui::StringGrid* grid = form1->StringGrid7;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
  }
  QString WriteError(const QString& relative) {
    return tables::FileWriteError(folder.PathOf(relative)).Message();
  }
};

TEST_F(WriteFailureTest, MasterFile) {
  StartLoaded();
  const QByteArray old = folder.Read(kMcsv);
  folder.Write(QStringLiteral("in/m.csv"), MasterCsv(2000));
  {
    const WriteLimit limit(16 * 1024);
    ImportWritten();
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(kMcsv)});
  EXPECT_FALSE(dialogs.Messages().contains(QStringLiteral("m.csv読込み完了")));
  EXPECT_EQ(folder.Read(kMcsv), old);
  // Going on: the same import without the limit.
  Import(MasterCsv(2000));
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("m.csv読込み完了"));
  EXPECT_EQ(form1->SG[1].RowCount(), 2001);
}

TEST_F(WriteFailureTest, CommentFiles) {
  StartLoaded();
  const QString kept = QStringLiteral("作業用/ccsv.txt");
  // A master of three comments first.
  const QByteArray published = testing_support::ReadData(QStringLiteral("comments/c_excerpt.csv"));
  folder.Write(QStringLiteral("in/c_old.csv"), published.left(published.indexOf('\n', 300) + 1));
  folder.Write(QStringLiteral("in/c_new.csv"), published);
  dialogs.ChooseFiles({folder.PathOf(QStringLiteral("in/c_old.csv"))});
  form1->Button24->click();
  const QByteArray old = folder.Read(kept);
  const QString loaded = form1->Label38->text();
  dialogs.ClearRecord();
  {
    const WriteLimit limit(4 * 1024);
    dialogs.ChooseFiles({folder.PathOf(QStringLiteral("in/c_new.csv"))});
    form1->Button24->click();
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(kept)});
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  EXPECT_EQ(folder.Read(kept), old);
  EXPECT_EQ(form1->Label38->text(), loaded);
  EXPECT_EQ(form1->CommentMaster.RowCount(), 4);  // the heading and three comments
  // Going on: the same import without the limit.
  dialogs.ChooseFiles({folder.PathOf(QStringLiteral("in/c_new.csv"))});
  form1->Button24->click();
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("コメントマスター読込み完了"));
  EXPECT_EQ(form1->CommentMaster.RowCount(), 157);
}

TEST_F(WriteFailureTest, ExtractFile) {
  StartLoaded();
  dialogs.AnswerYes();
  form1->Button4->click();   // clear: reading is possible again
  ReadClaims(QStringLiteral("a.CYO"), Month(3));
  const QByteArray old = folder.Read(kExtract);
  folder.Write(QStringLiteral("in/b.CYO"), Month(400, 4));
  {
    const WriteLimit limit(old.size() + 4096);
    ReadWritten(QStringLiteral("b.CYO"));
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(kExtract)});
  // The extract file and the list of files read are as they were before the file.
  EXPECT_EQ(folder.Read(kExtract), old);
  EXPECT_EQ(form1->ListBox1->count(), 1);
  EXPECT_EQ(form1->Label1->text(), QStringLiteral("ネリモ薬局"));
  // Going on: the same file read again, numbered straight after the first, and the month
  // completes.
  ReadWritten(QStringLiteral("b.CYO"));
  Complete();
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("レセプトデータ読込みが完了しました。"));
  EXPECT_EQ(form1->SG[6].RowCount(), 404);
  EXPECT_EQ(form1->SG[6].Cell(0, 4), QStringLiteral("4"));
}

// A failure late in a big claims file puts the whole extract file back too.
TEST_F(WriteFailureTest, ExtractFileLateInABigFile) {
  Start();
  ReadClaims(QStringLiteral("a.CYO"), Month(3));
  const QByteArray old = folder.Read(kExtract);
  folder.Write(QStringLiteral("in/b.CYO"), Month(60000, 4));
  ReadWritten(QStringLiteral("b.CYO"));
  const QByteArray whole = folder.Read(kExtract);
  ASSERT_EQ(dialogs.Errors(), QStringList{});
  dialogs.AnswerYes();
  form1->Button4->click();   // clear, then the small file again: the same extract file
  ReadWritten(QStringLiteral("a.CYO"));
  ASSERT_EQ(folder.Read(kExtract), old);
  {
    // Four fifths of the file's lines fit, the rest do not.
    const WriteLimit limit(old.size() + (whole.size() - old.size()) / 5 * 4);
    ReadWritten(QStringLiteral("b.CYO"));
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(kExtract)});
  // Compared whole, reported by size (the files are megabytes).
  const QByteArray after = folder.Read(kExtract);
  EXPECT_TRUE(after == old) << after.size() << " bytes, before " << old.size();
  EXPECT_EQ(form1->ListBox1->count(), 1);
  // Read again: the extract file of reading it without a failure.
  ReadWritten(QStringLiteral("b.CYO"));
  const QByteArray again = folder.Read(kExtract);
  EXPECT_TRUE(again == whole) << again.size() << " bytes, without a failure " << whole.size();
}

TEST_F(WriteFailureTest, ReceiptTable) {
  Start();
  Import(MasterCsv(3));
  ReadClaims(QStringLiteral("a.CYO"), Month(3));
  Complete();
  const QByteArray old = folder.Read(kReceipts);
  const QByteArray oldIni = folder.Read(kIni);
  dialogs.AnswerYes();
  form1->Button4->click();
  // A receipt table of an earlier month stays whole when the new one cannot be written.
  folder.Write(kReceipts, old);
  ReadClaims(QStringLiteral("b.CYO"), Month(300));
  dialogs.ClearRecord();
  {
    const WriteLimit limit(8 * 1024);
    Complete();
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(kReceipts)});
  EXPECT_EQ(folder.Read(kReceipts), old);
  EXPECT_TRUE(form1->Label3->text().isEmpty());
  EXPECT_NE(folder.Read(kIni), oldIni);   // the clear's empty values, not a completion's
  EXPECT_TRUE(form1->Button5->isEnabled());
  // Going on: completion without the limit.
  Complete();
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("レセプトデータ読込みが完了しました。"));
  EXPECT_EQ(form1->SG[6].RowCount(), 301);
}

TEST_F(WriteFailureTest, SettingsFile) {
  StartLoaded();
  form1->Button16->click();
  ui::StringGrid* grid = form1->StringGrid5;
  const QRect first = grid->visualRect(grid->model()->index(0, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
  const QByteArray old = folder.Read(kIni);
  {
    const WriteLimit limit(8);
    form1->Button6->click();
  }
  EXPECT_EQ(dialogs.Errors(),
            QStringList{QStringLiteral("%1 に書き込めません").arg(tables::DisplayPath(folder.PathOf(kIni)))});
  EXPECT_EQ(folder.Read(kIni), old);
  EXPECT_FALSE(dialogs.Messages().contains(QStringLiteral("設定しました。")));
  EXPECT_TRUE(form1->SettingsUnsaved);
  // Going on: the save works.
  form1->Button6->click();
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("設定しました。"));
  EXPECT_FALSE(form1->SettingsUnsaved);
}

TEST_F(WriteFailureTest, MemoFileAndExport) {
  StartLoaded();
  const QByteArray old = "{\\rtf1 old memo\\par}";
  folder.Write(kMemo, old);
  ShowFirstPatient();
  {
    const WriteLimit limit(64);
    form1->Button13->click();
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(kMemo)});
  EXPECT_EQ(folder.Read(kMemo), old);
  // Going on: the capture works, and the memo window exports it.
  form1->Button13->click();
  EXPECT_NE(folder.Read(kMemo), old);
  form1->Button15->click();
  const QByteArray earlier = "{\\rtf1 earlier export\\par}";
  folder.Write(QStringLiteral("out/export.rtf"), earlier);
  dialogs.ClearRecord();
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("out/export.rtf")));
  dialogs.AnswerYes();  // replace the earlier export
  {
    const WriteLimit limit(64);
    form2->Button4->click();
  }
  EXPECT_EQ(dialogs.Errors(), QStringList{WriteError(QStringLiteral("out/export.rtf"))});
  EXPECT_EQ(folder.Read(QStringLiteral("out/export.rtf")), earlier);
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("out/export.rtf")));
  dialogs.AnswerYes();
  form2->Button4->click();
  EXPECT_EQ(dialogs.LastMessage(),
            QStringLiteral("ファイル(RTF形式)を出力しました。Wordなどで開くことができます。\n") +
                folder.PathOf(QStringLiteral("out/export.rtf")));
  EXPECT_EQ(folder.Read(QStringLiteral("out/export.rtf")), folder.Read(kMemo));
}

TEST_F(WriteFailureTest, WorkFolderGoneWhileRunning) {
  StartLoaded();
  ASSERT_TRUE(QDir(folder.PathOf(QStringLiteral("作業用"))).removeRecursively());
  form1->Button16->click();   // the master table is still in memory
  dialogs.ClearRecord();
  form1->Button6->click();    // nothing marked: refused before any write
  ui::StringGrid* grid = form1->StringGrid5;
  const QRect first = grid->visualRect(grid->model()->index(0, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
  form1->Button6->click();
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("System.ini")));
  // The clear reports it too, after the patient data in memory is gone.
  dialogs.AnswerYes();
  form1->Button4->click();
  ASSERT_EQ(dialogs.Errors().size(), 2);
  EXPECT_TRUE(dialogs.Errors()[1].contains(QStringLiteral("System.ini")));
  EXPECT_EQ(form1->SG[6].RowCount(), 1);
  // A new start makes the folder again, and a month can be read.
  form2.reset();
  form1.reset();
  Start();
  EXPECT_TRUE(QFileInfo(folder.PathOf(QStringLiteral("作業用"))).isDir());
  ReadClaims(QStringLiteral("d.CYO"), Month(1));
  EXPECT_EQ(form1->ListBox1->count(), 1);
}

TEST_F(WriteFailureTest, DataFolderThatCannotBeCreated) {
  // An installed program whose user's data folder cannot be made: a file stands where a
  // parent folder should be.
  folder.Write(QStringLiteral("home/.local"), "not a folder");
  const QString data = folder.PathOf(QStringLiteral("home/.local/share/トレモア/"));
  Start(data);
  ASSERT_FALSE(dialogs.Errors().isEmpty());
  EXPECT_EQ(dialogs.Errors()[0], tables::FileCreateError(data).Message());
  for (const QString& error : dialogs.Errors())
    EXPECT_TRUE(error.contains(data)) << error.toStdString();
  // Start-up went on to the first run's settings page, and a write names its file.
  EXPECT_EQ(form1->PageControl1->currentIndex(), 1);
  dialogs.ClearRecord();
  Import(MasterCsv(3));
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].contains(data + QStringLiteral("作業用/mcsv.txt")))
      << dialogs.Errors()[0].toStdString();
  // With the way clear, a new start makes the folders, and the import goes through.
  form2.reset();
  form1.reset();
  ASSERT_TRUE(QFile::remove(folder.PathOf(QStringLiteral("home/.local"))));
  Start(data);
  EXPECT_EQ(folder.Mode(QStringLiteral("home/.local/share/トレモア/作業用")), 0700);
  dialogs.ClearRecord();
  Import(MasterCsv(3));
  EXPECT_TRUE(dialogs.Errors().isEmpty());
  EXPECT_EQ(dialogs.LastMessage(), QStringLiteral("m.csv読込み完了"));
  EXPECT_TRUE(QFileInfo(data + QStringLiteral("作業用/mcsv.txt")).isFile());
}

TEST_F(WriteFailureTest, ClaimsFileGoneBeforeItIsRead) {
  StartLoaded();
  dialogs.AnswerYes();
  form1->Button4->click();
  ReadClaims(QStringLiteral("a.CYO"), Month(2));
  const QByteArray extract = folder.Read(kExtract);
  dialogs.ClearRecord();
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("in/gone.CYO")));
  form1->Button3->click();
  EXPECT_EQ(dialogs.Errors(),
            QStringList{tables::FileOpenError(folder.PathOf(QStringLiteral("in/gone.CYO"))).Message()});
  EXPECT_EQ(folder.Read(kExtract), extract);
  EXPECT_EQ(form1->ListBox1->count(), 1);
}

TEST_F(WriteFailureTest, MemoFileThatIsAFolder) {
  ASSERT_TRUE(QDir().mkpath(folder.PathOf(kMemo)));
  Start();
  EXPECT_TRUE(QFileInfo(folder.PathOf(kMemo)).isDir());
  Import(MasterCsv(3));
  ReadClaims(QStringLiteral("a.CYO"), Month(2));
  Complete();
  ShowFirstPatient();
  dialogs.ClearRecord();
  form1->Button13->click();
  EXPECT_EQ(dialogs.Errors().size(), 1);
  form1->Button15->click();
  EXPECT_EQ(dialogs.Errors().size(), 2);
  // The folder is left as it was, and the check page goes on working.
  EXPECT_TRUE(QFileInfo(folder.PathOf(kMemo)).isDir());
  form1->Button9->click();
  EXPECT_EQ(form1->Label36->text(), QStringLiteral("2件"));
}

}  // namespace
