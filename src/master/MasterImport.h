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

// What the reading of m.csv found: nothing wrong, or the first fault, which refuses the file.
enum class MasterFault {
  None,
  TooBig,        // the file is larger than kMaxFileSize (count: its size in bytes)
  NotCp932,      // a line holds a byte that is not code page 932
  TooFewFields,  // a line ends before the last field used (count: its fields)
  BadCode,       // a line's code is not nine characters (count: its characters)
  NoActs,        // no line holds a code
};

struct MasterCheck {
  MasterFault fault = MasterFault::None;
  qint64 line = 0;   // number (from 1) of the line at fault
  qint64 count = 0;  // see MasterFault
  bool Accepted() const { return fault == MasterFault::None; }
};

// The largest m.csv read. The published master is about 1 MB, so a file 32 times as large is
// no master; and a file of 32 MB in its worst form (rows of 49 nearly empty fields under a
// first line of kMaxColumns, each row kMaxColumns cells) already makes some 700 MB of tables.
inline constexpr qint64 kMaxFileSize = qint64(32) * 1024 * 1024;
// Fields a line needs: up to the last position used.
inline constexpr int kFieldsNeeded = kFieldPositions.back() + 1;
// Fields kept of a line in the import table. The published layout has under a hundred; the
// fields beyond are read by nothing, and a row of at most this many cells stays small.
inline constexpr int kMaxColumns = 128;
// The length of a dispensing-act code.
inline constexpr int kCodeLength = 9;

// Loads m.csv into the import table, one row a dispensing act: every line, the first
// included, is split by the CSV field rules. A blank line (no field holds more than spaces),
// and a line whose code (position 2) is empty or only spaces, quoted or not, is no dispensing
// act and is left out. The file is refused, the table left as it was, when it is larger than
// kMaxFileSize (before anything is read), at the first line that holds a byte that is not code
// page 932, that has fewer than kFieldsNeeded fields, or whose code is not kCodeLength
// characters, and when no line holds a code. The column count is that of the first line kept
// (at most kMaxColumns). Throws the reader's file errors, the table then unchanged too.
MasterCheck LoadImportTable(const QString& path, tables::StringTable& importTable);

// The message that refuses m.csv for the check's fault; displayPath names the file.
QString RefusalMessage(const QString& displayPath, const MasterCheck& check);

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

// The master table from the import table: one row per import-table row, in the order of the
// sorted sort lines (whole lines compared, so rows of one kana name follow the text of their
// row numbers, "10" before "9"), under the heading row; the keyword column stays empty.
void BuildMasterTable(const tables::StringTable& importTable, tables::StringTable& masterTable);

// The import of m.csv into the tables: LoadImportTable, then, when it accepts the file, the
// master table built from the import table. A refused file changes neither table.
MasterCheck ImportMaster(const QString& path, tables::StringTable& importTable,
                         tables::StringTable& masterTable);

}  // namespace master
