#include "tables/TextFile.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "tables/AppError.h"
#include "tables/Cp932.h"

namespace tables {

namespace {

// Files are read in chunks of this size (a longer line grows the buffer), and pending output
// is handed to the file once it passes it. The fuzz build makes it small: the same rules, run
// over far less memory an input.
#ifndef TREMOA_FILE_BLOCK
#define TREMOA_FILE_BLOCK (1 << 20)
#endif
constexpr qsizetype kChunk = TREMOA_FILE_BLOCK;
constexpr qsizetype kFlushAt = TREMOA_FILE_BLOCK;
// Ctrl+Z: the end of a text file, wherever it stands.
constexpr char kSub = 0x1A;

// Throws the error of an open that did not succeed.
void Check(platform::Open result, const QString& path, AppError (*failed)(const QString&)) {
  if (result == platform::Open::Done) return;
  if (result == platform::Open::NotAFile) throw NotAFileError(path);
  throw failed(path);
}

// True when the bytes are only what may pad a file after its end mark: more 0x1A, CR, LF.
bool OnlyPadding(const char* p, qint64 n) {
  for (const char* e = p + n; p < e; ++p)
    if (*p != kSub && *p != '\r' && *p != '\n') return false;
  return true;
}

}  // namespace

QString NewTemporaryPath(const QString& path) {
  return path + QStringLiteral(".tmp") +
         QString::number(QRandomGenerator::global()->generate64() % 1000000000, 36);
}

// Creates a new temporary file beside the path, for a whole-file write. Throws FileWriteError.
QString CreateTemporaryBeside(const QString& path, FileMode mode, QFile& file) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString temporary = NewTemporaryPath(path);
    const platform::Open result =
        platform::CreateNewFile(file, temporary, mode == FileMode::Private);
    if (result == platform::Open::Done) return temporary;
    if (result != platform::Open::NotAFile) break;  // NotAFile: the name is taken
  }
  throw FileWriteError(path);
}

// Puts the written temporary file in the place of path: flushed to the disk first, so a cut
// file never replaces a whole one. Throws FileWriteError, the temporary file removed.
void ReplaceWithTemporary(QFile& file, const QString& temporary, const QString& path,
                          FileMode mode) {
  const bool synced = platform::SyncFile(file);
  file.close();
  if (!synced || !platform::SetFileMode(temporary, mode == FileMode::Private) ||
      !platform::ReplaceEntry(temporary, path)) {
    platform::RemoveEntry(temporary);
    throw FileWriteError(path);
  }
}

void OpenProgramFile(QFile& file, const QString& path) {
  Check(platform::OpenOwnFile(file, path, QIODevice::ReadOnly), path, FileOpenError);
}

// ---- TextReader ----

TextReader::TextReader(const QString& path, FileOwner owner) : path_(path) {
  // Unbuffered: the reader keeps its own large buffer, so Qt's would only add a copy.
  const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
  Check(owner == FileOwner::Program ? platform::OpenOwnFile(file_, path, mode)
                                    : platform::OpenChosenFile(file_, path, mode),
        path, FileOpenError);
}

TextReader::~TextReader() = default;

bool TextReader::Fill() {
  if (eof_ || sawSub_) return false;
  if (pos_ > 0) {
    const qsizetype left = end_ - pos_;
    if (left > 0) std::memmove(buffer_.data(), buffer_.constData() + pos_, size_t(left));
    end_ = left;
    pos_ = 0;
  }
  if (buffer_.size() - end_ < kChunk / 2)
    buffer_.resize(std::max(buffer_.size() * 2, end_ + kChunk));
  const qint64 got = file_.read(buffer_.data() + end_, buffer_.size() - end_);
  if (got < 0) throw FileReadError(path_);
  if (got == 0) {
    eof_ = true;
    file_.close();
    return false;
  }
  const qsizetype oldEnd = end_;
  const void* sub = std::memchr(buffer_.constData() + end_, kSub, size_t(got));
  if (sub) {
    const char* after = static_cast<const char*>(sub) + 1;
    const char* const chunkEnd = buffer_.constData() + end_ + got;
    end_ = static_cast<const char*>(sub) - buffer_.constData();
    sawSub_ = true;
    // What follows the mark: padding, or text the mark cut off.
    endedEarly_ = !OnlyPadding(after, chunkEnd - after);
    QByteArray rest;
    while (!endedEarly_ && !(rest = file_.read(kChunk)).isEmpty())
      endedEarly_ = !OnlyPadding(rest.constData(), rest.size());
    file_.close();
  } else {
    end_ += got;
  }
  return end_ > oldEnd;
}

bool TextReader::AtEnd() {
  while (pos_ >= end_) {
    if (!Fill()) return true;
  }
  return false;
}

