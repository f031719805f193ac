#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <csignal>

#include "support/Texts.h"
#include "support/TempFolder.h"
#include "support/WriteLimit.h"
#include "tables/AppError.h"
#include "tables/StringTable.h"

using namespace tables;
using testing_support::DataPath;
using testing_support::TempProgramFolder;

namespace {



std::vector<QStringList> Rows(const StringTable& t) {
  std::vector<QStringList> rows;
  for (int r = 0; r < t.RowCount(); ++r) rows.push_back(t.Row(r));
  return rows;
}

StringTable Filled(int cols, int rows) {
  StringTable t;
  t.Reset(0, 0, cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) t.SetCell(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
  return t;
}

}  // namespace

TEST(StringTable, CountsCellsAndOutsideReads) {
  StringTable t;
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.ColCount(), 1);
  t.SetRowCount(0);
  t.SetColCount(-3);
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.ColCount(), 1);

  t = Filled(3, 2);
  t.SetColCount(4);  // a new column is empty, the old cells stay in place
  t.SetRowCount(3);
  EXPECT_EQ(t.Row(1), L({"0:1", "1:1", "2:1", ""}));
  EXPECT_EQ(t.Row(2), L({"", "", "", ""}));
  t.SetColCount(2);
  EXPECT_EQ(t.Row(0), L({"0:0", "1:0"}));
  EXPECT_EQ(t.Cell(2, 0), QString());
  EXPECT_EQ(t.Cell(-1, 0), QString());
  EXPECT_EQ(t.Cell(0, 3), QString());
  t.SetCell(5, 5, QStringLiteral("ignored"));
  EXPECT_EQ(t.ColCount(), 2);
}

TEST(StringTable, ResetAfterAQueryLeavesOnlyEmptyCells) {
  StringTable t = Filled(3, 50);
  t.Reset(0, 0, 2, 2);
  EXPECT_EQ(Rows(t), (std::vector<QStringList>{L({"", ""}), L({"", ""})}));
  t.Reset(0, 0, 3, 51);
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c) ASSERT_EQ(t.Cell(c, r), QString()) << c << "," << r;
}

TEST(StringTable, ResetKeepsCellsBeforeTheFirstRowAndColumn) {
  StringTable t = Filled(3, 3);
  t.Reset(1, 1, 3, 4);
  EXPECT_EQ(Rows(t), (std::vector<QStringList>{L({"0:0", "1:0", "2:0"}), L({"0:1", "", ""}),
                                               L({"0:2", "", ""}), L({"", "", ""})}));
}

TEST(StringTable, RowListAppendAndCommaText) {
  StringTable t;
  t.Reset(0, 0, 3, 2);
  t.AppendToRow(1, QStringLiteral("a"));
  t.AppendToRow(1, QString());  // held as a single space, so the cell is filled
  t.AppendToRow(1, QStringLiteral("c"));
  t.AppendToRow(1, QStringLiteral("dropped"));
  EXPECT_EQ(t.Row(1), L({"a", " ", "c"}));
  t.ClearRow(1);
  EXPECT_EQ(t.Row(1), L({"", "", ""}));

  t.SetRowCommaText(0, U("コード,名称 区分,x,extra"));  // a space separates items too
  EXPECT_EQ(t.Row(0), L({"コード", "名称", "区分"}));
  t.SetRowCommaText(0, U(",b"));
  EXPECT_EQ(t.Row(0), L({" ", "b", ""}));

  t.SetRow(1, L({"p"}));
  EXPECT_EQ(t.Row(1), L({"p", "", ""}));
}

TEST(StringTable, FindInColumnTakesTheFirstRowIgnoringCase) {
  StringTable t;
  t.Reset(0, 0, 2, 4);
  t.SetCell(1, 0, QStringLiteral("code"));
  t.SetCell(1, 1, QStringLiteral("45000087a"));
  t.SetCell(1, 2, QStringLiteral("45000087A"));
  EXPECT_EQ(t.FindInColumn(1, U("45000087A")), 1);
  EXPECT_EQ(t.FindInColumn(1, U("CODE")), 0);  // the header row is searched too
  EXPECT_EQ(t.FindInColumn(1, U("x")), -1);
  EXPECT_EQ(t.FindInColumn(5, U("x")), -1);
}

TEST(LoadTable, ReadsCodePage932AndTheCsvFieldRules) {
  StringTable t = Filled(5, 9);
  LoadTable(t, DataPath(QStringLiteral("tables/receipts.dat")));
  EXPECT_EQ(Rows(t),
            (std::vector<QStringList>{
                L({"No", "氏名", "備考"}), L({"1", "髙橋　﨑子", "～－①㈱ｶﾞ"}), L({"2", " ", "c"}),
                L({"3", "x", ""}), L({" 4", "lead", ""}), L({"5", "NEC", "髙﨑"}),
                L({"6", "a\"b", "tail"}),  // the last line has no line end
            }));
}

