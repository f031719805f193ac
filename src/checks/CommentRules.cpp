/*
 * Turns the relation table into groups of alternative comment codes, month by month. The
 * constructor copies the lines that count and numbers their acts in order of first appearance, so
 * the table is not read again. A request for a month goes through For, which answers from months_
 * or has Build filter the copied lines. The groups and the act index come from one build, so
 * indexes from GroupsByAct fit only Groups of the same month.
 */
#include "checks/CommentRules.h"

#include "master/CommentFiles.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace checks {

namespace {

using store::DigitsValue;

// YYYYMM of a date YYYYMMDD (99999999, in force, gives 999999).
int MonthOfDate(QStringView date) { return date.size() == 8 ? DigitsValue(date.first(6)) : -1; }

}  // namespace

int DispensingMonth(QStringView text) {
  // The digits without U+0020, at most six of them.
  char16_t kept[6];
  qsizetype size = 0;
  for (QChar c : text) {
    if (c == u' ') continue;
    // kept holds six characters, so a seventh that is not a space ends the reading before it could
    // overrun the buffer.
    if (size == 6) return -1;
    kept[size++] = c.unicode();
  }
  const QStringView digits(kept, size);
  if (DigitsValue(digits) < 0) return -1;
  int year = -1;
  int month = -1;
  if (digits.size() == 6) {
    year = DigitsValue(digits.first(4));
    month = DigitsValue(digits.sliced(4));
  } else if (digits.size() == 5) {
    // The era digit: 5 令和 (year 1 is 2019), 4 平成 (year 1 is 1989).
    const int inEra = DigitsValue(digits.sliced(1, 2));
    // 50604 is era digit 5, year 06, month 04: 2018 + 6 = 2024, so the result is 202404. Any other
    // era digit leaves year at -1, which is refused below.
    if (digits[0] == u'5') year = 2018 + inEra;
    if (digits[0] == u'4') year = 1988 + inEra;
    month = DigitsValue(digits.sliced(3));
  }
  if (year < 0 || month < 1 || month > 12) return -1;
  return year * 100 + month;
}

QStringList ReceiptCommentCodes(QStringView cell) { return tables::SplitCommaText(cell); }

CommentRules::CommentRules(const tables::StringTable& relations) {
  using namespace master::relation;
  for (int row = 1; row < relations.RowCount(); ++row) {
    if (relations.Cell(kNotClaimed, row) != u"0") continue;
    const QString act = relations.Cell(kAct, row).toString();
    auto known = actIndex_.constFind(act);
    if (known == actIndex_.cend()) {
      known = actIndex_.insert(act, int(acts_.size()));
      acts_.append(act);
    }
    lines_.push_back({*known, relations.Cell(kActName, row).toString(),
                      relations.Cell(kItem, row).toString(),
                      relations.Cell(kBranch, row).toString(),
                      relations.Cell(kCondition, row).toString(),
                      relations.Cell(kCode, row).toString(),
                      relations.Cell(kText, row).toString(),
                      MonthOfDate(relations.Cell(kFrom, row)),
                      MonthOfDate(relations.Cell(kUntil, row))});
  }
}

CommentRules::Month& CommentRules::Build(int month) {
  Month& built = months_[month];
  // Sized for every act, even for month -1, so callers can index it by any act without a check.
  built.byAct.resize(size_t(acts_.size()));
  if (month < 0) return built;
  QHash<QString, int> groupOf;  // act, item, branch and condition to the group
  for (const Line& line : lines_) {
    if (line.from < 0 || line.until < 0 || month < line.from || month > line.until) continue;
    // The line breaks keep neighbouring fields apart: item 1 with branch 12 and item 11 with
    // branch 2 would otherwise give one key.
    const QString key = acts_[line.act] + u'\n' + line.item + u'\n' + line.branch + u'\n' +
                        line.condition;
    auto group = groupOf.constFind(key);
    if (group == groupOf.cend()) {
      group = groupOf.insert(key, int(built.groups.size()));
      built.groups.push_back(
          {acts_[line.act], line.actName, line.item, line.branch, line.condition, {}, {}});
      built.byAct[size_t(line.act)].push_back(*group);
    }
    CommentGroup& target = built.groups[size_t(*group)];
    // Codes and texts grow together, so a text has the index of its code.
    if (!target.codes.contains(line.code)) {
      target.codes.append(line.code);
      target.texts.append(line.text);
    }
  }
  return built;
}

CommentRules::Month& CommentRules::For(int month) {
  const auto found = months_.find(month);
  return found != months_.end() ? found->second : Build(month);
}

const std::vector<CommentGroup>& CommentRules::Groups(int month) { return For(month).groups; }

const std::vector<std::vector<int>>& CommentRules::GroupsByAct(int month) {
  return For(month).byAct;
}

}  // namespace checks
