// The check settings' value texts: what a save writes and how saved values mark the rows.
#include <gtest/gtest.h>

#include "support/Texts.h"
#include "settings/CheckSettings.h"

using tables::StringTable;

namespace {

// One data row for Table. It has no name field because Table derives the name from the code.
struct Row {
  const char* code;
  const char* mark;
  const char* keyword;
};


// A settings table with a heading row and the given rows.
StringTable Table(const std::vector<Row>& rows) {
  StringTable table;
  // One row more than given, as row 0 is the heading; rows[r] therefore lands in table row r + 1.
  table.Reset(0, 0, settings::kSettingsColumns, int(rows.size()) + 1);
  table.SetRowCommaText(0, QStringLiteral(",調剤行為コード,調剤行為名,チェック,キーワード"));
  // Makes the corner cell empty, however the comma text above stored its empty first item.
  table.SetCell(0, 0, QString());
  for (int r = 0; r < int(rows.size()); ++r) {
    table.SetCell(settings::kCodeCol, r + 1, U(rows[size_t(r)].code));
    table.SetCell(settings::kNameCol, r + 1, QString(U(rows[size_t(r)].code) + QStringLiteral("の名前")));
    table.SetCell(settings::kMarkCol, r + 1, U(rows[size_t(r)].mark));
    table.SetCell(settings::kKeywordCol, r + 1, U(rows[size_t(r)].keyword));
  }
  return table;
}

// Marks and keywords of rows 0 onward, as "mark|keyword".
QStringList Choices(const StringTable& table) {
  // The heading row is included on purpose: the tests then notice a change to it, and an index
  // into the result equals the table row.
  QStringList out;
  for (int r = 0; r < table.RowCount(); ++r)
    out << table.Cell(settings::kMarkCol, r).toString() + u'|' +
               table.Cell(settings::kKeywordCol, r).toString();
  return out;
}

}  // namespace

// Covers the saving direction alone. The selection lists the codes of marked rows, while the
// keyword list holds code/keyword pairs whether or not the row is marked.
TEST(CheckSettings, SavedValueTexts) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    const char* selection;
    const char* keywords;
    int marked;
  };
  // In the third case 450000870 has a keyword but no mark, so it appears among the keywords, is
  // missing from the selection and doesn't add to the count of 1. The quoting cases show that the
  // whole pair is quoted, not the keyword alone.
  const std::vector<Case> cases = {
      {"codes in table order",
       {{"450000870", "する", ""}, {"410000110", "", ""}, {"430004770", "する", ""}},
       "450000870,430004770",
       "",
       2},
      {"a mark of spaces only is no mark",
       {{"450000870", "  ", ""}, {"430004770", "する", ""}},
       "430004770",
       "",
       1},
      {"a keyword without a mark is saved",
       {{"450000870", "", "嚥下"}, {"430004770", "する", "粉砕"}},
       "430004770",
       "450000870/嚥下,430004770/粉砕",
       1},
      {"spaces removed, full-width spaces kept",
       {{"450000870", "する", " 嚥 下　困難 "}},
       "450000870",
       "450000870/嚥下　困難",
       1},
      {"a keyword of spaces only is no keyword",
       {{"450000870", "する", "   "}},
       "450000870",
       "",
       1},
      {"nothing marked", {{"450000870", "", ""}}, "", "", 0},
      {"a pair holding a comma is quoted",
       {{"450000870", "する", "嚥下,困難"}, {"430004770", "", "粉砕"}},
       "450000870",
       "\"450000870/嚥下,困難\",430004770/粉砕",
       1},
      {"inner double quotes are doubled",
       {{"450000870", "する", "a\"b"}},
       "450000870",
       "\"450000870/a\"\"b\"",
       1},
      {"a control character is quoted",
       {{"450000870", "する", "a\tb"}},
       "450000870",
       "\"450000870/a\tb\"",
       1},
  };
  // The case text is streamed into each check, so a failure names its case and the remaining cases
  // still run.
  for (const Case& c : cases) {
    const settings::SavedValues values = settings::CollectValues(Table(c.rows));
    EXPECT_EQ(values.selection, U(c.selection)) << c.what;
    EXPECT_EQ(values.keywords, U(c.keywords)) << c.what;
    EXPECT_EQ(values.marked, c.marked) << c.what;
  }
}

TEST(CheckSettings, SavedValuesKeepAt9999Characters) {
  // Both texts must exceed the limit for the cut to show: 1200 codes of 9 characters with 1199
  // commas make 11999, and 1200 pairs of 14 characters with their commas make 17999.
  std::vector<Row> rows(1200, Row{"450000870", "する", "嚥下困難"});
  const settings::SavedValues values = settings::CollectValues(Table(rows));
  EXPECT_EQ(values.selection.size(), 9999);
  EXPECT_TRUE(values.selection.startsWith(QStringLiteral("450000870,450000870,")));
  EXPECT_EQ(values.keywords.size(), 9999);
  // The count covers every marked row, including those whose codes no longer fit in the cut text.
  EXPECT_EQ(values.marked, 1200);
}