TEST(LoadTable, LineEndsAndCtrlZ) {
  StringTable t;
  LoadTable(t, DataPath(QStringLiteral("tables/line-ends.txt")));
  EXPECT_EQ(Rows(t), (std::vector<QStringList>{L({"h1", "h2"}), L({"xy", "z"}), L({"last", "1"})}));
}

TEST(LoadTable, ShapesOfFiles) {
  struct Case {
    const char* name;
    QByteArray bytes;
    std::vector<QStringList> rows;
  };
  const Case cases[] = {
      {"empty file", "", {L({""})}},
      {"header only", "a,b\r\n", {L({"a", "b"})}},
      {"more fields than the header", "a,b\r\n1,2,3\r\n", {L({"a", "b"}), L({"1", "2"})}},
      {"empty data line", "a,b\r\n\r\n", {L({"a", "b"}), L({"", ""})}},
      {"header with a space",
       "\"a b\",c d\r\n1,2,3\r\n",
       {L({"a b", "c", "d"}), L({"1", "2", "3"})}},
  };
  TempProgramFolder folder;
  for (const Case& c : cases) {
    folder.Write(QStringLiteral("t.csv"), c.bytes);
    StringTable t = Filled(4, 4);
    LoadTable(t, folder.PathOf(QStringLiteral("t.csv")));
    EXPECT_EQ(Rows(t), c.rows) << c.name;
  }
}

TEST(LoadTable, MissingFileLeavesTheTableAsItWas) {
  TempProgramFolder folder;
  StringTable t = Filled(2, 2);
  EXPECT_THROW(LoadTable(t, folder.PathOf(QStringLiteral("none.dat"))), AppError);
  EXPECT_EQ(t.Row(1), L({"0:1", "1:1"}));
}

TEST(LoadTable, CellsOfARowChangeOneByOne) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("t.csv"), "a,b,c\r\n\"x\",yy,zzz\r\n");
  StringTable t;
  LoadTable(t, folder.PathOf(QStringLiteral("t.csv")));
  QString middle = t.Cell(1, 1);
  middle[0] = QChar(u'Y');
  middle.append(U("+"));
  t.SetCell(0, 1, t.Cell(0, 1) + U("!"));
  EXPECT_EQ(middle, U("Yy+"));
  EXPECT_EQ(t.Row(1), L({"x!", "yy", "zzz"}));
}

TEST(LoadTable, BigFileInTwoHalvesGivesTheRowsOfOnePass) {
  // A file of plain rows with one odd line put before, at and after the middle, where the
  // file is split; the two halves must give the table that one pass gives.
  const std::pair<const char*, QByteArray> oddLines[] = {
      {"lone CRs", "\r1\r,2\r\r\n"},
      {"Ctrl+Z where a line begins", "\x1A" "9,9\r\n"},
      {"Ctrl+Z mid-line", "7,\x1A" "8\r\n"},
      {"doubled quotes and commas", "\"a\"\"b,c\",\"\"\"\",\"\",x\r\n"},
      {"NUL ends the line", "ab\0cd,e\r\nf,g\r\n"},
      {"control characters and spaces", "\t1 ,\x01 2 ,, \r\n"},
      {"lead byte before a comma", "\x82,\x82\xA0,\x82\r\n"},
      {"more and fewer fields", "1,2,3,4,5\r\n1\r\n\r\n"},
      {"LF alone", "p,q\nr,s\n"},
  };
  TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("big.dat"));
  auto cellsOf = [](const StringTable& t) {
    std::vector<QStringList> rows = Rows(t);
    for (int r = 0; r < t.RowCount(); ++r)
      for (int c = 0; c < t.ColCount(); ++c)
        if (t.Cell(c, r).isNull()) rows[size_t(r)][c] = QStringLiteral("<null>");
    return rows;
  };
  for (const auto& [name, odd] : oddLines) {
    for (int at : {1, 12, 19, 20, 21, 22, 30, 40}) {
      QByteArray bytes = "No,\x8E\x81\x96\xBC,x\r\n";
      for (int i = 1; i <= 40; ++i) {
        if (i == at) bytes += odd;
        bytes += "\"" + QByteArray::number(i) + "\",\"\x8E\x52\x93\x63 " + QByteArray::number(i * 7) +
                 "\",\r\n";
      }
      bytes += "end,\x82\xA0";   // no line end
      folder.Write(QStringLiteral("big.dat"), bytes);
      StringTable onePass = Filled(4, 4);
      StringTable halves = Filled(4, 4);
      LoadTable(onePass, path, bytes.size() + 1);
      LoadTable(halves, path, 0);
      ASSERT_EQ(cellsOf(halves), cellsOf(onePass)) << name << " at line " << at;
    }
  }
  // The plain rows themselves, read back as written.
  StringTable t;
  LoadTable(t, path, 0);
  EXPECT_EQ(t.Row(5), L({"5", "山田 35", ""}));   // a comma at the end adds no field
  EXPECT_EQ(t.Row(t.RowCount() - 1), L({"end", "あ", ""}));
}

