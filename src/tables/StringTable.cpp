#include "tables/StringTable.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/Memory.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"

namespace tables {

namespace {

// The text is rewritten once at least this many characters, and half of it, are unused.
constexpr qsizetype kCompactFrom = 4096;

// A block of at least bytes; granted is what it holds (and what Release is given back). Big
// blocks come from the system as the platform gives them (on Linux on huge pages).
void* Allocate(size_t bytes, size_t& granted) {
  void* block = platform::AllocateBlock(bytes, granted);
  if (!block) throw std::bad_alloc();
  return block;
}

void Release(void* block, size_t granted) { platform::ReleaseBlock(block, granted); }

}  // namespace

// ---- Block ----

template <typename T>
StringTable::Block<T>::Block(const Block& other) {
  *this = other;
}

template <typename T>
StringTable::Block<T>& StringTable::Block<T>::operator=(const Block& other) {
  if (this == &other) return *this;
  size_ = 0;
  if (other.size_ > 0)
    std::memcpy(MakeRoom(other.size_), other.data_, size_t(other.size_) * sizeof(T));
  size_ = other.size_;
  return *this;
}

template <typename T>
StringTable::Block<T>::Block(Block&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

template <typename T>
StringTable::Block<T>& StringTable::Block<T>::operator=(Block&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

template <typename T>
StringTable::Block<T>::~Block() {
  Release(data_, Bytes(capacity_));
}

template <typename T>
void StringTable::Block<T>::Reserve(qsizetype capacity) {
  if (capacity <= capacity_) return;
  size_t granted = 0;
  T* block = static_cast<T*>(Allocate(size_t(capacity) * sizeof(T), granted));
  if (size_ > 0) std::memcpy(block, data_, size_t(size_) * sizeof(T));
  Release(data_, Bytes(capacity_));
  data_ = block;
  capacity_ = qsizetype(granted / sizeof(T));
}

template <typename T>
T* StringTable::Block<T>::MakeRoom(qsizetype extra) {
  if (size_ + extra > capacity_) Reserve(std::max(size_ + extra, capacity_ + capacity_ / 2 + 64));
  return data_ + size_;
}

template <typename T>
void StringTable::Block<T>::Resize(qsizetype size, const T& value) {
  if (size > size_) std::fill_n(MakeRoom(size - size_), size - size_, value);
  size_ = size;
}

template <typename T>
void StringTable::Block<T>::Clear() {
  Release(std::exchange(data_, nullptr), Bytes(capacity_));
  size_ = 0;
  capacity_ = 0;
}

template class StringTable::Block<char16_t>;
template class StringTable::Block<StringTable::Span>;

// ---- StringTable ----

StringTable::StringTable() { spans_.Resize(1, Span{}); }

void StringTable::Drop(Span& span, int col) {
  texts_[TextOf(col)].unused += span.size;
  span = Span{};
}

void StringTable::TakeAppended(int col, int row, qsizetype start) {
  Span& span = SpanAt(col, row);
  Drop(span, col);
  Text& text = texts_[TextOf(col)];
  const qsizetype size = text.chars.Size() - start;
  if (size > 0) {
    if (text.chars.Size() > qsizetype(std::numeric_limits<quint32>::max())) {
      text.chars.SetSize(start);
      throw std::length_error("a string table holds at most 2^32 - 1 characters in a text");
    }
    span = Span{quint32(start), quint32(size)};
  }
  if (text.unused >= kCompactFrom && text.unused * 2 > text.chars.Size())
    Rewrite(apartFirst_, apartCount_);
}

void StringTable::SetCell(int col, int row, QStringView text) {
  if (!Inside(col, row)) return;
  Block<char16_t>& chars = texts_[TextOf(col)].chars;
  const qsizetype start = chars.Size();
  // The text may lie in this table's own text, which making room may move.
  const char16_t* from = text.utf16();
  const bool own = !text.isEmpty() && from >= chars.Data() && from < chars.Data() + start;
  const qsizetype offset = own ? from - chars.Data() : 0;
  char16_t* to = chars.MakeRoom(text.size());
  if (own) from = chars.Data() + offset;
  if (!text.isEmpty()) std::memcpy(to, from, size_t(text.size()) * sizeof(char16_t));
  chars.SetSize(start + text.size());
  TakeAppended(col, row, start);
}

void StringTable::SetCellFromCp932(int col, int row, QByteArrayView bytes, qsizetype maxChars) {
  if (!Inside(col, row)) return;
  Block<char16_t>& chars = texts_[TextOf(col)].chars;
  const qsizetype start = chars.Size();
  // Decoding never gives more characters than bytes.
  char16_t* to = chars.MakeRoom(bytes.size());
  qsizetype size = cp932::DecodeTo(bytes.data(), bytes.size(), to) - to;
  if (maxChars >= 0) size = std::min(size, maxChars);
  chars.SetSize(start + size);
  TakeAppended(col, row, start);
}

void StringTable::Reserve(qsizetype chars, qsizetype rows) {
  // Room not written is never touched: each text may take all the characters.
  for (Text& text : texts_) text.chars.Reserve(chars);
  spans_.Reserve(rows * cols_);
}

void StringTable::SetColumnsApart(int first, int last) {
  first = std::max(0, first);
  const int count = std::max(0, last - first + 1);
  if (first == apartFirst_ && count == apartCount_) return;
  const int oldFirst = std::exchange(apartFirst_, first);
  const int oldCount = std::exchange(apartCount_, count);
  Rewrite(oldFirst, oldCount);
}

void StringTable::Rewrite(int fromFirst, int fromCount) {
  std::vector<Text> texts(size_t(1 + apartCount_));
  std::vector<qsizetype> sizes(texts.size());
  for (qsizetype i = 0; i < spans_.Size(); ++i)
    sizes[size_t(TextOf(int(i % cols_)))] += spans_[i].size;
  for (size_t t = 0; t < texts.size(); ++t) texts[t].chars.Reserve(sizes[t]);
  for (qsizetype i = 0; i < spans_.Size(); ++i) {
    Span& span = spans_[i];
    if (span.size == 0) continue;
    const int col = int(i % cols_);
    const Block<char16_t>& from = texts_[size_t(TextOf(col, fromFirst, fromCount))].chars;
    Block<char16_t>& to = texts[size_t(TextOf(col))].chars;
    const qsizetype start = to.Size();
    std::memcpy(to.MakeRoom(span.size), from.Data() + span.start, size_t(span.size) * 2);
    to.SetSize(start + span.size);
    span.start = quint32(start);
  }
  texts_ = std::move(texts);
}

void StringTable::Reshape(int cols, int rows) {
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  if (cols == cols_) {
    for (qsizetype i = qsizetype(rows) * cols; i < spans_.Size(); ++i)
      Drop(spans_[i], int(i % cols));
    spans_.Resize(qsizetype(rows) * cols, Span{});
    rows_ = rows;
    return;
  }
  Block<Span> spans;
  spans.Resize(qsizetype(rows) * cols, Span{});
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      Span& old = SpanAt(c, r);
      if (r < rows && c < cols)
        spans[qsizetype(r) * cols + c] = old;
      else
        Drop(old, c);
    }
  }
  spans_ = std::move(spans);
  cols_ = cols;
  rows_ = rows;
}

void StringTable::SetRowCount(int rows) { Reshape(cols_, rows); }

void StringTable::SetColCount(int cols) { Reshape(cols, rows_); }

void StringTable::ClearRow(int row) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < cols_; ++c) Drop(SpanAt(c, row), c);
}

