// The check page's logic: addition items, the three queries, the patient list and the detail.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

#include "PlainRules.h"
#include "QueryRows.h"
#include "checks/AdditionList.h"
#include "checks/Detail.h"
#include "checks/Queries.h"
#include "support/Texts.h"
#include "tables/AppError.h"
#include "tables/StringTable.h"

using namespace Qt::StringLiterals;

namespace {

// A master table: header, then code and name rows.
tables::StringTable Master(const std::vector<std::pair<QString, QString>>& rows) {
  tables::StringTable master;
  // One row more than the additions, because row 0 is the heading. The nine columns match the nine
  // heading names set next. Only code and name get values, so a test that needs a keyword passes
  // it as a separate list.
  master.Reset(0, 0, 9, static_cast<int>(rows.size()) + 1);
  master.SetRowCommaText(0,
                         u"調剤行為コード,調剤行為名,行為名カナ,基本点数,調剤行為種類１,"
                         u"調剤行為種類２,上限回数レセ,上限回数受付,キーワード");
  // Addition i goes to row i + 1, below the heading.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    master.SetCell(0, i + 1, rows[i].first);
    master.SetCell(1, i + 1, rows[i].second);
  }
  return master;
}

// The order matters: 411010000 stands last although it is the smallest code, so a list in master
// order can be told from a sorted one. Adding or moving a row changes the expected lists of the
// tests below.
const tables::StringTable kMaster = Master({{u"421000010"_s, u"調剤料"_s},
                                            {u"431010000"_s, u"一包化加算"_s},
                                            {u"431020000"_s, u"麻薬加算"_s},
                                            {u"451190000"_s, u"服薬支援"_s},
                                            {u"411010000"_s, u"調剤基本料１"_s}});

// One receipt: name, birth date, institution, day list, the six day-group cells, summary.
struct Receipt {
  QString name = u"患者"_s;
  // One era digit, then year, month and day in two digits each: 3450101 is shown as S45.01.01 in
  // the patient list.
  QString birth = u"3450101"_s;
  QString institution;
  QString days;
  // Six empty strings, one for each of the table columns 6 to 11. A filled cell has the form
  // day:code,code with "|" between day groups, as in 05:421000010|19:421000010.
  QStringList codes = QStringList(6);
  // "|" separates the lines of a summary.
  QString summary;
};

tables::StringTable Receipts(const std::vector<Receipt>& receipts) {
  tables::StringTable table;
  table.Reset(0, 0, 13, static_cast<int>(receipts.size()) + 1);
  table.SetRowCommaText(0,
                        u"レセプト番号,調剤年月,患者名,生年月日,医療機関,調剤日,調剤料,"
                        u"調剤料加算,調剤基本料,薬学管理料,摘要薬学管理料,調剤基本料加算,"
                        u"レセ摘要");
  for (int i = 0; i < static_cast<int>(receipts.size()); ++i) {
    const Receipt& r = receipts[i];
    const int row = i + 1;
    // The receipt number equals the table row, so the first receipt is number 1 in row 1. The
    // queries return these same row numbers. Column 1, the month, stays empty.
    table.SetCell(0, row, QString::number(row));
    table.SetCell(2, row, r.name);
    table.SetCell(3, row, r.birth);
    table.SetCell(4, row, r.institution);
    table.SetCell(5, row, r.days);
    // value(c) gives an empty string past the end of the list, so a test may replace the six cells
    // with a shorter list, as the match cases do.
    for (int c = 0; c < 6; ++c) table.SetCell(6 + c, row, r.codes.value(c));
    table.SetCell(12, row, r.summary);
  }
  return table;
}

// A receipt whose 調剤料加算 cell holds the codes on day 05.
Receipt WithAdditions(const QString& codes, const QString& summary) {
  Receipt r;
  r.days = u"05"_s;
  // Index 1 is table column 7. The codes 431010000,431020000 become the cell
  // 05:431010000,431020000, a single day group.
  r.codes[1] = u"05:"_s + codes;
  r.summary = summary;
  return r;
}

TEST(AdditionItemTextTest, CodeFullWidthSpaceNameSpaceAndKeywordPart) {
  // The space after the name is there with or without a keyword. A keyword adds a second space and
  // the brackets, which is why the plain item in the next check still ends in a space.
  EXPECT_EQ(checks::AdditionItemText(u"431010000"_s, u"一包化加算"_s, u"一包化"_s),
            u"431010000　一包化加算  【一包化】"_s);
  EXPECT_EQ(checks::AdditionItemText(u"431020000"_s, u"麻薬加算"_s, {}), u"431020000　麻薬加算 "_s);
  // The code is recovered from the item's text alone, so the item format and TickedCodes have to
  // change together. A text without the full-width space comes back whole.
  EXPECT_EQ(checks::TickedCodes({u"431010000　一包化加算  【一包化】"_s, u"abc"_s}),
            (QStringList{u"431010000"_s, u"abc"_s}));
}

