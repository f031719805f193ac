/*
 * Turns MasterAct values into the bytes of two test files. MasterCsv puts one MasterLine per act
 * into the raw form that an import reads, while McsvText writes the nine kept columns under a
 * heading. Both pass text through Quoted and convert the finished text with Sjis.
 */
#include "master/MasterFiles.h"

#include <QStringList>

#include "support/TempFolder.h"

namespace testing_support {

namespace {

QString Quoted(const QString& text) {
  QString inner = text;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

}  // namespace

QString MasterLine(const MasterAct& act) {
  QStringList fields(65, QStringLiteral("0"));
  fields[1] = QStringLiteral("Y");
  // The code goes in without Quoted, so a caller can pass two double quotes as the code to get a
  // quoted empty field.
  fields[2] = act.code;
  fields[4] = Quoted(act.name);
  fields[6] = Quoted(act.kana);
  fields[9] = QStringLiteral("\"\"");
  fields[11] = act.points;
  fields[27] = act.kind1;
  fields[28] = act.kind2;
  fields[46] = act.perReceipt;
  fields[48] = act.perReception;
  fields[61] = Quoted(act.name);
  return fields.join(u',');
}

QByteArray MasterCsv(const std::vector<MasterAct>& acts) {
  QString text;
  for (const MasterAct& act : acts) text += MasterLine(act) + QStringLiteral("\r\n");
  return Sjis(text);
}

QByteArray McsvText(const std::vector<MasterAct>& rows) {
  QString text = QStringLiteral(
      "\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
      "\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n");
  // An empty field of m.csv is held as a single space.
  auto cell = [](const QString& value) {
    return Quoted(value.isEmpty() ? QStringLiteral(" ") : value);
  };
  for (const MasterAct& act : rows) {
    // The ninth cell, for the keyword, skips the lambda: it stays empty and gets no space.
    const QStringList cells{cell(act.code),       cell(act.name),         cell(act.kana),
                            cell(act.points),     cell(act.kind1),        cell(act.kind2),
                            cell(act.perReceipt), cell(act.perReception), QStringLiteral("\"\"")};
    text += cells.join(u',') + QStringLiteral("\r\n");
  }
  return Sjis(text);
}

}  // namespace testing_support
