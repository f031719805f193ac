#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <csignal>

#include "PlainRules.h"
#include "support/TempFolder.h"
#include "support/Texts.h"
#include "support/WriteLimit.h"
#include "tables/AppError.h"
#include "tables/Cp932.h"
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

// Rewrites of the cells of a square corner of a table, with random texts and with the texts of
// other cells (views of the table itself), each checked against plain strings.
struct Rewrites {
  StringTable& table;
  int size;
  quint32 seed;
  std::vector<QString> model = std::vector<QString>(size_t(size * size));

  quint32 Next(quint32 n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
  QString& Model(int c, int r) { return model[size_t(r * size + c)]; }

  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      const int c = int(Next(quint32(size)));
      const int r = int(Next(quint32(size)));
      QString text = QString(int(Next(300)), QChar(u'あ' + Next(40)));
      if (Next(5) == 0) {
        const QStringView view =
            Next(2) ? table.Cell(int(Next(quint32(size))), int(Next(quint32(size)))) : QStringView();
        Model(c, r) = view.toString();
        table.SetCell(c, r, view);
      } else {
        Model(c, r) = text;
        table.SetCell(c, r, text);
      }
      ASSERT_EQ(table.Cell(c, r), Model(c, r)) << i;
    }
  }
  void ForgetColumnsFrom(int col) {
    for (int r = 0; r < size; ++r)
      for (int c = col; c < size; ++c) Model(c, r).clear();
  }
  void Check() {
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) EXPECT_EQ(table.Cell(c, r), Model(c, r)) << c << "," << r;
  }
};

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

// A table refilled in its own room reads as a new table: every cell empty, the counts as set,
// texts written after it its own.
TEST(StringTable, ResetKeepingRoomIsAFreshTable) {
  StringTable t = Filled(3, 50);
  t.ResetKeepingRoom(2, 3);
  EXPECT_EQ(Rows(t), (std::vector<QStringList>{L({"", ""}), L({"", ""}), L({"", ""})}));
  t.SetRowCount(60);
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c) ASSERT_EQ(t.Cell(c, r), QString()) << c << "," << r;
  t.SetCell(1, 59, U("山田"));
  t.SetCell(0, 0, U("甲"));
  EXPECT_EQ(t.Row(59), L({"", "山田"}));
  EXPECT_EQ(t.Row(0), L({"甲", ""}));
  t.ResetKeepingRoom(0, 0);
  EXPECT_EQ(Rows(t), std::vector<QStringList>{L({""})});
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
  QString middle = t.Cell(1, 1).toString();
  middle[0] = QChar(u'Y');
  middle.append(U("+"));
  t.SetCell(0, 1, QString(t.Cell(0, 1).toString() + U("!")));
  EXPECT_EQ(middle, U("Yy+"));
  EXPECT_EQ(t.Row(1), L({"x!", "yy", "zzz"}));
}

TEST(LoadTable, OddLinesAnywhereGiveTheRowsOfThePlainRules) {
  // A file of plain rows with one odd line put at the start, in the middle and at the end.
  const std::pair<const char*, QByteArray> oddLines[] = {
      {"lone CRs", "\r1\r,2\r\r\n"},
      {"Ctrl+Z where a line begins",
       "\x1A"
       "9,9\r\n"},
      {"Ctrl+Z mid-line",
       "7,\x1A"
       "8\r\n"},
      {"doubled quotes and commas", "\"a\"\"b,c\",\"\"\"\",\"\",x\r\n"},
      {"NUL ends the line", QByteArray("ab\0cd,e\r\nf,g\r\n", 14)},
      {"control characters and spaces", "\t1 ,\x01 2 ,, \r\n"},
      {"lead byte before a comma", "\x82,\x82\xA0,\x82\r\n"},
      {"more and fewer fields", "1,2,3,4,5\r\n1\r\n\r\n"},
      {"LF alone", "p,q\nr,s\n"},
      {"unterminated quote", "\"open,x\r\n"},
  };
  TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("big.dat"));
  for (const auto& [name, odd] : oddLines) {
    for (int at : {1, 20, 41}) {
      QByteArray bytes = "No,\x8E\x81\x96\xBC,x\r\n";
      for (int i = 1; i <= 40; ++i) {
        if (i == at) bytes += odd;
        bytes += "\"" + QByteArray::number(i) + "\",\"\x8E\x52\x93\x63 " +
                 QByteArray::number(i * 7) + "\",\r\n";
      }
      if (at == 41) bytes += odd;
      bytes += "end,\x82\xA0";  // no line end
      folder.Write(QStringLiteral("big.dat"), bytes);
      StringTable t = Filled(4, 4);
      LoadTable(t, path);
      ASSERT_EQ(Rows(t), oracle::TableRows(bytes)) << name << " at line " << at;
    }
  }
  // The plain rows themselves, read back as written.
  StringTable t;
  LoadTable(t, path);
  EXPECT_EQ(t.Row(5), L({"5", "山田 35", ""}));  // a comma at the end adds no field
  EXPECT_EQ(t.Row(t.RowCount() - 1), L({"end", "あ", ""}));
}

