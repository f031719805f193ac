#pragma once

#include <QString>
#include <QStringList>

#include "checks/PatientList.h"
#include "tables/StringTable.h"

// The detail panes of one receipt: its days, its additions by category and day, its summary.
namespace checks {

class CommentRules;

// The patient heading: name " (" birth date ")" of a patient-list row.
QString PatientHeading(const PatientList& patients, int row);
// The receipt's dispensing days: its day list (cell 5) without U+0020, split as comma text.
QStringList ReceiptDays(const tables::StringTable& receipts, int row);
// The receipt's summary lines (cell 12) without U+0020, one per line ("\n" between lines).
QString SummaryLines(const tables::StringTable& receipts, int row);

// The days the additions are shown for: the selected day, or all days when none is selected
// (selected < 0).
QStringList DaySelection(const QStringList& days, int selected);

// Name shown for a code: column 1 of the first master row whose column 0 equals the code,
// or "（マスター未登録）" when the master lacks it.
QString CodeName(const tables::StringTable& master, const QString& code);

// The additions of a receipt for the given days, by category in column order. Each category
// with at least one line gives its title "【header】" and then, day by day in the given order,
// lines "day name (code)": with showAll clear, one per ticked code (in ticked order) found in
// the day's codes; with showAll set, one per code of the day, in stored order. Every line ends
// with "\n".
QString DetailText(const tables::StringTable& receipts, int row, const QStringList& days,
                   const QStringList& tickedCodes, bool showAll, const tables::StringTable& master);

// The comments the rules require of the receipt's acts, whatever day is shown: the heading
// "【必要なコメント】", then each group of relation lines of an act the receipt carries (its
// addition text contains the code) in force in its dispensing month:
//   "未記録：" act name " (" code ")" and the group's comments, for a group needed always that
//   has none of its codes among the receipt's comment codes;
//   "確認：" ... for a group needed under other conditions that has none, with withConditional
//   only (these depend on facts outside the claims, and 調剤基本料's are on nearly every
//   receipt);
//   "記録あり：" ... with the code found, for a group that has one;
// in that order, groups in the order of their first relation line. A group of one comment
// gives it on its line ("code text"); of several, "次のいずれか" and one line for each
// ("　code text"). The act's name is the master's, or the relation table's when the master
// lacks it. A receipt without groups gives the heading alone; a month completed before the
// comment codes were kept (a table without their column), or a dispensing month that cannot
// be read, gives the heading and a line saying so. Every line ends with "\n".
QString RequiredCommentsText(const tables::StringTable& receipts, int row, CommentRules& rules,
                             const tables::StringTable& master, bool withConditional);

// Said by the detail and by the query for a month completed before the comment codes were
// kept: the month is to be read again.
QString CommentCodesMissingMessage();

}  // namespace checks
