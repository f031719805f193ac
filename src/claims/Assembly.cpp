#include "claims/Assembly.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "claims/ByteFields.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

namespace claims {

namespace {

// Longest text a cell of the assembled columns holds.
constexpr qsizetype kMaxCell = 999999;
// The assembled cells: columns 5 to 13.
constexpr int kFirstAssembled = 5;
constexpr int kAssembledCells = kReceiptColumns - kFirstAssembled;

// Where the columns of the receipt table take their codes from, by position in the extract
// lines (see the extract line forms of the reader).
constexpr int kDayPosition = 2;        // CZ: the dispensing day
constexpr int kReceptionPosition = 3;  // CZ: 処方箋受付回, the reception the line belongs to
constexpr int kKiReceptionPosition = 2;  // KI: 処方箋受付回
constexpr int kKiDatePosition = 32;      // KI: 算定日, the last position
// CZ, column 6: the dispensing fee (F9), then 調剤管理料 (F60) of today's layout.
constexpr int kFeePosition = 4;
constexpr int kManagementFeePosition = 17;
// CZ, column 7: F45 (an addition in the older layout, 一包化日数 in today's), the ten additions
// F16 ... F43, then 外来服薬支援料２ (F55), 調剤管理料's 時間外等加算 (F63) and the code of a
// dispensing split by the prescriber (F48).
constexpr int kF45Position = 5;
constexpr int kFirstAdditionPosition = 6;
constexpr int kLastAdditionPosition = 15;
constexpr int kLaterAdditionPositions[] = {16, 18, 19};
// KI, columns 8 to 11: the positions of the older layout, then those of today's layout, which
// count only when they hold a code (調剤基本料: F111; 薬学管理料: F112; 摘要薬学管理料: F113;
// 調剤基本料加算: slots 5 to 10).
struct KiColumn {
  int first;
  int last;
  int laterFirst;
  int laterLast;
};
constexpr KiColumn kKiColumns[] = {{3, 3, 29, 29}, {4, 15, 30, 30}, {16, 18, 31, 31},
                                   {19, 22, 23, 28}};
// TK and CO: the comment code and the text data (column 12 and 13).
constexpr int kCommentCodePosition = 2;
constexpr int kSummaryPosition = 3;

// Every dispensing-act code has nine characters. The fields of today's layout and F45 count
// only when they have as many: a day count, or a point value shifted into a code's place by a
// half-width space earlier in the record, is not a code.
bool HasCodeLength(QByteArrayView field) {
  // A character takes one byte or two.
  if (field.size() < 9 || field.size() > 18) return false;
  if (IsAscii(field)) return field.size() == 9;
  char16_t chars[18];
  return tables::cp932::DecodeTo(field.data(), field.size(), chars) - chars == 9;
}

// The kinds of extract line a receipt is assembled from, by their second field. The reader
// writes CZ and KI in upper case, but a TK or CO line is the record as read: its kind may be in
// either letter case.
enum LineKind : char { kOtherLine, kCzLine, kKiLine, kTkLine, kCoLine };

// The field is the two characters of a line kind.
bool IsKind(QByteArrayView field, const char (&kind)[3]) {
  return field.size() == 2 && field[0] == kind[0] && field[1] == kind[1];
}

LineKind KindOf(QByteArrayView type) {
  if (IsKind(type, "CZ")) return kCzLine;
  if (IsKind(type, "KI")) return kKiLine;
  if (type.size() != 2) return kOtherLine;
  // Setting the 0x20 bit maps exactly the two letter cases of these letters onto one.
  const char a = char(type[0] | 0x20);
  const char b = char(type[1] | 0x20);
  if (a == 't' && b == 'k') return kTkLine;
  if (a == 'c' && b == 'o') return kCoLine;
  return kOtherLine;
}

// Receipt numbers to the first row that carries them. A receipt is looked up by its own number,
// a whole number: a row whose text equals it, letter case aside, holds the very same ASCII
// bytes. A number in plain decimal form is looked up by its value (in a list by value for the
// values a month's rows usually have), any other by its bytes.
class RowIndex {
 public:
  explicit RowIndex(int rows) : byValue_(size_t(rows) * 2 + 16, -1) {}
  void Add(QByteArrayView number, int row) {
    qint64 value = 0;
    if (PlainDecimal(number, value)) {
      if (value < qint64(byValue_.size())) {
        if (byValue_[size_t(value)] < 0) byValue_[size_t(value)] = row;
      } else if (!byLargeValue_.contains(value)) {
        byLargeValue_.insert(value, row);
      }
    } else if (IsAscii(number)) {
      // A number that is not ASCII never equals a whole number.
      const QByteArray text = number.toByteArray();
      if (!byText_.contains(text)) byText_.insert(text, row);
    }
  }
  // The row, or -1.
  int Find(QByteArrayView number) const {
    qint64 value = 0;
    if (!PlainDecimal(number, value))
      return byText_.value(QByteArray::fromRawData(number.data(), number.size()), -1);
    if (value < qint64(byValue_.size())) return byValue_[size_t(value)];
    return byLargeValue_.value(value, -1);
  }

