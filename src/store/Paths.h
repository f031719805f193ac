#pragma once

#include <QString>

// The program keeps its files beside the program file: the memo and the user guide in the
// program folder, everything else in its sub-folder 作業用 (the work folder).
namespace store {

// Folder of the running program file, ending with a separator.
QString ProgramFolderOfExecutable();
// Adds the trailing separator when missing.
QString WithTrailingSeparator(const QString& folder);

QString WorkFolder(const QString& programFolder);        // program folder + "作業用/"
QString MasterFilePath(const QString& programFolder);    // 作業用/mcsv.txt
QString ExtractFilePath(const QString& programFolder);   // 作業用/RECEIPTY_read.dat
QString ReceiptFilePath(const QString& programFolder);   // 作業用/RECEIPTY.dat
QString IniFilePath(const QString& programFolder);       // 作業用/System.ini
QString MemoFilePath(const QString& programFolder);      // メモ.rtf
QString HelpFilePath(const QString& programFolder);      // Tremoa_Help.pdf

// Makes the files holding patient data (the memo, the extract file, RECEIPTY.dat) readable by
// their owner only, where they exist, also when they were left with other modes; their
// contents stay as they are.
void ProtectPatientFiles(const QString& programFolder);

// Creates the work folder (one level) with mode 0700 when it is missing, and narrows an
// existing one to 0700. Throws FileCreateError when it cannot be created.
void EnsureWorkFolder(const QString& programFolder);

}  // namespace store
