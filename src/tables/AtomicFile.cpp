#include "platform/Files.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace tables {

// Defined with the text file writer.
QString CreateTemporaryBeside(const QString& path, FileMode mode, QFile& file);
void ReplaceWithTemporary(QFile& file, const QString& temporary, const QString& path,
                          FileMode mode);

void ApplyFileMode(const QString& path, FileMode mode) {
  platform::SetFileMode(path, mode == FileMode::Private);
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, FileMode mode) {
  // The new temporary file has the mode from its creation: patient data is never readable by
  // others, not even for a moment.
  QFile file;
  const QString temporary = CreateTemporaryBeside(path, mode, file);
  if (file.write(bytes) != bytes.size()) {
    file.close();
    platform::RemoveEntry(temporary);
    throw FileWriteError(path);
  }
  ReplaceWithTemporary(file, temporary, path, mode);
}

void CreateEmptyFile(const QString& path, FileMode mode) {
  QFile file;
  switch (platform::CreateNewFile(file, path, mode == FileMode::Private)) {
    case platform::Open::Done:
      return;
    case platform::Open::NotAFile:
      // Something stands there already: a file is kept as it is, anything else refused.
      if (platform::IsRegularFile(path)) return;
      throw NotAFileError(path);
    default:
      throw FileCreateError(path);
  }
}

}  // namespace tables
