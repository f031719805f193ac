#include "platform/Files.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Opens with the flags (never blocking, closed on exec), then keeps the descriptor only for a
// regular file, handing it to file.
Open OpenDescriptor(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode) {
  const int fd = ::open(Native(path).constData(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Open::Missing;
    // O_NOFOLLOW on a link gives ELOOP; O_NONBLOCK makes a FIFO without writer open at once.
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) return Open::NotAFile;
    return Open::Failed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return Open::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Open::NotAFile;
  }
  // A regular file never blocks; reads and writes go on as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Open::Failed;
  }
  return Open::Done;
}

int AccessFlags(QIODevice::OpenMode mode) {
  return (mode & QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
}

}  // namespace

Open OpenOwnFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  return OpenDescriptor(file, path, AccessFlags(mode) | O_NOFOLLOW, mode);
}

Open OpenChosenFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  return OpenDescriptor(file, path, O_RDONLY, mode);
}

Open CreateNewFile(QFile& file, const QString& path, bool ownerOnly) {
  const int fd = ::open(Native(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        ownerOnly ? 0600 : 0644);
  if (fd < 0) return errno == EEXIST ? Open::NotAFile : Open::Failed;
  if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Open::Failed;
  }
  return Open::Done;
}

bool SyncFile(QFile& file) { return file.flush() && ::fdatasync(file.handle()) == 0; }

bool ReplaceEntry(const QString& from, const QString& to) {
  return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

bool RemoveEntry(const QString& path) {
  return ::unlink(Native(path).constData()) == 0 || errno == ENOENT;
}

bool IsRegularFile(const QString& path) {
  struct stat st;
  return ::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SetFileMode(const QString& path, bool ownerOnly) {
  const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool done = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::fchmod(fd, ownerOnly ? 0600 : 0644) == 0;
  ::close(fd);
  return done;
}

bool MakePrivateFolder(const QString& path) {
  QByteArray native = Native(path);
  while (native.size() > 1 && native.endsWith('/')) native.chop(1);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
  // What stands there now must be a folder of its own, not a link to one.
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Narrowing a folder of another owner fails quietly: it is still the folder.
  ::fchmod(fd, 0700);
  ::close(fd);
  return true;
}

}  // namespace platform
