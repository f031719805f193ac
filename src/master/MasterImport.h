#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

#include "tables/StringTable.h"

// The dispensing-act master: m.csv as loaded into the import table becomes the master table,
// one row per line, ordered by kana name.
namespace master {

// Positions, within an m.csv line, of the fields the master keeps, in the order of the master
// table's columns 0 to 7: code, name, kana name, points, act kinds 1 and 2, upper counts per
// receipt and per reception.
inline constexpr std::array<int, 8> kFieldPositions{2, 4, 6, 11, 27, 28, 46, 48};
// The kana name, which orders the rows.
inline constexpr int kKanaPosition = 6;
// Columns of the master table: the eight fields and an always empty keyword column.
inline constexpr int kMasterColumns = 9;

// Loads m.csv into the import table, one row a dispensing act: every line, the first
// included, is split by the CSV field rules; a line whose code (position 2) is empty or only
// spaces is no dispensing act and is left out (a blank line, an extra line end). The column
// count is that of the first line kept. Returns false, leaving the table as it was, when no
// line holds a code. Throws the reader's file errors, the table then unchanged too.
bool LoadImportTable(const QString& path, tables::StringTable& importTable);

// Comma text of the master table's heading row.
QString MasterHeader();

// One sort line per import-table row, row 0 included: the kana name, "," and the row index.
QStringList SortLines(const tables::StringTable& importTable);

// The import-table row a sort line stands for: the number after its last comma (the kana
// name itself may hold commas).
int SortLineRow(QStringView line);

// Fills master rows 1 onward from the import-table rows named by the sorted sort lines, the
// k-th line giving row k + 1. The master table must already have its size.
void FillMasterRows(const tables::StringTable& importTable, const QStringList& sortedLines,
                    tables::StringTable& masterTable);

}  // namespace master
