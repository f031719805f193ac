// The receipt table in one pass over the extract file; on a big month, two halves at once.
#include <QFile>
#include <QHash>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "claims/Assembly.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace claims {

namespace {

// Receipt numbers (the bytes of the first field of an RE line) to the first row that carries
// them. A receipt is looked up by its own number, a whole number: a row whose text equals it,
// letter case ignored, holds the very same ASCII bytes (no other character folds to a digit or
// a sign), so the bytes are the key.
class RowIndex {
 public:
  explicit RowIndex(size_t expected) {
    size_t size = 64;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, Slot{});
  }

  // Keeps the row unless an earlier one carries the number.
  void Add(QByteArrayView number, int row) {
    if (number.isEmpty()) return;   // never a whole number
    if (number.size() > 8) {
      long_.emplace(std::string(number.data(), size_t(number.size())), row);
      return;
    }
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const quint64 key = Pack(number);
    Slot& slot = slots_[SlotOf(key)];
    if (slot.key == 0) {
      slot = {key, row};
      ++used_;
    }
  }

  int Find(QByteArrayView number) const {
    if (number.isEmpty()) return -1;
    if (number.size() > 8) {
      const auto found = long_.find(std::string(number.data(), size_t(number.size())));
      return found == long_.end() ? -1 : found->second;
    }
    const quint64 key = Pack(number);
    const Slot& slot = slots_[SlotOf(key)];
    return slot.key == key ? slot.row : -1;
  }

  // True when a number of this index is in the other one too.
  bool Shares(const RowIndex& other) const {
    for (const Slot& slot : slots_)
      if (slot.key != 0 && other.FindKey(slot.key) >= 0) return true;
    for (const auto& [number, row] : long_)
      if (other.long_.count(number) != 0) return true;
    return false;
  }

