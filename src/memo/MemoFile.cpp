/*
 * Keeps a byte-for-byte copy of a memo file beside the original, unless an earlier copy with the
 * same bytes is found there. The memo is read first, then the folder is searched for a match, and
 * only without one is a free name chosen and the copy written. The memo file itself is left
 * unchanged.
 */
#include "memo/MemoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/TextHelpers.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace memo {

namespace {

const QString kUnreadPrefix = QStringLiteral("メモ_読めなかった_");
const QString kUnreadSuffix = QStringLiteral(".rtf");

QByteArray ReadWhole(const QString& path) {
  QFile file;
  tables::OpenProgramFile(file, path);
  QByteArray bytes = file.readAll();
  // readAll does not report a failure in its result; without this check a partly read memo would
  // be kept as if complete.
  if (file.error() != QFileDevice::NoError) throw tables::FileReadError(path);
  return bytes;
}

// A file kept before that holds exactly these bytes; empty when there is none.
QString KeptBefore(const QDir& folder, const QByteArray& bytes) {
  const QFileInfoList kept = folder.entryInfoList(
      {kUnreadPrefix + QLatin1Char('*') + kUnreadSuffix}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& info : kept) {
    // A different size already rules a file out, so it is skipped without being opened.
    if (info.size() != bytes.size()) continue;
    QFile file;
    try {
      tables::OpenProgramFile(file, info.filePath());
    } catch (const tables::AppError&) {
      continue;  // not a file kept by the program
    }
    if (file.readAll() == bytes) return info.filePath();
  }
  return {};
}

}  // namespace

QString UnreadMemoName(const QString& stamp) { return kUnreadPrefix + stamp + kUnreadSuffix; }

QString KeepUnreadMemo(const QString& memoPath) {
  const QByteArray bytes = ReadWhole(memoPath);
  const QDir folder = QFileInfo(memoPath).absoluteDir();
  if (const QString kept = KeptBefore(folder, bytes); !kept.isEmpty()) return kept;

  const QString stamp = store::FileStamp();
  QString path = folder.filePath(UnreadMemoName(stamp));
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = folder.filePath(UnreadMemoName(stamp + QLatin1Char('_') + QString::number(n)));
  tables::WriteFileAtomically(path, bytes, tables::FileMode::Private);
  return path;
}

}  // namespace memo
