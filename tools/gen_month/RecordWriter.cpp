/*
 * Fields gather as UTF-16 text in line_, End encodes the finished line into buffer_, and Flush
 * passes the buffer to the file once it reaches the block size. The first write failure is kept in
 * error_ and stops later writes, so callers learn of it from Finish. Call Open first, Begin and
 * End around each line, and Finish last.
 */
#include "RecordWriter.h"

#include "tables/Cp932.h"

namespace gen_month {

namespace {
constexpr qsizetype kFlushSize = 1 << 20;
}

RecordWriter::RecordWriter(const QString& path) : file_(path) {
  line_.reserve(1024);
  // The slack lets the line that crosses the flush size fit without regrowing the buffer.
  buffer_.reserve(kFlushSize + 4096);
}

bool RecordWriter::Open() {
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error_ = QStringLiteral("cannot create %1: %2").arg(file_.fileName(), file_.errorString());
    return false;
  }
  return true;
}

void RecordWriter::Begin(QStringView first) {
  line_.resize(0);
  line_.append(first);
}

void RecordWriter::Add(QStringView field) {
  line_.append(u',');
  line_.append(field);
}

void RecordWriter::AddQuoted(QStringView field) {
  line_.append(u",\"");
  line_.append(field);
  line_.append(u'"');
}

void RecordWriter::AddNumber(qint64 value) {
  line_.append(u',');
  AppendDigits(value, 1);
}

void RecordWriter::AddPadded(qint64 value, int width) {
  line_.append(u',');
  AppendDigits(value, width);
}

void RecordWriter::AddEmpty(int count) {
  for (int i = 0; i < count; ++i) line_.append(u',');
}

// Digits come out lowest first and are copied backwards. The width leaves out the sign: -5 at
// width 3 gives -005.
void RecordWriter::AppendDigits(qint64 value, int width) {
  char16_t digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Unsigned negation also covers the lowest qint64, which has no positive counterpart.
  quint64 v = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < width && n < 20) digits[n++] = u'0';
  if (negative) line_.append(u'-');
  while (n > 0) line_.append(QChar(digits[--n]));
}

void RecordWriter::End() {
  tables::cp932::EncodeAppend(line_, buffer_);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kFlushSize) Flush();
}

void RecordWriter::Flush() {
  if (buffer_.isEmpty()) return;
  if (error_.isEmpty() && file_.write(buffer_) != buffer_.size())
    error_ = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString());
  bytes_ += buffer_.size();
  buffer_.resize(0);
}

bool RecordWriter::Finish() {
  Flush();
  if (file_.isOpen()) {
    if (!file_.flush() && error_.isEmpty())
      error_ = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString());
    file_.close();
  }
  return error_.isEmpty();
}

}  // namespace gen_month