 private:
  // Digits without a leading zero (or "0" itself), at most 18 of them.
  static bool PlainDecimal(QByteArrayView number, qint64& value) {
    if (number.isEmpty() || number.size() > 18 || (number[0] == '0' && number.size() > 1))
      return false;
    value = 0;
    for (char c : number) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  }
  std::vector<int> byValue_;
  QHash<qint64, int> byLargeValue_;
  QHash<QByteArray, int> byText_;
};

// A text built from code page 932 pieces, each decoded on its own as the fields of a line are:
// a lone lead byte at the end of one piece never takes the first byte of the next (a "|" is a
// valid second byte).
class TextBuilder {
 public:
  void Clear() { size_ = 0; }
  bool IsEmpty() const { return size_ == 0; }
  QStringView View() const { return QStringView(chars_.data(), size_); }
  void Append(char16_t c) {
    *Room(1) = c;
    ++size_;
  }
  void Append(QStringView text) {
    std::copy(text.utf16(), text.utf16() + text.size(), Room(text.size()));
    size_ += text.size();
  }
  void AppendDecoded(QByteArrayView bytes) {
    char16_t* at = Room(bytes.size());  // never more characters than bytes
    size_ = tables::cp932::DecodeTo(bytes.data(), bytes.size(), at) - chars_.data();
  }

