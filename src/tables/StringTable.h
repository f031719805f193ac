#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

#include "tables/CellSource.h"
#include "tables/TextFile.h"

namespace tables {

// A rectangle of texts, cells addressed as (column, row) from 0; row 0 is the header row.
// Counts are at least 1. A cell that comes into being when a count grows is empty; reading a
// cell outside the counts gives the empty text.
//
// The texts of all cells lie in one UTF-16 buffer, each cell a place in it: a table of a
// hundred thousand rows is a few allocations, and rows filled in order lie in order for the
// passes that read them. A range of columns may be kept apart, each column in a buffer of its
// own: the texts of such a column then lie one after another for all rows, and a pass that
// reads a few columns of every row reads each of them straight through.
// A cell is read as a view, valid until the table next changes; a caller that keeps a text
// makes its own QString of it, which shares nothing with the table.
class StringTable final : public CellSource {
 public:
  StringTable();

  int RowCount() const override { return rows_; }
  int ColCount() const override { return cols_; }
  void SetRowCount(int rows);  // below 1 becomes 1
  void SetColCount(int cols);  // below 1 becomes 1

  QStringView Cell(int col, int row) const {
    if (!Inside(col, row)) return {};
    const Span& span = spans_[qsizetype(row) * cols_ + col];
    if (span.size == 0) return {};
    return QStringView(texts_[size_t(TextOf(col))].chars.Data() + span.start, span.size);
  }
  // The cell as a grid reads it: the table holds every text it shows.
  QStringView CellView(int col, int row, QString&) const override { return Cell(col, row); }
  // Writes a cell; a cell outside the counts is ignored. The text may be a cell of this table.
  void SetCell(int col, int row, QStringView text);
  // Writes a cell from code page 932 bytes, cut at maxChars characters when maxChars >= 0.
  void SetCellFromCp932(int col, int row, QByteArrayView bytes, qsizetype maxChars = -1);
  // Makes room for about this many characters of text and rows, for a table about to be
  // filled (or grown row by row).
  void Reserve(qsizetype chars, qsizetype rows = 0);
  // Keeps the texts of each column from first to last in a buffer of its own (none when last
  // is below first); the cells keep their texts. The range stays through every change of the
  // table, resets and loads included.
  void SetColumnsApart(int first, int last);

  // Row list operations.
  void ClearRow(int row);
  // The text goes into the first empty cell of the row from column 0; an empty text is stored
  // as a single space; when no cell of the row is empty the text is dropped.
  void AppendToRow(int row, QStringView text);
  // Clears the row, then appends each item of the comma text.
  void SetRowCommaText(int row, QStringView line);
  // The row's cells as a list (its length is the column count).
  QStringList Row(int row) const;
  // Sets a whole row (extra items dropped, missing ones empty).
  void SetRow(int row, const QStringList& cells);

  // Column list: first row, from row 0, whose cell equals text (TextEquals); -1 when none.
  int FindInColumn(int col, QStringView text) const;

  // ResetTable: empties every cell from the first column and row, then sets the row count,
  // then the column count.
  void Reset(int firstCol, int firstRow, int cols, int rows);
  // Empties every cell and sets the counts, as Reset(0, 0, cols, rows) does, keeping the room
  // the table has made: for a table filled again and again.
  void ResetKeepingRoom(int cols, int rows);

 private:
  // Where a cell's text lies in its buffer; a buffer holds at most 2^32 - 1 characters.
  struct Span {
    quint32 start;
    quint32 size;
  };
  // Plain values one after another in one block of memory: the text of the cells, and their
  // places. A big block is a mapping of its own, laid on huge pages (see StringTable.cpp).
  template <typename T>
  class Block {
   public:
    Block() = default;
    Block(const Block& other);
    Block& operator=(const Block& other);
    Block(Block&& other) noexcept;
    Block& operator=(Block&& other) noexcept;
    ~Block();
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    qsizetype Size() const { return size_; }
    T& operator[](qsizetype i) { return data_[i]; }
    const T& operator[](qsizetype i) const { return data_[i]; }
    // Room for at least extra values after the last; returns where they go.
    T* MakeRoom(qsizetype extra);
    // The values now end at size (at most as far as the room made).
    void SetSize(qsizetype size) { size_ = size; }
    // size values, those beyond the old size set to value.
    void Resize(qsizetype size, const T& value);
    void Reserve(qsizetype capacity);
    void Clear();

   private:
    static size_t Bytes(qsizetype count) { return size_t(count) * sizeof(T); }

    T* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
  };

  // One buffer of cell texts.
  struct Text {
    Block<char16_t> chars;
    qsizetype unused = 0;  // characters no cell holds any more
  };

  Span& SpanAt(int col, int row) { return spans_[qsizetype(row) * cols_ + col]; }
  bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
  // The buffer of the column's texts: 0, or 1 + its place among the columns kept apart (count
  // of them from first).
  static int TextOf(int col, int first, int count) {
    return unsigned(col - first) < unsigned(count) ? 1 + col - first : 0;
  }
  int TextOf(int col) const { return TextOf(col, apartFirst_, apartCount_); }
  // The cell now holds the characters appended to its column's text from start on.
  void TakeAppended(int col, int row, qsizetype start);
  void Drop(Span& span, int col);
  void Reshape(int cols, int rows);
  // Rewrites the texts with the live cells only, row after row, each in the buffer of its
  // column; the cells lie now in the buffers of the columns apart from fromFirst, fromCount.
  void Rewrite(int fromFirst, int fromCount);

  int cols_ = 1;
  int rows_ = 1;
  std::vector<Text> texts_ = std::vector<Text>(1);  // 1 + apartCount_
  Block<Span> spans_;  // row-major, rows_ * cols_
  int apartFirst_ = 0;
  int apartCount_ = 0;
};

// LoadTable: the table is replaced by the file's contents. The first line gives row 0 by comma
// text and the column count; every further line gives a row by the CSV field rules. One pass
// over the file: rows are added as lines are read, so a file of n lines gives n rows.
// Throws the file errors of TextReader; a table being loaded keeps the rows filled so far.
// Returns the first line (1-based, 0 for none) whose fields are not as many as the columns, as
// a table the program wrote never has.
qint64 LoadTable(StringTable& table, const QString& path);

// SaveTable: the rows from firstRow to the last, each cell enclosed in double quotes when
// quote is true (an inner double quote written doubled), joined with commas, one line a row.
// The file is replaced atomically. An empty path writes nothing.
void SaveTable(const StringTable& table, int firstRow, bool quote, const QString& path,
               FileMode mode = FileMode::Normal);

}  // namespace tables
