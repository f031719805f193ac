#include "claims/Assembly.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "tables/AppError.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

namespace claims {

namespace {

// Longest text a cell of the day-group and summary columns holds.
constexpr qsizetype kMaxCell = 999999;

bool NeedsQuotes(QByteArrayView item) {
  for (char c : item)
    if (c == '"' || c == ',' || (c >= 1 && c <= ' ')) return true;
  return false;
}

// Comma text of one item, as the join writes it, to p (room for twice the item and two
// quotes). Returns the end.
char* WriteCommaItem(QByteArrayView item, char* p) {
  if (!NeedsQuotes(item)) {
    if (!item.isEmpty()) std::memcpy(p, item.data(), size_t(item.size()));
    return p + item.size();
  }
  *p++ = '"';
  for (char c : item) {
    if (c == '"') *p++ = '"';
    *p++ = c;
  }
  *p++ = '"';
  return p;
}

void AppendCommaText(const std::vector<QByteArrayView>& items, QByteArray& out) {
  if (items.size() == 1 && items[0].isEmpty()) {
    out.append("\"\"");
    return;
  }
  qsizetype room = qsizetype(items.size());
  for (QByteArrayView item : items) room += 2 * item.size() + 2;
  const qsizetype start = out.size();
  out.resize(start + room);
  char* p = out.data() + start;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) *p++ = ',';
    p = WriteCommaItem(items[i], p);
  }
  out.resize(p - out.constData());
}

// Sorts the section order by less, keeping equal sections in their order. Sections are few:
// inserting each in place beats a merge sort's buffer.
template <class Less>
void StableSort(std::vector<int>& order, Less less) {
  if (order.size() > 32) {
    std::stable_sort(order.begin(), order.end(), less);
    return;
  }
  for (size_t i = 1; i < order.size(); ++i) {
    const int item = order[i];
    size_t j = i;
    for (; j > 0 && less(item, order[j - 1]); --j) order[j] = order[j - 1];
    order[j] = item;
  }
}

bool IsDigits(QByteArrayView text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The list sort's order of two days or ordinals. Texts of digits compare character by
// character, which the byte order gives directly; anything else goes through the collation.
bool SortsBefore(QByteArrayView a, QByteArrayView b) {
  if (IsDigits(a) && IsDigits(b)) return a.compare(b) < 0;
  return tables::ListCompare(DecodeField(a), DecodeField(b)) < 0;
}

QString ReceiptError(QByteArrayView receiptNo, const QString& what) {
  return QStringLiteral("レセプト番号「%1」: %2\n読込み完了を中止しました。")
      .arg(DecodeField(receiptNo), what);
}

}  // namespace

QString NotWholeNumber(QByteArrayView number) {
  return ReceiptError(number, QStringLiteral("レセプト番号が整数ではありません。"));
}

namespace {

// The day of a KI section: its name is the ordinal written with three digits.
int KiOrdinal(QByteArrayView section, QByteArrayView receiptNo) {
  qint64 ordinal = 0;
  if (!ParseWholeNumber(section, ordinal))
    throw tables::AppError(ReceiptError(
        receiptNo, QStringLiteral("KIレコードの順番「%1」が整数ではありません。")
                       .arg(DecodeField(section))));
  return static_cast<int>(ordinal);
}

// Last three characters of "000" followed by the ordinal text.
QByteArray KiSectionName(QByteArrayView ordinal) {
  if (IsAscii(ordinal)) {
    QByteArray name = "000";
    name.append(ordinal);
    return name.right(3);
  }
  const QString text = QStringLiteral("000") + DecodeField(ordinal);
  return tables::cp932::Encode(QStringView(text).right(3));
}

}  // namespace

QString ReceiptTableHeader() {
  return QStringLiteral(
      "レセプト番号,調剤年月,患者名,生年月日,医療機関,調剤日,調剤料,調剤料加算,調剤基本料,"
      "薬学管理料,摘要薬学管理料,調剤基本料加算,レセ摘要");
}

