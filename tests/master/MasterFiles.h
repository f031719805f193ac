#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace testing_support {

// One dispensing act of a test master, with the fields the program keeps.
struct MasterAct {
  QString code;
  QString name;
  QString kana;
  QString points = QStringLiteral("34");
  QString kind1 = QStringLiteral("3");
  QString kind2 = QStringLiteral("0");
  QString perReceipt = QStringLiteral("0");
  QString perReception = QStringLiteral("0");
};

// An m.csv line shaped like the public master's: 65 fields, the texts in double quotes (inner
// quotes doubled), an empty value as an empty field. No line end.
QString MasterLine(const MasterAct& act);
// m.csv of the acts, one line each, in code page 932 with CR LF.
QByteArray MasterCsv(const std::vector<MasterAct>& acts);
// mcsv.txt holding the acts in the given order, as the import writes it.
QByteArray McsvText(const std::vector<MasterAct>& rows);

}  // namespace testing_support
