/*
 * Carries the four header texts between the struct and the keys of one ini section, as plain text
 * without checking them. Reading by path uses one IniFile for all four keys, so they share its
 * cached lines.
 */
#include "store/LoadedData.h"

#include "store/IniFile.h"

namespace store {

namespace {
const QString kSection = QStringLiteral("DATA");
const QString kPharmacy = QStringLiteral("薬局");
const QString kMonth = QStringLiteral("請求月");
const QString kProcessed = QStringLiteral("処理日");
const QString kCount = QStringLiteral("件数");
}  // namespace

LoadedData ReadLoadedData(const QString& iniPath) { return ReadLoadedData(IniFile(iniPath)); }

LoadedData ReadLoadedData(const IniFile& ini) {
  // The values fill the struct by position, so their order must follow its fields.
  return {ini.ReadString(kSection, kPharmacy, {}), ini.ReadString(kSection, kMonth, {}),
          ini.ReadString(kSection, kProcessed, {}), ini.ReadString(kSection, kCount, {})};
}

void WriteLoadedData(const QString& iniPath, const LoadedData& data) {
  IniFile ini(iniPath);
  // Each call rewrites the file; when one throws, the keys before it are already stored.
  ini.WriteString(kSection, kPharmacy, data.pharmacy);
  ini.WriteString(kSection, kMonth, data.month);
  ini.WriteString(kSection, kProcessed, data.processed);
  ini.WriteString(kSection, kCount, data.count);
}

}  // namespace store
