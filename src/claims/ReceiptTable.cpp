// The receipt table in one pass over the extract file; on a big month, two halves at once.
#include <QFile>
#include <QHash>
#include <atomic>
#include <cstring>
#include <thread>

#include "claims/Assembly.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace claims {

namespace {

// Builds rows from extract lines fed in order: each RE line fills the next row's cells 0 to 4,
// each receipt's lines (a run of one receipt number) are assembled into columns 5 to 12.
class RowsBuilder {
 public:
  // Rows are filled from firstRow + 1 on. The header row takes part in the row lookup only
  // when it lies in this builder's range.
  RowsBuilder(tables::StringTable& table, int firstRow, std::atomic<int>* done)
      : table_(table), row_(firstRow), done_(done) {
    if (firstRow == 0) rowOf_.insert(table.Cell(0, 0).toCaseFolded(), 0);
  }

  void Feed(QByteArrayView line) {
    head_.Split(line, 6);
    if (head_.Field(1) == QByteArrayView("RE")) {
      ++row_;
      const QByteArrayView fields[5] = {head_.Field(0), head_.Field(2), head_.Field(3),
                                        head_.Field(4), head_.Field(5)};
      QString cells[5];
      tables::DecodeSharedCells(fields, 5, cells);
      const QString key = cells[0].toCaseFolded();
      if (!rowOf_.contains(key)) rowOf_.insert(key, row_);   // the first row of a number
      for (int col = 0; col < 5; ++col) table_.SetCell(col, row_, std::move(cells[col]));
    }
    if (!failure_.isEmpty()) return;   // after an error only the rows are filled
    qint64 number = 0;
    if (!ParseWholeNumber(head_.Field(0), number)) {
      // The gathered receipt is not assembled: reading its successor's number failed first.
      failure_ = NotWholeNumber(head_.Field(0));
      return;
    }
    if (!groupLines_.empty() && number != groupNumber_) Assemble();
    if (groupLines_.empty()) groupNo_ = DecodeField(head_.Field(0));
    groupNumber_ = number;
    groupLines_.emplace_back(groupBytes_.size(), line.size());
    groupBytes_.append(line);
  }

  void Finish() { Assemble(); }

  const QString& Failure() const { return failure_; }
  // A receipt whose row was not known yet when it was assembled.
  bool Unresolved() const { return unresolved_; }
  const QHash<QString, int>& RowOf() const { return rowOf_; }
  int LastRow() const { return row_; }

 private:
  void Assemble() {
    if (groupLines_.empty() || !failure_.isEmpty()) return;
    if (split_.size() < groupLines_.size()) split_.resize(groupLines_.size());
    group_.clear();
    for (size_t i = 0; i < groupLines_.size(); ++i) {
      split_[i].Split(QByteArrayView(groupBytes_.constData() + groupLines_[i].first,
                                     groupLines_[i].second));
      group_.push_back(&split_[i]);
    }
    try {
      assembler_.Assemble(group_, groupNo_, cells_);
    } catch (const tables::AppError& error) {
      failure_ = error.Message();
      return;
    }
    const auto found = rowOf_.constFind(groupNo_.toCaseFolded());
    if (found == rowOf_.constEnd()) {
      unresolved_ = true;
    } else {
      for (int c = 0; c < 8; ++c)
        if (cells_.written[c]) table_.SetCell(5 + c, *found, std::move(cells_.cells[c]));
    }
    if (done_) done_->fetch_add(1, std::memory_order_relaxed);
    groupBytes_.resize(0);
    groupLines_.clear();
  }

  tables::StringTable& table_;
  int row_;
  std::atomic<int>* done_;
  QHash<QString, int> rowOf_;   // first row of each receipt number
  ByteFields head_;
  QByteArray groupBytes_;       // the lines of the receipt being gathered
  std::vector<std::pair<qsizetype, qsizetype>> groupLines_;
  std::vector<ByteFields> split_;
  std::vector<const ByteFields*> group_;
  ReceiptAssembler assembler_;
  ReceiptCells cells_;
  QString groupNo_;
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
  RowsBuilder builder(table, 0, &done);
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
  // Rows of the second half come after the receipts of the first.
  int firstHalfReceipts = 0;
  if (!ForEachLine(begin, split, [&](QByteArrayView line) {
        fields.Split(line, 2);
        if (fields.Field(1) == QByteArrayView("RE")) ++firstHalfReceipts;
      }))
    return false;

  std::atomic<int> done{0};
  RowsBuilder first(table, 0, &done);
  RowsBuilder second(table, firstHalfReceipts, &done);
  bool secondClean = true;
  std::thread worker([&] {
    secondClean = ForEachLine(split, end, [&](QByteArrayView line) { second.Feed(line); });
    if (secondClean) second.Finish();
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
  if (!first.Failure().isEmpty() || !second.Failure().isEmpty()) return false;
  if (first.Unresolved() || second.Unresolved()) return false;
  // A receipt number of the second half that the first half holds too belongs to the first
  // row that carries it, in the first half.
  const QHash<QString, int>& firstRows = first.RowOf();
  for (auto it = second.RowOf().constBegin(); it != second.RowOf().constEnd(); ++it)
    if (firstRows.contains(it.key())) return false;
  return true;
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
