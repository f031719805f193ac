#include "claims/ClaimsRead.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <thread>

#include "tables/TextFile.h"

namespace claims {

namespace {

// Fields each handled record must have: the reader uses YK F6, RE F12, CZ F45 and KI F82.
int FieldsNeeded(int type) {
  switch (type) {
    case kYK: return 7;
    case kRE: return 13;
    case kCZ: return 46;
    case kKI: return 83;
    default: return 0;
  }
}

const char* TypeName(int type) {
  switch (type) {
    case kYK: return "YK";
    case kRE: return "RE";
    case kCZ: return "CZ";
    case kTK: return "TK";
    default: return "KI";
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Writes an extract line straight into the output buffer, sized beforehand for the longest
// line it can be: a field never grows in its canonical form, and the fields written, each
// with its comma, take no more room than they took in the claims line with its separators.
class LineWriter {
 public:
  LineWriter(QByteArray& out, qsizetype bound) : out_(out), start_(out.size()) {
    out_.resize(start_ + bound);
    p_ = out_.data() + start_;
  }
  ~LineWriter() { out_.resize(p_ - out_.data()); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Put(QByteArrayView bytes) {
    // An empty view may have no data at all (the receipt number before the first RE record).
    if (bytes.isEmpty()) return;
    std::memcpy(p_, bytes.data(), static_cast<size_t>(bytes.size()));
    p_ += bytes.size();
  }
  // A comma, then the field in canonical form (spaces removed when asked).
  void Field(QByteArrayView field, bool withoutSpaces = false) {
    *p_++ = ',';
    char* const mark = p_;
    unsigned char high = 0;
    for (char c : field) {
      high |= static_cast<unsigned char>(c);
      if (!(withoutSpaces && c == ' ')) *p_++ = c;
    }
    if (high < 0x80) return;
    // Not ASCII: the decoded text, encoded again.
    p_ = mark;
    scratch_.resize(0);
    if (withoutSpaces) {
      AppendWithoutSpaces(field, scratch_);
    } else {
      AppendCanonical(field, scratch_);
    }
    Put(scratch_);
  }

 private:
  QByteArray& out_;
  qsizetype start_;
  char* p_;
  QByteArray scratch_;
};

}  // namespace

int RecordTypeOf(QByteArrayView line) {
  // Two ASCII letters: a first character that is not ASCII cannot match any type.
  if (line.size() < 2) return kOther;
  const char a = Upper(line[0]);
  const char b = Upper(line[1]);
  if (a == 'Y' && b == 'K') return kYK;
  if (a == 'R' && b == 'E') return kRE;
  if (a == 'C' && b == 'Z') return kCZ;
  if (a == 'T' && b == 'K') return kTK;
  if (a == 'K' && b == 'I') return kKI;
  return kOther;
}

Extracted ExtractRecord(QByteArrayView line, ReadState& state, ByteFields& fields,
                        QByteArray& out) {
  Extracted result;
  const int type = RecordTypeOf(line);
  if (type == kOther) return result;
  if (type != kTK) {
    // Fields beyond the last one used are never looked at.
    fields.Split(line, FieldsNeeded(type));
    if (fields.Count() < FieldsNeeded(type))
      throw ShortRecord{QString::fromLatin1(TypeName(type)), fields.Count(), FieldsNeeded(type)};
  }
  switch (type) {
    case kYK: {
      const QString pharmacy = DecodeField(fields.Field(5));
      const QString month = DecodeField(fields.Field(6));
      if (pharmacy != state.pharmacy && !state.pharmacy.isEmpty()) {
        result.mismatch = 1;
        return result;
      }
      if (month != state.month && !state.month.isEmpty()) {
        result.mismatch = 2;
        return result;
      }
      state.pharmacy = pharmacy;
      state.month = month;
      result.yk = true;
      const bool shaho = fields.Field(1) == QByteArrayView("1");
      result.fileEntry = (shaho ? QStringLiteral("社保") : QStringLiteral("国保")) + u' ' + month;
      return result;
    }
    case kTK:
      // The whole line as read, its own commas and quotes included.
      out.append(state.receiptNo);
      out.append(',');
      AppendCanonical(line, out);
      return result;
    default:
      break;
  }
  if (type == kRE) {
    ++state.receiptCounter;
    state.receiptNo = QByteArray::number(state.receiptCounter);
  }
  LineWriter writer(out, state.receiptNo.size() + line.size() + 8);
  writer.Put(state.receiptNo);
  switch (type) {
    case kRE:
      writer.Put(",RE");
      for (int i : {3, 4, 6, 12}) writer.Field(fields.Field(i));
      break;
    case kCZ:
      writer.Put(",CZ");
      for (int i : {3, 4, 9, 45}) writer.Field(fields.Field(i));
      for (int i = 16; i <= 43; i += 3) writer.Field(fields.Field(i), true);
      break;
    default:   // KI
      writer.Put(",KI");
      writer.Field(fields.Field(2));
      writer.Field(fields.Field(4));
      for (int i = 8; i <= 52; i += 4) writer.Field(fields.Field(i), true);
      for (int i : {56, 60, 64, 70, 74, 78, 82}) writer.Field(fields.Field(i), true);
      break;
  }
  return result;
}

// ---- ClaimsFile ----

namespace {

bool IsRe(char a, char b) { return (a == 'R' || a == 'r') && (b == 'E' || b == 'e'); }

}  // namespace

struct ClaimsFile::ReadAhead {
  QString path;
  qint64 split = -1;
  ReadState from;               // the counter and number the first half is foreseen to leave
  ReadState to;                 // and those after the lines read ahead
  QByteArray lines;             // the extract lines read ahead, each with its CR LF
  qint64 linesRead = 0;         // claims lines read ahead
  qint64 stoppedAt = -1;        // offset of the line the read-ahead stopped before (-1: none)
  bool ok = false;
  std::atomic<bool> cancel{false};
  std::thread worker;

  // The RE records of the first half, counted on the line starts. A count that is not the one
  // reading gives (a dropped CR can make a line an RE record) only means that the lines read
  // ahead are not used. False when cancelled or the file cannot be read.
  bool CountReceipts(int& receipts) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 left = split;
    bool atLineStart = true;   // the next byte begins a line
    char pending = 0;          // a line's first byte when its second is in the next chunk
    receipts = 0;
    while (left > 0) {
      if (cancel.load(std::memory_order_relaxed)) return false;
      const qint64 got = file.read(chunk.data(), std::min<qint64>(left, chunk.size()));
      if (got <= 0) return false;
      left -= got;
      const char* p = chunk.constData();
      const char* end = p + got;
      if (pending != 0 && IsRe(pending, *p)) ++receipts;
      pending = 0;
      const char* line = p;
      if (!atLineStart) {
        const void* lf = std::memchr(p, '\n', size_t(end - p));
        line = lf ? static_cast<const char*>(lf) + 1 : end;
      }
      while (line < end) {
        if (line + 1 < end) {
          if (IsRe(line[0], line[1])) ++receipts;
        } else {
          pending = line[0];
        }
        const void* lf = std::memchr(line, '\n', size_t(end - line));
        line = lf ? static_cast<const char*>(lf) + 1 : end;
      }
      atLineStart = end[-1] == '\n';
    }
    return true;
  }

  void Run(const ReadState& start, qint64 size) {
    try {
      int receipts = 0;
      if (!CountReceipts(receipts)) return;
      from.receiptCounter = start.receiptCounter + receipts;
      from.receiptNo = receipts > 0 ? QByteArray::number(from.receiptCounter) : start.receiptNo;
      to = from;
      // Extract lines take about a third of the claims bytes they come from.
      lines.reserve((size - split) / 2);
      tables::TextReader reader(path, split, -1);
      ByteFields fields;
      QByteArray line;
      while (!reader.AtEnd()) {
        if (cancel.load(std::memory_order_relaxed)) return;
        const qint64 offset = reader.Offset();
        const QByteArrayView bytes = reader.ReadLineBytes();
        // A YK record sets what the window shows: it is read in order, by the caller.
        if (RecordTypeOf(bytes) == kYK) {
          stoppedAt = offset;
          break;
        }
        line.resize(0);
        try {
          ExtractRecord(bytes, to, fields, line);
        } catch (const ShortRecord&) {
          stoppedAt = offset;   // the caller meets it and reports it with its line number
          break;
        }
        if (!line.isEmpty()) {
          lines.append(line);
          lines.append("\r\n", 2);
        }
        ++linesRead;
      }
      ok = true;
    } catch (...) {
      // A failure in reading ahead leaves the lines to be read one by one.
    }
  }
};

ClaimsFile::ClaimsFile(const QString& path, const ReadState& state, qint64 twoHalvesFrom)
    : path_(path) {
  const qint64 size = QFileInfo(path).size();
  // The first half is a little longer: the second thread first counts its RE records.
  const qint64 split = size >= twoHalvesFrom ? tables::LineStartAfter(path, size / 100 * 54) : -1;
  reader_ = split > 0 ? std::make_unique<tables::TextReader>(path, 0, split)
                      : std::make_unique<tables::TextReader>(path);
  if (split <= 0) return;
  split_ = split;
  ahead_ = std::make_unique<ReadAhead>();
  ahead_->path = path;
  ahead_->split = split;
  ahead_->worker =
      std::thread([ahead = ahead_.get(), start = state, size] { ahead->Run(start, size); });
}

ClaimsFile::~ClaimsFile() {
  if (ahead_ && ahead_->worker.joinable()) {
    ahead_->cancel = true;
    ahead_->worker.join();
  }
}

bool ClaimsFile::AtEnd(ReadState& state, tables::TextAppender& extract) {
  if (!reader_->AtEnd()) return false;
  if (!ahead_) return true;
  const std::unique_ptr<ReadAhead> ahead = std::move(ahead_);
  // The first half ended before the middle: the file ends there (Ctrl+Z).
  const bool atSplit = reader_->Offset() == split_;
  if (!atSplit) ahead->cancel = true;
  ahead->worker.join();
  if (!atSplit) return true;
  lineBase_ += reader_->LineNumber();
  qint64 from = split_;
  if (ahead->ok && state.receiptCounter == ahead->from.receiptCounter &&
      state.receiptNo == ahead->from.receiptNo) {
    extract.WriteBytes(ahead->lines);
    state.receiptCounter = ahead->to.receiptCounter;
    state.receiptNo = ahead->to.receiptNo;
    lineBase_ += ahead->linesRead;
    if (ahead->stoppedAt < 0) return true;
    from = ahead->stoppedAt;
  }
  reader_ = std::make_unique<tables::TextReader>(path_, from, -1);
  return reader_->AtEnd();
}

int HighestReceiptNumber(const QString& extractPath) {
  tables::TextReader reader(extractPath);
  ByteFields fields;
  qint64 highest = 0;
  while (!reader.AtEnd()) {
    const QByteArrayView line = reader.ReadLineBytes();
    // Only RE lines carry a new number: "<number>,RE,..."
    const qsizetype comma = line.indexOf(',');
    if (comma < 0 || line.size() < comma + 3) continue;
    if (Upper(line[comma + 1]) != 'R' || Upper(line[comma + 2]) != 'E') continue;
    fields.Split(line, 2);
    qint64 number = 0;
    if (fields.Field(1) == QByteArrayView("RE") && ParseWholeNumber(fields.Field(0), number) &&
        number > highest)
      highest = number;
  }
  return static_cast<int>(std::min<qint64>(highest, 2147483647));
}

}  // namespace claims