TEST(AdditionListTest, SelectedListHoldsMarkedCodesInSavedOrderThenKeywordOnlyCodes) {
  // Marked with keyword, marked without, unmarked with keyword; the saved order is not the
  // master's.
  const QStringList items = checks::SelectedAdditionItems(
      u"431020000,431010000"_s, u"431010000/一包化,451190000/支援"_s, kMaster);
  // 431020000 comes first because the saved list has it first, though the master has it second.
  // 451190000 is not marked and is there only for its keyword, so it follows the marked codes.
  EXPECT_EQ(items, (QStringList{u"431020000　麻薬加算 "_s, u"431010000　一包化加算  【一包化】"_s,
                                u"451190000　服薬支援  【支援】"_s}));
}

TEST(AdditionListTest, SelectedListLeavesOutCodesTheMasterLacks) {
  // A code no longer in the master, and the second half of a keyword that held a comma.
  const QStringList items = checks::SelectedAdditionItems(
      u"499999999,431010000"_s, u"431010000/一包,化,421000010/調剤"_s, kMaster);
  // The keyword list is split at its commas into 431010000/一包, 化 and 421000010/調剤. The piece 化
  // matches no master code and drops out, which leaves the first keyword cut to 一包. 499999999
  // drops out in the same way.
  EXPECT_EQ(items,
            (QStringList{u"431010000　一包化加算  【一包】"_s, u"421000010　調剤料  【調剤】"_s}));
}

TEST(AdditionListTest, SelectedListIsEmptyWithoutSettings) {
  EXPECT_TRUE(checks::SelectedAdditionItems({}, {}, kMaster).isEmpty());
}

TEST(AdditionListTest, SelectedListTakesTheMastersCodeWhateverTheCase) {
  const tables::StringTable master = Master({{u"43101000A"_s, u"加算Ａ"_s}});
  // The saved code ends in a small a, the master's in a capital A. The item carries the master's
  // spelling, which matters because the queries compare codes exactly.
  EXPECT_EQ(checks::SelectedAdditionItems(u"43101000a"_s, {}, master),
            QStringList{u"43101000A　加算Ａ "_s});
}

TEST(AdditionListTest, AllListHasOneItemPerMasterRowWithItsKeyword) {
  // The order is the master's, not the keyword list's, which names 451190000 first here.
  EXPECT_EQ(checks::AllAdditionItems(u"451190000/支援,431010000/一包化"_s, kMaster),
            (QStringList{u"421000010　調剤料 "_s, u"431010000　一包化加算  【一包化】"_s,
                         u"431020000　麻薬加算 "_s, u"451190000　服薬支援  【支援】"_s,
                         u"411010000　調剤基本料１ "_s}));
  // A keyword list of spaces alone does not shorten the list: all five master rows are still
  // there.
  EXPECT_EQ(checks::AllAdditionItems(u"   "_s, kMaster).size(), 5);
}

TEST(QueryTest, AdditionAndSummaryTexts) {
  Receipt r;
  r.codes = QStringList{u"05:A"_s, {}, u"05:K"_s, {}, {}, {}};
  r.summary = u"摘要 一|　二 "_s;
  const tables::StringTable table = Receipts({r});
  // Six cells give five separators, and empty cells keep theirs: 05:A, nothing, 05:K and three
  // empty cells become 05:A//05:K///.
  EXPECT_EQ(oracle::AdditionText(table, 1), u"05:A//05:K///"_s);
  // Only ASCII spaces are removed. The full-width space and the line separator "|" stay.
  EXPECT_EQ(oracle::SummaryText(table, 1), u"摘要一|　二"_s);
}

TEST(QueryTest, ExtractionListsEachMatchingReceiptOnceInReceiptOrder) {
  const tables::StringTable table = Receipts({
      WithAdditions(u"431010000,431020000"_s, {}),  // two ticked additions
      WithAdditions(u"421000010"_s, {}),
      WithAdditions(u"431020000"_s, {}),
  });
  std::vector<int> progress;
  // The results are table rows counted from 1. Receipt 1 carries both ticked codes and is still
  // listed once.
  EXPECT_EQ(query_rows::ExtractByAddition(table, {u"431010000"_s, u"431020000"_s},
                                      [&progress](int row) { progress.push_back(row); }),
            (std::vector<int>{1, 3}));
  // Progress is reported for row 2 as well, although it does not match: it counts rows examined,
  // not rows found.
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  // An empty code (a ticked item of no text) is never contained.
  EXPECT_TRUE(query_rows::ExtractByAddition(table, {QString()}).empty());
  // Codes are compared exactly.
  EXPECT_TRUE(
      query_rows::ExtractByAddition(Receipts({WithAdditions(u"43101000a"_s, {})}), {u"43101000A"_s})
          .empty());
}

