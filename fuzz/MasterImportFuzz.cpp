// The master import over any file chosen as m.csv, run as the settings page runs it over a
// master imported before: no crash, and
//  - the file is accepted or refused as a plain reading of the rules gives: lines split at LF
//    (CR LF, other CRs dropped, nothing after 0x1A), each decoded whole; a blank line (no field
//    holds more than spaces) and a line of the fields used whose code is empty or spaces are
//    passed over; the first other line that holds a byte that is not code page 932, that has
//    fewer than 49 fields or whose code is not nine characters refuses the file, named by its
//    number; a file of no act is refused;
//  - accepted: the import table holds the fields of the lines kept, in order (as many columns
//    as the first of them has, at most the limit), every row a nine-character code and every
//    field up to the last used; the master table holds one row per line kept, its eight fields
//    and an empty keyword, in the list-sort order of the lines "kana,number of the line kept",
//    every code nine characters; mcsv.txt loads back as the master table;
//  - refused: the import table and the master table are as they were (and so mcsv.txt, which
//    the settings page saves only from an accepted file).
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "master/MasterImport.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"
#include "tables/StringTable.h"

namespace {

using master::MasterFault;
using tables::StringTable;

// What the plain reading gives.
struct Plain {
  MasterFault fault = MasterFault::None;
  qint64 line = 0;
  qint64 count = 0;
  std::vector<QStringList> rows;  // the fields of the lines kept
};

Plain PlainRead(QByteArray content) {
  Plain plain;
  const qsizetype sub = content.indexOf('\x1a');
  if (sub >= 0) content.truncate(sub);
  QList<QByteArray> lines;
  if (!content.isEmpty()) lines = content.split('\n');
  if (content.endsWith('\n')) lines.removeLast();
  QStringList fields;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    lines[i].replace("\r", "");
    const QString text = tables::cp932::Decode(lines[i]);
    const auto refuse = [&](MasterFault fault, qint64 count) {
      plain.fault = fault;
      plain.line = i + 1;
      plain.count = count;
    };
    if (text.contains(QChar::ReplacementCharacter)) {
      refuse(MasterFault::NotCp932, 0);
      return plain;
    }
    tables::SplitCsvFields(text, fields);
    bool blank = true;
    for (const QString& field : fields) blank = blank && store::IsBlank(field);
    if (blank) continue;
    if (fields.size() < master::kFieldsNeeded) {
      refuse(MasterFault::TooFewFields, fields.size());
      return plain;
    }
    if (store::IsBlank(fields[2])) continue;
    if (fields[2].size() != master::kCodeLength) {
      refuse(MasterFault::BadCode, fields[2].size());
      return plain;
    }
    plain.rows.push_back(fields);
  }
  if (plain.rows.empty()) plain.fault = MasterFault::NoActs;
  return plain;
}

void ExpectSameTable(const char* what, const StringTable& got, const StringTable& expected) {
  fuzz::ExpectEqual(what, got.ColCount(), expected.ColCount());
  fuzz::ExpectEqual(what, got.RowCount(), expected.RowCount());
  for (int row = 0; row < got.RowCount(); ++row)
    fuzz::ExpectEqual(what, got.Row(row), expected.Row(row));
}

// The state the import starts from: a master of two acts, imported.
struct Before {
  StringTable import;
  StringTable masterTable;
};

const Before& Imported() {
  static const Before before = [&] {
    QString text;
    for (const char* code : {"450000870", "410000110"}) {
      QStringList fields(65, QStringLiteral("0"));
      fields[2] = QString::fromLatin1(code);
      fields[4] = QStringLiteral("\"加算\"");
      fields[6] = QStringLiteral("\"ｶｻﾝ\"");
      text += fields.join(u',') + QStringLiteral("\r\n");
    }
    const QString path = fuzz::TempPath(QStringLiteral("first-m.csv"));
    const QByteArray bytes = tables::cp932::Encode(text);
    fuzz::WriteFile(path, bytes.constData(), size_t(bytes.size()));
    Before made;
    fuzz::Expect("the first master accepted",
                 master::ImportMaster(path, made.import, made.masterTable).Accepted());
    return made;
  }();
  return before;
}

