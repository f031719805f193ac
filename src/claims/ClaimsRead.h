#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "claims/ByteFields.h"

// Reading claims files: each kept record becomes one line of the extract file.
namespace claims {

// The record types the reader knows, by their index in "YK,RE,HO,KO,SH,CZ,IY,TO,CO,TK,KI,GO".
enum RecordType { kYK = 0, kRE = 1, kCZ = 5, kTK = 9, kKI = 10, kOther = -1 };

// The record type of a line from its first two characters, letter case ignored; kOther for a
// type that gives no extract line or is not in the list.
int RecordTypeOf(QByteArrayView line);

// What a loading carries from record to record and from file to file.
struct ReadState {
  QString pharmacy;        // the pharmacy name of the loading (empty before the first YK)
  QString month;           // its billing month
  QStringList files;       // the list of files read: one entry per accepted YK record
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

// Reads one claims file, line by line through ExtractRecord, appending the extract lines to
// the extract file; state goes on from record to record (and a YK record accepted adds its
// entry to state.files). Returns the mismatch code of a YK record of another pharmacy (1) or
// billing month (2), which ends the reading at that record, or 0. What the file gave before a
// mismatch stays, and so does what it gave before a record too short, which stops the reading
// with an AppError naming the file, the line and the record. When the claims file cannot be
// read or the extract file cannot be written, the extract file and the state are put back as
// they were before this file, and the file error is thrown.
int ReadClaimsFile(const QString& claimsPath, const QString& extractPath, ReadState& state);

// The highest receipt number among the RE lines of an extract file (0 when none), so that
// reading after a restart goes on numbering after it. Throws the file errors.
int HighestReceiptNumber(const QString& extractPath);

}  // namespace claims
