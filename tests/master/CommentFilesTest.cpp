// Reading the comment master and the comment relation table: what is kept of the published
// files, how a file is recognised, and bad lines.
#include <gtest/gtest.h>

#include "master/CommentFiles.h"
#include "support/TempFolder.h"
#include "tables/Cp932.h"

using namespace Qt::StringLiterals;
using master::CommentFile;
using master::CommentFileKind;
using testing_support::DataPath;
using testing_support::ReadData;
using testing_support::Sjis;
using testing_support::TempProgramFolder;

namespace {

CommentFile ReadBytes(const QByteArray& bytes) {
  TempProgramFolder folder;
  folder.Write(u"file.csv"_s, bytes);
  return master::ReadCommentFile(folder.PathOf(u"file.csv"_s));
}

// The rows kept whose first cell is the given text.
QStringList RowWith(const tables::StringTable& table, int column, const QString& value) {
  for (int row = 1; row < table.RowCount(); ++row)
    if (table.Cell(column, row) == value) return table.Row(row);
  return {};
}

// A comment master line of the published form, 30 values, each in double quotes.
QByteArray MasterLine(const QString& code, const QString& text, const QString& pattern = u"20"_s) {
  QStringList values(30);
  values[0] = u"0"_s;
  values[1] = u"C"_s;
  values[2] = u"8"_s;
  values[3] = pattern;
  values[6] = text;
  values[20] = u"20240601"_s;
  values[21] = u"99999999"_s;
  values[22] = code;
  return Sjis(u'"' + values.join(u"\",\""_s) + u"\"\r\n"_s);
}

}  // namespace

TEST(CommentFiles, ThePublishedMasterKeepsEveryCodeWithItsPatternTextAndDates) {
  const CommentFile file = master::ReadCommentFile(DataPath(u"comments/c_excerpt.csv"_s));
  EXPECT_EQ(file.kind, CommentFileKind::Master);
  EXPECT_TRUE(file.unreadable.empty());
  ASSERT_EQ(file.table.RowCount(), 157);
  EXPECT_EQ(file.table.Row(0), (QStringList{u"コメントコード"_s, u"パターン"_s, u"漢字名称"_s,
                                            u"変更年月日"_s, u"廃止年月日"_s}));
  EXPECT_EQ(RowWith(file.table, 0, u"820101031"_s),
            (QStringList{u"820101031"_s, u"20"_s,
                         u"内容の要点（重複投薬・相互作用等防止加算）：併用薬・飲食物等との相互作用"_s,
                         u"20240601"_s, u"99999999"_s}));
  EXPECT_EQ(RowWith(file.table, 0, u"850100366"_s).value(1), u"50"_s);
  // The free-text comment has no text of its own.
  EXPECT_EQ(RowWith(file.table, 0, u"810000001"_s).value(2), QString());
  const auto texts = master::CommentTexts(file.table);
  EXPECT_EQ(texts.size(), 156);
  EXPECT_EQ(texts.value("851100035"), u"処方箋受付時刻（時間外加算）"_s);
}

TEST(CommentFiles, TheRelationTableKeepsTheLinesOfDispensingOnly) {
  const CommentFile file = master::ReadCommentFile(DataPath(u"comments/ck_excerpt.csv"_s));
  EXPECT_EQ(file.kind, CommentFileKind::Relations);
  EXPECT_TRUE(file.unreadable.empty());
  EXPECT_EQ(file.leftOut, 6);  // the lines of 医科
  ASSERT_EQ(file.table.RowCount(), 302);
  EXPECT_EQ(file.table.Cell(master::relation::kCode, 0), u"コメントコード"_s);
  EXPECT_EQ(file.table.Row(1),
            (QStringList{u"0001"_s, u"01"_s, u"410004110"_s, u"調剤基本料１"_s, u"850100486"_s,
                         u"処方箋受付年月日（調剤基本料）"_s, u"20240601"_s, u"99999999"_s,
                         u"00"_s, u"0"_s}));
  for (int row = 1; row < file.table.RowCount(); ++row)
    EXPECT_NE(file.table.Cell(master::relation::kAct, row), u"111000110"_s) << row;
}

