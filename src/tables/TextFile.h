#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>
#include <memory>

// Line files in code page 932: m.csv, the claims files, the extract file, mcsv.txt and
// RECEIPTY.dat. Every one goes through this reader and these writers.
//
// Line rules: a line ends at LF or CR LF; a CR not followed by LF is dropped and the line goes
// on; the byte 0x1A ends the file (nothing after it is read); a last line without a line end
// is read like any other; an empty file reads as one empty line. Writing puts CR LF after
// every line.
namespace tables {

// Whose file a path names: a file of the program's own folders, where a symbolic link is never
// followed, or a file the user chose, where it may be (but must end at a regular file).
enum class FileOwner { Program, User };

class TextReader {
 public:
  // Opens the file; throws FileOpenError when it cannot, NotAFileError when a link (of the
  // program's own), a FIFO, a folder or a device stands there.
  explicit TextReader(const QString& path, FileOwner owner = FileOwner::Program);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // True when no byte is left or the next byte is 0x1A (so an empty file is at its end at
  // once). Reading at the end gives an empty line: an empty file read line by line without
  // asking first gives one empty line.
  bool AtEnd();
  // Reads the next line, decoded. Throws FileReadError on a read failure.
  QString ReadLine();
  // The same into out, reusing its storage (the fast form for long files).
  void ReadLine(QString& out);
  // The raw bytes of the next line, without its line end and without dropped CRs.
  // The view stays valid until the next call.
  QByteArrayView ReadLineBytes();
  // 1-based number of the line last read.
  qint64 LineNumber() const { return lineNumber_; }
  // A CR not followed by LF was dropped from a line read so far.
  bool DroppedLoneCr() const { return droppedLoneCr_; }
  // The byte 0x1A ended the text with bytes of the file after it (known at the end).
  bool EndedBeforeTheFileEnd() const { return endedEarly_; }
  const QString& Path() const { return path_; }

 private:
  bool Fill();
  QString path_;
  QFile file_;
  QByteArray buffer_;
  qsizetype pos_ = 0;
  qsizetype end_ = 0;
  qsizetype scanned_ = 0;   // bytes from pos_ already known to hold no LF
  bool eof_ = false;        // no more bytes in the file
  bool sawSub_ = false;     // 0x1A met: the file ends there
  bool droppedLoneCr_ = false;
  bool endedEarly_ = false;
  qint64 lineNumber_ = 0;
  QByteArray line_;
};

// Unix permissions for files the program writes.
enum class FileMode { Normal, Private };  // Private: 0600, for files holding patient data

// Writes a file that replaces an old one: the lines go to a new temporary file beside it, which
// Commit() puts in the old file's place (the folder entry is replaced: a link there is never
// followed). If Commit() is never reached the old file stays whole and the temporary file goes.
class TextFileWriter {
 public:
  // Throws FileWriteError when the temporary file cannot be created.
  TextFileWriter(const QString& path, FileMode mode = FileMode::Normal);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void WriteRawLine(QByteArrayView bytes);  // bytes as they are, then CR LF
  // Flushes and renames over the target. Throws FileWriteError on failure.
  void Commit();

 private:
  void Flush();
  QString path_;
  FileMode mode_;
  QFile file_;          // before temporary_, which is made by opening it
  QString temporary_;
  QByteArray pending_;
  qint64 written_ = 0;  // bytes handed to the file
  bool committed_ = false;
};

// Appends lines to an existing regular file of the program's own (a missing one is an error; a
// link is not followed). If any of its last 128 bytes is 0x1A, the file is first cut at the
// first such byte among them.
class TextAppender {
 public:
  // Throws FileOpenError when the file is missing or cannot be opened for writing.
  TextAppender(const QString& path);
  ~TextAppender();
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;

  void WriteRawLine(QByteArrayView bytes);  // bytes as they are, then CR LF
  // Ends a last line left without its line end (a write cut short), so the next line is a
  // line of its own.
  void EndOpenLine();
  // A line made in place: the caller appends its bytes to Pending() (and nothing else) and
  // then calls EndLine(), which adds CR LF.
  QByteArray& Pending() { return pending_; }
  void EndLine();
  // Flushes and closes. Throws FileWriteError on failure. The destructor closes quietly.
  void Close();

 private:
  void Flush();
  QString path_;
  QFile file_;
  QByteArray pending_;
  bool openLine_ = false;  // the file's last line has no line end
};

// Writes bytes to path through a new temporary file put in its place (a failed write leaves the
// old file whole; a link at the path is replaced, never followed). Throws FileWriteError.
void WriteFileAtomically(const QString& path, const QByteArray& bytes, FileMode mode);

// Opens a file of the program's own folders for reading, as TextReader does (a link is never
// followed; anything but a regular file is refused). Throws FileOpenError or NotAFileError.
void OpenProgramFile(QFile& file, const QString& path);

// Creates an empty file of zero bytes (replacing nothing if a regular file exists). Throws
// FileCreateError, or NotAFileError when something else stands there.
void CreateEmptyFile(const QString& path, FileMode mode);

// Sets the permissions that the mode stands for on an existing regular file (a link is not
// followed); quiet on failure.
void ApplyFileMode(const QString& path, FileMode mode);

}  // namespace tables