 private:
  char16_t* Room(qsizetype extra) {
    if (size_ + extra > qsizetype(chars_.size()))
      chars_.resize(size_t(std::max(2 * (size_ + extra), qsizetype(256))));
    return chars_.data() + size_;
  }
  std::vector<char16_t> chars_;  // its size is the room made; the text is the first size_
  qsizetype size_ = 0;
};

bool NeedsQuotes(QByteArrayView item) {
  for (char c : item)
    if (c == '"' || c == ',' || (c >= 1 && c <= ' ')) return true;
  return false;
}

// Comma text of the items, as the join writes it. Every character the join looks at is a byte
// below 0x40, never the second byte of a double-byte character: an item is split at them.
void AppendCommaText(const std::vector<QByteArrayView>& items, TextBuilder& out) {
  if (items.size() == 1 && items[0].isEmpty()) {
    out.Append(u"\"\"");
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.Append(u',');
    QByteArrayView item = items[i];
    if (!NeedsQuotes(item)) {
      out.AppendDecoded(item);
      continue;
    }
    // Enclosed in quotes, each quote inside doubled.
    out.Append(u'"');
    for (qsizetype quote; (quote = item.indexOf('"')) >= 0; item = item.sliced(quote + 1)) {
      out.AppendDecoded(item.first(quote));
      out.Append(u"\"\"");
    }
    out.AppendDecoded(item);
    out.Append(u'"');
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

QString NotWholeNumber(QByteArrayView number) {
  return ReceiptError(number, QStringLiteral("レセプト番号が整数ではありません。"));
}

// A hash of a field's text with its letter case folded: fields that FieldEquals finds equal
// have the same hash.
size_t FoldedHash(QByteArrayView field, std::vector<char16_t>& scratch) {
  size_t hash = 0xcbf29ce484222325ULL;
  auto add = [&hash](char16_t unit) {
    hash = (hash ^ unit) * 0x100000001b3ULL;
  };
  if (IsAscii(field)) {
    for (char c : field) add(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
    return hash;
  }
  scratch.resize(size_t(field.size()));
  const char16_t* end = tables::cp932::DecodeTo(field.data(), field.size(), scratch.data());
  for (const char16_t* p = scratch.data(); p < end; ++p) add(QChar::toCaseFolded(*p));
  return hash;
}

// Distinct fields in order of first adding, as FieldEquals tells them apart. A few are searched
// one by one; once there are more, through a hash of their folded text, so that a receipt of
// thousands of days or codes is grouped in linear time.
class FieldSet {
 public:
  void Clear() {
    fields_.clear();
    if (!byHash_.empty()) byHash_.clear();
  }
  const std::vector<QByteArrayView>& Fields() const { return fields_; }
  // The position of the field equal to this one; added at the end when there is none.
  int Add(QByteArrayView field) {
    if (fields_.size() < kSearchedOneByOne) {
      for (size_t i = 0; i < fields_.size(); ++i)
        if (FieldEquals(fields_[i], field)) return int(i);
      fields_.push_back(field);
      if (fields_.size() == kSearchedOneByOne)
        for (size_t i = 0; i < fields_.size(); ++i)
          byHash_.emplace(FoldedHash(fields_[i], scratch_), int(i));
      return int(fields_.size() - 1);
    }
    const size_t hash = FoldedHash(field, scratch_);
    const auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (FieldEquals(fields_[size_t(it->second)], field)) return it->second;
    fields_.push_back(field);
    byHash_.emplace(hash, int(fields_.size() - 1));
    return int(fields_.size() - 1);
  }

 private:
  static constexpr size_t kSearchedOneByOne = 16;
  std::vector<QByteArrayView> fields_;
  std::unordered_multimap<size_t, int> byHash_;
  std::vector<char16_t> scratch_;
};

// The grouping of one column: sections (days) in order of first writing, each an ordered set
// of codes; names and codes compare as the tables compare texts.
class Groups {
 public:
  void Clear() { names_.Clear(); }
  int Count() const { return int(names_.Fields().size()); }
  QByteArrayView Name(int i) const { return names_.Fields()[size_t(i)]; }
  const std::vector<QByteArrayView>& Keys(int i) const { return keys_[size_t(i)].Fields(); }

  // The section of the name, made when new.
  int Section(QByteArrayView name) {
    const int count = Count();
    const int i = names_.Add(name);
    if (i == count) {
      // Sets of keys are kept for the next column: they keep their storage.
      if (size_t(i) == keys_.size()) keys_.emplace_back();
      keys_[size_t(i)].Clear();
    }
    return i;
  }
  void Write(QByteArrayView section, QByteArrayView key) { keys_[size_t(Section(section))].Add(key); }

  // The sections in the list sort's order of their names (no two names of distinct sections
  // sort as equal).
  const std::vector<int>& Sorted() {
    order_.resize(size_t(Count()));
    for (int i = 0; i < Count(); ++i) order_[size_t(i)] = i;
    std::sort(order_.begin(), order_.end(),
              [this](int a, int b) { return SortsBefore(Name(a), Name(b)); });
    return order_;
  }

 private:
  FieldSet names_;
  std::vector<FieldSet> keys_;
  std::vector<int> order_;
};

// Columns 5 to 12 of one receipt, each cell a place in one text.
struct ReceiptCells {
  std::u16string text;
  std::array<std::pair<qsizetype, qsizetype>, kAssembledCells> spans{};
  std::array<bool, kAssembledCells> written{};  // columns 7 to 11 only when they have a group

  void Clear() {
    text.clear();
    written.fill(false);
  }
  // Keeps a day-group or summary list built as "|group|group…", without its first "|".
  void KeepList(int column, QStringView list) {
    Keep(column, list.isEmpty() ? list : list.sliced(1));
  }
  void Keep(int column, QStringView cell) {
    const int i = column - kFirstAssembled;
    spans[size_t(i)] = {qsizetype(text.size()), cell.size()};
    text.append(cell.utf16(), size_t(cell.size()));
    written[size_t(i)] = true;
  }
  QStringView Cell(int i) const {
    return QStringView(text.data() + spans[size_t(i)].first, spans[size_t(i)].second);
  }
};

// Assembles the cells of one receipt from its split extract lines, first line first.
class ReceiptAssembler {
 public:
  explicit ReceiptAssembler(const CommentTexts& texts) : texts_(texts) {}

  // Throws AppError naming receiptNo.
  void Assemble(const std::vector<const ByteFields*>& lines, QByteArrayView receiptNo,
                ReceiptCells& out) {
    out.Clear();
    kinds_.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) kinds_[i] = KindOf(lines[i]->Field(1));
    // Runs body for each line of the kind, with its fields, in order.
    auto forEach = [&](LineKind kind, auto&& body) {
      for (size_t i = 0; i < lines.size(); ++i)
        if (kinds_[i] == kind) body(*lines[i]);
    };

    // Column 6 and the CZ days: every CZ line's dispensing fee (also an empty one) under its
    // day; the days in the list sort's order.
    groups_.Clear();
    forEach(kCzLine, [&](const ByteFields& f) {
      groups_.Write(f.Field(kDayPosition), f.Field(kFeePosition));
      if (HasCodeLength(f.Field(kManagementFeePosition)))
        groups_.Write(f.Field(kDayPosition), f.Field(kManagementFeePosition));
    });
    czDays_.clear();
    list_.Clear();
    for (int i : groups_.Sorted()) {
      czDays_.push_back(groups_.Name(i));
      AppendGroup(groups_.Name(i), groups_.Keys(i));
    }
    out.KeepList(6, list_.View());

    // The day of each KI line, then column 5: the CZ days and the KI days, sorted.
    FindKiDays(lines);
    groups_.Clear();
    for (QByteArrayView day : czDays_) groups_.Section(day);
    for (QByteArrayView day : kiDays_) groups_.Section(day);
    days_.clear();
    for (int i : groups_.Sorted()) days_.push_back(groups_.Name(i));
    list_.Clear();
    if (!days_.empty()) AppendCommaText(days_, list_);
    out.Keep(5, list_.View());

    // Column 7: the addition codes of the CZ lines, days in order of first appearance.
    groups_.Clear();
    forEach(kCzLine, [&](const ByteFields& f) {
      const QByteArrayView day = f.Field(kDayPosition);
      if (HasCodeLength(f.Field(kF45Position))) groups_.Write(day, f.Field(kF45Position));
      for (int p = kFirstAdditionPosition; p <= kLastAdditionPosition; ++p)
        if (!f.Field(p).isEmpty()) groups_.Write(day, f.Field(p));
      for (int p : kLaterAdditionPositions)
        if (HasCodeLength(f.Field(p))) groups_.Write(day, f.Field(p));
    });
    if (groups_.Count() > 0) {
      list_.Clear();
      for (int i = 0; i < groups_.Count(); ++i) AppendGroup(groups_.Name(i), groups_.Keys(i));
      out.KeepList(7, list_.View());
    }

    // Columns 8 to 11: the codes of the KI lines by their days, days in the order of column 5.
    for (const KiColumn& range : kKiColumns) {
      groups_.Clear();
      size_t k = 0;
      forEach(kKiLine, [&](const ByteFields& f) {
        const QByteArrayView day = kiDays_[k++];
        for (int p = range.first; p <= range.last; ++p)
          if (!f.Field(p).isEmpty()) groups_.Write(day, f.Field(p));
        for (int p = range.laterFirst; p <= range.laterLast; ++p)
          if (HasCodeLength(f.Field(p))) groups_.Write(day, f.Field(p));
      });
      if (groups_.Count() == 0) continue;
      list_.Clear();
      for (int i : groups_.Sorted()) AppendGroup(groups_.Name(i), groups_.Keys(i));
      out.KeepList(int(8 + (&range - kKiColumns)), list_.View());
    }

    // Columns 12 and 13: the comments of the TK and CO lines, in line order.
    list_.Clear();
    codes_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (kinds_[i] != kTkLine && kinds_[i] != kCoLine) continue;
      const ByteFields& f = *lines[i];
      list_.Append(u'|');
      if (f.Count() <= kSummaryPosition) {
        if (kinds_[i] == kTkLine)
          throw tables::AppError(
              ReceiptError(receiptNo, QStringLiteral("TKレコードの項目が足りません。")));
        continue;  // a CO line this short gives an empty text and no code
      }
      const QByteArrayView code = f.Field(kCommentCodePosition);
      if (IsCommentCode(code)) {
        if (std::none_of(codes_.begin(), codes_.end(),
                         [&](QByteArrayView known) { return known == code; }))
          codes_.push_back(code);
        if (code != QByteArrayView(kFreeTextComment)) {
          const auto text = texts_.constFind(QByteArray::fromRawData(code.data(), code.size()));
          if (text != texts_.cend()) list_.Append(*text);
        }
      }
      list_.AppendDecoded(f.Field(kSummaryPosition));
    }
    out.KeepList(kSummaryColumn, list_.View());
    list_.Clear();
    for (size_t i = 0; i < codes_.size(); ++i) {
      if (i) list_.Append(u',');
      list_.AppendDecoded(codes_[i]);
    }
    out.Keep(kCommentCodeColumn, list_.View());
  }

 private:
  // The day of each KI line, in line order: the day of the first CZ line of its reception
  // (処方箋受付回, compared as whole numbers); else its 算定日 when not blank; else, for a
  // reception n from 1 to the number of CZ days, the n-th of the sorted CZ days; else 受付
  // followed by the reception as written. A KI line never lacks a day.
  void FindKiDays(const std::vector<const ByteFields*>& lines) {
    // The receptions of the CZ lines, in the order of their numbers, the first line of each
    // first: a KI line's reception is found by a binary search.
    receptionDays_.clear();
    size_t kiLines = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (kinds_[i] == kKiLine) ++kiLines;
      qint64 reception = 0;
      if (kinds_[i] == kCzLine && ParseWholeNumber(lines[i]->Field(kReceptionPosition), reception))
        receptionDays_.push_back({reception, i});
    }
    std::sort(receptionDays_.begin(), receptionDays_.end());
    auto dayOfReception = [&](qint64 reception) -> const QByteArrayView* {
      const auto at = std::lower_bound(receptionDays_.begin(), receptionDays_.end(),
                                       std::pair<qint64, size_t>(reception, 0));
      if (at == receptionDays_.end() || at->first != reception) return nullptr;
      found_ = lines[at->second]->Field(kDayPosition);
      return &found_;
    };
    kiDays_.clear();
    // Made texts are held apart; room for all is made first, so none of them moves.
    madeDays_.clear();
    madeDays_.reserve(kiLines);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (kinds_[i] != kKiLine) continue;
      const QByteArrayView reception = lines[i]->Field(kKiReceptionPosition);
      const QByteArrayView date = lines[i]->Field(kKiDatePosition);
      qint64 n = 0;
      const bool whole = ParseWholeNumber(reception, n);
      const QByteArrayView* ofReception = whole ? dayOfReception(n) : nullptr;
      if (ofReception) {
        kiDays_.push_back(*ofReception);
      } else if (!IsBlank(date)) {
        kiDays_.push_back(date);
      } else if (whole && n >= 1 && n <= qint64(czDays_.size())) {
        kiDays_.push_back(czDays_[size_t(n - 1)]);
      } else {
        static const QByteArray kReception = tables::cp932::Encode(u"受付");
        madeDays_.push_back(kReception + reception.toByteArray());
        kiDays_.push_back(madeDays_.back());
      }
    }
  }