void CheckAccepted(const Plain& plain, const StringTable& import, const StringTable& masterTable,
                   const QString& mcsvPath) {
  const int cols = int(std::min<qsizetype>(plain.rows.front().size(), master::kMaxColumns));
  fuzz::ExpectEqual("import columns", import.ColCount(), cols);
  fuzz::ExpectEqual("import rows", import.RowCount(), qint64(plain.rows.size()));
  for (int row = 0; row < import.RowCount(); ++row) {
    QStringList expected = plain.rows[size_t(row)].mid(0, cols);
    while (expected.size() < cols) expected.append(QString());
    fuzz::ExpectEqual("an import row", import.Row(row), expected);
    fuzz::ExpectEqual("a nine-character code", import.Cell(2, row).size(), master::kCodeLength);
    for (int col = 0; col < master::kFieldsNeeded; ++col)
      fuzz::Expect("every field used", !import.Cell(col, row).isEmpty());
  }

  // The master: a line "kana,row" for each line kept, sorted whole; each gives the row's eight
  // fields, then an empty keyword.
  QStringList sortLines;
  for (size_t row = 0; row < plain.rows.size(); ++row)
    sortLines << plain.rows[row][6] + u',' + QString::number(row);
  tables::SortList(sortLines);
  fuzz::ExpectEqual("master rows", masterTable.RowCount(), qint64(sortLines.size()) + 1);
  fuzz::ExpectEqual("master columns", masterTable.ColCount(), master::kMasterColumns);
  fuzz::ExpectEqual("the heading", masterTable.Row(0).join(u','), master::MasterHeader());
  for (qsizetype k = 0; k < sortLines.size(); ++k) {
    const QStringList& fields =
        plain.rows[size_t(sortLines[k].sliced(sortLines[k].lastIndexOf(u',') + 1).toInt())];
    QStringList expected;
    for (int position : master::kFieldPositions) expected << fields[position];
    expected << QString();
    fuzz::ExpectEqual("a master row", masterTable.Row(int(k) + 1), expected);
    fuzz::ExpectEqual("a nine-character code in the master", masterTable.Cell(0, int(k) + 1).size(),
                      master::kCodeLength);
  }

  StringTable restored;
  tables::LoadTable(restored, mcsvPath);
  fuzz::ExpectEqual("mcsv.txt rows", restored.RowCount(), masterTable.RowCount());
  for (int row = 0; row < masterTable.RowCount(); ++row) {
    QStringList cells = masterTable.Row(row);
    for (QString& cell : cells)
      if (cell.isEmpty()) cell = QStringLiteral(" ");
    fuzz::ExpectEqual("mcsv.txt loads back", restored.Row(row), cells);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString mcsvPath = fuzz::TempPath(QStringLiteral("mcsv.txt"));
  const Before& before = Imported();
  const QString path = fuzz::TempPath(QStringLiteral("m.csv"));
  fuzz::WriteFile(path, reinterpret_cast<const char*>(data), size);

  // As the settings page imports: read, check and build, then keep the master.
  StringTable import = before.import;
  StringTable masterTable = before.masterTable;
  const master::MasterCheck check = master::ImportMaster(path, import, masterTable);
  if (check.Accepted()) tables::SaveTable(masterTable, 0, true, mcsvPath);

  const Plain plain =
      PlainRead(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  fuzz::ExpectEqual("accepted or the fault", qint64(check.fault), qint64(plain.fault));
  fuzz::ExpectEqual("the line at fault", check.line, plain.line);
  fuzz::ExpectEqual("the count of the fault", check.count, plain.count);
  if (check.Accepted()) {
    CheckAccepted(plain, import, masterTable, mcsvPath);
    return 0;
  }
  fuzz::Expect("a refusal names its line",
               check.fault == MasterFault::NoActs || check.line > 0);
  fuzz::Expect("a refusal has a message",
               !master::RefusalMessage(QStringLiteral("m.csv"), check).isEmpty());
  ExpectSameTable("the import table as it was", import, before.import);
  ExpectSameTable("the master table as it was", masterTable, before.masterTable);
  return 0;
}
