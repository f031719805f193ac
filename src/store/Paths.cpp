#include "store/Paths.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace store {

QString WithTrailingSeparator(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
  return folder + u'/';
}

QString ProgramFolderOfExecutable() {
  return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString WorkFolder(const QString& programFolder) {
  return WithTrailingSeparator(programFolder) + QStringLiteral("作業用/");
}

QString MasterFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("mcsv.txt");
}

QString ExtractFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("RECEIPTY_read.dat");
}

QString ReceiptFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("RECEIPTY.dat");
}

QString IniFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("System.ini");
}

QString MemoFilePath(const QString& programFolder) {
  return WithTrailingSeparator(programFolder) + QStringLiteral("メモ.rtf");
}

QString HelpFilePath(const QString& programFolder) {
  return WithTrailingSeparator(programFolder) + QStringLiteral("Tremoa_Help.pdf");
}

void ProtectPatientFiles(const QString& programFolder) {
  for (const QString& path : {MemoFilePath(programFolder), ExtractFilePath(programFolder),
                              ReceiptFilePath(programFolder)})
    if (QFileInfo(path).isFile()) tables::ApplyFileMode(path, tables::FileMode::Private);
}

void EnsureWorkFolder(const QString& programFolder) {
  const QString folder = WorkFolder(programFolder);
  const QByteArray native = QFile::encodeName(folder);
  // The work folder holds patient data: only its owner may enter it.
  if (::mkdir(native.constData(), 0700) != 0 && !QFileInfo(folder).isDir())
    throw tables::FileCreateError(folder);
  ::chmod(native.constData(), 0700);
}

}  // namespace store
