#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "tables/StringTable.h"

// The three patient queries over the receipt table, and the patient list they fill.
namespace checks {

// Reports the receipt-table rows looked at, each once and in order, on the calling thread. A
// big table is looked through in two halves at once: the second half's rows are reported when
// both are done.
using Progress = std::function<void(int)>;

// The receipt's codes as one text: cells 6 to 11 joined with "/" (always five "/").
QString AdditionText(const tables::StringTable& receipts, int row);
// The receipt's summary lines (cell 12, joined by "|") without any U+0020.
QString SummaryText(const tables::StringTable& receipts, int row);

// Each query returns the matching receipt-table rows in ascending order, each once. A text
// contains another when it occurs as an exact, case-sensitive run; an empty text is never
// contained.

// Receipts whose addition text contains at least one of the codes.
std::vector<int> ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes,
                                   const Progress& progress = {});

// Receipts that carry one of the codes whose summary lacks that code's keyword, or, for a code
// without a keyword, whose summary is empty. The keywords come from the keyword list (comma
// text of "code/keyword" pairs; a later pair of a code wins).
std::vector<int> CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                                const QString& keywordList, const Progress& progress = {});

// Receipts whose summary text contains the search text; both are taken without U+0020.
std::vector<int> SearchSummaries(const tables::StringTable& receipts, const QString& searchText);

// The patient list: a heading row "患者名", "生年月日" and a blank third cell, then one row
// per given receipt row: name, birth date in letter form, the receipt-table row number.
// Throws the conversion error of FormatBirthDate; the rows filled before it stay.
void FillPatientList(tables::StringTable& patients, const tables::StringTable& receipts,
                     const std::vector<int>& rows);

}  // namespace checks
