#include "platform/Files.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(Q_OS_WIN)

namespace {

std::wstring Native(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

// What stands at a path itself: a link (any reparse point, a junction too) is never followed.
enum class Entry { Missing, File, Folder, Link, Failed };
Entry EntryOf(const QString& path) {
  const DWORD attributes = GetFileAttributesW(Native(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::Missing
                                                                           : Entry::Failed;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Entry::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Entry::Folder;
  return Entry::File;
}

// Opens with CreateFileW (the share modes of the program's files: others may read) and hands
// the handle to file; anything but a disk file (a pipe, a device) is refused.
Open OpenHandle(QFile& file, const QString& path, DWORD access, DWORD creation, DWORD flags,
                QIODevice::OpenMode mode) {
  HANDLE handle = CreateFileW(Native(path).c_str(), access, FILE_SHARE_READ, nullptr, creation,
                              flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Open::Missing;
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Open::NotAFile;
    return Open::Failed;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return Open::NotAFile;
  }
  const int fd = _open_osfhandle(intptr_t(handle), (mode & QIODevice::WriteOnly) ? 0 : _O_RDONLY);
  if (fd < 0) {
    CloseHandle(handle);
    return Open::Failed;
  }
  if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
    _close(fd);
    return Open::Failed;
  }
  return Open::Done;
}

DWORD AccessOf(QIODevice::OpenMode mode) {
  return (mode & QIODevice::WriteOnly) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}

}  // namespace

Open OpenOwnFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  switch (EntryOf(path)) {
    case Entry::Missing: return Open::Missing;
    case Entry::Folder:
    case Entry::Link: return Open::NotAFile;
    case Entry::Failed: return Open::Failed;
    case Entry::File: break;
  }
  return OpenHandle(file, path, AccessOf(mode), OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, mode);
}

Open OpenChosenFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  if (QFileInfo(path).isDir()) return Open::NotAFile;
  return OpenHandle(file, path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, mode);
}

Open CreateNewFile(QFile& file, const QString& path, bool) {
  // The per-user folder keeps the program's files private; a file has its folder's access.
  return OpenHandle(file, path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool SyncFile(QFile& file) {
  if (!file.flush()) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

void StartWriteBack(QFile&, qint64, qint64) {}

bool ReplaceEntry(const QString& from, const QString& to) {
  return MoveFileExW(Native(from).c_str(), Native(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool RemoveEntry(const QString& path) {
  const Entry entry = EntryOf(path);
  if (entry == Entry::Missing) return true;
  // A link to a folder is removed as a folder entry, never what it names.
  if (entry == Entry::Link && (GetFileAttributesW(Native(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryW(Native(path).c_str());
  return DeleteFileW(Native(path).c_str());
}

bool IsRegularFile(const QString& path) { return EntryOf(path) == Entry::File; }

bool SetFileMode(const QString& path, bool) {
  // Windows keeps access in the folder: the per-user data folder is private by default.
  return IsRegularFile(path);
}

bool MakePrivateFolder(const QString& path) {
  const QString folder = QDir::cleanPath(path);
  if (EntryOf(folder) == Entry::Missing) CreateDirectoryW(Native(folder).c_str(), nullptr);
  return EntryOf(folder) == Entry::Folder;
}

#else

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

void StartWriteBack(QFile& file, qint64 offset, qint64 length) {
#if defined(__linux__)
  ::sync_file_range(file.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
  (void)file, (void)offset, (void)length;
#endif
}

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

#endif

}  // namespace platform