TEST(SharedTexts, TextsShareOneBufferEachEndedAndOnItsOwnWhenChanged) {
  QString out[5];
  {
    SharedTexts texts;
    for (const char* text : {"山田　花子", "", "S45.01.01", "12345", "x"}) texts.Add(U(text));
    EXPECT_EQ(texts.Count(), 5);
    texts.MoveTo(out);
    EXPECT_EQ(texts.Count(), 0);
  }
  EXPECT_EQ(QStringList(std::begin(out), std::end(out)),
            L({"山田　花子", "", "S45.01.01", "12345", "x"}));
  EXPECT_TRUE(out[1].isNull());
  // Side by side in one buffer, each followed by U+0000.
  EXPECT_EQ(out[2].constData(), out[0].constData() + 6);   // an empty text takes no room
  EXPECT_EQ(out[3].constData(), out[2].constData() + 10);
  for (const QString& text : out) EXPECT_EQ(text.utf16()[text.size()], 0);

  // A change, in place or by growing, touches only the text changed.
  out[2][0] = QChar(u'H');
  out[0].append(U("様"));
  EXPECT_EQ(out[0], U("山田　花子様"));
  EXPECT_EQ(out[2], U("H45.01.01"));
  EXPECT_EQ(out[3], U("12345"));
  // The buffer lives while any text holds it; the last one may grow on its own.
  out[0] = QString();
  out[2] = QString();
  out[3] = QString();
  out[4].append(U("yz"));
  EXPECT_EQ(out[4], U("xyz"));
  EXPECT_EQ(out[4].utf16()[3], 0);
}

TEST(DecodeSharedCells, DecodesEachCellIntoOneBufferCutAtTheLongest) {
  const QByteArray bytes[] = {"12345", "", "\x8E\x52\x93\x63\x81\x40\x82", "abcdefg", "\xFB\xFC"};
  QByteArrayView cells[5];
  for (int i = 0; i < 5; ++i) cells[i] = bytes[i];
  QString out[5];
  DecodeSharedCells(cells, 5, out);
  EXPECT_EQ(QStringList(std::begin(out), std::end(out)),
            L({"12345", "", "山田　\xEF\xBF\xBD", "abcdefg", "髙"}));
  EXPECT_TRUE(out[1].isNull());
  EXPECT_EQ(out[2].constData(), out[0].constData() + 7);   // side by side, each ended
  for (const QString& text : out) EXPECT_EQ(text.utf16()[text.size()], 0);
  out[3][0] = QChar(u'A');   // a change touches only its own cell
  EXPECT_EQ(out[3], U("Abcdefg"));
  EXPECT_EQ(out[4], U("髙"));

  DecodeSharedCells(cells, 5, out, 3);
  EXPECT_EQ(QStringList(std::begin(out), std::end(out)), L({"123", "", "山田　", "abc", "髙"}));
  EXPECT_EQ(out[3].utf16()[3], 0);
}

TEST(SharedTexts, EachMoveStartsANewBuffer) {
  SharedTexts texts;
  QString first[2];
  QString second[2];
  texts.Add(U("a"));
  texts.Add(U("b"));
  texts.MoveTo(first);
  texts.Add(U("c"));
  texts.Add(QString());
  texts.MoveTo(second);
  EXPECT_EQ(first[0], U("a"));
  EXPECT_EQ(first[1], U("b"));
  EXPECT_EQ(second[0], U("c"));
  EXPECT_TRUE(second[1].isNull());
  EXPECT_NE(second[0].constData(), first[1].constData() + 2);
  // Nothing added: nothing handed out.
  texts.MoveTo(nullptr);
}

TEST(SaveTable, WritesQuotedCellsInCodePage932) {
  StringTable t;
  t.Reset(0, 0, 3, 3);
  t.SetRowCommaText(0, U("No,氏名,備考"));
  t.SetRow(1, L({"1", "髙橋　﨑子", "～－①㈱ｶﾞ"}));
  t.SetRow(2, L({"2", "a\"b", ""}));
  TempProgramFolder folder;
  SaveTable(t, 0, true, folder.PathOf(QStringLiteral("q.dat")));
  const QByteArray expected = QByteArray("\"No\",\"\x8E\x81\x96\xBC\",\"\x94\xF5\x8D\x6C\"\r\n") +
                              "\"1\",\"\xFB\xFC\x8B\xB4\x81\x40\xFA\xB1\x8E\x71\"," +
                              "\"\x81\x60\x81\x7C\x87\x40\x87\x8A\xB6\xDE\"\r\n" +
                              "\"2\",\"a\"\"b\",\"\"\r\n";
  EXPECT_EQ(folder.Read(QStringLiteral("q.dat")), expected);

  SaveTable(t, 1, false, folder.PathOf(QStringLiteral("p.dat")));
  EXPECT_EQ(folder.Read(QStringLiteral("p.dat")),
            QByteArray("1,\xFB\xFC\x8B\xB4\x81\x40\xFA\xB1\x8E\x71,") +
                "\x81\x60\x81\x7C\x87\x40\x87\x8A\xB6\xDE\r\n2,a\"b,\r\n");
}