void StringTable::AppendToRow(int row, QStringView text) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < cols_; ++c) {
    if (SpanAt(c, row).size == 0) {
      SetCell(c, row, text.isEmpty() ? QStringView(u" ") : text);
      return;
    }
  }
}

void StringTable::SetRowCommaText(int row, QStringView line) {
  if (row < 0 || row >= rows_) return;
  ClearRow(row);
  // The row is empty now: each item is appended to the next cell.
  const QStringList items = SplitCommaText(line);
  for (int c = 0; c < cols_ && c < items.size(); ++c)
    SetCell(c, row, items[c].isEmpty() ? QStringView(u" ") : QStringView(items[c]));
}

QStringList StringTable::Row(int row) const {
  QStringList out;
  out.reserve(cols_);
  for (int c = 0; c < cols_; ++c) out.append(Cell(c, row).toString());
  return out;
}

void StringTable::SetRow(int row, const QStringList& cells) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < cols_; ++c)
    SetCell(c, row, c < cells.size() ? QStringView(cells[c]) : QStringView());
}

int StringTable::FindInColumn(int col, QStringView text) const {
  if (col < 0 || col >= cols_) return -1;
  for (int r = 0; r < rows_; ++r)
    if (TextEquals(Cell(col, r), text)) return r;
  return -1;
}

void StringTable::Reset(int firstCol, int firstRow, int cols, int rows) {
  if (firstCol <= 0 && firstRow <= 0) {
    // The usual call: nothing is kept.
    for (Text& text : texts_) text = Text{};
    spans_.Clear();
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
    spans_.Resize(qsizetype(rows_) * cols_, Span{});
    return;
  }
  for (int r = std::max(0, firstRow); r < rows_; ++r)
    for (int c = std::max(0, firstCol); c < cols_; ++c) Drop(SpanAt(c, r), c);
  SetRowCount(rows);
  SetColCount(cols);
}

