// Building the master table from the import table: sort lines, their order, the kept fields.
#include <gtest/gtest.h>

#include "master/MasterImport.h"
#include "support/Texts.h"
#include "tables/Compare.h"

using tables::StringTable;

namespace {


// An import table whose rows hold the given kana names at position 6, and the row index as
// the code at position 2.
StringTable ImportTable(const QStringList& kanaNames) {
  StringTable table;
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
  masterTable.Reset(0, 0, master::kMasterColumns, int(lines.size()) + 1);
  master::FillMasterRows(import, lines, masterTable);
  std::vector<int> order;
  for (int row = 1; row < masterTable.RowCount(); ++row)
    order.push_back(masterTable.Cell(0, row).toInt());
  return order;
}

}  // namespace

TEST(MasterImport, SortLinesHoldKanaAndRowOfEveryRow) {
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

TEST(MasterImport, RowsFollowKanaThenTheTextOfTheirRowNumbers) {
  struct Case {
    const char* what;
    QStringList kana;
    std::vector<int> order;
  };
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
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 49; ++col)
      import.SetCell(col, row, QStringLiteral("%1.%2").arg(row).arg(col));
  StringTable masterTable;
  masterTable.Reset(0, 0, master::kMasterColumns, 3);
  master::FillMasterRows(import, {QStringLiteral("x,1"), QStringLiteral("x,0")}, masterTable);
  EXPECT_EQ(masterTable.Row(1),
            (L({"1.2", "1.4", "1.6", "1.11", "1.27", "1.28", "1.46", "1.48", ""})));
  EXPECT_EQ(masterTable.Row(2),
            (L({"0.2", "0.4", "0.6", "0.11", "0.27", "0.28", "0.46", "0.48", ""})));

  // Positions beyond the import table's last column read as empty text.
  StringTable narrow;
  narrow.Reset(0, 0, 30, 1);
  narrow.SetCell(28, 0, QStringLiteral("k2"));
  narrow.SetCell(29, 0, QStringLiteral("extra"));
  master::FillMasterRows(narrow, {QStringLiteral(",0")}, masterTable);
  EXPECT_EQ(masterTable.Row(1), (L({"", "", "", "", "", "k2", "", "", ""})));
}

TEST(MasterImport, HeaderHasTheNineColumnNames) {
  StringTable masterTable;
  masterTable.Reset(0, 0, master::kMasterColumns, 1);
  masterTable.SetRowCommaText(0, master::MasterHeader());
  EXPECT_EQ(masterTable.Row(0),
            (QStringList{QStringLiteral("調剤行為コード"), QStringLiteral("調剤行為名"),
                         QStringLiteral("行為名カナ"), QStringLiteral("基本点数"),
                         QStringLiteral("調剤行為種類１"), QStringLiteral("調剤行為種類２"),
                         QStringLiteral("上限回数レセ"), QStringLiteral("上限回数受付"),
                         QStringLiteral("キーワード")}));
}
