#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

namespace gen_month {

// Builds one comma-separated line at a time and streams it to a file in code page 932,
// each line ended by CR LF. Bytes are buffered and written in large blocks.
class RecordWriter {
 public:
  explicit RecordWriter(const QString& path);
  // Returns false (see Error) when the file cannot be created.
  bool Open();

  // Starts a line with its first field.
  void Begin(QStringView first);
  void Add(QStringView field);
  // A field enclosed in double quotes (no quote is expected inside).
  void AddQuoted(QStringView field);
  void AddNumber(qint64 value);
  // A number written with at least width digits, zeros in front.
  void AddPadded(qint64 value, int width);
  void AddEmpty(int count = 1);
  // Ends the line: encodes it and queues it for the file.
  void End();

  // Writes what is queued and closes the file; false on a write failure.
  bool Finish();
  QString Error() const { return error_; }
  qint64 Bytes() const { return bytes_; }

 private:
  void AppendDigits(qint64 value, int width);
  void Flush();

  QFile file_;
  QString line_;
  QByteArray buffer_;
  QString error_;
  qint64 bytes_ = 0;
};

}  // namespace gen_month
