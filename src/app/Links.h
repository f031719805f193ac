#pragma once

#include <QString>

// The web addresses the main window opens. The public medical-fee information service's
// download menu is fixed; the pharmacy's and the maker's sites stand in until the pharmacy
// sets its own.
namespace app {

inline const QString kPharmacySite = QStringLiteral("https://www.example.jp/");
inline const QString kMakerSite = QStringLiteral("https://www.example.jp/");
inline const QString kMasterDownloadSite =
    QStringLiteral("https://shinryohoshu.mhlw.go.jp/shinryohoshu/downloadMenu/");

}  // namespace app
