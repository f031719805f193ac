#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "claims/Assembly.h"
#include "tables/StringTable.h"

// The plain definitions of the table file, of completion and of the three patient queries, step by
// step as the program's behaviour is written down, without any care for speed. The tests and the
// fuzz targets compare the program's own code with them.
namespace oracle {

// The rows LoadTable gives for a file's bytes: the lines up to the first 0x1A (LF or CR LF
// ends a line, any other CR is dropped), each decoded whole; row 0 the comma text of the first
// line (an empty item as one space), every further row the CSV fields of its line
// (tables::SplitCsvFields), as many cells as the first line has items (at least one).
std::vector<QStringList> TableRows(QByteArray content);

// Completion over an extract file: count the RE lines, reset the table to 14 columns and the
// count + 1 rows with its heading, fill cells 0 to 4 of each RE line's row, then gather the
// lines receipt by receipt in a scratch list and assemble each one with a grouping dictionary;
// the comments of the TK and CO lines take the comment master's texts. Throws AppError with
// the program's message when the data are bad; the rows filled and the receipts assembled
// before stay.
void Complete(const QString& extractPath, tables::StringTable& table,
              const claims::CommentTexts& texts = {});

// A receipt's addition text: cells 6 to 11 joined with "/".
QString AdditionText(const tables::StringTable& receipts, int row);
// A receipt's summary text: cell 12 without any U+0020.
QString SummaryText(const tables::StringTable& receipts, int row);

// The three queries: for each receipt row in order, every ticked code in order, a row added to
// the result unless the result already holds it.
std::vector<int> ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes);
std::vector<int> CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                                const QString& keywordList);
std::vector<int> SearchSummaries(const tables::StringTable& receipts, const QString& searchText);

// The dispensing month of a receipt as YYYYMM (from YYYYMM, or GYYMM of 令和 or 平成); -1 when
// it is neither.
int DispensingMonth(const QString& text);
// The required-comments query: for each receipt, the relation lines (kept relation table, one
// row a line) needed always, not of an act left unclaimed, in force in the receipt's month, of
// an act its addition text contains, grouped by act, item and branch; listed when a group
// has none of its codes among the receipt's comment codes.
std::vector<int> CheckRequiredComments(const tables::StringTable& receipts,
                                       const tables::StringTable& relations);

}  // namespace oracle
