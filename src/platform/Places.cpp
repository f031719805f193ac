/*
 * Judges the installation by the folder's path alone on Windows, and elsewhere by the folder's
 * name plus a data folder beside it.
 */
#include "platform/Places.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

bool IsInstalledForAllUsers(const QString& programFolder) {
#if defined(Q_OS_WIN)
  const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath()) + u'/';
  for (const char* name : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
    const QString programs = qEnvironmentVariable(name);
    if (programs.isEmpty()) continue;
    // The closing slash on both paths keeps C:/Program Files from matching C:/Program Files Extra.
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(programs)) + u'/';
    if (folder.startsWith(root, Qt::CaseInsensitive)) return true;
  }
  return false;
#else
  const QDir bin(programFolder);
  return bin.dirName() == u"bin" &&
         QFileInfo(QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/tremoa")))).isDir();
#endif
}

}  // namespace platform