TEST(SaveTable, RoundTripKeepsSizeAndTextsWithEmptyCellsAsSpaces) {
  StringTable t;
  t.Reset(0, 0, 4, 4);
  t.SetRowCommaText(0, U("a,b,c,d"));
  t.SetRow(1, L({"\"quoted\"", "a,b", " lead", "全角　空白"}));
  t.SetRow(2, L({"", "x", "", "①"}));
  t.SetRow(3, L({"\"", "\"\"", "髙﨑", "end"}));
  TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("r.dat"));
  SaveTable(t, 0, true, path);
  StringTable back;
  LoadTable(back, path);
  ASSERT_EQ(back.RowCount(), 4);
  ASSERT_EQ(back.ColCount(), 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const QString want = t.Cell(c, r).isEmpty() ? QStringLiteral(" ") : t.Cell(c, r);
      EXPECT_EQ(back.Cell(c, r), want) << c << "," << r;
    }
}

TEST(SaveTable, TwoHalvesWriteTheBytesOfOnePass) {
  TempProgramFolder folder;
  const QStringList texts = L({"", "\"", "a,b", "髙﨑～①", "😀é", "x\"\"y", "ｶﾞ 空白　", "12345"});
  for (int rows : {1, 2, 3, 4, 7, 300}) {
    StringTable t;
    t.Reset(0, 0, 3, rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c) t.SetCell(c, r, texts[(r * 3 + c * 5) % texts.size()]);
    for (int firstRow : {0, 1, 5})
      for (bool quote : {true, false}) {
        SaveTable(t, firstRow, quote, folder.PathOf(QStringLiteral("one.dat")), FileMode::Normal,
                  rows + 1);
        SaveTable(t, firstRow, quote, folder.PathOf(QStringLiteral("two.dat")), FileMode::Normal,
                  1);
        const QByteArray one = folder.Read(QStringLiteral("one.dat"));
        EXPECT_EQ(folder.Read(QStringLiteral("two.dat")), one)
            << rows << " rows from " << firstRow << (quote ? " quoted" : "");
        EXPECT_EQ(one.count("\r\n"), std::max(0, rows - firstRow));
      }
  }
}

TEST(SaveTable, LongLineIsWrittenWholeAndPrivateFilesAre0600) {
  StringTable t;
  t.Reset(0, 0, 2, 1);
  t.SetRow(0, {QString(12000, u'あ'), QStringLiteral("z")});
  TempProgramFolder folder;
  SaveTable(t, 0, true, folder.PathOf(QStringLiteral("l.dat")), FileMode::Private);
  const QByteArray bytes = folder.Read(QStringLiteral("l.dat"));
  EXPECT_EQ(bytes.size(), 1 + 24000 + 1 + 4 + 2);  // "…","z" CR LF
  EXPECT_TRUE(bytes.endsWith("\",\"z\"\r\n"));
  EXPECT_EQ(folder.Mode(QStringLiteral("l.dat")), 0600);

  SaveTable(t, 0, true, QString());  // an empty path writes nothing
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{QStringLiteral("l.dat")});
}

TEST(SaveTable, FailedWriteLeavesTheOldFileWhole) {
  TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("keep.dat"));
  folder.Write(QStringLiteral("keep.dat"), "\"old\"\r\n");
  StringTable big = Filled(13, 20000);

  // A file size limit stops the write midway, even for root.
  QString message;
  try {
    const testing_support::WriteLimit limit(64 * 1024);
    SaveTable(big, 0, true, path);
  } catch (const AppError& e) {
    message = e.Message();
  }

  EXPECT_EQ(message, U("ファイル %1 に書き込めません。").arg(path));
  EXPECT_EQ(folder.Read(QStringLiteral("keep.dat")), QByteArray("\"old\"\r\n"));
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("keep.dat")});

  // A folder that is a file: nothing can be created there.
  folder.Write(QStringLiteral("plain"), "x");
  EXPECT_THROW(SaveTable(big, 0, true, folder.PathOf(QStringLiteral("plain/t.dat"))), AppError);
}