ExtractFile::ExtractFile(const QString& path) {
  tables::TextReader reader(path);
  const qint64 size = QFileInfo(path).size();
  bytes_.reserve(size);
  lines_.reserve(static_cast<size_t>(size / 32));
  while (!reader.AtEnd()) {
    const QByteArrayView line = reader.ReadLineBytes();
    lines_.emplace_back(bytes_.size(), line.size());
    bytes_.append(line);
  }
}

bool IsReceiptLine(QByteArrayView line, ByteFields& fields) {
  // The usual line, "<digits>,<type>,...", is decided on its first bytes: the second field
  // starts right after the comma, and is RE only when a byte that ends an item follows.
  const char* p = line.data();
  const char* end = p + line.size();
  const char* q = p;
  while (q < end && *q >= '0' && *q <= '9') ++q;
  if (q > p && q + 1 < end && *q == ',') {
    const auto c = static_cast<unsigned char>(q[1]);
    auto endsItem = [](unsigned char b) { return b <= ' ' || b == ','; };
    if (c == 'R')
      return q + 2 < end && q[2] == 'E' &&
             (q + 3 == end || endsItem(static_cast<unsigned char>(q[3])));
    if (!endsItem(c) && c != '"') return false;
  }
  fields.Split(line, 2);
  return fields.Field(1) == QByteArrayView("RE");
}

int CountReceipts(const ExtractFile& file) {
  ByteFields fields;
  int count = 0;
  for (int i = 0; i < file.LineCount(); ++i) {
    fields.Split(file.Line(i));
    if (fields.Field(1) == QByteArrayView("RE")) ++count;
  }
  return count;
}

int CountReceipts(const QString& extractPath) {
  tables::TextReader reader(extractPath);
  ByteFields fields;
  int count = 0;
  while (!reader.AtEnd())
    if (IsReceiptLine(reader.ReadLineBytes(), fields)) ++count;
  return count;
}

void FillReceiptRows(const ExtractFile& file, tables::StringTable& table,
                     const Progress& progress) {
  ByteFields fields;
  int row = 0;
  for (int i = 0; i < file.LineCount(); ++i) {
    fields.Split(file.Line(i));
    if (fields.Field(1) != QByteArrayView("RE")) continue;
    ++row;
    if (progress) progress(row);
    int col = 0;
    for (int position : {0, 2, 3, 4, 5}) table.SetCell(col++, row, DecodeField(fields.Field(position)));
  }
}

// Keeps the cell built in buffer_ (a list "|group|group…", whose leading separator is
// skipped) among the row's cells, which are decoded together at the end.
void ReceiptAssembler::Keep(int cell, qsizetype skip) {
  const qsizetype start = rowBytes_.size();
  if (buffer_.size() > skip) rowBytes_.append(QByteArrayView(buffer_).sliced(skip));
  spans_[cell] = {start, rowBytes_.size() - start};
  rowBytes_.append('\0');
}

void ReceiptAssembler::Groups::Write(QByteArrayView section, QByteArrayView key) {
  Section* target = nullptr;
  for (int i = 0; i < used; ++i) {
    if (FieldEquals(sections[i].name, section)) {
      target = &sections[i];
      break;
    }
  }
  if (!target) {
    if (used == static_cast<int>(sections.size())) sections.emplace_back();
    target = &sections[used++];
    target->name = section;
    target->keys.clear();
  }
  for (QByteArrayView existing : target->keys)
    if (FieldEquals(existing, key)) return;
  target->keys.push_back(key);
}

namespace {
// The kinds of extract line a receipt is assembled from, by their second field. The reader
// writes CZ and KI in upper case, but a TK line is the record as read: its kind may be in
// either letter case.
enum LineKind : char { kOtherLine, kCzLine, kKiLine, kTkLine };
LineKind KindOf(QByteArrayView type) {
  if (type.size() != 2) return kOtherLine;
  if (type[0] == 'C' && type[1] == 'Z') return kCzLine;
  if (type[0] == 'K' && type[1] == 'I') return kKiLine;
  if ((type[0] == 'T' || type[0] == 't') && (type[1] == 'K' || type[1] == 'k')) return kTkLine;
  return kOtherLine;
}
}  // namespace