  static bool IsBlank(QByteArrayView field) {
    return std::all_of(field.begin(), field.end(), [](char c) { return c == ' '; });
  }

  // "|", the day, ":" and the comma text of the codes.
  void AppendGroup(QByteArrayView day, const std::vector<QByteArrayView>& codes) {
    list_.Append(u'|');
    list_.AppendDecoded(day);
    list_.Append(u':');
    AppendCommaText(codes, list_);
  }

  Groups groups_;
  TextBuilder list_;
  std::vector<QByteArrayView> czDays_;  // the days of the CZ lines, sorted
  std::vector<QByteArrayView> days_;    // the day list: CZ and KI days, sorted
  std::vector<QByteArrayView> kiDays_;  // the day of each KI line
  std::vector<QByteArray> madeDays_;    // the KI days made of 受付 and the reception
  // 処方箋受付回 and the index of each CZ line, sorted: the first line of a reception first.
  std::vector<std::pair<qint64, size_t>> receptionDays_;
  QByteArrayView found_;  // the day dayOfReception found
  std::vector<LineKind> kinds_;         // the kind of each line
  const CommentTexts& texts_;
  std::vector<QByteArrayView> codes_;   // the receipt's comment codes
};

// Builds the rows from the extract lines fed in order.
class TableBuilder {
 public:
  TableBuilder(tables::StringTable& table, int expected, const Progress& progress,
               const CommentTexts& texts)
      : table_(table), progress_(progress), rowOf_(expected), assembler_(texts) {}