// Cells are views of the table; a text taken from a cell is a string of its own, as long as
// the cell, whatever the table holds; cells written over and over keep their texts.
TEST(StringTable, CellsAreViewsAndTakenTextsStandAlone) {
  StringTable t;
  t.Reset(0, 0, 3, 20001);
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < 3; ++c) t.SetCell(c, r, QStringLiteral("%1/%2 山田").arg(r).arg(c));
  const QString taken = t.Cell(1, 12345).toString();
  EXPECT_EQ(taken, U("12345/1 山田"));
  EXPECT_LE(taken.capacity(), 64);  // no big buffer comes along
  t.Reset(0, 0, 1, 1);
  EXPECT_EQ(taken, U("12345/1 山田"));

  // A cell set from a cell of the same table, whose text moves as the table grows.
  t.Reset(0, 0, 2, 2);
  t.SetCell(0, 1, U("甲乙丙"));
  QString doubled = U("甲乙丙");
  for (int i = 0; i < 14; ++i) {
    t.SetCell(1, 1, t.Cell(0, 1));
    t.SetCell(0, 1, QString(t.Cell(1, 1).toString() + t.Cell(0, 1).toString()));
    doubled += doubled;
    ASSERT_EQ(t.Cell(1, 1).size() * 2, t.Cell(0, 1).size());
  }
  EXPECT_EQ(t.Cell(0, 1), doubled);

  // Many rewrites of a few cells, checked against plain strings after each.
  StringTable w;
  w.Reset(0, 0, 4, 4);
  Rewrites rewrites{w, 4, 7};
  rewrites.Run(20000);
  rewrites.Check();
}

// A table of some megabytes, whose blocks are mappings of their own: grown row by row past a
// room reserved, copied, moved, refilled in its room and emptied, each cell read back.
TEST(StringTable, BigTablesKeepTheirTextsThroughGrowthCopiesAndMoves) {
  constexpr int kRows = 150000;
  const auto text = [](int c, int r) -> QString {
    return QString::number(r) + u"患者" + QChar(u'0' + c);
  };
  const auto holds = [&](const StringTable& t, int rows, int shift) {
    if (t.RowCount() != rows || t.ColCount() != 3) return false;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c)
        if (t.Cell(c, r) != text(c, r + shift)) return false;
    return true;
  };
  StringTable t;
  t.SetColumnsApart(1, 1);
  t.Reset(0, 0, 3, 1);
  t.Reserve(1000, 100);  // far too little: every block grows many times over
  for (int r = 0; r < kRows; ++r) {
    t.SetRowCount(r + 1);
    for (int c = 0; c < 3; ++c) t.SetCell(c, r, text(c, r));
  }
  ASSERT_TRUE(holds(t, kRows, 0));

  StringTable copy(t);
  StringTable assigned;
  assigned = t;
  t.SetCell(0, 7, U("変更"));  // the copies own their texts
  EXPECT_TRUE(holds(copy, kRows, 0));
  EXPECT_TRUE(holds(assigned, kRows, 0));
  StringTable moved(std::move(copy));
  EXPECT_TRUE(holds(moved, kRows, 0));

  // Refilled in its own room with other texts, then emptied.
  moved.ResetKeepingRoom(3, kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < 3; ++c) moved.SetCell(c, r, text(c, r + 1));
  EXPECT_TRUE(holds(moved, kRows, 1));
  assigned = std::move(moved);
  EXPECT_TRUE(holds(assigned, kRows, 1));
  assigned.Reset(0, 0, 3, 2);
  EXPECT_EQ(assigned.Row(1), L({"", "", ""}));
}

