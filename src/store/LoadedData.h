#pragma once

#include <QString>

namespace store {

// The loaded-data header of a completed loading, kept in System.ini under "DATA": the pharmacy
// name ("薬局"), the billing month ("請求月"), the processing date ("処理日") and the receipt
// count ("件数"). All four are empty when no loading is completed.
struct LoadedData {
  QString pharmacy;
  QString month;
  QString processed;
  QString count;
};

class IniFile;

// The header as the ini file holds it (a missing file, section or key reads as empty).
LoadedData ReadLoadedData(const QString& iniPath);
LoadedData ReadLoadedData(const IniFile& ini);
// Writes the four keys; an empty value keeps its key. Throws AppError when the file cannot be
// written.
void WriteLoadedData(const QString& iniPath, const LoadedData& data);

}  // namespace store
