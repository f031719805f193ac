/*
 * Builds the program's errors: each helper puts a path or a text into a fixed message and returns
 * the error by value, for the caller to throw.
 */
#include "tables/AppError.h"

#include <QDir>

namespace tables {

// message_ is declared before utf8_, so it already holds the moved text when the UTF-8 copy is
// made from it.
AppError::AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

// Points into utf8_, so the text lasts only as long as this error object.
const char* AppError::what() const noexcept { return utf8_.constData(); }

QString DisplayPath(const QString& path) { return QDir::toNativeSeparators(path); }

AppError FileOpenError(const QString& path) {
  return AppError(QStringLiteral("ファイル %1 を開けません。").arg(DisplayPath(path)));
}

AppError FileReadError(const QString& path) {
  return AppError(QStringLiteral("ファイル %1 を読み込めません。").arg(DisplayPath(path)));
}

AppError FileWriteError(const QString& path) {
  return AppError(QStringLiteral("ファイル %1 に書き込めません。").arg(DisplayPath(path)));
}

AppError FileCreateError(const QString& path) {
  return AppError(QStringLiteral("ファイル %1 を作成できません。").arg(DisplayPath(path)));
}

AppError NotAFileError(const QString& path) {
  return AppError(
      QStringLiteral("%1 は通常のファイルではない（リンク、FIFO、フォルダーなど）ため、使えません。")
          .arg(DisplayPath(path)));
}

AppError ConversionError(const QString& text) {
  return AppError(QStringLiteral("'%1' は整数ではありません").arg(text));
}

}  // namespace tables
