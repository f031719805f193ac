// The comment files' import, driven through Button24 of the real settings page.
#include <QLabel>
#include <QPushButton>

#include "master/MasterFiles.h"
#include "support/Texts.h"
#include "support/WindowFixture.h"

using namespace Qt::StringLiterals;
using testing_support::ReadData;

namespace {

const QString kKeptMaster = u"作業用/ccsv.txt"_s;
const QString kKeptRelations = u"作業用/ckcsv.txt"_s;
const QString kDone = u"コメントマスター読込み完了"_s;
const QString kNothingLoaded = u"コメントマスター：未読込み　コメント関連テーブル（調剤）：未読込み"_s;
const QString kBothLoaded = u"コメントマスター：156件　コメント関連テーブル（調剤）：301行"_s;

class CommentImportWindowTest : public testing_support::WindowTest {
 protected:
  // A started program with a master, on the settings page with its records cleared.
  void StartOnSettings() {
    StartWithMaster(testing_support::McsvText({{u"410004110"_s, u"調剤基本料１"_s, u"ﾁｮｳｻﾞｲ"_s}}));
    Control<QPushButton>(u"Button16"_s)->click();
    dialogs.ClearRecord();
  }
  // Writes the files into a download folder and imports them together through Button24.
  void Import(const std::vector<std::pair<QString, QByteArray>>& files) {
    QStringList paths;
    for (const auto& [name, bytes] : files) {
      folder.Write(u"dl/"_s + name, bytes);
      paths << folder.PathOf(u"dl/"_s + name);
    }
    dialogs.ChooseFiles(paths);
    Control<QPushButton>(u"Button24"_s)->click();
  }
  QString Loaded() { return Control<QLabel>(u"Label38"_s)->text(); }
  QByteArray C() { return ReadData(u"comments/c_excerpt.csv"_s); }
  QByteArray Ck() { return ReadData(u"comments/ck_excerpt.csv"_s); }
};

}  // namespace

TEST_F(CommentImportWindowTest, BothFilesTogetherAreKeptAcrossARestart) {
  StartOnSettings();
  EXPECT_EQ(Loaded(), kNothingLoaded);
  Import({{u"ck_20250901.csv"_s, Ck()}, {u"c_20250715.csv"_s, C()}});
  EXPECT_EQ(dialogs.Messages(), QStringList{kDone});
  EXPECT_EQ(dialogs.Shown().front().text,
            u"コメントマスター・コメント関連テーブル|c_*.csv ck_*.csv|CSV|*.csv"_s);
  EXPECT_EQ(Loaded(), kBothLoaded);
  // Kept quoted, a heading row first, as mcsv.txt is.
  EXPECT_TRUE(folder.Read(kKeptMaster)
                  .startsWith(testing_support::Sjis(
                      u"\"コメントコード\",\"パターン\",\"漢字名称\",\"変更年月日\",\"廃止年月日\"\r\n"
                      "\"810000001\",\"10\",\"\",\"20240601\",\"99999999\"\r\n"_s)));
  EXPECT_EQ(folder.Read(kKeptRelations).count("\r\n"), 302);
  EXPECT_EQ(form1->CommentRelations.RowCount(), 302);

  form2.reset();
  form1.reset();
  Start();
  EXPECT_EQ(Loaded(), kBothLoaded);
  EXPECT_EQ(form1->CommentMaster.RowCount(), 157);
  EXPECT_EQ(form1->CommentRelations.Cell(4, 1), u"850100486"_s);
  // The dialog opens in the folder of the last files, with no name filled in.
  Control<QPushButton>(u"Button16"_s)->click();
  dialogs.CancelFiles();
  Control<QPushButton>(u"Button24"_s)->click();
  EXPECT_EQ(dialogs.Shown().back().fileName, QString());
  EXPECT_EQ(Loaded(), kBothLoaded);
}

TEST_F(CommentImportWindowTest, EachFileAloneReplacesOnlyItsOwn) {
  StartOnSettings();
  Import({{u"c_20250715.csv"_s, C()}});
  EXPECT_EQ(dialogs.Messages(), QStringList{kDone});
  EXPECT_EQ(Loaded(), u"コメントマスター：156件　コメント関連テーブル（調剤）：未読込み"_s);
  EXPECT_FALSE(folder.Exists(kKeptRelations));
  Import({{u"ck_20250901.csv"_s, Ck()}});
  EXPECT_EQ(Loaded(), kBothLoaded);
  const QByteArray relations = folder.Read(kKeptRelations);

  // A later master of two lines replaces the master alone.
  const QList<QByteArray> lines = C().split('\n');
  Import({{u"c_20251001.csv"_s, lines[0] + '\n' + lines[1] + '\n'}});
  EXPECT_EQ(Loaded(), u"コメントマスター：2件　コメント関連テーブル（調剤）：301行"_s);
  EXPECT_EQ(folder.Read(kKeptMaster).count("\r\n"), 3);
  EXPECT_EQ(folder.Read(kKeptRelations), relations);
}

