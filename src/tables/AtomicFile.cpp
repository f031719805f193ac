#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace tables {

namespace {
QFileDevice::Permissions PermissionsOf(FileMode mode) {
  if (mode == FileMode::Private) return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
         QFileDevice::ReadOther;
}
}  // namespace

void ApplyFileMode(const QString& path, FileMode mode) {
  QFile::setPermissions(path, PermissionsOf(mode));
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, FileMode mode) {
  // QSaveFile writes beside the target and renames over it on commit; the permissions are
  // narrowed before any byte is written, so patient data is never readable by others.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw FileWriteError(path);
  file.setPermissions(PermissionsOf(mode));
  // commit() alone does not see a failure of the final flush (a full disk, a size limit) and
  // would rename a cut file over the old one.
  if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
    throw FileWriteError(path);
  ApplyFileMode(path, mode);
}

void CreateEmptyFile(const QString& path, FileMode mode) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    if (QFileInfo::exists(path)) return;
    throw FileCreateError(path);
  }
  file.setPermissions(PermissionsOf(mode));
}

}  // namespace tables
