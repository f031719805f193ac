/*
 * Builds claims file bytes for the tests out of sparse field maps. Record turns one map into an
 * encoded line, and the other two functions build on it: one closes a run of lines with a GO
 * record, the other concatenates a fixed receipt whose values the window test expects back.
 */
#include "ClaimsRecords.h"

#include <QStringList>

#include "tables/Cp932.h"

namespace testing_support {

QByteArray Record(const char* type, const std::map<int, QString>& values, int fields) {
  int count = fields;
  // A position past the requested width widens the record: position 5 with fields 3 gives 6
  // fields. Gaps stay as empty fields.
  for (const auto& [position, value] : values) count = std::max(count, position + 1);
  QStringList items(count);
  items[0] = QString::fromLatin1(type);
  for (const auto& [position, value] : values) items[position] = value;
  // Values are joined unquoted, so a comma inside one would shift the fields after it.
  return tables::cp932::Encode(items.join(u',')) + "\r\n";
}

QByteArray EndedWithGo(const QByteArray& lines) {
  // Trimming keeps the final line break from yielding an empty last record.
  const QList<QByteArray> records = lines.trimmed().split('\n');
  const QByteArray first = records.first().left(3).toUpper();
  static const QList<QByteArray> kTypes = {"YK,", "RE,", "HO,", "KO,", "SH,", "CZ,",
                                           "IY,", "TO,", "CO,", "TK,", "KI,"};
  // Upper-casing lets "re," count as a claims record; empty or other text comes back unchanged.
  if (!kTypes.contains(first) || records.last().toUpper().startsWith("GO,")) return lines;
  return lines + Record("GO", {{1, QStringLiteral("1")}}, 4);
}

QByteArray WorkedExampleClaims(const QString& pharmacy, const QString& month,
                               const QString& payer) {
  auto s = [](const char16_t* text) { return QString::fromUtf16(text); };
  QByteArray out;
  out += Record("YK", {{1, payer}, {5, pharmacy}, {6, month}}, 12);
  out += Record("RE", {{3, s(u"42405")}, {4, s(u"患者Ａ")}, {6, s(u"3450101")}, {12, s(u"医療機関Ａ")}},
                40);
  out += Record("HO", {{1, s(u"06139999")}}, 8);
  out += Record("CZ", {{3, s(u"05")}, {4, s(u"1")}, {9, s(u"A100")}, {16, s(u"B201")}, {19, s(u"B202")}},
                48);
  // Same fields 3 and 4 as the CZ before it, so the two are expected merged as "05:A100,A101".
  out += Record("CZ", {{3, s(u"05")}, {4, s(u"1")}, {9, s(u"A101")}, {16, s(u"B201")}}, 48);
  out += Record("IY", {{1, s(u"1")}, {3, s(u"620000001")}}, 10);
  out += Record("CZ", {{3, s(u"19")}, {4, s(u"2")}, {9, s(u"A100")}, {16, s(u"B203")}}, 48);
  out += Record("TK", {{1, s(u"1")}, {2, s(u"摘要一")}}, 3);
  out += Record("TK", {{1, s(u"2")}, {2, s(u"摘要二")}}, 3);
  // KI: F1 算定日, F2 the reception (処方箋受付回) that CZ F4 names.
  out += Record("KI",
                {{1, s(u"05")}, {2, s(u"1")}, {4, s(u"K001")}, {8, s(u"M101")}, {56, s(u"T301")},
                 {70, s(u"G401")}},
                85);
  out += Record("KI", {{1, s(u"19")}, {2, s(u"2")}, {4, s(u"K001")}, {8, s(u"M101")}, {12, s(u"M102")}},
                85);
  out += Record("GO", {{1, s(u"1")}}, 4);
  return out;
}

}  // namespace testing_support
