#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

#include "claims/ByteFields.h"
#include "tables/TextFile.h"

// Reading claims files: each kept record becomes one line of the extract file.
namespace claims {

// The record types the reader knows, by their index in "YK,RE,HO,KO,SH,CZ,IY,TO,CO,TK,KI,GO".
enum RecordType { kYK = 0, kRE = 1, kCZ = 5, kTK = 9, kKI = 10, kOther = -1 };

// The record type of a line from its first two characters, letter case ignored; kOther for a
// type that gives no extract line or is not in the list.
int RecordTypeOf(QByteArrayView line);

// What the reader carries from record to record.
struct ReadState {
  QString pharmacy;        // the pharmacy name of the loading (empty before the first YK)
  QString month;           // its billing month
  int receiptCounter = 0;  // RE records extracted since the counter was reset
  QByteArray receiptNo;    // decimal text of the counter, taken at each RE record
};

// The outcome of one line.
struct Extracted {
  int mismatch = 0;         // 1 pharmacy name differs, 2 billing month differs
  bool yk = false;          // a YK record was accepted: pharmacy and month are (re)set
  QString fileEntry;        // for an accepted YK: payer kind, a space, billing month
};

// A record of a handled type with fewer fields than the reader uses.
struct ShortRecord {
  QString type;
  int fields;
  int needed;
};

// Turns one claims line into its extract line, appended to out (nothing when the record gives
// none). Updates the state as the record requires. Throws ShortRecord.
Extracted ExtractRecord(QByteArrayView line, ReadState& state, ByteFields& fields,
                        QByteArray& out);

// The lines of a claims file, read in order as TextReader reads them. In a file of
// twoHalvesFrom bytes or more, the second half (from the first line that begins at or after
// the middle) is read ahead on another thread into extract lines, from the receipt counter
// and number the first half will leave, foreseen by counting its RE records. When the first
// half has been read and the state is the one foreseen, AtEnd writes those lines to the
// extract file and reading goes on after them; the read-ahead stops before a YK record, a
// record too short or any failure, and from there (or from the middle, when the state is not
// the one foreseen) the lines are read one by one again. So every line a caller must see
// (a YK record, a record too short) still comes through ReadLineBytes, and the extract file
// is the one reading every line would give.
inline constexpr qint64 kReadInTwoHalvesFrom = 8 << 20;
class ClaimsFile {
 public:
  // Opens the file (throws FileOpenError) and, in a big file, starts reading ahead from the
  // receipt counter and number of state.
  ClaimsFile(const QString& path, const ReadState& state,
             qint64 twoHalvesFrom = kReadInTwoHalvesFrom);
  ~ClaimsFile();
  ClaimsFile(const ClaimsFile&) = delete;
  ClaimsFile& operator=(const ClaimsFile&) = delete;

  // True at the end of the file. At the middle of a big file, first takes the lines read
  // ahead when they were read from this state: writes them to extract and moves the state on.
  bool AtEnd(ReadState& state, tables::TextAppender& extract);
  QByteArrayView ReadLineBytes() { return reader_->ReadLineBytes(); }
  // 1-based number of the line last read, in the whole file.
  qint64 LineNumber() const { return lineBase_ + reader_->LineNumber(); }

 private:
  struct ReadAhead;
  QString path_;
  std::unique_ptr<tables::TextReader> reader_;
  std::unique_ptr<ReadAhead> ahead_;
  qint64 split_ = -1;
  qint64 lineBase_ = 0;
};

// The highest receipt number among the RE lines of an extract file (0 when none), so that
// reading after a restart goes on numbering after it. Throws the file errors.
int HighestReceiptNumber(const QString& extractPath);

}  // namespace claims