void ReceiptAssembler::Assemble(const std::vector<const ByteFields*>& lines,
                                QByteArrayView receiptNo, ReceiptCells& out) {
  for (bool& w : out.written) w = false;
  rowBytes_.resize(0);
  for (auto& span : spans_) span = {0, 0};
  kinds_.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) kinds_[i] = KindOf(lines[i]->Field(1));
  // Runs body for each line of the kind, with its fields, in order.
  auto forEach = [&](char kind, auto&& body) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (kinds_[i] == kind) body(lines[i]);
  };

  // Column 6 and the day list: every CZ line's dispensing-fee code under its day.
  groups_.Clear();
  forEach(kCzLine, [&](const ByteFields* f) { groups_.Write(f->Field(2), f->Field(4)); });
  order_.resize(groups_.used);
  std::iota(order_.begin(), order_.end(), 0);
  StableSort(order_, [&](int a, int b) {
    return SortsBefore(groups_.sections[a].name, groups_.sections[b].name);
  });
  days_.clear();
  buffer_.resize(0);
  for (int i : order_) {
    const Section& s = groups_.sections[i];
    days_.push_back(s.name);
    buffer_.append('|');
    buffer_.append(s.name);
    buffer_.append(':');
    AppendCommaText(s.keys, buffer_);
  }
  Keep(1);
  out.written[1] = true;
  buffer_.resize(0);
  AppendCommaText(days_, buffer_);
  if (days_.empty()) buffer_.resize(0);
  Keep(0, 0);
  out.written[0] = true;

  // Column 7: the addition codes of the CZ lines, days in order of first appearance.
  groups_.Clear();
  forEach(kCzLine, [&](const ByteFields* f) {
    for (int p = 5; p < f->Count(); ++p)
      if (!f->Field(p).isEmpty()) groups_.Write(f->Field(2), f->Field(p));
  });
  if (groups_.used > 0) {
    buffer_.resize(0);
    for (int i = 0; i < groups_.used; ++i) {
      buffer_.append('|');
      buffer_.append(groups_.sections[i].name);
      buffer_.append(':');
      AppendCommaText(groups_.sections[i].keys, buffer_);
    }
    Keep(2);
    out.written[2] = true;
  }

  // Columns 8 to 11: KI codes by ordinal; ordinal n is the n-th day of the day list.
  struct Range {
    int first, last;
  };
  static constexpr Range kRanges[4] = {{3, 3}, {4, 15}, {16, 18}, {19, 22}};
  // Section names of the KI lines: short ordinals are padded, so their names are kept here.
  kiNames_.clear();
  kiPadded_.clear();
  kiOther_.clear();
  kiPadded_.reserve(lines.size());
  kiOther_.reserve(lines.size());
  forEach(kKiLine, [&](const ByteFields* f) {
    const QByteArrayView ordinal = f->Field(2);
    if (!IsAscii(ordinal)) {
      kiOther_.push_back(KiSectionName(ordinal));
      kiNames_.push_back(QByteArrayView(kiOther_.back()));
    } else if (ordinal.size() >= 3) {
      kiNames_.push_back(ordinal.last(3));
    } else {
      // Reserved above, so the names already taken stay where they are.
      std::array<char, 3>& name = kiPadded_.emplace_back(std::array<char, 3>{'0', '0', '0'});
      std::copy(ordinal.begin(), ordinal.end(), name.end() - ordinal.size());
      kiNames_.push_back(QByteArrayView(name.data(), 3));
    }
  });
  for (int column = 0; column < 4; ++column) {
    groups_.Clear();
    size_t k = 0;
    forEach(kKiLine, [&](const ByteFields* f) {
      const QByteArrayView section = kiNames_[k++];
      for (int p = kRanges[column].first; p <= kRanges[column].last; ++p)
        if (!f->Field(p).isEmpty()) groups_.Write(section, f->Field(p));
    });
    if (groups_.used == 0) continue;
    order_.resize(groups_.used);
    std::iota(order_.begin(), order_.end(), 0);
    StableSort(order_, [&](int a, int b) {
      return SortsBefore(groups_.sections[a].name, groups_.sections[b].name);
    });
    buffer_.resize(0);
    for (int i : order_) {
      const Section& s = groups_.sections[i];
      const int ordinal = KiOrdinal(s.name, receiptNo);
      if (ordinal < 1 || ordinal > static_cast<int>(days_.size()))
        throw tables::AppError(ReceiptError(
            receiptNo,
            QStringLiteral("KIレコードの順番 %1 に当たる調剤日がありません。").arg(ordinal)));
      buffer_.append('|');
      buffer_.append(days_[ordinal - 1]);
      buffer_.append(':');
      AppendCommaText(s.keys, buffer_);
    }
    Keep(3 + column);
    out.written[3 + column] = true;
  }

  // Column 12: the summary lines.
  buffer_.resize(0);
  forEach(kTkLine, [&](const ByteFields* f) {
    if (f->Count() < 4)
      throw tables::AppError(
          ReceiptError(receiptNo, QStringLiteral("TKレコードの項目が足りません。")));
    buffer_.append('|');
    buffer_.append(f->Field(3));
  });
  Keep(7);
  out.written[7] = true;

  QByteArrayView cells[8];
  for (int i = 0; i < 8; ++i)
    cells[i] = QByteArrayView(rowBytes_.constData() + spans_[i].first, spans_[i].second);
  tables::DecodeSharedCells(cells, 8, out.cells, kMaxCell);
}