// A file of neither kind, or two of one kind, refuses the whole import, naming the file; a
// cancelled dialog changes nothing either.
TEST_F(CommentImportWindowTest, RefusedImportsChangeNothing) {
  StartOnSettings();
  Import({{u"c_20250715.csv"_s, C()}, {u"ck_20250901.csv"_s, Ck()}});
  const QByteArray master = folder.Read(kKeptMaster);
  const QByteArray relations = folder.Read(kKeptRelations);
  struct Case {
    const char* what;
    std::vector<std::pair<QString, QByteArray>> files;
    QString message;
  } cases[] = {
      {"m.csv",
       {{u"c_new.csv"_s, C()}, {u"m.csv"_s, ReadData(u"master/m_20250307.csv"_s)}},
       u"ファイル m.csv はコメントマスターでもコメント関連テーブルでもありません。"_s},
      {"two masters",
       {{u"c_a.csv"_s, C()}, {u"c_b.csv"_s, C()}},
       u"ファイル c_a.csv と c_b.csv は同じ種類のファイルです。一つずつ選んでください。"_s},
      {"a relation table of 医科 alone",
       {{u"ck_ika.csv"_s, Ck().left(Ck().indexOf("\"0\",\"4\""))}},
       u"ファイル ck_ika.csv に調剤のコメント関連データ（別表Ⅰ（調剤））がありません。"
       u"読込みを中止しました。"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.ClearRecord();
    Import(c.files);
    EXPECT_EQ(dialogs.Messages(), QStringList{c.message});
    EXPECT_EQ(Loaded(), kBothLoaded);
    EXPECT_EQ(folder.Read(kKeptMaster), master);
    EXPECT_EQ(folder.Read(kKeptRelations), relations);
  }
  dialogs.ClearRecord();
  dialogs.CancelFiles();
  Control<QPushButton>(u"Button24"_s)->click();
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  EXPECT_EQ(folder.Read(kKeptMaster), master);
}

// Bad lines are named in one message with their count; the rest is imported. A file with
// nothing readable is refused and the previous one stays.
TEST_F(CommentImportWindowTest, BadLinesAreNamedAndNothingReadableKeepsThePreviousFile) {
  StartOnSettings();
  Import({{u"c_20250715.csv"_s, C()}});
  const QByteArray before = folder.Read(kKeptMaster);

  QList<QByteArray> lines = C().split('\n');
  lines[2] = lines[2].left(50);                          // cut short
  lines[4].replace("\"820100103\"", "\"82010010\"");     // a code of eight digits
  lines[5].replace(",\"20\",", ",\"\x81\x7f\",");        // a byte pair that is not code page 932
  dialogs.ClearRecord();
  Import({{u"c_bad.csv"_s, lines.join('\n')}});
  EXPECT_EQ(dialogs.Messages(),
            (QStringList{u"ファイル c_bad.csv の 3 行を読めませんでした（3、5、6 行目）。\n"
                         "読めた行を読み込みます。"_s,
                         kDone}));
  EXPECT_EQ(Loaded(), u"コメントマスター：153件　コメント関連テーブル（調剤）：未読込み"_s);

  // Only bad lines, in the wrong encoding: refused, the kept file as it was.
  Import({{u"c_20250715.csv"_s, C()}});
  const QByteArray utf8 =
      "\"0\",\"C\",\"8\",\"20\",\"95\",\"4\",\"\xef\xbc\x88\xe5\x99\xa8\",\"4\",\"\",\"0\",\"0\","
      "\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"20240601\",\"99999999\","
      "\"820000095\",\"1\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  dialogs.ClearRecord();
  Import({{u"c_utf8.csv"_s, utf8}});
  EXPECT_EQ(dialogs.Messages(),
            QStringList{u"ファイル c_utf8.csv の 1 行を読めませんでした（1 行目）。\n"
                        "ファイル c_utf8.csv に読み込める行がありません。読込みを中止しました。"_s});
  EXPECT_EQ(folder.Read(kKeptMaster), before);
  EXPECT_EQ(Loaded(), u"コメントマスター：156件　コメント関連テーブル（調剤）：未読込み"_s);
}