  void Feed(QByteArrayView line) {
    // Each line is split once, into the next free place of the receipt being gathered; its
    // bytes are copied, as the reader's buffer moves on.
    if (used_ == gathered_.size()) gathered_.emplace_back();
    GatheredLine& place = gathered_[used_];
    place.bytes.resize(line.size());
    if (!line.isEmpty()) std::memcpy(place.bytes.data(), line.data(), size_t(line.size()));
    ByteFields& fields = place.fields;
    fields.Split(place.bytes);
    if (IsKind(fields.Field(1), "RE")) FillRow(fields);
    if (!failure_.isEmpty()) return;  // after bad data only the rows are filled
    qint64 number = 0;
    if (!ParseWholeNumber(fields.Field(0), number)) {
      // The receipt gathered so far is not assembled: reading this number failed first.
      failure_ = NotWholeNumber(fields.Field(0));
      return;
    }
    if (used_ > 0 && number != number_) {
      const size_t newLine = used_;
      Assemble();
      if (!failure_.isEmpty()) return;
      // The new line starts the next receipt (swapping keeps each place's storage).
      std::swap(gathered_[0], gathered_[newLine]);
    }
    number_ = number;
    ++used_;
  }

  // Assembles the last receipt; throws the message of bad data.
  void Finish() {
    Assemble();
    // Receipts met before their row, in order, now that every row is known.
    for (const Deferred& receipt : deferred_) Write(rowOf_.Find(receipt.number), receipt.cells);
    if (!failure_.isEmpty()) throw tables::AppError(failure_);
  }

