#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace tables {

// The program's one error type. A handler that meets it stops; the guard of the
// toolkit layer shows the message and keeps what the handler had done so far.
class AppError : public std::exception {
 public:
  explicit AppError(QString message);
  const QString& Message() const { return message_; }
  const char* what() const noexcept override;

 private:
  QString message_;
  QByteArray utf8_;
};

// Standard messages, each naming the file in the user's own form.
AppError FileOpenError(const QString& path);
AppError FileReadError(const QString& path);
AppError FileWriteError(const QString& path);
AppError FileCreateError(const QString& path);
// A path where a regular file should be holds a link, a FIFO, a folder or a device.
AppError NotAFileError(const QString& path);
// "'%s' は整数ではありません": a text that should have been a whole number.
AppError ConversionError(const QString& text);

// Shows a path as the user knows it: the native separators of the platform.
QString DisplayPath(const QString& path);

}  // namespace tables