 private:
  struct Slot {
    quint64 key = 0;   // up to eight bytes, none of them NUL (a NUL ends the line)
    int row = -1;
  };
  static quint64 Pack(QByteArrayView number) {
    quint64 key = 0;
    std::memcpy(&key, number.data(), size_t(number.size()));
    return key;
  }
  // The slot of the key, or the empty slot where it would go.
  size_t SlotOf(quint64 key) const {
    const size_t mask = slots_.size() - 1;
    size_t i = size_t((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  int FindKey(quint64 key) const {
    const Slot& slot = slots_[SlotOf(key)];
    return slot.key == key ? slot.row : -1;
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.key != 0) slots_[SlotOf(slot.key)] = slot;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
  std::unordered_map<std::string, int> long_;
};

// Builds rows from extract lines fed in order: each RE line fills the next row's cells 0 to 4,
// each receipt's lines (a run of one receipt number) are assembled into columns 5 to 12.
class RowsBuilder {
 public:
  // Rows are filled from firstRow + 1 on, about rows of them. With stableLines, the lines fed
  // stay where they are until Finish(), so they are not copied.
  RowsBuilder(tables::StringTable& table, int firstRow, int rows, std::atomic<int>* done,
              bool stableLines)
      : table_(table), row_(firstRow), done_(done), stable_(stableLines),
        index_(size_t(std::max(0, rows))) {}

  void Feed(QByteArrayView line) {
    // Each line is split once, into the next free place of the receipt being gathered.
    if (used_ == slots_.size()) slots_.emplace_back();
    Slot& slot = slots_[used_];
    if (!stable_) {
      slot.copy.resize(line.size());
      std::memcpy(slot.copy.data(), line.data(), size_t(line.size()));
      line = slot.copy;
    }
    ByteFields& fields = slot.fields;
    fields.Split(line);
    const QByteArrayView type = fields.Field(1);
    if (type.size() == 2 && type[0] == 'R' && type[1] == 'E') {
      ++row_;
      const QByteArrayView cellBytes[5] = {fields.Field(0), fields.Field(2), fields.Field(3),
                                           fields.Field(4), fields.Field(5)};
      QString cells[5];
      tables::DecodeSharedCells(cellBytes, 5, cells);
      index_.Add(fields.Field(0), row_);   // the first row of a number
      for (int col = 0; col < 5; ++col) table_.SetCell(col, row_, std::move(cells[col]));
    }
    if (!failure_.isEmpty()) return;   // after an error only the rows are filled
    qint64 number = 0;
    if (!ParseWholeNumber(fields.Field(0), number)) {
      // The gathered receipt is not assembled: reading its successor's number failed first.
      failure_ = NotWholeNumber(fields.Field(0));
      return;
    }
    if (used_ > 0 && number != groupNumber_) {
      const size_t newLine = used_;
      Assemble();
      if (!failure_.isEmpty()) return;
      // The new line starts the next receipt (swapping keeps every place's storage).
      std::swap(slots_[0], slots_[newLine]);
    }
    groupNumber_ = number;
    ++used_;
  }

  void Finish() { Assemble(); }

  const QString& Failure() const { return failure_; }
  // A receipt whose row was not known yet when it was assembled.
  bool Unresolved() const { return unresolved_; }
  const RowIndex& Index() const { return index_; }
  int LastRow() const { return row_; }

 private:
  void Assemble() {
    if (used_ == 0 || !failure_.isEmpty()) return;
    group_.clear();
    for (size_t i = 0; i < used_; ++i) group_.push_back(&slots_[i].fields);
    const QByteArrayView number = slots_[0].fields.Field(0);
    try {
      assembler_.Assemble(group_, number, cells_);
    } catch (const tables::AppError& error) {
      failure_ = error.Message();
      return;
    }
    const int row = index_.Find(number);
    if (row < 0) {
      unresolved_ = true;
    } else {
      for (int c = 0; c < 8; ++c)
        if (cells_.written[c]) table_.SetCell(5 + c, row, std::move(cells_.cells[c]));
    }
    if (done_) done_->fetch_add(1, std::memory_order_relaxed);
    used_ = 0;
  }

  struct Slot {
    ByteFields fields;
    QByteArray copy;   // the line itself, when the lines fed do not stay
  };
  tables::StringTable& table_;
  int row_;
  std::atomic<int>* done_;
  bool stable_;
  RowIndex index_;
  std::vector<Slot> slots_;   // the lines of the receipt being gathered, then a free place
  size_t used_ = 0;
  std::vector<const ByteFields*> group_;
  ReceiptAssembler assembler_;
  ReceiptCells cells_;
  qint64 groupNumber_ = 0;
  QString failure_;
  bool unresolved_ = false;
};

// The lines of a file held in memory, as the text reader gives them: a line ends at LF, a CR
// before the LF is not part of it, the byte 0x1A ends the file. Returns false for a line
// that holds a CR of its own, which the reader would drop: such a file takes the slow way.
template <class F>
bool ForEachLine(const char* p, const char* end, F&& feed) {
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* stop = lf ? lf : end;
    if (stop > p && stop[-1] == '\r') --stop;
    if (std::memchr(p, '\r', stop - p)) return false;
    feed(QByteArrayView(p, stop - p));
    p = lf ? lf + 1 : end;
  }
  return true;
}

// The receipt number of a line, or false when it is not a whole number.
bool NumberOf(QByteArrayView line, ByteFields& fields, qint64& number) {
  fields.Split(line, 1);
  return ParseWholeNumber(fields.Field(0), number);
}

void BuildOnePass(const QString& extractPath, tables::StringTable& table,
                  const Progress& progress) {
  tables::TextReader reader(extractPath);
  std::atomic<int> done{0};
  RowsBuilder builder(table, 0, table.RowCount(), &done, false);
  int shown = 0;
  while (!reader.AtEnd()) {
    builder.Feed(reader.ReadLineBytes());
    if (progress && done.load(std::memory_order_relaxed) != shown) progress(shown = done);
  }
  builder.Finish();
  if (progress) progress(done);
  if (builder.Unresolved()) {
    // Rare: a receipt's lines came before its RE line. The three passes give the exact result.
    const ExtractFile file(extractPath);
    AssembleReceipts(file, table, {});
    return;
  }
  if (!builder.Failure().isEmpty()) throw tables::AppError(builder.Failure());
}

// Two halves at once, split where one receipt ends and the next begins. Returns false when
// the file does not lend itself (a stray CR, a receipt number that is not a whole number at
// the split, a receipt number found in both halves, bad data): the caller then builds the
// table in one pass, which gives the exact result and message in every case.
bool BuildInTwoHalves(const char* begin, const char* end, tables::StringTable& table,
                      const Progress& progress) {
  if (const void* sub = std::memchr(begin, 0x1A, end - begin)) end = static_cast<const char*>(sub);
  // The split: the first line after the middle whose receipt number differs from the line
  // before it.
  ByteFields fields;
  const char* split = static_cast<const char*>(std::memchr(begin + (end - begin) / 2, '\n',
                                                             end - begin - (end - begin) / 2));
  if (!split) return false;
  qint64 previous = 0;
  {
    const char* lineStart = split;
    while (lineStart > begin && lineStart[-1] != '\n') --lineStart;
    if (!NumberOf(QByteArrayView(lineStart, split - lineStart), fields, previous)) return false;
  }
  ++split;
  for (;;) {
    if (split >= end) return false;
    const char* lf = static_cast<const char*>(std::memchr(split, '\n', end - split));
    const char* stop = lf ? lf : end;
    qint64 number = 0;
    if (!NumberOf(QByteArrayView(split, stop - split), fields, number)) return false;
    if (number != previous) break;
    if (!lf) return false;
    split = lf + 1;
  }
  std::atomic<int> done{0};
  RowsBuilder first(table, 0, table.RowCount() / 2, &done, true);
  // Rows of the second half come after the receipts of the first, counted on the worker first.
  int firstHalfReceipts = -1;
  std::optional<RowsBuilder> second;
  bool secondClean = true;
  std::thread worker([&] {
    ByteFields head;
    int count = 0;
    if (!ForEachLine(begin, split, [&](QByteArrayView line) {
          if (IsReceiptLine(line, head)) ++count;
        })) {
      secondClean = false;
      return;
    }
    firstHalfReceipts = count;
    second.emplace(table, count, table.RowCount() - count, &done, true);
    secondClean = ForEachLine(split, end, [&](QByteArrayView line) { second->Feed(line); });
    if (secondClean) second->Finish();
  });
  int shown = 0;
  const bool firstClean = ForEachLine(begin, split, [&](QByteArrayView line) {
    first.Feed(line);
    if (progress && done.load(std::memory_order_relaxed) != shown) progress(shown = done);
  });
  if (firstClean) first.Finish();
  worker.join();
  if (progress) progress(done);
  if (!firstClean || !secondClean || first.LastRow() != firstHalfReceipts) return false;
  if (!first.Failure().isEmpty() || !second->Failure().isEmpty()) return false;
  if (first.Unresolved() || second->Unresolved()) return false;
  // A receipt number of the second half that the first half holds too belongs to the first
  // row that carries it, in the first half.
  return !second->Index().Shares(first.Index());
}

}  // namespace

void BuildReceiptTable(const QString& extractPath, tables::StringTable& table,
                       const Progress& progress, qint64 twoHalvesFrom) {
  QFile file(extractPath);
  if (file.size() > 0 && file.size() >= twoHalvesFrom && file.open(QIODevice::ReadOnly)) {
    if (uchar* bytes = file.map(0, file.size())) {
      const char* begin = reinterpret_cast<const char*>(bytes);
      if (BuildInTwoHalves(begin, begin + file.size(), table, progress)) return;
      // Start again from clean rows: the halves may have written cells the one pass would not.
      const int rows = table.RowCount();
      const QStringList header = table.Row(0);
      table.Reset(0, 0, table.ColCount(), rows);
      table.SetRow(0, header);
    }
  }
  BuildOnePass(extractPath, table, progress);
}

}  // namespace claims