 private:
  struct GatheredLine {
    QByteArray bytes;
    ByteFields fields;
  };
  struct Deferred {
    QByteArray number;
    ReceiptCells cells;
  };

  // Cells 0 to 4 of the next row, added for an RE line.
  void FillRow(const ByteFields& fields) {
    ++row_;
    table_.SetRowCount(row_ + 1);
    int col = 0;
    for (int position : {0, 2, 3, 4, 5})
      table_.SetCellFromCp932(col++, row_, fields.Field(position));
    rowOf_.Add(fields.Field(0), row_);
  }

  void Assemble() {
    if (used_ == 0 || !failure_.isEmpty()) return;
    lines_.clear();
    for (size_t i = 0; i < used_; ++i) lines_.push_back(&gathered_[i].fields);
    const QByteArrayView number = gathered_[0].fields.Field(0);
    try {
      assembler_.Assemble(lines_, number, cells_);
    } catch (const tables::AppError& error) {
      failure_ = error.Message();
      return;
    }
    // A receipt whose RE line has not come yet waits for the end, and so does every receipt
    // after it, so that receipts of one row are written in the order of the file.
    const int row = deferred_.empty() ? rowOf_.Find(number) : -1;
    if (row >= 0)
      Write(row, cells_);
    else
      deferred_.push_back({number.toByteArray(), cells_});
    used_ = 0;
    if (progress_) progress_(++done_);
  }

