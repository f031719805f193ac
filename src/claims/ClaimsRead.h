#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "claims/ByteFields.h"

// Reading claims files: each kept record becomes one line of the extract file.
namespace claims {

// The record types the reader knows, by their index in "YK,RE,HO,KO,SH,CZ,IY,TO,CO,TK,KI,GO".
enum RecordType { kYK = 0, kRE = 1, kCZ = 5, kCO = 8, kTK = 9, kKI = 10, kOther = -1 };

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

// True when a line is a record of the claims types: its first field is one of YK, RE, HO, KO,
// SH, CZ, IY, TO, CO, TK, KI, GO, in any letter case.
bool IsClaimsRecord(QByteArrayView line);
// True when the file holds at least one such record (a claims file begins with one). Throws
// the reader's file errors.
bool HoldsClaimsRecords(const QString& path);

// What reading one claims file came to.
enum class ReadOutcome {
  Read = 0,             // read to its end
  PharmacyDiffers = 1,  // a YK record of another pharmacy ended the reading there
  MonthDiffers = 2,     // a YK record of another billing month ended the reading there
  AlreadyRead = 3,      // the same content was read before into this extract file: put back
};

// The print of a claims file's content, its lines as read: the same for two files of the same
// content, whatever their names. Text of hex digits, for the list of files read.
class ContentPrint {
 public:
  void Add(QByteArrayView line);
  QString Text() const;

 private:
  quint64 lanes_[2] = {0x243F6A8885A308D3ULL, 0xC2B2AE3D27D4EB4FULL};
  qint64 lines_ = 0;
  qint64 bytes_ = 0;
};

// Reads one claims file, line by line through ExtractRecord, appending the extract lines to
// the extract file; state goes on from record to record (and a YK record accepted adds its
// entry to state.files). A YK record of another pharmacy or billing month ends the reading at
// that record; what the file gave before it stays, and so does what it gave before a record
// too short, which stops the reading with an AppError naming the file, the line and the
// record. A file whose print is among readPrints was read before: the extract file and the
// state are put back as they were, as they are when the claims file cannot be read or the
// extract file cannot be written (the file error is then thrown). print receives the file's
// print.
ReadOutcome ReadClaimsFile(const QString& claimsPath, const QString& extractPath,
                           ReadState& state, const QStringList& readPrints, QString& print);

// The list of claims files read into the extract file: one line per file read to its end, its
// print and its name. Missing: none read. Throws the file errors.
QStringList ReadPrints(const QString& listPath);
void AddReadFile(const QString& listPath, const QString& print, const QString& name);

// The highest receipt number among the RE lines of an extract file (0 when none), so that
// reading after a restart goes on numbering after it. Throws the file errors.
int HighestReceiptNumber(const QString& extractPath);

}  // namespace claims
