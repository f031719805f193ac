#include "tables/StringTable.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "tables/CommaText.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"

namespace tables {

namespace {
const QString& EmptyText() {
  static const QString empty;
  return empty;
}
const QString& SingleSpace() {
  static const QString space = QStringLiteral(" ");
  return space;
}
}  // namespace

StringTable::StringTable() : cells_(1) {}

void StringTable::Reshape(int cols, int rows) {
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  if (cols == cols_) {
    cells_.resize(size_t(rows) * size_t(cols));
    rows_ = rows;
    return;
  }
  std::vector<QString> cells(size_t(rows) * size_t(cols));
  const int keepRows = std::min(rows, rows_);
  const int keepCols = std::min(cols, cols_);
  for (int r = 0; r < keepRows; ++r)
    for (int c = 0; c < keepCols; ++c)
      cells[size_t(r) * size_t(cols) + size_t(c)] =
          std::move(cells_[size_t(r) * size_t(cols_) + size_t(c)]);
  cells_ = std::move(cells);
  cols_ = cols;
  rows_ = rows;
}

void StringTable::SetRowCount(int rows) { Reshape(cols_, rows); }

void StringTable::SetColCount(int cols) { Reshape(cols, rows_); }

const QString& StringTable::Cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return EmptyText();
  return cells_[size_t(row) * size_t(cols_) + size_t(col)];
}

void StringTable::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  cells_[size_t(row) * size_t(cols_) + size_t(col)] = text;
}

void StringTable::SetCell(int col, int row, QString&& text) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  cells_[size_t(row) * size_t(cols_) + size_t(col)] = std::move(text);
}

void StringTable::ClearRow(int row) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < cols_; ++c) cells_[size_t(row) * size_t(cols_) + size_t(c)] = QString();
}

void StringTable::AppendToRow(int row, const QString& text) {
  if (row < 0 || row >= rows_) return;
  QString* cells = cells_.data() + size_t(row) * size_t(cols_);
  for (int c = 0; c < cols_; ++c) {
    if (cells[c].isEmpty()) {
      cells[c] = text.isEmpty() ? SingleSpace() : text;
      return;
    }
  }
}

void StringTable::SetRowCommaText(int row, QStringView line) {
  if (row < 0 || row >= rows_) return;
  ClearRow(row);
  QStringList items;
  SplitCommaText(line, items);
  // After the clear every append lands in the next cell: empty items are held as a space.
  QString* cells = cells_.data() + size_t(row) * size_t(cols_);
  const qsizetype n = std::min<qsizetype>(items.size(), cols_);
  for (qsizetype c = 0; c < n; ++c)
    cells[c] = items[c].isEmpty() ? SingleSpace() : std::move(items[c]);
}

QStringList StringTable::Row(int row) const {
  QStringList out;
  out.reserve(cols_);
  for (int c = 0; c < cols_; ++c) out.append(Cell(c, row));
  return out;
}

void StringTable::SetRow(int row, QStringList cells) {
  if (row < 0 || row >= rows_) return;
  QString* dst = cells_.data() + size_t(row) * size_t(cols_);
  for (int c = 0; c < cols_; ++c) dst[c] = c < cells.size() ? std::move(cells[c]) : QString();
}

int StringTable::FindInColumn(int col, QStringView text) const {
  if (col < 0 || col >= cols_) return -1;
  for (int r = 0; r < rows_; ++r)
    if (TextEquals(cells_[size_t(r) * size_t(cols_) + size_t(col)], text)) return r;
  return -1;
}

void StringTable::Reset(int firstCol, int firstRow, int cols, int rows) {
  if (firstCol <= 0 && firstRow <= 0) {
    // The usual call: nothing is kept, so build the new table at once.
    cells_.clear();
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
    cells_.resize(size_t(rows_) * size_t(cols_));
    return;
  }
  for (int r = std::max(0, firstRow); r < rows_; ++r)
    for (int c = std::max(0, firstCol); c < cols_; ++c)
      cells_[size_t(r) * size_t(cols_) + size_t(c)] = QString();
  SetRowCount(rows);
  SetColCount(cols);
}