// A file is recognised by its lines, whatever its name; other files are neither.
TEST(CommentFiles, AFileIsRecognisedByItsContent) {
  struct Case {
    const char* what;
    QByteArray bytes;
    CommentFileKind kind;
  } cases[] = {
      {"m.csv", ReadData(u"master/m_20250307.csv"_s), CommentFileKind::Neither},
      {"claims", ReadData(u"claims/older-month/RECEIPTY1.CYO"_s), CommentFileKind::Neither},
      {"empty", QByteArray(), CommentFileKind::Neither},
      {"master after a blank line and a stray line",
       "\r\nheading\r\n" + MasterLine(u"820101031"_s, u"甲"_s), CommentFileKind::Master},
      {"relation lines of 医科 alone", ReadData(u"comments/ck_excerpt.csv"_s).left(1200),
       CommentFileKind::Relations},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadBytes(c.bytes).kind, c.kind);
  }
}

// Lines that cannot be read are named; the others are kept.
TEST(CommentFiles, BadLinesAreCountedAndTheRestKept) {
  const QByteArray good = MasterLine(u"820101031"_s, u"相互作用"_s);
  QByteArray notCp932 = MasterLine(u"820101032"_s, u"アレルギー"_s);
  notCp932.replace(Sjis(u"ル"_s), "\x81\x7f");  // a lead byte with a trail byte it lacks
  ASSERT_TRUE(tables::cp932::Decode(notCp932).contains(QChar::ReplacementCharacter));
  const QByteArray shifted = MasterLine(u"820101033"_s, u"甲\",\"乙"_s);  // one value more
  const QByteArray eightDigits = MasterLine(u"82010103"_s, u"八桁"_s);
  const QByteArray fullWidth = MasterLine(u"８２０１０１０３５"_s, u"全角"_s);
  const QByteArray notEight = MasterLine(u"920101031"_s, u"九"_s);
  const QByteArray pattern = MasterLine(u"820101036"_s, u"型"_s, u"2"_s);
  const QByteArray cut = MasterLine(u"820101037"_s, u"切"_s).left(40);
  const CommentFile file =
      ReadBytes(good + notCp932 + shifted + eightDigits + MasterLine(u"820101034"_s, u"妊婦"_s) +
                fullWidth + notEight + pattern + good + cut);
  EXPECT_EQ(file.kind, CommentFileKind::Master);
  EXPECT_EQ(file.unreadable, (std::vector<qint64>{2, 3, 4, 6, 7, 8, 10}));
  // A code met again is kept once, as first read.
  ASSERT_EQ(file.table.RowCount(), 3);
  EXPECT_EQ(file.table.Cell(0, 1), u"820101031"_s);
  EXPECT_EQ(file.table.Cell(0, 2), u"820101034"_s);
  EXPECT_EQ(master::UnreadableLinesMessage(u"c_bad.csv"_s, file.unreadable),
            u"ファイル c_bad.csv の 7 行を読めませんでした（2、3、4、6、7、8、10 行目）。"_s);

  // A relation line of another form: cut short, a branch of one digit, a comment code that is
  // no comment code, a date of seven digits, a table number that is no digit.
  const QByteArray excerpt = ReadData(u"comments/ck_excerpt.csv"_s);
  QList<QByteArray> lines = excerpt.split('\n');
  lines[7] = lines[7].left(60);
  lines[8].replace("\"0001\",\"00\",\"01\"", "\"0001\",\"00\",\"1\"");
  lines[9].replace("\"850100486\"", "\"450100486\"");
  lines[10].replace("\"20240601\"", "\"2024061\"");
  lines[11].replace("\"0\",\"4\"", "\"0\",\"x\"");
  const CommentFile relations = ReadBytes(lines.join('\n'));
  EXPECT_EQ(relations.kind, CommentFileKind::Relations);
  EXPECT_EQ(relations.unreadable, (std::vector<qint64>{8, 9, 10, 11, 12}));
  EXPECT_EQ(relations.table.RowCount(), 302 - 5);
}

// The message names at most twenty lines.
TEST(CommentFiles, TheMessageNamesTwentyLinesAndTheCount) {
  std::vector<qint64> lines;
  for (qint64 n = 1; n <= 25; ++n) lines.push_back(n * 2);
  const QString message = master::UnreadableLinesMessage(u"ck.csv"_s, lines);
  EXPECT_TRUE(message.startsWith(u"ファイル ck.csv の 25 行を読めませんでした（2、4、"_s));
  EXPECT_TRUE(message.endsWith(u"、38、40、… 行目）。"_s)) << message.toStdString();
  EXPECT_TRUE(master::UnreadableLinesMessage(u"ck.csv"_s, {}).isEmpty());
}
