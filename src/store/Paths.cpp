#include "store/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "platform/Files.h"
#include "platform/Places.h"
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

QString UserDataFolder() {
  // ~/.local/share/トレモア on Linux, %LOCALAPPDATA%\トレモア on Windows.
  return WithTrailingSeparator(
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString InstalledShareFolder(const QString& programFolder) {
  const QDir bin(programFolder);
  if (bin.dirName() != u"bin") return {};
  const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/tremoa")));
  return QFileInfo(share).isDir() ? WithTrailingSeparator(share) : QString();
}

QString FilesFolder(const QString& programFolder, const QString& dataFolder) {
  // A work folder beside the program keeps it there (the build folder, a portable copy, an
  // older install that kept its files beside the program).
  if (QFileInfo(WorkFolder(programFolder)).isDir()) return WithTrailingSeparator(programFolder);
  if (!platform::IsInstalledForAllUsers(programFolder)) return WithTrailingSeparator(programFolder);
  return WithTrailingSeparator(dataFolder);
}

QString WorkFolder(const QString& programFolder) {
  return WithTrailingSeparator(programFolder) + QStringLiteral("作業用/");
}

QString MasterFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("mcsv.txt");
}

QString CommentMasterPath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("ccsv.txt");
}

QString CommentRelationsPath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("ckcsv.txt");
}

QString ExtractFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("RECEIPTY_read.dat");
}

QString ReceiptFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("RECEIPTY.dat");
}

QString FilesReadPath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("RECEIPTY_files.txt");
}

QString ReadingMarkPath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("RECEIPTY_reading.txt");
}

QString IniFilePath(const QString& programFolder) {
  return WorkFolder(programFolder) + QStringLiteral("System.ini");
}

QString MemoFilePath(const QString& programFolder) {
  return WithTrailingSeparator(programFolder) + QStringLiteral("メモ.rtf");
}

QString HelpFilePath(const QString& programFolder) {
  const QString share = InstalledShareFolder(programFolder);
  return (share.isEmpty() ? WithTrailingSeparator(programFolder) : share) +
         QStringLiteral("Tremoa_Help.pdf");
}

void EnsureFilesFolder(const QString& filesFolder) {
  const QString folder = WithTrailingSeparator(filesFolder);
  if (QFileInfo(folder).isDir()) return;
  // Each missing level, from the outermost, owner only: the folder will hold patient data.
  QStringList missing;
  for (QString level = QDir::cleanPath(folder); !QFileInfo::exists(level);) {
    missing.prepend(level);
    const QString parent = QFileInfo(level).path();
    if (parent == level) break;
    level = parent;
  }
  for (const QString& level : missing) platform::MakePrivateFolder(level);
  // Also a file where the folder should be.
  if (!QFileInfo(folder).isDir()) throw tables::FileCreateError(folder);
}

std::unique_ptr<QLockFile> LockFilesFolder(const QString& filesFolder, bool& heldByAnother) {
  auto lock = std::make_unique<QLockFile>(WorkFolder(filesFolder) + QStringLiteral("tremoa.lock"));
  // Held for as long as the program runs, however long: never stale by its age.
  lock->setStaleLockTime(0);
  heldByAnother = false;
  if (lock->tryLock(0)) return lock;
  heldByAnother = lock->error() == QLockFile::LockFailedError;
  return nullptr;
}

void ProtectPatientFiles(const QString& programFolder) {
  for (const QString& path : {MemoFilePath(programFolder), ExtractFilePath(programFolder),
                              ReceiptFilePath(programFolder)})
    if (QFileInfo(path).isFile()) tables::ApplyFileMode(path, tables::FileMode::Private);
}

void EnsureWorkFolder(const QString& programFolder) {
  const QString folder = WorkFolder(programFolder);
  // The work folder holds patient data: only its owner may enter it. A link standing in its
  // place is not followed.
  if (!platform::MakePrivateFolder(folder)) throw tables::FileCreateError(folder);
}

}  // namespace store