namespace {

// The CSV field rules on the bytes of a code page 932 line. Every character the rules look at
// (the comma, the double quote, characters below U+0020, U+0000) is a byte below 0x40, which is
// never the second byte of a double-byte character: the fields are those of the decoded line.
class CsvBytes {
 public:
  // Splits the line into at most maxFields fields; an empty field becomes a single space.
  void Split(QByteArrayView line, int maxFields) {
    fields_.clear();
    unquoted_.resize(0);
    const char* p = line.data();
    const char* end = p + line.size();
    if (const void* nul = std::memchr(p, 0, size_t(line.size()))) end = static_cast<const char*>(nul);
    auto isControl = [](char c) { return static_cast<unsigned char>(c) < 32; };
    while (p < end && isControl(*p)) ++p;
    while (p < end && int(fields_.size()) < maxFields) {
      QByteArrayView field;
      if (*p == '"') {
        // A quoted field runs to the next single quote (or to the end of the line); a pair of
        // quotes inside stands for one.
        const char* start = ++p;
        bool doubled = false;
        for (;;) {
          const void* q = std::memchr(p, '"', size_t(end - p));
          p = q ? static_cast<const char*>(q) : end;
          if (p + 1 < end && p[1] == '"') {
            doubled = true;
            p += 2;
            continue;
          }
          break;
        }
        field = QByteArrayView(start, p - start);
        if (doubled) field = Unquote(field, line.size());
        if (p < end) ++p;
      } else {
        const char* start = p;
        while (p < end && *p != ',' && !isControl(*p)) ++p;
        field = QByteArrayView(start, p - start);
      }
      fields_.push_back(field.isEmpty() ? QByteArrayView(" ") : field);
      while (p < end && isControl(*p)) ++p;
      if (p < end && *p == ',') {
        ++p;
        while (p < end && isControl(*p)) ++p;
      }
    }
  }
  const QByteArrayView* Fields() const { return fields_.data(); }
  int Count() const { return int(fields_.size()); }

 private:
  // The field with each pair of quotes made one, kept in storage sized for the whole line so
  // that the fields already taken stay where they are.
  QByteArrayView Unquote(QByteArrayView field, qsizetype lineSize) {
    if (unquoted_.capacity() < lineSize) unquoted_.reserve(lineSize);
    const qsizetype start = unquoted_.size();
    for (qsizetype i = 0; i < field.size(); ++i) {
      unquoted_.append(field[i]);
      if (field[i] == '"') ++i;
    }
    return QByteArrayView(unquoted_.constData() + start, unquoted_.size() - start);
  }
  std::vector<QByteArrayView> fields_;
  QByteArray unquoted_;
};

// Fills rows from firstRow on (row 0 is never filled here) with the lines of bytes from..to of
// the file; the header line is skipped when the range starts the file.
void FillRows(StringTable& table, const QString& path, qint64 from, qint64 to, int firstRow) {
  TextReader reader(path, from, to);
  if (from == 0) reader.ReadLineBytes();
  CsvBytes csv;
  // A row's cells share one buffer: one allocation a row, and the row's texts side by side for
  // the queries that read the table row after row.
  std::vector<QString> cells(size_t(table.ColCount()));
  for (int row = std::max(1, firstRow); row < table.RowCount() && !reader.AtEnd(); ++row) {
    csv.Split(reader.ReadLineBytes(), table.ColCount());
    DecodeSharedCells(csv.Fields(), csv.Count(), cells.data());
    for (int c = 0; c < csv.Count(); ++c) table.SetCell(c, row, std::move(cells[size_t(c)]));
  }
}

}  // namespace

void LoadTable(StringTable& table, const QString& path, qint64 twoHalvesFrom) {
  // The column count from the first line; then the lines are counted (and, in a big file, a
  // line near the middle found) before the table is touched.
  QString header;
  {
    TextReader reader(path);
    reader.ReadLine(header);
  }
  const int cols = int(SplitCommaText(header).size());
  const qint64 size = QFileInfo(path).size();
  const LineCount count = CountLines(path, size >= twoHalvesFrom ? size / 2 : -1);
  table.Reset(0, 0, cols, int(std::max<qint64>(1, count.lines)));
  // Row 0 by comma text, every further row by the CSV field rules.
  table.SetRowCommaText(0, header);
  if (count.splitOffset <= 0) {
    FillRows(table, path, 0, -1, 0);
    return;
  }
  // Two halves at once. A failure in the second half leaves the rows of the first filled, as
  // reading in one pass would; a failure in the first empties the rows of the second again.
  const int secondRow = int(count.linesBeforeSplit);
  std::exception_ptr secondError;
  std::thread worker([&] {
    try {
      FillRows(table, path, count.splitOffset, -1, secondRow);
    } catch (...) {
      secondError = std::current_exception();
    }
  });
  try {
    FillRows(table, path, 0, count.splitOffset, 0);
  } catch (...) {
    worker.join();
    for (int row = secondRow; row < table.RowCount(); ++row) table.ClearRow(row);
    throw;
  }
  worker.join();
  if (secondError) std::rethrow_exception(secondError);
}

