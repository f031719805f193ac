/*
 * Gives a test its own folder on disk, with helpers to write, read and inspect files there, and
 * access to the fixture files. Relative names go through PathOf, which relies on Path() ending in
 * a slash. Write and ReadData throw on failure, while Read, Exists and Mode report a missing file
 * through their result.
 */
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <sys/stat.h>

#include "tables/Cp932.h"

namespace testing_support {

TempProgramFolder::TempProgramFolder() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempProgramFolder::Path() const { return dir_.path() + u'/'; }

QString TempProgramFolder::PathOf(const QString& relative) const { return Path() + relative; }

void TempProgramFolder::Write(const QString& relative, const QByteArray& bytes) const {
  const QString path = PathOf(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

// A missing file and an empty one both give empty bytes; use Exists to tell them apart.
QByteArray TempProgramFolder::Read(const QString& relative) const {
  QFile file(PathOf(relative));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool TempProgramFolder::Exists(const QString& relative) const {
  return QFileInfo::exists(PathOf(relative));
}

void TempProgramFolder::Remove(const QString& relative) const { QFile::remove(PathOf(relative)); }

// stat follows a link, so this is the mode of its target; -1 means the call failed.
int TempProgramFolder::Mode(const QString& relative) const {
  struct stat st {};
  if (::stat(QFile::encodeName(PathOf(relative)).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

QByteArray Sjis(const QString& text) { return tables::cp932::Encode(text); }

QString DataPath(const QString& relative) {
  return QStringLiteral(TREMOA_TEST_DATA) + u'/' + relative;
}

QByteArray ReadData(const QString& relative) {
  QFile file(DataPath(relative));
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("missing fixture " + relative.toStdString());
  return file.readAll();
}

}  // namespace testing_support
