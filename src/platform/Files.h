#pragma once

#include <QFile>
#include <QString>

// Files as the system keeps them: where Linux and Windows differ in opening, replacing and
// protecting a file. Nothing here knows the program's own types.
namespace platform {

// How an open went.
enum class Open {
  Done,
  Missing,   // nothing stands at the path
  NotAFile,  // a symbolic link, a FIFO, a folder or a device stands there
  Failed,    // anything else (no permission, an input/output error)
};

// Opens a file of the program's own folders: for reading, or for reading and writing an
// existing file (mode ReadOnly or ReadWrite, with Unbuffered when wanted). A symbolic link is
// never followed, and anything but a regular file is refused without blocking.
Open OpenOwnFile(QFile& file, const QString& path, QIODevice::OpenMode mode);
// Opens a file the user chose, for reading: a link is followed, but what it names must be a
// regular file; a FIFO or a device is refused without blocking.
Open OpenChosenFile(QFile& file, const QString& path, QIODevice::OpenMode mode);
// Creates a new file for writing where nothing stands (not even a link): readable and
// writable by its owner alone when ownerOnly, else also readable by others.
Open CreateNewFile(QFile& file, const QString& path, bool ownerOnly);

// What an open file holds is on the disk when this returns true.
bool SyncFile(QFile& file);
// Asks the system to start writing the bytes written at offset to the disk (Linux); a hint only,
// which changes nothing else.
void StartWriteBack(QFile& file, qint64 offset, qint64 length);
// Puts the file `from` in the place of the folder entry `to`, in one step, replacing what
// stands there: a link at `to` is replaced, never what it names. Both are in one folder.
bool ReplaceEntry(const QString& from, const QString& to);
// Removes a folder entry (a link itself, never what it names). True when nothing stands there
// afterwards.
bool RemoveEntry(const QString& path);

// True when a regular file stands at the path itself (a link to one is not).
bool IsRegularFile(const QString& path);

// Sets the permissions of a regular file, not following a link: owner only, or the owner
// reading and writing and others reading. False for anything but a regular file.
bool SetFileMode(const QString& path, bool ownerOnly);
// Creates a folder (one level) only its owner may enter, or narrows an existing one. False
// when it cannot be made or something else stands there (a link is not followed).
bool MakePrivateFolder(const QString& path);

}  // namespace platform
