#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "tables/StringTable.h"

// The four patient queries over the receipt table.
namespace checks {

class CommentRules;

// Reports each receipt-table row looked at, once and in order.
using Progress = std::function<void(int)>;
// Takes each row a query finds, in ascending order, while the query has the receipt at hand.
using Found = std::function<void(int)>;

// Each query looks at the receipt rows from row 1 on, once each, hands each matching row to
// found, in ascending order and once, and returns how many it found. A text contains another
// when it occurs as an exact, case-sensitive run; an empty text is never contained. A
// receipt's addition text is its cells 6 to 11 joined with "/"; its summary text is cell 12
// without any U+0020.

// Receipts whose addition text contains at least one of the codes.
int ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes,
                      const Found& found, const Progress& progress = {});

// Receipts that carry one of the codes whose summary text lacks that code's keyword, or, for a
// code without a keyword, whose summary text is empty. The keywords come from the keyword list
// (comma text of "code/keyword" pairs; a later pair of a code wins).
int CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                   const QString& keywordList, const Found& found, const Progress& progress = {});

// Receipts that miss a comment the rules require: for an act the receipt carries (its addition
// text contains the act's code), a group of relation lines needed whenever the act is claimed
// (条件区分 01) and in force in the receipt's dispensing month (column 1) has none of its
// comment codes among the receipt's comment codes (column 13). Groups of other conditions
// depend on facts outside the claims and never list a receipt.
int CheckRequiredComments(const tables::StringTable& receipts, CommentRules& rules,
                          const Found& found, const Progress& progress = {});

// Receipts whose summary text contains the search text taken without U+0020.
int SearchSummaries(const tables::StringTable& receipts, const QString& searchText,
                    const Found& found);

}  // namespace checks