void AssembleReceipts(const ExtractFile& file, tables::StringTable& table,
                      const Progress& progress) {
  // Each receipt's row is the first row whose column 0 equals its number, row 0 included.
  QHash<QString, int> rowOf;
  rowOf.reserve(table.RowCount());
  for (int r = table.RowCount() - 1; r >= 0; --r) rowOf.insert(table.Cell(0, r).toCaseFolded(), r);

  std::vector<ByteFields> split;
  std::vector<const ByteFields*> group;
  ReceiptAssembler assembler;
  ReceiptCells cells;
  int done = 0;
  qint64 groupNumber = 0;
  size_t gathered = 0;

  auto assemble = [&] {
    if (gathered == 0) return;
    group.clear();
    for (size_t i = 0; i < gathered; ++i) group.push_back(&split[i]);
    const QString receiptNo = DecodeField(split[0].Field(0));
    assembler.Assemble(group, split[0].Field(0), cells);
    const auto found = rowOf.constFind(receiptNo.toCaseFolded());
    if (found != rowOf.constEnd()) {
      for (int c = 0; c < 8; ++c)
        if (cells.written[c]) table.SetCell(5 + c, *found, std::move(cells.cells[c]));
    }
    gathered = 0;
    if (progress) progress(++done);
  };

  for (int i = 0; i < file.LineCount(); ++i) {
    if (gathered == split.size()) split.emplace_back();
    ByteFields& fields = split[gathered];
    fields.Split(file.Line(i));
    qint64 number = 0;
    if (!ParseWholeNumber(fields.Field(0), number))
      throw tables::AppError(NotWholeNumber(fields.Field(0)));
    if (gathered > 0 && number != groupNumber) {
      // The new line starts the next receipt: assemble the gathered one first, then make the
      // new line the first of the next group (swapping keeps every list's storage).
      const size_t newLine = gathered;
      assemble();
      std::swap(split[0], split[newLine]);
    }
    groupNumber = number;
    ++gathered;
  }
  assemble();
}

}  // namespace claims