void StringTable::ResetKeepingRoom(int cols, int rows) {
  for (Text& text : texts_) {
    text.chars.SetSize(0);
    text.unused = 0;
  }
  spans_.SetSize(0);
  cols_ = std::max(1, cols);
  rows_ = std::max(1, rows);
  spans_.Resize(qsizetype(rows_) * cols_, Span{});
}

namespace {

// The CSV field rules on the bytes of a code page 932 line. Every character the rules look at
// (the comma, the double quote, characters below U+0020, U+0000) is a byte below 0x40, which is
// never the second byte of a double-byte character: the fields are those of the decoded line.
// Each field is handed to put(index, bytes); an empty field is a single space. Returns the
// number of fields, counted up to maxFields + 1 (the fields beyond maxFields are not put).
template <typename Put>
int SplitCsvBytes(QByteArrayView line, int maxFields, QByteArray& unquoted, Put put) {
  const char* p = line.data();
  const char* end = p + line.size();
  if (const void* nul = std::memchr(p, 0, size_t(line.size()))) end = static_cast<const char*>(nul);
  auto isControl = [](char c) { return static_cast<unsigned char>(c) < 32; };
  int count = 0;
  while (p < end && isControl(*p)) ++p;
  while (p < end && count <= maxFields) {
    QByteArrayView field;
    if (*p == '"') {
      // A quoted field runs to the next single quote (or to the end of the line); a pair of
      // quotes inside stands for one.
      const char* start = ++p;
      bool doubled = false;
      for (;;) {
        while (p < end && *p != '"') ++p;
        if (p + 1 < end && p[1] == '"') {
          doubled = true;
          p += 2;
          continue;
        }
        break;
      }
      field = QByteArrayView(start, p - start);
      if (doubled) {
        unquoted = field.toByteArray().replace("\"\"", "\"");
        field = unquoted;
      }
      if (p < end) ++p;
    } else {
      const char* start = p;
      while (p < end && *p != ',' && !isControl(*p)) ++p;
      field = QByteArrayView(start, p - start);
    }
    if (count < maxFields) put(count, field.isEmpty() ? QByteArrayView(" ") : field);
    ++count;
    while (p < end && isControl(*p)) ++p;
    if (p < end && *p == ',') {
      ++p;
      while (p < end && isControl(*p)) ++p;
    }
  }
  return count;
}

}  // namespace

qint64 LoadTable(StringTable& table, const QString& path) {
  TextReader reader(path);
  const qint64 size = QFileInfo(path).size();
  const QString header = reader.ReadLine();
  // The column count from the first line, which gives row 0 by comma text.
  table.Reset(0, 0, int(SplitCommaText(header).size()), 1);
  table.SetRowCommaText(0, header);
  // Every further line gives a row by the CSV field rules.
  const int cols = table.ColCount();
  QByteArray unquoted;
  qint64 uneven = 0;
  for (int row = 1; !reader.AtEnd(); ++row) {
    const QByteArrayView line = reader.ReadLineBytes();
    // Room for the whole file at once: no character takes less than a byte, and the rows are
    // about as many as lines of the first one's length fit in the file.
    // (Never more cells than the file has bytes: a first line of a million fields does not ask
    // for a million cells a row of a file it could not fill.)
    if (row == 1)
      table.Reserve(qsizetype(size), std::min(qsizetype(size / (line.size() + 2) * 5 / 4 + 1),
                                              qsizetype(size / cols + 1)));
    table.SetRowCount(row + 1);
    const int fields = SplitCsvBytes(
        line, cols, unquoted,
        [&](int col, QByteArrayView field) { table.SetCellFromCp932(col, row, field); });
    if (fields != cols && uneven == 0) uneven = reader.LineNumber();
  }
  return uneven;
}

void SaveTable(const StringTable& table, int firstRow, bool quote, const QString& path,
               FileMode mode) {
  if (path.isEmpty()) return;
  TextFileWriter writer(path, mode);
  const int cols = table.ColCount();
  QByteArray line;
  for (int row = std::max(0, firstRow); row < table.RowCount(); ++row) {
    // Room for the longest the line can be: a character takes two bytes, four when it is a
    // quote written doubled.
    qsizetype room = cols * 3;
    for (int col = 0; col < cols; ++col) room += table.Cell(col, row).size() * (quote ? 4 : 2);
    line.resize(room);
    char* p = line.data();
    for (int col = 0; col < cols; ++col) {
      if (col > 0) *p++ = ',';
      // An inner quote is doubled so that the file reads back as it was written.
      if (quote) *p++ = '"';
      p = cp932::EncodeTo(table.Cell(col, row), p, quote);
      if (quote) *p++ = '"';
    }
    writer.WriteRawLine(QByteArrayView(line.constData(), p - line.constData()));
  }
  writer.Commit();
}

}  // namespace tables
