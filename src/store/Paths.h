#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The program keeps the memo in its files folder and everything else in the sub-folder 作業用
// of it (the work folder). The files folder is the program folder (beside the program file),
// or the user's own data folder when the program is installed for the whole machine.
namespace store {

// Folder of the running program file, ending with a separator.
QString ProgramFolderOfExecutable();
// The user's data folder (~/.local/share/<program name>/, %LOCALAPPDATA%\<program name>\),
// ending with a separator.
QString UserDataFolder();
// The shared files folder of a program installed as <prefix>/bin/tremoa: <prefix>/share/tremoa/
// when it is there; empty for a program elsewhere (its build folder, a portable copy).
QString InstalledShareFolder(const QString& programFolder);
// The folder of the memo and the work folder: the program folder when a 作業用 folder stands
// there or the program is not installed for all users; the data folder for such an installed
// program. The location decides, never whether the folder can be written: root can write
// /usr/bin.
QString FilesFolder(const QString& programFolder, const QString& dataFolder);
// Adds the trailing separator when missing.
QString WithTrailingSeparator(const QString& folder);

QString WorkFolder(const QString& programFolder);        // program folder + "作業用/"
QString MasterFilePath(const QString& programFolder);    // 作業用/mcsv.txt
// What is kept of the comment master (c_*.csv) and of the comment relation table (ck_*.csv).
QString CommentMasterPath(const QString& programFolder);     // 作業用/ccsv.txt
QString CommentRelationsPath(const QString& programFolder);  // 作業用/ckcsv.txt
QString ExtractFilePath(const QString& programFolder);   // 作業用/RECEIPTY_read.dat
QString ReceiptFilePath(const QString& programFolder);   // 作業用/RECEIPTY.dat
QString FilesReadPath(const QString& programFolder);     // 作業用/RECEIPTY_files.txt
// The mark of a claims file being read: where the extract file stood before it.
QString ReadingMarkPath(const QString& programFolder);   // 作業用/RECEIPTY_reading.txt
QString IniFilePath(const QString& programFolder);       // 作業用/System.ini
QString MemoFilePath(const QString& programFolder);      // メモ.rtf
// The user guide: in the install's shared files folder, else beside the program.
QString HelpFilePath(const QString& programFolder);

// Creates a missing files folder, with its missing parents, each readable by its owner only.
// Throws FileCreateError naming the folder when it cannot be created.
void EnsureFilesFolder(const QString& filesFolder);

// One copy of the program at a time on one files folder: the lock file 作業用/tremoa.lock,
// held while the program runs. A lock left by a copy that ended without releasing it (a crash)
// is taken over. Null when the lock is not taken: heldByAnother says whether another copy
// holds it (otherwise the folder cannot hold a lock, and the program goes on without one).
std::unique_ptr<QLockFile> LockFilesFolder(const QString& filesFolder, bool& heldByAnother);

// Makes the files holding patient data (the memo, the extract file, RECEIPTY.dat) readable by
// their owner only, where they exist, also when they were left with other modes; their
// contents stay as they are.
void ProtectPatientFiles(const QString& programFolder);

// Creates the work folder (one level) with mode 0700 when it is missing, and narrows an
// existing one to 0700. Throws FileCreateError when it cannot be created.
void EnsureWorkFolder(const QString& programFolder);

}  // namespace store