// Columns kept apart hold the same texts as any other: set on a filled table, moved, through
// rewrites that read one buffer and write another, compactions, changes of the column count,
// resets, loads and saves. The texts of each lie one after another for all rows.
TEST(StringTable, ColumnsKeptApartHoldTheirTexts) {
  StringTable t = Filled(5, 60);
  const std::vector<QStringList> before = Rows(t);
  for (const auto& [first, last] :
       {std::pair{1, 2}, std::pair{3, 4}, std::pair{0, 0}, std::pair{2, 1}, std::pair{2, 9}}) {
    t.SetColumnsApart(first, last);
    ASSERT_EQ(Rows(t), before) << first << "-" << last;
  }

  // Rewrites of a few cells, some set from cells of the other buffer, checked against plain
  // strings; the columns apart change on the way, and so does the column count.
  StringTable w;
  w.Reset(0, 0, 5, 5);
  w.SetColumnsApart(1, 2);
  Rewrites rewrites{w, 5, 11};
  for (int round = 0; round < 6; ++round) {
    rewrites.Run(5000);
    w.SetColumnsApart(int(rewrites.Next(5)), int(rewrites.Next(5)));
    if (round == 3) {
      w.SetColCount(3);
      rewrites.ForgetColumnsFrom(3);
      w.SetColCount(5);
    }
    rewrites.Check();
  }

  // The range stays through a reset and a load; the file is the same whichever way it is held.
  TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("a.dat"));
  SaveTable(t, 0, true, path);
  StringTable apart;
  apart.SetColumnsApart(1, 2);
  apart.Reset(0, 0, 2, 2);
  LoadTable(apart, path);
  ASSERT_EQ(Rows(apart), before);
  for (int c = 1; c <= 2; ++c) {
    for (int r = 1; r + 1 < apart.RowCount(); ++r)
      EXPECT_EQ(apart.Cell(c, r).utf16() + apart.Cell(c, r).size(), apart.Cell(c, r + 1).utf16())
          << c << "," << r;
  }
  SaveTable(apart, 0, true, folder.PathOf(QStringLiteral("b.dat")));
  EXPECT_EQ(folder.Read(QStringLiteral("b.dat")), folder.Read(QStringLiteral("a.dat")));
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
      const QString want = t.Cell(c, r).isEmpty() ? QStringLiteral(" ") : t.Cell(c, r).toString();
      EXPECT_EQ(back.Cell(c, r), want) << c << "," << r;
    }
}

TEST(SaveTable, WritesTheBytesOfThePlainLines) {
  TempProgramFolder folder;
  const QStringList texts = L({"", "\"", "a,b", "髙﨑～①", "😀é", "x\"\"y", "ｶﾞ 空白　", "12345"});
  for (int rows : {1, 2, 3, 300}) {
    StringTable t;
    t.Reset(0, 0, 3, rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c) t.SetCell(c, r, texts[(r * 3 + c * 5) % texts.size()]);
    for (int firstRow : {0, 1, 5})
      for (bool quote : {true, false}) {
        SaveTable(t, firstRow, quote, folder.PathOf(QStringLiteral("t.dat")));
        // Each row: its cells (quoted, an inner quote doubled) joined with commas, CR LF.
        QByteArray expected;
        for (int r = firstRow; r < rows; ++r) {
          QStringList cells = t.Row(r);
          if (quote)
            for (QString& cell : cells)
              cell = QStringLiteral("\"") +
                     cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                     QStringLiteral("\"");
          expected += cp932::Encode(cells.join(u',')) + "\r\n";
        }
        EXPECT_EQ(folder.Read(QStringLiteral("t.dat")), expected)
            << rows << " rows from " << firstRow << (quote ? " quoted" : "");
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