// Cells left out at the end of a case count as empty. The name in the first field is printed when
// a check fails.
struct MatchCase {
  const char* what;
  QStringList cells;  // columns 6 to 11
  QString code;
  bool carried;
};

// A code is carried when it occurs anywhere in the six cells joined with "/".
TEST(QueryTest, ACodeIsCarriedWhereverItOccursInTheJoinedCells) {
  const MatchCase cases[] = {
      {"whole code", {u"05:421000010"_s, u"05:431010000,431020000"_s}, u"431020000"_s, true},
      {"code in a later cell", {{}, {}, {}, {}, {}, u"19:441050000"_s}, u"441050000"_s, true},
      {"part of a code", {u"05:431010000"_s}, u"1010"_s, true},
      {"code ending a longer run", {u"05:1431010000"_s}, u"431010000"_s, true},
      {"code inside a longer run", {u"05:14310100002,5"_s}, u"431010000"_s, true},
      {"code cut by a letter", {u"05:4310a10000"_s}, u"431010000"_s, false},
      {"day and code", {u"05:431010000|19:431020000"_s}, u"19:4310"_s, true},
      {"across two groups", {u"05:431010000|19:431020000"_s}, u"0|19"_s, true},
      {"across two cells", {u"05:A"_s, u"05:B"_s}, u"A/05"_s, true},
      {"across empty cells", {u"05:A"_s, {}, {}, u"07:B"_s}, u"A///07"_s, true},
      {"separator alone", {u"05:A"_s, u"05:B"_s}, u"/"_s, true},
      {"absent", {u"05:431010000"_s}, u"431010001"_s, false},
      {"letter case", {u"05:43101000a"_s}, u"43101000A"_s, false},
      {"longer than the run", {u"05:4310"_s}, u"43101"_s, false},
      {"across cells, absent", {u"05:A"_s, u"05:B"_s}, u"A/06"_s, false},
      {"empty code", {u"05:A"_s}, QString(), false},
  };
  for (const MatchCase& c : cases) {
    Receipt r;
    r.codes = c.cells;
    const tables::StringTable table = Receipts({r});
    // 999999999 is in none of the cases, so the outcome rests on the case's own code while the
    // query still has to handle a list of two.
    const bool extracted = !query_rows::ExtractByAddition(table, {u"999999999"_s, c.code}).empty();
    EXPECT_EQ(extracted, c.carried) << c.what;
    // QString::contains is true for an empty text, so the empty code has to be excluded by hand to
    // match the rule that it is never carried.
    EXPECT_EQ(oracle::AdditionText(table, 1).contains(c.code) && !c.code.isEmpty(), c.carried)
        << c.what;
    // The summary check sees the same codes: an empty summary lists a carried code.
    EXPECT_EQ(!query_rows::CheckSummaries(table, {c.code, u"4"_s}, {}).empty(),
              c.carried || oracle::AdditionText(table, 1).contains(u'4'))
        << c.what;
  }
}

