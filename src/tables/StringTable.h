#pragma once

#include <QString>
#include <QStringList>
#include <QByteArrayView>
#include <QStringView>
#include <vector>

#include "tables/TextFile.h"

namespace tables {

// A rectangle of texts, cells addressed as (column, row) from 0; row 0 is the header row.
// Counts are at least 1. A cell that comes into being when a count grows is empty; reading a
// cell outside the counts gives the empty text.
class StringTable {
 public:
  StringTable();

  int RowCount() const { return rows_; }
  int ColCount() const { return cols_; }
  void SetRowCount(int rows);   // below 1 becomes 1
  void SetColCount(int cols);   // below 1 becomes 1

  const QString& Cell(int col, int row) const;
  // Writes a cell; a cell outside the counts is ignored.
  void SetCell(int col, int row, const QString& text);
  void SetCell(int col, int row, QString&& text);

  // Row list operations.
  void ClearRow(int row);
  // The text goes into the first empty cell of the row from column 0; an empty text is stored
  // as a single space; when no cell of the row is empty the text is dropped.
  void AppendToRow(int row, const QString& text);
  // Clears the row, then appends each item of the comma text.
  void SetRowCommaText(int row, QStringView line);
  // The row's cells as a list (its length is the column count).
  QStringList Row(int row) const;
  // Moves a whole row of cells in (extra items dropped, missing ones empty).
  void SetRow(int row, QStringList cells);

  // Column list: first row, from row 0, whose cell equals text (TextEquals); -1 when none.
  int FindInColumn(int col, QStringView text) const;

  // ResetTable: empties every cell from the first column and row, then sets the row count,
  // then the column count.
  void Reset(int firstCol, int firstRow, int cols, int rows);

 private:
  void Reshape(int cols, int rows);
  int cols_ = 1;
  int rows_ = 1;
  std::vector<QString> cells_;  // row-major, rows_ * cols_
};

// Decodes count cells of code page 932 text into out[0 .. count). The cells share one
// allocation through Qt's implicit sharing (each is a slice of one buffer, ended by U+0000),
// so a row of a big table costs one allocation instead of one per cell; a change to a cell
// detaches it as usual. An empty cell gives a null string; a cell longer than maxChars
// characters is cut there.
void DecodeSharedCells(const QByteArrayView* cells, int count, QString* out,
                       qsizetype maxChars = -1);

// Short texts gathered one after another, then handed out as strings that share one buffer,
// each slice ended by U+0000, the way DecodeSharedCells' cells do: one allocation for many
// texts, each string holding a reference on the buffer, a change to one detaching it.
class SharedTexts {
 public:
  void Add(QStringView text);
  qsizetype Count() const { return qsizetype(lengths_.size()); }
  // Moves the texts added since the last move to out[0 .. Count()), in order, in one new
  // buffer. An empty text gives a null string.
  void MoveTo(QString* out);

 private:
  std::vector<QChar> chars_;   // the texts so far but the empty ones, each followed by U+0000
  std::vector<qsizetype> lengths_;
};

// LoadTable: the table is replaced by the file's contents. The first line gives row 0 by comma
// text and the column count; every further line gives a row by the CSV field rules.
// Throws the file errors of TextReader. A table being loaded keeps the rows filled so far.
// A file of twoHalvesFrom bytes or more is read in two halves at once, with the same result.
inline constexpr qint64 kLoadInTwoHalvesFrom = 4 << 20;
void LoadTable(StringTable& table, const QString& path,
               qint64 twoHalvesFrom = kLoadInTwoHalvesFrom);

// SaveTable: the rows from firstRow to the last, each cell enclosed in double quotes when
// quote is true (an inner double quote written doubled), joined with commas, one line a row.
// The file is replaced atomically. An empty path writes nothing. From twoHalvesFrom rows on,
// two halves of the rows are encoded at once, with the same result.
inline constexpr int kSaveInTwoHalvesFrom = 20000;
void SaveTable(const StringTable& table, int firstRow, bool quote, const QString& path,
               FileMode mode = FileMode::Normal, int twoHalvesFrom = kSaveInTwoHalvesFrom);

}  // namespace tables
