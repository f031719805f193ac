// Building the master table from the import table: sort lines, their order, the kept fields.
#include <gtest/gtest.h>

#include <QFile>

#include "master/MasterFiles.h"
#include "master/MasterImport.h"
#include "support/TempFolder.h"
#include "support/Texts.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"

using master::MasterCheck;
using master::MasterFault;
using tables::StringTable;
using testing_support::MasterAct;
using testing_support::MasterLine;
using testing_support::Sjis;

namespace {


// An import table whose rows hold the given kana names at position 6, and the row index as
// the code at position 2.
StringTable ImportTable(const QStringList& kanaNames) {
  StringTable table;
  // Seven columns make position 6, the kana name, the last one.
  table.Reset(0, 0, 7, int(kanaNames.size()));
  for (int row = 0; row < table.RowCount(); ++row) {
    table.SetCell(2, row, QString::number(row));
    table.SetCell(6, row, kanaNames[row]);
  }
  return table;
}

// The import-table rows in the order the master table takes them.
std::vector<int> MasterOrder(const QStringList& kanaNames) {
  const StringTable import = ImportTable(kanaNames);
  QStringList lines = master::SortLines(import);
  tables::SortList(lines);
  StringTable masterTable;
  // One row more than there are lines: FillMasterRows writes from row 1 and leaves row 0 for the
  // heading.
  masterTable.Reset(0, 0, master::kMasterColumns, int(lines.size()) + 1);
  master::FillMasterRows(import, lines, masterTable);
  // Column 0 of the master table holds the code, and ImportTable used the row index as the code,
  // so reading it back gives the import row behind each master row.
  std::vector<int> order;
  for (int row = 1; row < masterTable.RowCount(); ++row)
    order.push_back(masterTable.Cell(0, row).toInt());
  return order;
}

}  // namespace

TEST(MasterImport, SortLinesHoldKanaAndRowOfEveryRow) {
  // The second name holds a comma itself, so its line has two commas and only the text after the
  // last one is the row number.
  const StringTable import =
      ImportTable({QStringLiteral("ｲｯﾎﾟｳｶ"), QStringLiteral("ﾔｶﾝ,ｷｭｳｼﾞﾂ"), QStringLiteral(" ")});
  EXPECT_EQ(master::SortLines(import),
            (QStringList{QStringLiteral("ｲｯﾎﾟｳｶ,0"), QStringLiteral("ﾔｶﾝ,ｷｭｳｼﾞﾂ,1"),
                         QStringLiteral(" ,2")}));
  // A row without a kana name (fewer columns than position 6) still has its line.
  StringTable narrow;
  narrow.Reset(0, 0, 3, 2);
  EXPECT_EQ(master::SortLines(narrow), (QStringList{QStringLiteral(",0"), QStringLiteral(",1")}));
  EXPECT_EQ(master::SortLineRow(u"ﾔｶﾝ,ｷｭｳｼﾞﾂ,12"), 12);
  EXPECT_EQ(master::SortLineRow(u",0"), 0);
}