QByteArrayView TextReader::ReadLineBytes() {
  ++lineNumber_;
  qsizetype lf = -1;
  for (;;) {
    const char* base = buffer_.constData();
    const qsizetype from = pos_ + scanned_;
    if (from < end_) {
      if (const void* hit = std::memchr(base + from, '\n', size_t(end_ - from))) {
        lf = static_cast<const char*>(hit) - base;
        break;
      }
    }
    scanned_ = end_ - pos_;
    if (!Fill()) break;
  }
  const qsizetype start = pos_;
  qsizetype stop = lf >= 0 ? lf : end_;
  pos_ = lf >= 0 ? lf + 1 : end_;
  scanned_ = 0;

  const char* base = buffer_.constData();
  // CR LF ends a line; any other CR is dropped and the line goes on.
  if (stop > start && base[stop - 1] == '\r') --stop;
  const char* cr = static_cast<const char*>(std::memchr(base + start, '\r', size_t(stop - start)));
  if (!cr) return QByteArrayView(base + start, stop - start);
  droppedLoneCr_ = true;
  line_.resize(0);
  line_.reserve(stop - start);
  const char* p = base + start;
  const char* const e = base + stop;
  while (cr) {
    line_.append(p, cr - p);
    p = cr + 1;
    cr = static_cast<const char*>(std::memchr(p, '\r', size_t(e - p)));
  }
  line_.append(p, e - p);
  return QByteArrayView(line_);
}

void TextReader::ReadLine(QString& out) {
  const QByteArrayView bytes = ReadLineBytes();
  out.resize(0);
  cp932::DecodeAppend(bytes.data(), bytes.size(), out);
}

QString TextReader::ReadLine() {
  QString out;
  ReadLine(out);
  return out;
}

// ---- TextFileWriter ----

TextFileWriter::TextFileWriter(const QString& path, FileMode mode)
    : path_(path), mode_(mode), temporary_(CreateTemporaryBeside(path, mode, file_)) {
  // Room for a block and the line that passes it: the buffer never grows by copying.
  pending_.reserve(kFlushAt + kFlushAt / 4);
}

TextFileWriter::~TextFileWriter() {
  if (committed_) return;
  file_.close();
  platform::RemoveEntry(temporary_);
}

void TextFileWriter::Flush() {
  if (pending_.isEmpty()) return;
  if (file_.write(pending_) != pending_.size()) throw FileWriteError(path_);
  // The system starts writing the block to the disk now, while the next one is made: the sync
  // before the replace of the commit then waits for little more than the last block.
  platform::StartWriteBack(file_, written_, pending_.size());
  written_ += pending_.size();
  pending_.resize(0);
}

void TextFileWriter::WriteRawLine(QByteArrayView bytes) {
  pending_.append(bytes.data(), bytes.size());
  pending_.append("\r\n", 2);
  if (pending_.size() >= kFlushAt) Flush();
}

void TextFileWriter::Commit() {
  if (committed_) return;
  Flush();
  committed_ = true;  // the temporary file is gone either way
  ReplaceWithTemporary(file_, temporary_, path_, mode_);
}

// ---- TextAppender ----

TextAppender::TextAppender(const QString& path) : path_(path) {
  // An existing file only: appending never creates one. Unbuffered: the appender keeps its own
  // buffer, which never grows by copying.
  Check(platform::OpenOwnFile(file_, path, QIODevice::ReadWrite | QIODevice::Unbuffered), path,
        FileOpenError);
  pending_.reserve(kFlushAt + kFlushAt / 4);
  // A Ctrl+Z among the last 128 bytes marks the end of the text: cut the file there first.
  const qint64 size = file_.size();
  const qint64 from = std::max<qint64>(0, size - 128);
  if (size > 0) {
    if (!file_.seek(from)) throw FileReadError(path);
    const QByteArray tail = file_.read(size - from);
    if (tail.size() != size - from) throw FileReadError(path);
    const qsizetype sub = tail.indexOf(kSub);
    if (sub >= 0 && !file_.resize(from + sub)) throw FileWriteError(path);
    const qsizetype kept = sub >= 0 ? sub : tail.size();
    openLine_ = kept > 0 ? tail[kept - 1] != '\n' : (sub >= 0 && from > 0);
  }
  if (!file_.seek(file_.size())) throw FileOpenError(path);
}

TextAppender::~TextAppender() {
  if (!file_.isOpen()) return;
  try {
    Flush();
  } catch (const AppError&) {
    // Closing quietly: a caller that cares calls Close().
  }
  file_.close();
}

void TextAppender::Flush() {
  if (pending_.isEmpty()) return;
  const qint64 written = file_.write(pending_);
  const bool whole = written == pending_.size();
  pending_.resize(0);
  if (!whole) throw FileWriteError(path_);
}

void TextAppender::WriteRawLine(QByteArrayView bytes) {
  pending_.append(bytes.data(), bytes.size());
  EndLine();
}

void TextAppender::EndOpenLine() {
  if (!openLine_) return;
  pending_.append("\r\n", 2);
  openLine_ = false;
}

void TextAppender::EndLine() {
  pending_.append("\r\n", 2);
  if (pending_.size() >= kFlushAt) Flush();
}

void TextAppender::Close() {
  if (!file_.isOpen()) return;
  Flush();
  const bool flushed = file_.flush();
  file_.close();
  if (!flushed) throw FileWriteError(path_);
}

}  // namespace tables
