// The required-comments query and the detail's 【必要なコメント】, over the published comment
// relation table.
#include <gtest/gtest.h>

#include <random>

#include "PlainRules.h"
#include "QueryRows.h"
#include "checks/CommentRules.h"
#include "checks/Detail.h"
#include "checks/Queries.h"
#include "master/CommentFiles.h"
#include "support/TempFolder.h"

using namespace Qt::StringLiterals;

namespace {

// The relation lines of dispensing of the published excerpt.
const tables::StringTable& Relations() {
  static const tables::StringTable relations =
      master::ReadCommentFile(testing_support::DataPath(u"comments/ck_excerpt.csv"_s)).table;
  return relations;
}

// Codes of the excerpt: 0006 (重複投薬・相互作用等防止加算: seven alternatives, in force from
// 2024-10), 0005 (時間外加算: 01 the reception date, 02 its time; 休日加算: 01 only), 0001
// (調剤基本料１, needed under worded conditions only), and an act of 医科.
constexpr char16_t kDuplication[] = u"440011470";
constexpr char16_t kOutOfHours[] = u"430000670";
constexpr char16_t kHoliday[] = u"430000770";
constexpr char16_t kBasicFee[] = u"410004110";
constexpr char16_t kFirstVisit[] = u"111000110";

struct Receipt {
  QString month;      // column 1
  QString additions;  // 調剤料加算 on day 05
  QString basic;      // 調剤基本料 on day 05
  QString codes;      // the comment codes
};

tables::StringTable Receipts(const std::vector<Receipt>& receipts, int columns = 14) {
  tables::StringTable table;
  table.Reset(0, 0, columns, int(receipts.size()) + 1);
  for (int i = 0; i < int(receipts.size()); ++i) {
    const int row = i + 1;
    table.SetCell(0, row, QString::number(row));
    table.SetCell(1, row, receipts[size_t(i)].month);
    table.SetCell(5, row, u"05"_s);
    if (!receipts[size_t(i)].additions.isEmpty())
      table.SetCell(7, row, QString(u"05:"_s + receipts[size_t(i)].additions));
    if (!receipts[size_t(i)].basic.isEmpty())
      table.SetCell(8, row, QString(u"05:"_s + receipts[size_t(i)].basic));
    table.SetCell(13, row, receipts[size_t(i)].codes);
  }
  return table;
}

std::vector<int> Query(const tables::StringTable& receipts) {
  checks::CommentRules rules(Relations());
  return query_rows::CheckRequiredComments(receipts, rules);
}

QString S(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

TEST(RequiredComments, DispensingMonths) {
  const std::pair<QString, int> cases[] = {
      {u"50610"_s, 202410}, {u"50101"_s, 201901}, {u"43104"_s, 201904}, {u"202410"_s, 202410},
      {u" 50610 "_s, 202410}, {u"30610"_s, -1},  {u"50613"_s, -1},      {u"5061"_s, -1},
      {u"５０６１０"_s, -1}, {u""_s, -1},       {u"R0610"_s, -1},       {u"202400"_s, -1},
  };
  for (const auto& [text, month] : cases) {
    EXPECT_EQ(checks::DispensingMonth(text), month) << text.toStdString();
    EXPECT_EQ(oracle::DispensingMonth(text), month) << text.toStdString();
  }
}

// A receipt is listed when an act it carries has a group needed always with none of its codes.
TEST(RequiredComments, AGroupWithoutAnyOfItsCodesListsTheReceipt) {
  struct Case {
    const char* what;
    Receipt receipt;
    bool listed;
  } cases[] = {
      {"one of seven alternatives", {u"50610"_s, S(kDuplication), {}, u"820101256"_s}, false},
      {"the alternative with a text", {u"50610"_s, S(kDuplication), {}, u"830100775"_s}, false},
      {"none of them", {u"50610"_s, S(kDuplication), {}, u"850100366"_s}, true},
      {"the month written YYYYMM", {u"202410"_s, S(kDuplication), {}, {}}, true},
      {"claimed before the lines were in force", {u"50609"_s, S(kDuplication), {}, {}}, false},
      {"a month that cannot be read", {u"R0610"_s, S(kDuplication), {}, {}}, false},
      {"date and time", {u"50609"_s, S(kOutOfHours), {}, u"850100366,851100035"_s}, false},
      {"the time missing", {u"50609"_s, S(kOutOfHours), {}, u"850100366"_s}, true},
      {"the date missing", {u"50609"_s, S(kOutOfHours), {}, u"851100035,820101031"_s}, true},
      // One item and branch names another code for another act.
      {"休日加算 with the date of 時間外加算", {u"50609"_s, S(kHoliday), {}, u"850100366"_s}, true},
      {"休日加算 with its own date", {u"50609"_s, S(kHoliday), {}, u"850100367"_s}, false},
      {"needed under worded conditions only", {u"50609"_s, {}, S(kBasicFee), {}}, false},
      {"an act of 医科 is left out", {u"50609"_s, S(kFirstVisit), {}, {}}, false},
      {"an act among others of the day",
       {u"50609"_s, u"430000170,"_s + S(kOutOfHours), S(kBasicFee), u"850100366"_s}, true},
      {"no act with rules", {u"50609"_s, u"430000170"_s, {}, {}}, false},
      // The addition text contains the code wherever it stands, as the extraction finds codes.
      {"within a longer run of digits", {u"50610"_s, u"1"_s + S(kDuplication) + u"2"_s, {}, {}},
       true},
      {"after a letter, at the cell's end", {u"50610"_s, u"x"_s + S(kDuplication), {}, {}}, true},
      {"eight of its digits", {u"50610"_s, u"44001147,4001147"_s, {}, {}}, false},
      {"in full-width digits", {u"50610"_s, u"４４００１１４７０"_s, {}, {}}, false},
  };
  std::vector<Receipt> all;
  std::vector<int> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tables::StringTable one = Receipts({c.receipt});
    EXPECT_EQ(Query(one), c.listed ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(oracle::CheckRequiredComments(one, Relations()), Query(one));
    all.push_back(c.receipt);
    if (c.listed) expected.push_back(int(all.size()));
  }
  // All together: the listed ones, in receipt order.
  EXPECT_EQ(Query(Receipts(all)), expected);
}

// The fast query and the plain rules agree on many receipts of random acts, codes and months.
TEST(RequiredComments, QueryAgreesWithThePlainRules) {
  std::mt19937 random(16);
  const QStringList acts = {S(kDuplication), S(kOutOfHours), S(kHoliday), S(kBasicFee),
                            u"430000870"_s, u"440021210"_s, u"420000670"_s};
  const QStringList codes = {u"820101030"_s, u"830100775"_s, u"850100366"_s, u"851100035"_s,
                             u"850100367"_s, u"850100368"_s, u"851100036"_s, u"850190255"_s,
                             u"830100911"_s, u"830100438"_s, u"830100908"_s};
  const QStringList months = {u"50609"_s, u"50610"_s, u"202411"_s, u"43104"_s, u"x"_s};
  std::vector<Receipt> receipts;
  for (int i = 0; i < 400; ++i) {
    Receipt r;
    r.month = months[int(random() % months.size())];
    QStringList carried, held;
    for (const QString& act : acts)
      if (random() % 3 == 0) carried << act;
    for (const QString& code : codes)
      if (random() % 4 == 0) held << code;
    r.additions = carried.join(u',');
    r.codes = held.join(u',');
    receipts.push_back(r);
  }
  const tables::StringTable table = Receipts(receipts);
  const std::vector<int> found = Query(table);
  EXPECT_EQ(found, oracle::CheckRequiredComments(table, Relations()));
  EXPECT_GT(found.size(), 50u);
  EXPECT_LT(found.size(), 350u);
}

// The detail lists the missing groups first, with their alternatives, then those to confirm,
// then those present with the code found; each kind in the order of the relation lines.
TEST(RequiredComments, DetailNamesEachGroupOfTheReceiptsActs) {
  tables::StringTable master;
  master.Reset(0, 0, 9, 2);
  master.SetCell(0, 1, S(kOutOfHours));
  master.SetCell(1, 1, u"時間外加算"_s);
  checks::CommentRules rules(Relations());
  const tables::StringTable receipts = Receipts(
      {{u"50610"_s, S(kDuplication) + u","_s + S(kOutOfHours), S(kBasicFee), u"850100366"_s},
       {u"50610"_s, u"430000170"_s, {}, u"850100366"_s},
       {u"5061x"_s, S(kOutOfHours), {}, {}}});
  EXPECT_EQ(checks::RequiredCommentsText(receipts, 1, rules, master, true),
            u"【必要なコメント】\n"
            "未記録：時間外加算 (430000670) 851100035 処方箋受付時刻（時間外加算）\n"
            "未記録：重複投薬・相互作用等防止加算（調剤管理料・残薬以外） (440011470) 次のいずれか\n"
            "\u3000820101030 内容の要点（重複投薬・相互作用等防止加算）：同種・同効の併用薬との重複投薬\n"
            "\u3000820101031 内容の要点（重複投薬・相互作用等防止加算）：併用薬・飲食物等との相互作用\n"
            "\u3000820101032 内容の要点（重複投薬・相互作用等防止加算）：過去のアレルギー歴、副作用歴\n"
            "\u3000820101034 内容の要点（重複投薬・相互作用等防止加算）：授乳・妊婦への影響\n"
            "\u3000820101256 内容の要点（重複投薬・相互作用等防止加算）：年齢や体重による影響\n"
            "\u3000820101257 内容の要点（重複投薬・相互作用等防止加算）：肝機能、腎機能等による影響\n"
            "\u3000830100775 内容の要点（重複投薬・相互作用等防止加算）：その他薬学的観点から必要と認める事項；\n"
            "確認：調剤基本料１ (410004110) 850100486 処方箋受付年月日（調剤基本料）\n"
            "確認：調剤基本料１ (410004110) 851100065 処方箋受付時刻（同日１回目受付）\n"
            "確認：調剤基本料１ (410004110) 851100066 処方箋受付時刻（同日２回目以降受付）\n"
            "記録あり：時間外加算 (430000670) 850100366 処方箋受付年月日（時間外加算）\n"_s);
  // Without the conditional groups: those missing and those present.
  EXPECT_EQ(checks::RequiredCommentsText(receipts, 1, rules, master, false),
            u"【必要なコメント】\n"
            "未記録：時間外加算 (430000670) 851100035 処方箋受付時刻（時間外加算）\n"_s +
                checks::RequiredCommentsText(receipts, 1, rules, master, true)
                    .section(u"\n"_s, 2, 9) +
                u"\n記録あり：時間外加算 (430000670) 850100366 処方箋受付年月日（時間外加算）\n"_s);
  EXPECT_EQ(checks::RequiredCommentsText(receipts, 2, rules, master, true),
            u"【必要なコメント】\n（なし）\n"_s);
  EXPECT_EQ(checks::RequiredCommentsText(receipts, 3, rules, master, true),
            u"【必要なコメント】\n調剤年月「5061x」を読めないため、確かめられません。\n"_s);
  // A month completed before the comment codes were kept.
  const tables::StringTable older = Receipts({{u"50610"_s, S(kDuplication), {}, {}}}, 13);
  EXPECT_EQ(checks::RequiredCommentsText(older, 1, rules, master, false),
            u"【必要なコメント】\n"_s + checks::CommentCodesMissingMessage() + u"\n"_s);
}
