#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "tables/StringTable.h"

// The four patient queries over the receipt table, and the patient list they fill.
namespace checks {

class CommentRules;

// Reports each receipt-table row looked at, once and in order.
using Progress = std::function<void(int)>;

// Each query looks at the receipt rows from row 1 on, once each, and returns the matching rows
// in ascending order, each once. A text contains another when it occurs as an exact,
// case-sensitive run; an empty text is never contained. A receipt's addition text is its cells
// 6 to 11 joined with "/"; its summary text is cell 12 without any U+0020.

// Receipts whose addition text contains at least one of the codes.
std::vector<int> ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes,
                                   const Progress& progress = {});

// Receipts that carry one of the codes whose summary text lacks that code's keyword, or, for a
// code without a keyword, whose summary text is empty. The keywords come from the keyword list
// (comma text of "code/keyword" pairs; a later pair of a code wins).
std::vector<int> CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                                const QString& keywordList, const Progress& progress = {});

// Receipts that miss a comment the rules require: for an act the receipt carries (its addition
// text contains the act's code), a group of relation lines needed whenever the act is claimed
// (条件区分 01) and in force in the receipt's dispensing month (column 1) has none of its
// comment codes among the receipt's comment codes (column 13). Groups of other conditions
// depend on facts outside the claims and never list a receipt.
std::vector<int> CheckRequiredComments(const tables::StringTable& receipts, CommentRules& rules,
                                       const Progress& progress = {});

// Receipts whose summary text contains the search text taken without U+0020.
std::vector<int> SearchSummaries(const tables::StringTable& receipts, const QString& searchText);

// The patient list: a heading row "患者名", "生年月日" and a blank third cell, then one row
// per given receipt row: name, birth date in letter form, the receipt-table row number.
// Throws the conversion error of FormatBirthDate; the rows before the failing one stay, and
// its name.
void FillPatientList(tables::StringTable& patients, const tables::StringTable& receipts,
                     const std::vector<int>& rows);

}  // namespace checks