// Covers the loading direction alone, starting from rows without marks or keywords, so whatever
// Choices shows came from the two texts.
TEST(CheckSettings, SavedValuesMarkTheirRows) {
  struct Case {
    const char* what;
    const char* selection;
    const char* keywords;
    QStringList choices;  // rows 0 to 3: heading, 450000870, 430004770, A10000110
  };
  const QString head = QStringLiteral("チェック|キーワード");
  // Quotes are undone only for an item that begins with one. In the quoted case the first pair
  // loses its outer quotes and keeps its comma, while 430004770/a""b begins with a digit and keeps
  // both inner quotes. In the unquoted case the tail 困難 is read as an item of its own and matches
  // no code.
  const std::vector<Case> cases = {
      {"marks and keywords",
       "450000870,A10000110",
       "430004770/粉砕",
       {head, U("する|"), U("|粉砕"), U("する|")}},
      {"codes compare apart from letter case",
       "a10000110",
       "a10000110/kw",
       {head, U("|"), U("|"), U("する|kw")}},
      {"a code the table lacks is skipped",
       "499999999,430004770",
       "499999999/無い",
       {head, U("|"), U("する|"), U("|")}},
      {"items separated by a space",
       "450000870 430004770",
       "",
       {head, U("する|"), U("する|"), U("|")}},
      {"the keyword starts at the 11th character, whatever stands at the 10th",
       "",
       "450000870-嚥下",
       {head, U("|嚥下"), U("|"), U("|")}},
      {"a quoted pair reads back whole",
       "",
       "\"450000870/嚥下,困難\",430004770/a\"\"b",
       {head, U("|嚥下,困難"), U("|a\"\"b"), U("|")}},
      {"an unquoted comma splits the keyword; its tail has no row",
       "",
       "450000870/嚥下,困難",
       {head, U("|嚥下"), U("|"), U("|")}},
      {"the heading's code is no item's row",
       "調剤行為コード",
       "調剤行為コード/x",
       {head, U("|"), U("|"), U("|")}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so marks from one case can't carry over into the next.
    StringTable table =
        Table({{"450000870", "", ""}, {"430004770", "", ""}, {"A10000110", "", ""}});
    settings::ApplySavedValues(U(c.selection), U(c.keywords), table);
    EXPECT_EQ(Choices(table), c.choices) << c.what;
  }
}

TEST(CheckSettings, FirstRowOfACodeAndLongKeywords) {
  // Two rows share a code to show that only the first of them receives the mark and the keyword.
  StringTable table = Table({{"450000870", "", ""}, {"450000870", "", ""}});
  const QString longKeyword(1200, u'あ');
  settings::ApplySavedValues(QStringLiteral("450000870"),
                             QStringLiteral("450000870/") + longKeyword, table);
  EXPECT_EQ(table.Cell(settings::kMarkCol, 1), QStringLiteral("する"));
  // Of the 1200 characters given, the first 999 are kept.
  EXPECT_EQ(table.Cell(settings::kKeywordCol, 1), longKeyword.left(999));
  EXPECT_EQ(table.Cell(settings::kMarkCol, 2), QString());
  EXPECT_EQ(table.Cell(settings::kKeywordCol, 2), QString());
}

// Saving and loading must agree on the quoting: the comma and the double quote would break the
// keyword list if either side treated them differently.
TEST(CheckSettings, KeywordsSurviveASaveAndAReload) {
  const std::vector<Row> rows = {{"450000870", "する", "嚥下,困難"},
                                 {"430004770", "", "a\"b c"},
                                 {"410000110", "する", "全角　空白"},
                                 {"420000010", "", ""}};
  const settings::SavedValues values = settings::CollectValues(Table(rows));
  // The same codes with blank marks and keywords, so the result can come only from the saved
  // texts.
  StringTable reloaded = Table(
      {{"450000870", "", ""}, {"430004770", "", ""}, {"410000110", "", ""}, {"420000010", "", ""}});
  settings::ApplySavedValues(values.selection, values.keywords, reloaded);
  // The round trip is exact except for ordinary spaces, which the save removes: a"b c returns as
  // a"bc, while the full-width space survives.
  EXPECT_EQ(Choices(reloaded),
            (QStringList{QStringLiteral("チェック|キーワード"), U("する|嚥下,困難"), U("|a\"bc"),
                         U("する|全角　空白"), U("|")}));
}

// The steps share one table and build on each other, so their order matters to the expected
// values.
TEST(CheckSettings, ToggleSetAndClear) {
  StringTable table = Table({{"450000870", "  ", "kw"}, {"430004770", "する", "粉砕"}});
  settings::ToggleMark(table, 1);  // spaces only count as no mark
  settings::ToggleMark(table, 2);
  EXPECT_EQ(Choices(table),
            (QStringList{QStringLiteral("チェック|キーワード"), U("する|kw"), U("|粉砕")}));
  // An empty keyword clears the cell, and a mark on the same row would not be implied by it; row 2
  // was already unmarked by the toggle above.
  settings::SetKeyword(table, 2, u"");
  EXPECT_EQ(Choices(table)[2], U("する|"));
  // Ordinary spaces are dropped when the keyword is set, as in a save, and the trailing full-width
  // space stays.
  settings::SetKeyword(table, 1, u" 嚥 下　");
  EXPECT_EQ(Choices(table)[1], U("する|嚥下　"));
  settings::ClearAll(table);
  EXPECT_EQ(Choices(table), (QStringList{QStringLiteral("チェック|キーワード"), U("|"), U("|")}));
  // Clearing empties marks and keywords only; the codes must remain, as saved values find their
  // rows by them.
  EXPECT_EQ(table.Cell(settings::kCodeCol, 1), QStringLiteral("450000870"));
}
