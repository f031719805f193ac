#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "claims/ByteFields.h"

// Reading claims files: each kept record becomes one line of the extract file.
namespace claims {

// The record types the reader knows, by their index in "YK,RE,HO,KO,SH,CZ,IY,TO,CO,TK,KI,GO".
enum RecordType { kYK = 0, kRE = 1, kCZ = 5, kCO = 8, kTK = 9, kKI = 10, kGO = 11, kOther = -1 };

// The record type of a line from its first two characters, letter case ignored: one of the
// types above, or kOther for a type that gives no extract line or is not in the list.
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
// none). The record is split at its commas alone: a space or a double quote is data. The extract
// line is comma text: a field holding a double quote, a comma or a character up to U+0020 is
// written in double quotes (inner quotes doubled), so it reads back whole. Updates the state as
// the record requires. Throws ShortRecord.
Extracted ExtractRecord(QByteArrayView line, ReadState& state, ByteFields& fields,
                        QByteArray& out);

// True when a line is a record of the claims types: its first field is one of YK, RE, HO, KO,
// SH, CZ, IY, TO, CO, TK, KI, GO, in any letter case.
bool IsClaimsRecord(QByteArrayView line);
// True when the file holds at least one such record (a claims file begins with one). Throws
// the reader's file errors.
bool HoldsClaimsRecords(const QString& path);

// The largest claims file read: far above a month of a large pharmacy (100 000 receipts take
// about 120 MB), while its receipt table, about twice the bytes, still fits in memory.
inline constexpr qint64 kMaxClaimsBytes = qint64(1) << 30;

// What reading one claims file came to.
enum class ReadOutcome {
  Read = 0,             // read to its end
  PharmacyDiffers = 1,  // a YK record of another pharmacy: nothing of the file was read
  MonthDiffers = 2,     // a YK record of another billing month: nothing of the file was read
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

// One file read into the extract file, as the list of files read keeps it.
struct FileRead {
  QString print;       // the content print
  QString name;        // the file's name
  qint64 start = -1;   // the extract file's size before its lines (-1: a list of an older form)
  qint64 end = -1;     // and after them
  QString pharmacy;    // the loading's pharmacy and billing month after the file
  QString month;
  QStringList entries;  // the entries it added to the list of files read (one per YK record)
};

// The files where a loading keeps its reading: the extract file, the list of files read, and
// the mark of a reading under way (where the extract file stood before it).
struct LoadingFiles {
  QString extract;
  QString list;
  QString reading;
};

// Reads one claims file, all or nothing: its extract lines are appended to the extract file and
// the state goes on from record to record only when the whole file is read. Otherwise the
// extract file and the state are as before it: a YK record of another pharmacy or billing month
// (the outcome says which), a file read before (its print among those of the list), and every
// refusal, thrown as an AppError naming the file: a file over kMaxClaimsBytes, a byte that is
// not code page 932 (or NUL), a line end other than CR LF or LF, an end mark 0x1A with data
// after it, a last record that is not GO, a record too short; and the file errors of either
// file. While the file is read, the mark of the reading holds where the extract file stood, so
// that a reading cut off by a crash is taken back at the next start (RecoverLoading). A file read
// whole is added to the list with its print (also given back in read).
ReadOutcome ReadClaimsFile(const QString& claimsPath, const LoadingFiles& files, ReadState& state,
                           FileRead& read);

// The list of files read, in reading order (empty when missing). Lines that are not of the
// list's form are left out. Throws the reader's file errors.
QList<FileRead> ReadFilesRead(const QString& listPath);
// Adds a file to the list (made when missing). Throws the file errors.
void AddFileRead(const QString& listPath, const FileRead& read);

// Puts the loading back as it was before a reading that never finished: when the mark of a
// reading stands and the list does not hold that reading, the extract file is cut back to where
// it stood (the file itself, never a link). The mark is removed. Returns the name of the file
// whose lines were taken out, empty when none were. Throws the file errors.
QString RecoverLoading(const LoadingFiles& files);

// What the list of files read restores of a loading after a restart: its pharmacy and month
// (those of the last file) and the entries of the list, in order.
ReadState LoadingOf(const QList<FileRead>& read);

// The highest receipt number among the RE lines of an extract file (0 when none), so that
// reading after a restart goes on numbering after it. Throws the file errors.
int HighestReceiptNumber(const QString& extractPath);

}  // namespace claims