// Sorting compares whole sort lines, kana name, comma and row number together, so equal names fall
// back to the row number as text. The expected lists hold import row indexes.
TEST(MasterImport, RowsFollowKanaThenTheTextOfTheirRowNumbers) {
  struct Case {
    const char* what;
    QStringList kana;
    std::vector<int> order;
  };
  // Eleven rows are needed to get a row number of two digits. Rows 9 and 10 share a name, and
  // their lines end in ",9" and ",10"; as text "1" comes before "9", so row 10 is first. Rows 1 to
  // 8 share a later name and keep their order, having one digit each, and row 0 has the last name
  // of all.
  QStringList nineThenTen(11, QStringLiteral("ﾜ"));
  nineThenTen[9] = QStringLiteral("ｶｻﾝ");
  nineThenTen[10] = QStringLiteral("ｶｻﾝ");
  nineThenTen[0] = QStringLiteral("ﾝ");
  const std::vector<Case> cases = {
      {"kana order", {QStringLiteral("ｳ"), QStringLiteral("ｱ"), QStringLiteral("ｲ")}, {1, 2, 0}},
      {"same kana at rows 9 and 10: row 10 first", nineThenTen, {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {"letter case ignored",
       {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")},
       {1, 0, 2}},
      {"a comma inside a kana name keeps its row",
       {QStringLiteral("ｲ"), QStringLiteral("ｱ,ｲ"), QStringLiteral("ｱ")},
       {2, 1, 0}},
      {"a space and a double quote inside a kana name",
       {QStringLiteral("ｳ"), QStringLiteral("ｱ ｲ\"ｳ"), QStringLiteral("ｲ")},
       {1, 2, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(MasterOrder(c.kana), c.order) << c.what;
}

TEST(MasterImport, MasterRowsTakeTheEightFieldsAndLeaveTheKeywordEmpty) {
  StringTable import;
  import.Reset(0, 0, 49, 2);
  // Each cell names its own place: "1.27" is row 1, position 27. A field taken from a wrong row or
  // position therefore shows in the comparison. With 49 columns the last position is 48, the
  // highest one the master takes.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 49; ++col)
      import.SetCell(col, row, QStringLiteral("%1.%2").arg(row).arg(col));
  StringTable masterTable;
  masterTable.Reset(0, 0, master::kMasterColumns, 3);
  // The lines come in reverse, so import row 1 lands in master row 1 and import row 0 in master
  // row 2. The name part "x" occurs nowhere in the table; only the number at the end picks the
  // row.
  master::FillMasterRows(import, {QStringLiteral("x,1"), QStringLiteral("x,0")}, masterTable);
  EXPECT_EQ(masterTable.Row(1),
            (L({"1.2", "1.4", "1.6", "1.11", "1.27", "1.28", "1.46", "1.48", ""})));
  EXPECT_EQ(masterTable.Row(2),
            (L({"0.2", "0.4", "0.6", "0.11", "0.27", "0.28", "0.46", "0.48", ""})));

  // Positions beyond the import table's last column read as empty text.
  StringTable narrow;
  // Positions 0 to 29 exist here, so 46 and 48 lie beyond the table. Position 28 is a kept field,
  // while 29 is not and its text must not turn up.
  narrow.Reset(0, 0, 30, 1);
  narrow.SetCell(28, 0, QStringLiteral("k2"));
  narrow.SetCell(29, 0, QStringLiteral("extra"));
  // The master table still holds the values of the first call, so the empty cells expected below
  // also show that old text is overwritten and not just skipped.
  master::FillMasterRows(narrow, {QStringLiteral(",0")}, masterTable);
  EXPECT_EQ(masterTable.Row(1), (L({"", "", "", "", "", "k2", "", "", ""})));
}

TEST(MasterImport, HeaderHasTheNineColumnNames) {
  StringTable masterTable;
  masterTable.Reset(0, 0, master::kMasterColumns, 1);
  // The heading is one comma-separated text, and setting it as a row splits it into the nine cells
  // compared below.
  masterTable.SetRowCommaText(0, master::MasterHeader());
  EXPECT_EQ(masterTable.Row(0),
            (QStringList{QStringLiteral("調剤行為コード"), QStringLiteral("調剤行為名"),
                         QStringLiteral("行為名カナ"), QStringLiteral("基本点数"),
                         QStringLiteral("調剤行為種類１"), QStringLiteral("調剤行為種類２"),
                         QStringLiteral("上限回数レセ"), QStringLiteral("上限回数受付"),
                         QStringLiteral("キーワード")}));
}

namespace {

// Only the code and the kana name vary; points, kinds and limits keep the defaults of MasterAct.
MasterAct Act(const char* code, const char* kana = "ｶｻﾝ") {
  return {U(code), U("加算"), U(kana)};
}

// A master line of the acts' form, with CR LF.
QString Line(const char* code, const char* kana = "ｶｻﾝ") {
  return MasterLine(Act(code, kana)) + QStringLiteral("\r\n");
}

// The first n fields of a master line.
QString Fields(const QString& line, int n) {
  // Splits at every comma, quoted or not, so the line given must have no comma inside a text
  // field.
  return line.split(u',').mid(0, n).join(u',');
}

// A master of three acts cut in the middle of its third line.
QByteArray CutMaster() {
  const QByteArray whole = Sjis(Line("450000870") + Line("410000110") + Line("430000010"));
  // Removes the later half of the third line, line end included. That line has 155 bytes in code
  // page 932: 77 go and 78 stay, which ends it in its thirtieth field, past the code but short of
  // the 49 fields needed.
  return whole.left(whole.size() - Sjis(Line("430000010")).size() / 2);
}

}  // namespace

TEST(MasterImport, TheFileIsCheckedLineByLineAndRefusedAtItsFirstFault) {
  struct Case {
    const char* what;
    QByteArray bytes;
    MasterFault fault;
    qint64 line;
    // What is counted depends on the fault: the fields found for TooFewFields, the characters of
    // the code for BadCode.
    qint64 count;
    QStringList codes;  // of the rows kept, in file order, when accepted
  };
  const QString full = MasterLine(Act("450000870"));
  // MasterLine does not quote the code, so this line carries a quoted empty field at position 2.
  const QString quotedEmptyCode = MasterLine(Act("\"\""));
  // Lines count from 1, and 0 stands for a result that belongs to no single line. A line whose
  // fields are all blank is passed over even with fewer than 49 fields, while a short line with
  // text in it is a fault. Spaces count towards the length of a code that has other characters: a
  // space, eight digits and a space make 10.
  const std::vector<Case> cases = {
      {"three acts", Sjis(Line("450000870") + Line("410000110") + Line("430000010")),
       MasterFault::None, 0, 0, L({"450000870", "410000110", "430000010"})},
      {"blank lines, a line of empty fields, and codes empty or of spaces (quoted or not) are "
       "no acts",
       Sjis(QStringLiteral("\r\n  \r\n,,,\r\n\" \",\"\"\r\n") + Line("450000870") +
            quotedEmptyCode + QStringLiteral("\r\n") + Line("   ") + Line("") +
            Line("410000110") + QStringLiteral("\r\n")),
       MasterFault::None, 0, 0, L({"450000870", "410000110"})},
      {"no line end at the end", Sjis(full), MasterFault::None, 0, 0, L({"450000870"})},
      {"49 fields are enough", Sjis(Fields(full, 49)), MasterFault::None, 0, 0,
       L({"450000870"})},
      {"48 fields are not", Sjis(Line("450000870") + Fields(full, 48)),
       MasterFault::TooFewFields, 2, 48, {}},
      // The count of its fields: see TheCutLineCountsTheFieldsItHas.
      {"cut in half: the last line ends early", CutMaster(), MasterFault::TooFewFields, 3, 0,
       {}},
      {"cut before the code", Sjis(Line("450000870")) + "1,Y", MasterFault::TooFewFields, 2, 2,
       {}},
      {"a line of something else", "a,b,c\r\n", MasterFault::TooFewFields, 1, 3, {}},
      {"a code of eight characters", Sjis(Line("450000870") + Line("45000087")),
       MasterFault::BadCode, 2, 8, {}},
      {"a code of ten characters", Sjis(Line("4500008700")), MasterFault::BadCode, 1, 10, {}},
      {"a code with a space", Sjis(Line(" 45000087 ")), MasterFault::BadCode, 1, 10, {}},
      {"UTF-8", (Line("450000870", "ｲｯﾎﾟｳｶｶｻﾝ")).toUtf8(), MasterFault::NotCp932, 1, 0, {}},
      {"a byte that is no character, in the third line",
       Sjis(Line("450000870") + Line("410000110")) + "\x85\x40" + Sjis(Line("430000010")),
       MasterFault::NotCp932, 3, 0, {}},
      {"a lead byte at the end of a line",
       Sjis(Line("450000870")).replace("\r\n", "\x82\r\n"), MasterFault::NotCp932, 1, 0, {}},
      {"an unmapped pair", Sjis(Line("450000870")).replace(Sjis(U("\"ｶｻﾝ\"")), "\"\x85\x40\""),
       MasterFault::NotCp932, 1, 0, {}},
      {"random bytes", QByteArray::fromHex("81202cff2c80a00d0a82"), MasterFault::NotCp932, 1, 0,
       {}},
      {"the first fault counts: a short line before a bad byte",
       Sjis(Line("450000870")) + "x,y\r\n\xff\r\n", MasterFault::TooFewFields, 2, 2, {}},
      {"a fault after the byte 0x1A is not read", Sjis(Line("450000870")) + "\x1a\xff,x\r\n",
       MasterFault::None, 0, 0, L({"450000870"})},
      {"empty file", QByteArray(), MasterFault::NoActs, 0, 0, {}},
      {"blank lines only", "\r\n\r\n  ,  ,  \r\n", MasterFault::NoActs, 0, 0, {}},
      {"full lines without codes", Sjis(quotedEmptyCode + QStringLiteral("\r\n") + Line("   ")),
       MasterFault::NoActs, 0, 0, {}},
  };
  testing_support::TempProgramFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("m%1.csv").arg(n++);
    folder.Write(name, c.bytes);
    StringTable table;
    // The table starts with one known row, so that a refused file can be seen to have changed
    // nothing.
    table.Reset(0, 0, 2, 1);
    table.SetCell(0, 0, QStringLiteral("before"));
    const MasterCheck check = master::LoadImportTable(folder.PathOf(name), table);
    EXPECT_EQ(int(check.fault), int(c.fault));
    EXPECT_EQ(check.line, c.line);
    // A count of 0 in a case means that the count is not compared.
    if (c.count > 0) {
      EXPECT_EQ(check.count, c.count);
    }
    if (!check.Accepted()) {
      // The table is left as it was.
      EXPECT_EQ(table.RowCount(), 1);
      EXPECT_EQ(table.Row(0), (QStringList{QStringLiteral("before"), QString()}));
      continue;
    }
    QStringList codes;
    // The import table has no heading, so its acts start at row 0.
    for (int row = 0; row < table.RowCount(); ++row) {
      codes << table.Cell(2, row).toString();
      // Every field the master keeps came from the line: an empty one is one space.
      for (int col = 0; col < master::kFieldsNeeded; ++col)
        EXPECT_FALSE(table.Cell(col, row).isEmpty()) << row << ' ' << col;
    }
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(MasterImport, TheCutLineCountsTheFieldsItHas) {
  // The third line holds as many fields as its bytes give.
  const QByteArray bytes = CutMaster();
  // The cut took the third line's own line end, so the last line feed in the bytes is the one that
  // closes the second line.
  const QByteArray third = bytes.mid(bytes.lastIndexOf('\n') + 1);
  QStringList fields;
  // Latin-1 gives one character per byte, which is enough for counting: in code page 932 neither a
  // comma nor a double quote can be the second byte of a pair, so the fields split at the same
  // places as in the decoded text.
  tables::SplitCsvFields(QString::fromLatin1(third), fields);
  // These two checks hold the test data to its purpose: the cut line must be too short, yet reach
  // past the code at position 2.
  ASSERT_LT(fields.size(), master::kFieldsNeeded);
  ASSERT_GT(fields.size(), 3);
  testing_support::TempProgramFolder folder;
  folder.Write(QStringLiteral("m.csv"), bytes);
  StringTable table;
  const MasterCheck check = master::LoadImportTable(folder.PathOf(QStringLiteral("m.csv")), table);
  EXPECT_EQ(int(check.fault), int(MasterFault::TooFewFields));
  EXPECT_EQ(check.count, fields.size());
}

TEST(MasterImport, AFileLargerThanTheLimitIsRefusedBeforeItIsRead) {
  testing_support::TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("m.csv"));
  folder.Write(QStringLiteral("m.csv"), Sjis(Line("450000870")));
  {
    // Grown without writing: the bytes beyond are zeros.
    QFile file(path);
    // ReadWrite keeps the line already written; WriteOnly alone would empty the file. The block
    // closes the file before it is loaded.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(master::kMaxFileSize + 1));
  }
  StringTable table;
  MasterCheck check = master::LoadImportTable(path, table);
  EXPECT_EQ(int(check.fault), int(MasterFault::TooBig));
  EXPECT_EQ(check.line, 0);
  // For TooBig the count is the file size in bytes, and the line is 0 because the fault concerns
  // the whole file.
  EXPECT_EQ(check.count, master::kMaxFileSize + 1);
  EXPECT_EQ(table.RowCount(), 1);

  // At the limit the file is read: its zeros make a line that ends at its first character
  // (U+0000 ends a line's fields), a blank line.
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Takes off the one byte too many, so the size is exactly the limit, which is still accepted.
    ASSERT_TRUE(file.resize(master::kMaxFileSize));
  }
  check = master::LoadImportTable(path, table);
  EXPECT_TRUE(check.Accepted());
  EXPECT_EQ(table.RowCount(), 1);
  // The row count was 1 before this load too, so it is the code that shows the file was read.
  EXPECT_EQ(table.Cell(2, 0), QStringLiteral("450000870"));
}

TEST(MasterImport, ALineKeepsAtMostTheColumnLimitAndTheFirstLineKept) {
  QString wide = MasterLine(Act("450000870"));
  // Extends the line from 65 to 300 fields, each added value naming its own position, so the last
  // one kept tells where the line was cut off.
  for (int i = 65; i < 300; ++i) wide += QStringLiteral(",w%1").arg(i);
  testing_support::TempProgramFolder folder;
  // The blank line in front makes no row, so the wide line becomes row 0 and the ordinary one row
  // 1.
  folder.Write(QStringLiteral("m.csv"),
               Sjis(QStringLiteral("\r\n") + wide + QStringLiteral("\r\n") + Line("410000110")));
  StringTable table;
  const MasterCheck check = master::LoadImportTable(folder.PathOf(QStringLiteral("m.csv")), table);
  ASSERT_TRUE(check.Accepted());
  EXPECT_EQ(table.ColCount(), master::kMaxColumns);
  EXPECT_EQ(table.Cell(master::kMaxColumns - 1, 0), QStringLiteral("w127"));
  // The second line has 65 fields, so position 64 is its last. Position 65 exists in the table
  // only because of the wide line, and reads as empty text, not as the single space that stands
  // for an empty field.
  EXPECT_EQ(table.Cell(64, 1), QStringLiteral("0"));
  EXPECT_EQ(table.Cell(65, 1), QString());
}

TEST(MasterImport, RefusalsNameTheFileTheLineAndWhatToDo) {
  // The closing advice shared by the refusals below, except the one for a file without acts.
  const QString again = U(
      "診療報酬情報提供サービスから調剤行為マスターの m.csv をダウンロードし直して、"
      "もう一度読み込んでください。マスターは変更していません。");
  // The percent sign in the path must come through into the message unchanged.
  const QString file = QStringLiteral("/d/100%/m.csv");
  struct Case {
    MasterCheck check;
    QString message;
  };
  // The values of a check are fault, line and count. One byte over the limit of 32 MB is given as
  // 33 MB: the size is rounded up, so the message does not name a size that would seem allowed.
  const std::vector<Case> cases = {
      {{MasterFault::None, 0, 0}, QString()},
      {{MasterFault::NoActs, 0, 0}, U("ファイル /d/100%/m.csv に調剤行為がありません。")},
      {{MasterFault::TooBig, 0, master::kMaxFileSize + 1},
       U("ファイル /d/100%/m.csv は 33 MB あり、m.csv としては大きすぎます（32 MB まで）。") +
           again},
      {{MasterFault::NotCp932, 12, 0},
       U("ファイル /d/100%/m.csv の 12 行目はシフトJIS（コードページ932）として読めない文字を"
         "含んでいます。文字コードの違うファイルか、壊れたファイルです。") +
           again},
      {{MasterFault::TooFewFields, 3, 17},
       U("ファイル /d/100%/m.csv の 3 行目は項目が 17 個しかありません（49 個以上必要です）。"
         "途中で切れたファイルか、調剤行為マスターではないファイルです。") +
           again},
      {{MasterFault::BadCode, 1, 8},
       U("ファイル /d/100%/m.csv の 1 行目は調剤行為コード（3 番目の項目）が 8 文字です（9 "
         "文字のはずです）。調剤行為マスターではないファイルか、壊れたファイルです。") +
           again},
  };
  for (const Case& c : cases)
    EXPECT_EQ(master::RefusalMessage(file, c.check), c.message) << int(c.check.fault);
}

TEST(MasterImport, BuildMasterTableSortsUnderTheHeading) {
  StringTable import;
  import.Reset(0, 0, master::kFieldsNeeded, 3);
  // The names are out of order, and each code ends in its import row, so the codes in the result
  // show the sorting: rows 1, 2, 0.
  const char* kana[] = {"ｳ", "ｱ", "ｲ"};
  for (int row = 0; row < 3; ++row) {
    import.SetCell(2, row, QStringLiteral("41000000%1").arg(row));
    import.SetCell(6, row, U(kana[row]));
  }
  StringTable masterTable;
  // Starts with a size that does not fit, 2 columns and 7 rows, so the size checked below must
  // come from BuildMasterTable: the heading and three acts make 4 rows.
  masterTable.Reset(0, 0, 2, 7);
  master::BuildMasterTable(import, masterTable);
  ASSERT_EQ(masterTable.RowCount(), 4);
  EXPECT_EQ(masterTable.ColCount(), master::kMasterColumns);
  EXPECT_EQ(masterTable.Row(0).join(u','), master::MasterHeader());
  EXPECT_EQ(masterTable.Cell(0, 1), QStringLiteral("410000001"));
  EXPECT_EQ(masterTable.Cell(0, 2), QStringLiteral("410000002"));
  EXPECT_EQ(masterTable.Cell(0, 3), QStringLiteral("410000000"));
}