namespace {

// Rows first..last as lines of the file, CR LF included, appended to out.
void AppendRowLines(const StringTable& table, int first, int last, bool quote, QByteArray& out) {
  const int cols = table.ColCount();
  for (int row = first; row < last; ++row) {
    // Room for the longest the row can be: a character takes two bytes, four when it is a
    // quote written doubled.
    qsizetype room = 2 + cols * 3;
    for (int col = 0; col < cols; ++col) room += table.Cell(col, row).size() * (quote ? 4 : 2);
    const qsizetype start = out.size();
    if (out.capacity() < start + room) out.reserve(std::max(start + room, out.capacity() * 2));
    out.resize(start + room);
    char* p = out.data() + start;
    for (int col = 0; col < cols; ++col) {
      if (col > 0) *p++ = ',';
      // An inner quote is doubled so that the file reads back as it was written.
      if (quote) *p++ = '"';
      p = cp932::EncodeTo(table.Cell(col, row), p, quote);
      if (quote) *p++ = '"';
    }
    *p++ = '\r';
    *p++ = '\n';
    out.resize(p - out.constData());
  }
}

}  // namespace

void SaveTable(const StringTable& table, int firstRow, bool quote, const QString& path,
               FileMode mode, int twoHalvesFrom) {
  if (path.isEmpty()) return;
  TextFileWriter writer(path, mode);
  const int first = std::max(0, firstRow);
  const int rows = table.RowCount();
  // A big table: the second half is encoded on another thread while the first half is
  // encoded and written, then written after it.
  const int middle = rows - first >= twoHalvesFrom ? first + (rows - first) / 2 : rows;
  QByteArray secondHalf;
  std::thread worker;
  if (middle < rows)
    worker = std::thread([&] { AppendRowLines(table, middle, rows, quote, secondHalf); });
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{worker};
  // Blocks of rows, each handed to the file once it holds a megabyte.
  constexpr qsizetype kBlock = qsizetype(1) << 20;
  QByteArray block;
  block.reserve(kBlock + 4096);
  for (int row = first; row < middle; ++row) {
    AppendRowLines(table, row, row + 1, quote, block);
    if (block.size() >= kBlock || row + 1 == middle) {
      writer.WriteBytes(block);
      block.resize(0);
    }
  }
  if (worker.joinable()) {
    worker.join();
    writer.WriteBytes(secondHalf);
  }
  writer.Commit();
}

void DecodeSharedCells(const QByteArrayView* cells, int count, QString* out,
                       qsizetype maxChars) {
  // Decoding never takes more characters than bytes; each slice is ended by U+0000 like any
  // other string.
  qsizetype total = count;
  for (int i = 0; i < count; ++i) total += cells[i].size();
  QString buffer(total, Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(buffer.data());
  char16_t* p = begin;
  // Where each slice starts (and, after it, the next): on the stack for rows of usual width.
  qsizetype local[33];
  std::vector<qsizetype> heap;
  if (count > 32) heap.resize(size_t(count) + 1);
  qsizetype* starts = count > 32 ? heap.data() : local;
  for (int i = 0; i < count; ++i) {
    starts[i] = p - begin;
    char16_t* end = cp932::DecodeTo(cells[i].data(), cells[i].size(), p);
    if (maxChars >= 0 && end - p > maxChars) end = p + maxChars;
    *end = u'\0';
    p = end + 1;
  }
  starts[count] = p - begin;
  buffer.truncate(p - begin);
  QString::DataPointer& data = buffer.data_ptr();
  for (int i = 0; i < count; ++i) {
    const qsizetype size = starts[i + 1] - starts[i] - 1;
    if (size == 0) {
      out[i] = QString();
      continue;
    }
    data.d_ptr()->ref();
    out[i] = QString(QString::DataPointer(data.d_ptr(), data.data() + starts[i], size));
  }
}

void SharedTexts::Add(QStringView text) {
  lengths_.push_back(text.size());
  if (text.isEmpty()) return;   // handed out as a null string, taking no room
  chars_.insert(chars_.end(), text.begin(), text.end());
  chars_.push_back(QChar(u'\0'));
}

void SharedTexts::MoveTo(QString* out) {
  int shares = 0;
  for (const qsizetype length : lengths_) shares += length > 0 ? 1 : 0;
  if (shares > 0) {
    QString buffer(chars_.data(), qsizetype(chars_.size()));
    QString::DataPointer& data = buffer.data_ptr();
    data.d_ptr()->ref_.fetchAndAddRelaxed(shares);   // one reference a string handed out
    qsizetype start = 0;
    for (size_t i = 0; i < lengths_.size(); ++i) {
      const qsizetype length = lengths_[i];
      if (length == 0) {
        out[i] = QString();
        continue;
      }
      out[i] = QString(QString::DataPointer(data.d_ptr(), data.data() + start, length));
      start += length + 1;
    }
  } else {
    for (size_t i = 0; i < lengths_.size(); ++i) out[i] = QString();
  }
  chars_.clear();
  lengths_.clear();
}

}  // namespace tables
