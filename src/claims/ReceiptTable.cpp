// The receipt table in one pass over the extract file; on a big month, two halves at once.
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <cstring>
#include <exception>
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
    if (!number.isEmpty()) std::memcpy(&key, number.data(), size_t(number.size()));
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
  // Rows are filled from firstRow + 1 on, about rows of them.
  RowsBuilder(tables::StringTable& table, int firstRow, int rows, std::atomic<int>* done)
      : table_(table), row_(firstRow), done_(done), index_(size_t(std::max(0, rows))) {}

  void Feed(QByteArrayView line) {
    // Each line is split once, into the next free place of the receipt being gathered.
    if (used_ == slots_.size()) slots_.emplace_back();
    Slot& slot = slots_[used_];
    // A copy: the reader's buffer moves on before the receipt is assembled.
    slot.copy.resize(line.size());
    if (!line.isEmpty()) std::memcpy(slot.copy.data(), line.data(), size_t(line.size()));
    line = slot.copy;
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
    QByteArray copy;   // the line itself
  };
  tables::StringTable& table_;
  int row_;
  std::atomic<int>* done_;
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

// The receipt number of a line, or false when it is not a whole number.
bool NumberOf(QByteArrayView line, ByteFields& fields, qint64& number) {
  fields.Split(line, 1);
  return ParseWholeNumber(fields.Field(0), number);
}

void BuildOnePass(const QString& extractPath, tables::StringTable& table,
                  const Progress& progress) {
  tables::TextReader reader(extractPath);
  std::atomic<int> done{0};
  RowsBuilder builder(table, 0, table.RowCount(), &done);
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

// Where the second half begins: the first line after the middle whose receipt number differs
// from the line before it, so that no receipt is cut. -1 when there is none or a number is not
// a whole number.
qint64 SecondHalfStart(const QString& extractPath, qint64 size) {
  const qint64 near = tables::LineStartAfter(extractPath, size / 2);
  if (near < 0) return -1;
  tables::TextReader reader(extractPath, near, -1);
  ByteFields fields;
  qint64 previous = 0;
  if (reader.AtEnd() || !NumberOf(reader.ReadLineBytes(), fields, previous)) return -1;
  while (!reader.AtEnd()) {
    const qint64 start = reader.Offset();
    qint64 number = 0;
    if (!NumberOf(reader.ReadLineBytes(), fields, number)) return -1;
    if (number != previous) return start;
  }
  return -1;
}

// Two halves at once, split where one receipt ends and the next begins. Returns false when
// the file does not lend itself (a receipt number that is not a whole number near the split,
// a receipt number found in both halves, bad data, Ctrl+Z in the first half): the caller then
// builds the table in one pass, which gives the exact result and message in every case.
bool BuildInTwoHalves(const QString& extractPath, qint64 size, tables::StringTable& table,
                      const Progress& progress) {
  const qint64 split = SecondHalfStart(extractPath, size);
  if (split <= 0) return false;
  std::atomic<int> done{0};
  RowsBuilder first(table, 0, table.RowCount() / 2, &done);
  // Rows of the second half come after the receipts of the first, counted on the worker first.
  int firstHalfReceipts = -1;
  std::optional<RowsBuilder> second;
  std::exception_ptr secondError;
  std::thread worker([&] {
    try {
      tables::TextReader counter(extractPath, 0, split);
      ByteFields head;
      int count = 0;
      while (!counter.AtEnd())
        if (IsReceiptLine(counter.ReadLineBytes(), head)) ++count;
      firstHalfReceipts = count;
      second.emplace(table, count, table.RowCount() - count, &done);
      tables::TextReader reader(extractPath, split, -1);
      while (!reader.AtEnd()) second->Feed(reader.ReadLineBytes());
      second->Finish();
    } catch (...) {
      secondError = std::current_exception();
    }
  });
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{worker};
  tables::TextReader reader(extractPath, 0, split);
  int shown = 0;
  while (!reader.AtEnd()) {
    first.Feed(reader.ReadLineBytes());
    if (progress && done.load(std::memory_order_relaxed) != shown) progress(shown = done);
  }
  first.Finish();
  worker.join();
  if (progress) progress(done);
  // Ctrl+Z in the first half ends the file there.
  if (reader.Offset() != split || secondError || first.LastRow() != firstHalfReceipts)
    return false;
  if (!first.Failure().isEmpty() || !second->Failure().isEmpty()) return false;
  if (first.Unresolved() || second->Unresolved()) return false;
  // A receipt number of the second half that the first half holds too belongs to the first
  // row that carries it, in the first half.
  return !second->Index().Shares(first.Index());
}

}  // namespace

void BuildReceiptTable(const QString& extractPath, tables::StringTable& table,
                       const Progress& progress, qint64 twoHalvesFrom) {
  const qint64 size = QFileInfo(extractPath).size();
  if (size > 0 && size >= twoHalvesFrom) {
    if (BuildInTwoHalves(extractPath, size, table, progress)) return;
    // Start again from clean rows: the halves may have written cells the one pass would not.
    const int rows = table.RowCount();
    const QStringList header = table.Row(0);
    table.Reset(0, 0, table.ColCount(), rows);
    table.SetRow(0, header);
  }
  BuildOnePass(extractPath, table, progress);
}

}  // namespace claims