  // Cells 5 to 13 of the row (none when the receipt has no row).
  void Write(int row, const ReceiptCells& cells) {
    if (row < 0) return;
    for (int i = 0; i < kAssembledCells; ++i)
      if (cells.written[size_t(i)])
        table_.SetCell(kFirstAssembled + i, row, cells.Cell(i).left(kMaxCell));
  }

  tables::StringTable& table_;
  const Progress& progress_;
  int row_ = 0;
  int done_ = 0;
  RowIndex rowOf_;
  std::vector<GatheredLine> gathered_;  // the receipt's lines, then free places
  size_t used_ = 0;
  qint64 number_ = 0;
  std::vector<const ByteFields*> lines_;
  ReceiptAssembler assembler_;
  ReceiptCells cells_;
  std::vector<Deferred> deferred_;
  QString failure_;
};

}  // namespace

QString ReceiptTableHeader() {
  return QStringLiteral(
      "レセプト番号,調剤年月,患者名,生年月日,医療機関,調剤日,調剤料,調剤料加算,調剤基本料,"
      "薬学管理料,摘要薬学管理料,調剤基本料加算,レセ摘要,コメントコード");
}

QString ReceiptTableProblem(const tables::StringTable& table, qint64 unevenLine,
                            const QString& count) {
  // The header as SaveTable writes it, with or without the comment codes of today.
  const QStringList header = tables::SplitCommaText(ReceiptTableHeader());
  const QStringList first = table.Row(0);
  if (first != header && first != header.mid(0, kReceiptColumns - 1))
    return QStringLiteral("1 行目が見出しの行ではありません");
  if (unevenLine > 0)
    return QStringLiteral("%1 行目の項目の数が違います").arg(unevenLine);
  bool known = false;
  const qint64 expected = count.toLongLong(&known);
  const qint64 receipts = table.RowCount() - 1;
  if (known && expected != receipts)
    return QStringLiteral("件数は %1 件ですが、レセプトは %2 件です").arg(expected).arg(receipts);
  return {};
}

bool IsCommentCode(QByteArrayView field) {
  return field.size() == 9 && field[0] == '8' && IsDigits(field);
}

void BuildReceiptTable(const QString& extractPath, tables::StringTable& table, int expected,
                       const Progress& progress, const CommentTexts& texts) {
  tables::TextReader reader(extractPath);
  const qint64 bytes = QFileInfo(extractPath).size();
  // An RE line takes five bytes at least ("1,RE" and its line end).
  expected = int(std::clamp<qint64>(expected, 0, bytes / 5));
  table.SetRowCount(1);
  // The table's text is about as long as the extract file, which takes a byte a character or
  // more.
  table.Reserve(qsizetype(bytes), qsizetype(expected) + 1);
  TableBuilder builder(table, expected, progress, texts);
  while (!reader.AtEnd()) builder.Feed(reader.ReadLineBytes());
  builder.Finish();
}

}  // namespace claims