// Receipts made up from a fixed seed: up to four day groups a cell, codes whole, glued to
// other text or cut short, summaries with and without keywords and spaces.
tables::StringTable MadeUpReceipts(int count) {
  // A linear congruential generator. The unsigned arithmetic wraps at 32 bits, which is well
  // defined. The low bits of such a generator repeat quickly, so next drops eight of them before
  // taking the remainder, giving 0 to n - 1. n must not be zero.
  quint32 seed = 20240501;
  auto next = [&seed](quint32 n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Some entries contain another code: X431010000 and 4510100001 carry 431010000 and 451010000 as
  // parts. 43101000 is one digit short and does not carry 431010000.
  const QStringList codes{u"431010000"_s, u"431020000"_s,  u"451010000"_s, u"411010000"_s,
                          u"421060000"_s, u"X431010000"_s, u"43101000"_s,  u"4510100001"_s,
                          u"441050000"_s, u"441070000"_s,  u"421010000"_s, u"451050020"_s,
                          u"441010000"_s, u"421050000"_s,  u"411080000"_s, u"451060000"_s};
  // The text of one space counts as empty once spaces are removed, and 一 包化を実施 then contains the
  // keyword 一包化.
  const QStringList summaries{{},       u" "_s, u"一包化"_s, u"一 包化を実施"_s, u"麻薬|残薬"_s,
                              u"粉砕"_s};
  std::vector<Receipt> receipts(static_cast<size_t>(count));
  for (Receipt& r : receipts) {
    for (QString& cell : r.codes) {
      // About two cells in three stay empty, so runs of "/" are common in the joined text.
      if (next(3) != 0) continue;
      // The product is 0 whenever either draw is 0, so one group is the usual result; the largest
      // is 1 + 1 * 3 = 4 groups.
      const int groups = 1 + static_cast<int>(next(2) * next(4));
      for (int g = 0; g < groups; ++g) {
        if (g > 0) cell += u'|';
        // Days run from 10 to 29, always two digits, and may repeat within a cell.
        cell += QString::number(10 + next(20)) + u':';
        const int n = 1 + static_cast<int>(next(3));
        for (int i = 0; i < n; ++i) {
          if (i > 0) cell += u',';
          cell += codes[next(codes.size())];
        }
      }
    }
    r.summary = summaries[next(summaries.size())];
  }
  return Receipts(receipts);
}

// The queries against their plain definitions: a code is carried when it occurs in the
// addition text; a summary fails a carried code that has a keyword when it lacks the keyword,
// and one without when it is empty once spaces are removed.
TEST(QueryTest, QueriesAgreeWithTheAdditionAndSummaryTexts) {
  // A few hundred receipts, and enough for a big month's way through the rows.
  for (const int count : {400, 20000}) {
    const tables::StringTable table = MadeUpReceipts(count);
    // The same pairs are held twice, as the text the queries parse and as the map the plain
    // definition looks up. A change to one needs the same change to the other.
    const QString keywordList = u"431010000/一包化,451010000/麻薬"_s;
    const std::map<QString, QString> keywords{{u"431010000"_s, u"一包化"_s},
                                              {u"451010000"_s, u"麻薬"_s}};
    // Besides whole codes, the lists tick a code twice, parts of codes, texts that reach over a
    // separator between groups, codes or cells, and empty codes, alone and among others.
    const std::vector<QStringList> tickedLists{
        {u"431010000"_s},
        {u"451010000"_s, u"431010000"_s, u"451010000"_s},
        {u"411010000"_s, u"421060000"_s},
        {u"1010"_s, u"X4"_s},
        {u"0000|"_s, u"0,4"_s},
        {u"0/"_s, QString(), u"99"_s},
        {u"000010"_s, u"4510100001"_s},
        {QString()},
    };
    for (const QStringList& ticked : tickedLists) {
      std::vector<int> extracted;
      std::vector<int> failing;
      for (int row = 1; row < table.RowCount(); ++row) {
        const QString additions = oracle::AdditionText(table, row);
        const QString summary = oracle::SummaryText(table, row);
        bool carries = false;
        bool fails = false;
        for (const QString& code : ticked) {
          // Without the first test an empty code would count as carried by every receipt, since
          // contains is true for an empty text.
          if (code.isEmpty() || !additions.contains(code)) continue;
          carries = true;
          // The keyword is looked up by the ticked text itself. The part 1010 therefore has no
          // keyword, even where it was found inside 431010000, and fails only on an empty summary.
          const auto keyword = keywords.find(code);
          // One failing code is enough. With 451010000 and 431010000 both carried and the summary
          // 一包化, the second passes, but the first lacks 麻薬, so the receipt is listed.
          fails = fails || (keyword == keywords.end() ? summary.isEmpty()
                                                      : !summary.contains(keyword->second));
        }
        if (carries) extracted.push_back(row);
        if (fails) failing.push_back(row);
      }
      const std::string what = ticked.join(u' ').toStdString() + " of " + std::to_string(count);
      std::vector<int> progress;
      const auto report = [&progress](int row) { progress.push_back(row); };
      // The query and its plain counterpart in oracle are each held against the rows worked out
      // above, so a difference shows which of the two went astray.
      EXPECT_EQ(query_rows::ExtractByAddition(table, ticked, report), extracted) << what;
      EXPECT_EQ(oracle::ExtractByAddition(table, ticked), extracted) << what;
      EXPECT_EQ(oracle::CheckSummaries(table, ticked, keywordList), failing) << what;
      EXPECT_EQ(int(progress.size()), count) << what;
      // Both queries report into this same vector; without the clear the second count would be
      // doubled.
      progress.clear();
      EXPECT_EQ(query_rows::CheckSummaries(table, ticked, keywordList, report), failing) << what;
      // Every row is reported once, in order.
      EXPECT_EQ(int(progress.size()), count) << what;
      // Sorted and without equal neighbours means strictly rising, so together with the count no
      // row is reported twice.
      EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << what;
      EXPECT_TRUE(std::adjacent_find(progress.begin(), progress.end()) == progress.end()) << what;
    }
  }
}

TEST(QueryTest, SummaryCheckWithRepeatedAndPartialCodes) {
  // Receipt 1 has the keyword in its summary, receipt 2 has no summary.
  const tables::StringTable table = Receipts({WithAdditions(u"431010000,431020000"_s, u"一包化"_s),
                                              WithAdditions(u"431010000,431020000"_s, {})});
  const QString keywords = u"431010000/一包化"_s;
  // The code is ticked twice, yet receipt 2 is listed once. Receipt 1 passes because its summary
  // holds the keyword.
  EXPECT_EQ(query_rows::CheckSummaries(table, {u"431010000"_s, u"431010000"_s}, keywords),
            std::vector<int>{2});
  // A code holding a separator, and a part of a code (never with a keyword of its own).
  EXPECT_EQ(query_rows::CheckSummaries(table, {u"0000,4310"_s}, keywords), std::vector<int>{2});
  EXPECT_EQ(query_rows::CheckSummaries(table, {u"3101"_s}, keywords), std::vector<int>{2});
}

// Each case makes a table of one receipt, so the expected result is simply whether the query
// returns a row.
struct SummaryCase {
  const char* what;
  QString additions;  // codes on the receipt
  QStringList ticked;
  QString keywords;  // the keyword list
  QString summary;
  bool listed;
};

TEST(QueryTest, SummaryCheckRules) {
  const QString a = u"431010000"_s;
  const QString b = u"431020000"_s;
  const QString both = a + u',' + b;
  // A carried code with a keyword needs that keyword in the summary; one without needs only a
  // summary that is not empty. Every carried ticked code must pass. A keyword for a code that the
  // receipt lacks is ignored, and of two pairs for one code the later counts: 粉砕 gives way to 一包化.
  const SummaryCase cases[] = {
      {"keyword present", a, {a}, u"431010000/一包化"_s, u"一包化を実施"_s, false},
      {"keyword broken by ASCII spaces", a, {a}, u"431010000/一包化"_s, u"一 包 化"_s, false},
      {"keyword lacking", a, {a}, u"431010000/一包化"_s, u"粉砕"_s, true},
      {"keyword set, summary empty", a, {a}, u"431010000/一包化"_s, {}, true},
      {"no keyword, summary not empty", a, {a}, {}, u"何か"_s, false},
      {"no keyword, summary empty", a, {a}, {}, {}, true},
      {"summary of ASCII spaces only", a, {a}, {}, u"   "_s, true},
      {"full-width space is not empty", a, {a}, {}, u"　"_s, false},
      {"A with keyword present, B without, summary not empty",
       both,
       {a, b},
       u"431010000/一包化"_s,
       u"一包化"_s,
       false},
      {"A with keyword, B without, summary empty", both, {a, b}, u"431010000/一包化"_s, {}, true},
      {"A and B with keywords, only A's present",
       both,
       {a, b},
       u"431010000/一包化,431020000/麻薬"_s,
       u"一包化"_s,
       true},
      {"keyword of an absent addition", a, {a, b}, u"431020000/麻薬"_s, u"一包化"_s, false},
      {"later pair of a code wins",
       a,
       {a},
       u"431010000/粉砕,431010000/一包化"_s,
       u"一包化"_s,
       false},
      {"keyword across two summary lines", a, {a}, u"431010000/一包|化"_s, u"一包|化"_s, false},
      {"keyword compared case-sensitively", a, {a}, u"431010000/abc"_s, u"ABC"_s, true},
      {"ticked addition not on the receipt", a, {b}, {}, {}, false},
  };
  for (const SummaryCase& c : cases) {
    const tables::StringTable table = Receipts({WithAdditions(c.additions, c.summary)});
    const std::vector<int> rows = query_rows::CheckSummaries(table, c.ticked, c.keywords);
    EXPECT_EQ(!rows.empty(), c.listed) << c.what;
  }
}

TEST(QueryTest, SummaryCheckListsMatchingReceiptsInOrder) {
  const tables::StringTable table = Receipts({
      WithAdditions(u"431010000"_s, u"一包化"_s),
      WithAdditions(u"431010000,431020000"_s, {}),
      WithAdditions(u"421000010"_s, {}),
      WithAdditions(u"431020000"_s, {}),
  });
  // Receipt 1 has its keyword and receipt 3 carries neither code. Receipt 2 lacks the keyword, and
  // receipt 4 carries a code without a keyword but has an empty summary.
  EXPECT_EQ(query_rows::CheckSummaries(table, {u"431010000"_s, u"431020000"_s}, u"431010000/一包化"_s),
            (std::vector<int>{2, 4}));
}

TEST(QueryTest, TextSearchRemovesSpacesOnBothSides) {
  Receipt spaced;
  spaced.summary = u"粉砕 のため|一包化"_s;
  Receipt plain;
  plain.summary = u"粉砕のため"_s;
  Receipt other;
  other.summary = u"粉　砕のため"_s;  // a full-width space stays
  const tables::StringTable table = Receipts({spaced, other, plain});
  // Both texts lose their ASCII spaces, so the search for 粉砕の finds receipts 1 and 3. Receipt 2
  // has a full-width space inside the word and stays out.
  EXPECT_EQ(query_rows::SearchSummaries(table, u"粉砕 の"_s), (std::vector<int>{1, 3}));
  // The line separator is part of the searched text, so a search can reach from one summary line
  // into the next.
  EXPECT_EQ(query_rows::SearchSummaries(table, u"ため|一包"_s), (std::vector<int>{1}));
  // A search of spaces alone is empty after their removal and finds nothing, rather than every
  // receipt.
  EXPECT_TRUE(query_rows::SearchSummaries(table, u"  "_s).empty());
  EXPECT_TRUE(query_rows::SearchSummaries(table, u"錠剤"_s).empty());
}

namespace {
// A patient-list row's texts, as many as the list's columns.
QStringList RowOf(const checks::PatientList& patients, int row) {
  QStringList cells;
  // The length of the result follows the column count, so comparing a row also checks whether the
  // list is in its blank two-column or its filled three-column form.
  for (int col = 0; col < patients.ColCount(); ++col) cells << patients.Cell(col, row);
  return cells;
}
}  // namespace

TEST(PatientListTest, OneRowPerReceiptWithLetterBirthDateAndHiddenRowNumber) {
  Receipt a;
  a.name = u"患者Ａ"_s;
  a.birth = u"3450101"_s;
  Receipt b;
  b.name = u"患者Ｂ"_s;
  b.birth = u"4020304"_s;
  const tables::StringTable receipts = Receipts({a, b, a});
  checks::PatientList patients(receipts);
  // Blank before any query: two rows by two columns, no row numbers.
  EXPECT_EQ(patients.ColCount(), 2);
  EXPECT_EQ(patients.RowCount(), 2);
  EXPECT_EQ(RowOf(patients, 0), (QStringList{QString(), QString()}));
  // 0 stands for no receipt. It cannot be mistaken for one, because row 0 of the receipt table is
  // the heading.
  EXPECT_EQ(patients.ReceiptRow(1), 0);

  query_rows::FillPatientList(patients, {1, 3});
  EXPECT_EQ(patients.ColCount(), 3);
  EXPECT_EQ(patients.RowCount(), 3);
  EXPECT_EQ(RowOf(patients, 0), (QStringList{u"患者名"_s, u"生年月日"_s, QString()}));
  EXPECT_EQ(RowOf(patients, 1), (QStringList{u"患者Ａ"_s, u"S45.01.01"_s, u"1"_s}));
  // Both listed receipts have the same name and birth date. Only the number in the third column
  // tells them apart, so the way back to a receipt must go through it.
  EXPECT_EQ(RowOf(patients, 2), (QStringList{u"患者Ａ"_s, u"S45.01.01"_s, u"3"_s}));
  EXPECT_EQ(patients.ReceiptRow(2), 3);
  EXPECT_EQ(patients.ReceiptRow(0), 0);
  // The list has rows 0 to 2, so row 3 is just past its end. It gives 0, and Cell gives an empty
  // text outside the list, instead of failing.
  EXPECT_EQ(patients.ReceiptRow(3), 0);
  EXPECT_EQ(patients.Cell(3, 1), QString());
  EXPECT_EQ(patients.Cell(0, 3), QString());

  // No rows: the list stays as it was.
  query_rows::FillPatientList(patients, {});
  EXPECT_EQ(patients.RowCount(), 3);
  EXPECT_EQ(RowOf(patients, 2), (QStringList{u"患者Ａ"_s, u"S45.01.01"_s, u"3"_s}));

  // A new list replaces the old one whole; emptied, the list is blank again.
  query_rows::FillPatientList(patients, {2});
  EXPECT_EQ(patients.RowCount(), 2);
  EXPECT_EQ(RowOf(patients, 1), (QStringList{u"患者Ｂ"_s, u"H02.03.04"_s, u"2"_s}));
  patients.Clear();
  EXPECT_EQ(patients.RowCount(), 2);
  EXPECT_EQ(RowOf(patients, 1), (QStringList{QString(), QString()}));
  EXPECT_EQ(patients.ReceiptRow(1), 0);

  // A birth date that is not a date stops the fill with the conversion error.
  Receipt bad;
  bad.birth = u"X"_s;
  const tables::StringTable badReceipts = Receipts({bad});
  checks::PatientList badList(badReceipts);
  EXPECT_THROW(query_rows::FillPatientList(badList, {1}), tables::AppError);
}

TEST(PatientListTest, LongListsAndAFailureAnywhereInThem) {
  // Every other receipt is listed: a short list, and one long enough to be filled in halves.
  std::vector<Receipt> receipts(20000);
  // Numbered names make a row filled into the wrong place visible. The birth date changes with i %
  // 3, out of step with the every-other-row listing, so that a shifted date shows too.
  for (size_t i = 0; i < receipts.size(); ++i) {
    receipts[i].name = u"患者"_s + QString::number(i + 1);
    receipts[i].birth = i % 3 ? u"3450101"_s : u"4020304"_s;
  }
  const auto expectRow = [](const checks::PatientList& patients, int k, int row) {
    // Receipt row r was made from index r - 1, hence the subtraction before the remainder.
    EXPECT_EQ(RowOf(patients, k),
              (QStringList{u"患者"_s + QString::number(row),
                           (row - 1) % 3 ? u"S45.01.01"_s : u"H02.03.04"_s, QString::number(row)}))
        << k;
  };
  struct Case {
    int listed;
    int failing;  // the place in the list of a receipt without a date; 0 for none
  };
  // In the list of 10000 one failure lies in each half, at 1500 and at 7500.
  for (const Case& c :
       {Case{1400, 0}, Case{2000, 1500}, Case{10000, 0}, Case{10000, 1500}, Case{10000, 7500}}) {
    std::vector<Receipt> made = receipts;
    // Place k of the list holds receipt row 2k - 1, which is index 2k - 2 here. For a failure at
    // 1500 that is row 2999, index 2998.
    if (c.failing > 0) made[size_t(2 * c.failing - 2)].birth = u"?"_s;
    const tables::StringTable table = Receipts(made);
    std::vector<int> rows;
    for (int k = 0; k < c.listed; ++k) rows.push_back(1 + 2 * k);
    checks::PatientList patients(table);
    if (c.failing == 0) {
      query_rows::FillPatientList(patients, rows);
    } else {
      // The rows before the failing one stay, and its name; none after it is filled.
      EXPECT_THROW(query_rows::FillPatientList(patients, rows), tables::AppError);
    }
    // The list has its full length even after a failure; the rows not reached are there but blank.
    ASSERT_EQ(patients.RowCount(), c.listed + 1);
    const int filled = c.failing > 0 ? c.failing - 1 : c.listed;
    for (int k = 1; k <= filled; ++k) expectRow(patients, k, rows[size_t(k - 1)]);
    EXPECT_EQ(patients.ReceiptRow(filled), rows[size_t(filled - 1)]);
    if (c.failing == 0) continue;
    // The name is in place before the birth date is converted, so the failing row keeps the name
    // and has neither a date nor a receipt number.
    EXPECT_EQ(RowOf(patients, c.failing),
              (QStringList{u"患者"_s + QString::number(2 * c.failing - 1), QString(), QString()}));
    // Neither the failing row nor a row after it points at a receipt.
    EXPECT_EQ(patients.ReceiptRow(c.failing), 0);
    EXPECT_EQ(patients.ReceiptRow(c.listed), 0);
    // With 10000 listed and the failure at 1500, this covers rows 1501 to 10000, so nothing from
    // the second half may remain filled either.
    for (int k = c.failing + 1; k <= c.listed; ++k)
      EXPECT_EQ(RowOf(patients, k), (QStringList{QString(), QString(), QString()})) << k;
  }
}

TEST(DetailTest, HeadingAndPanes) {
  Receipt listed;
  listed.name = u"患者Ａ"_s;
  listed.birth = u"3450101"_s;
  const tables::StringTable listedReceipts = Receipts({Receipt(), listed});
  checks::PatientList patients(listedReceipts);
  // The listed patient is receipt 2 but stands in list row 1. PatientHeading takes the list row.
  query_rows::FillPatientList(patients, {2});
  EXPECT_EQ(checks::PatientHeading(patients, 1), u"患者Ａ (S45.01.01)"_s);

  Receipt r;
  r.days = u"05, 19"_s;
  r.summary = u"摘要 一|摘要二||三"_s;
  const tables::StringTable receipts = Receipts({r});
  EXPECT_EQ(checks::ReceiptDays(receipts, 1), (QStringList{u"05"_s, u"19"_s}));
  // Each "|" becomes a line break and the empty line between two of them is kept, while ASCII
  // spaces are dropped.
  EXPECT_EQ(checks::SummaryLines(receipts, 1), u"摘要一\n摘要二\n\n三"_s);
  EXPECT_EQ(checks::DaySelection({u"05"_s, u"19"_s}, 1), QStringList{u"19"_s});
  // An index of -1, no day selected, means all days.
  EXPECT_EQ(checks::DaySelection({u"05"_s, u"19"_s}, -1), (QStringList{u"05"_s, u"19"_s}));
}

TEST(DetailTest, CodeNamesFromTheMaster) {
  EXPECT_EQ(checks::CodeName(kMaster, u"431010000"_s), u"一包化加算"_s);
  // A code the master lacks gives a fixed text instead of an empty name, so it stays visible in
  // the detail.
  EXPECT_EQ(checks::CodeName(kMaster, u"499999999"_s), u"（マスター未登録）"_s);
}

struct DetailCase {
  const char* what;
  QStringList days;
  QStringList ticked;
  bool showAll;
  QString expected;
};

TEST(DetailTest, AdditionsByCategoryAndDay) {
  // Days 05 and 19: codes in four categories, one code not in the master.
  Receipt r;
  r.days = u"05,19"_s;
  // The cell a code is stored in decides the category heading it appears under. On day 19 the
  // second cell holds 431020000 before 431010000, the reverse of the ticked list, which separates
  // stored order from ticked order.
  r.codes = QStringList{u"05:421000010|19:421000010"_s,
                        u"05:431010000,499999999|19:431020000,431010000"_s,
                        u"05:411010000|19:411010000"_s,
                        u"19:451190000"_s,
                        {},
                        {}};
  const tables::StringTable receipts = Receipts({r});
  const QStringList all{u"05"_s, u"19"_s};
  const QStringList ticked{u"431010000"_s, u"451190000"_s, u"431020000"_s};
  // The text goes by category, then by day in the order given, then by code. Ticked codes follow
  // the ticked list; with show all they follow the cell. A category without a line gets no
  // heading.
  const DetailCase cases[] = {
      {"all days, ticked codes in list order", all, ticked, false,
       u"【調剤料加算】\n"
       u"05 一包化加算 (431010000)\n"
       u"19 一包化加算 (431010000)\n"
       u"19 麻薬加算 (431020000)\n"
       u"【薬学管理料】\n"
       u"19 服薬支援 (451190000)\n"_s},
      {"one day", {u"05"_s}, ticked, false, u"【調剤料加算】\n05 一包化加算 (431010000)\n"_s},
      {"days in the order given",
       {u"19"_s, u"05"_s},
       {u"431010000"_s},
       false,
       u"【調剤料加算】\n19 一包化加算 (431010000)\n05 一包化加算 (431010000)\n"_s},
      {"show all: every code in stored order",
       {u"19"_s},
       {},
       true,
       u"【調剤料】\n19 調剤料 (421000010)\n"
       u"【調剤料加算】\n19 麻薬加算 (431020000)\n19 一包化加算 (431010000)\n"
       u"【調剤基本料】\n19 調剤基本料１ (411010000)\n"
       u"【薬学管理料】\n19 服薬支援 (451190000)\n"_s},
      {"show all: a code the master lacks",
       {u"05"_s},
       {},
       true,
       u"【調剤料】\n05 調剤料 (421000010)\n"
       u"【調剤料加算】\n05 一包化加算 (431010000)\n05 （マスター未登録） (499999999)\n"
       u"【調剤基本料】\n05 調剤基本料１ (411010000)\n"_s},
      {"nothing ticked", all, {}, false, {}},
      {"a ticked code the receipt lacks", all, {u"461020000"_s}, false, {}},
      {"a day of no codes", {u"07"_s}, {}, true, {}},
  };
  for (const DetailCase& c : cases)
    EXPECT_EQ(checks::DetailText(receipts, 1, c.days, c.ticked, c.showAll, kMaster), c.expected)
        << c.what;
}

TEST(DetailTest, ASecondGroupOfTheSameDayReplacesTheFirstAndSpacesAreDropped) {
  Receipt r;
  r.codes[1] = u"05:431010000|05:431020000, 421000010"_s;
  const tables::StringTable receipts = Receipts({r});
  // The later group for day 05 wins, so 431010000 is gone. 421000010 is found in the master
  // despite the space before it, and appears under 調剤料加算 because it was stored in that cell.
  EXPECT_EQ(checks::DetailText(receipts, 1, {u"05"_s}, {}, true, kMaster),
            u"【調剤料加算】\n05 麻薬加算 (431020000)\n05 調剤料 (421000010)\n"_s);
}

TEST(DetailTest, EmptyReceiptGivesNothing) {
  Receipt r;
  r.summary = u"摘要"_s;
  // Without days there is nothing to go through, even with show all set. The summary is not part
  // of this text.
  EXPECT_TRUE(checks::DetailText(Receipts({r}), 1, {}, {u"431010000"_s}, true, kMaster).isEmpty());
}

}  // namespace
