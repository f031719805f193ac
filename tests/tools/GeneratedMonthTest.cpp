// A generated month read, completed and queried by the program gives what the plain rules give.
#include <gtest/gtest.h>

#include "Generator.h"
#include "PlainRules.h"
#include "QueryRows.h"
#include "checks/CommentRules.h"
#include "checks/Queries.h"
#include "claims/Assembly.h"
#include "claims/ClaimsRead.h"
#include "master/CommentFiles.h"
#include "support/TempFolder.h"
#include "support/Texts.h"
#include "tables/CommaText.h"
#include "tables/Cp932.h"
#include "tables/StringTable.h"
#include "tables/TextFile.h"

using testing_support::TempProgramFolder;

// The master's code of an act name (m.csv: field 2 the code, field 4 the quoted name).
QString CodeOf(const TempProgramFolder& folder, const QString& name) {
  for (const QString& line : tables::cp932::Decode(folder.Read(U("m.csv"))).split(U("\r\n")))
    if (line.contains(u'"' + name + u'"')) return line.section(u',', 2, 2);
  return {};
}

class GeneratedMonth : public testing::TestWithParam<bool> {};

TEST_P(GeneratedMonth, CompletionAndQueriesGiveWhatThePlainRulesGive) {
  const bool olderLayout = GetParam();
  TempProgramFolder folder;
  gen_month::Options options;
  options.olderLayout = olderLayout;
  options.outDir = folder.Path();
  options.receipts = 3000;
  options.files = 2;
  options.seed = 11;
  options.masterRows = 150;
  options.codesFile = true;
  gen_month::GenerateResult generated;
  ASSERT_EQ(gen_month::GenerateMonth(options, generated), QString());

  // Read both files as the claims panel does, then complete.
  const QString extract = folder.PathOf(U("RECEIPTY_read.dat"));
  tables::CreateEmptyFile(extract, tables::FileMode::Private);
  claims::ReadState state;
  const claims::LoadingFiles loading = {extract, folder.PathOf(U("RECEIPTY_files.txt")),
                                        folder.PathOf(U("RECEIPTY_reading.txt"))};
  for (const QString& name : {U("RECEIPTY1.CYO"), U("RECEIPTY2.CYO")}) {
    claims::FileRead read;
    ASSERT_EQ(claims::ReadClaimsFile(folder.PathOf(name), loading, state, read),
              claims::ReadOutcome::Read);
  }
  EXPECT_EQ(state.receiptCounter, 3001);  // one of KI records alone
  // The month's comment files read as the program reads them, every line readable.
  const master::CommentFile comments =
      master::ReadCommentFile(folder.PathOf(U("c_sample.csv")));
  const master::CommentFile relations =
      master::ReadCommentFile(folder.PathOf(U("ck_sample.csv")));
  EXPECT_TRUE(comments.unreadable.empty());
  EXPECT_TRUE(relations.unreadable.empty());
  EXPECT_EQ(relations.leftOut, 1);
  const claims::CommentTexts texts = master::CommentTexts(comments.table);
  tables::StringTable table;
  table.Reset(0, 0, claims::kReceiptColumns, 1);
  table.SetRowCommaText(0, claims::ReceiptTableHeader());
  claims::BuildReceiptTable(extract, table, state.receiptCounter, {}, texts);

  tables::StringTable plain;
  oracle::Complete(extract, plain, texts);
  ASSERT_EQ(table.RowCount(), 3002);
  ASSERT_EQ(plain.RowCount(), 3002);
  for (int r = 0; r < table.RowCount(); ++r) ASSERT_EQ(table.Row(r), plain.Row(r)) << r;

  // The saved table reads back as it was, empty cells as a single space.
  const QString saved = folder.PathOf(U("RECEIPTY.dat"));
  tables::SaveTable(table, 0, true, saved);
  tables::StringTable restored;
  tables::LoadTable(restored, saved);
  ASSERT_EQ(restored.RowCount(), table.RowCount());
  for (int r = 0; r < table.RowCount(); ++r)
    for (int c = 0; c < claims::kReceiptColumns; ++c)
      ASSERT_EQ(restored.Cell(c, r),
                table.Cell(c, r).isEmpty() ? U(" ") : table.Cell(c, r).toString())
          << c << "," << r;

  // The checked additions of the month with their keywords, and some more codes.
  QStringList codes;
  QStringList pairs;
  for (const QString& line :
       tables::cp932::Decode(folder.Read(U("codes.txt"))).split(U("\r\n"), Qt::SkipEmptyParts)) {
    codes << line.left(9);
    pairs << line;
  }
  ASSERT_GE(codes.size(), 5);
  const QString keywordList = tables::JoinCommaText(pairs);
  const QStringList more =
      codes + QStringList{U("411010000"), U("451010000"), U("4310"), U("05:4")};
  for (const tables::StringTable* t : {&table, &restored}) {
    for (const QStringList& ticked : {codes, more, codes.mid(0, 2)}) {
      const std::vector<int> extracted = query_rows::ExtractByAddition(*t, ticked);
      EXPECT_EQ(extracted, oracle::ExtractByAddition(*t, ticked));
      EXPECT_FALSE(extracted.empty());
      const std::vector<int> failing = query_rows::CheckSummaries(*t, ticked, keywordList);
      EXPECT_EQ(failing, oracle::CheckSummaries(*t, ticked, keywordList));
      EXPECT_FALSE(failing.empty());
      EXPECT_LT(failing.size(), extracted.size());
    }
    for (const QString& search : {U("一包化"), U("粉 砕"), U("残薬")}) {
      EXPECT_EQ(query_rows::SearchSummaries(*t, search), oracle::SearchSummaries(*t, search))
          << search.toStdString();
    }
    EXPECT_FALSE(query_rows::SearchSummaries(*t, U("一包化")).empty());
    // The required comments: some receipts miss one, most do not.
    checks::CommentRules rules(relations.table);
    const std::vector<int> missing = query_rows::CheckRequiredComments(*t, rules);
    EXPECT_EQ(missing, oracle::CheckRequiredComments(*t, relations.table));
    EXPECT_GT(missing.size(), 10u);
    EXPECT_LT(missing.size(), 600u);
    // A comment recorded by its code alone is found by its text.
    EXPECT_FALSE(query_rows::SearchSummaries(*t, U("処方箋受付時刻（時間外加算）")).empty());
  }

  // The acts whose place today's layout moved are found where it puts them: 調剤管理料 in
  // column 6, 外来服薬支援料２ and 調剤管理料's time addition in column 7, the fifth basic-fee
  // addition in column 11.
  for (const auto& [name, column] :
       {std::pair{U("調剤管理料（内服薬）"), olderLayout ? 9 : 6}, {U("外来服薬支援料２"), olderLayout ? 9 : 7},
        {U("時間外加算（調剤管理料）"), 7}, {U("在宅薬学総合体制加算１"), 11}}) {
    SCOPED_TRACE(name.toStdString());
    const QString code = CodeOf(folder, name);
    ASSERT_EQ(code.size(), 9);
    if (olderLayout && name == U("時間外加算（調剤管理料）")) {
      EXPECT_TRUE(query_rows::ExtractByAddition(table, {code}).empty());
      continue;
    }
    const std::vector<int> rows = query_rows::ExtractByAddition(table, {code});
    ASSERT_FALSE(rows.empty());
    for (int row : rows) EXPECT_TRUE(table.Cell(column, row).contains(code)) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GeneratedMonth, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& layout) {
                           return layout.param ? "OlderLayout" : "TodaysLayout";
                         });
