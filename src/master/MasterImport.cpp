#include "master/MasterImport.h"

#include <vector>

#include "store/TextHelpers.h"
#include "tables/CommaText.h"
#include "tables/TextFile.h"

namespace master {

namespace {
// Position of the dispensing-act code in an m.csv line.
constexpr int kCodePosition = 2;
}  // namespace

bool LoadImportTable(const QString& path, tables::StringTable& importTable) {
  std::vector<QStringList> rows;
  tables::TextReader reader(path);
  QString line;
  QStringList fields;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    tables::SplitCsvFields(line, fields);
    if (store::IsBlank(fields.value(kCodePosition))) continue;
    rows.push_back(fields);
  }
  if (rows.empty()) return false;
  importTable.Reset(0, 0, int(rows.front().size()), int(rows.size()));
  for (size_t row = 0; row < rows.size(); ++row) importTable.SetRow(int(row), std::move(rows[row]));
  return true;
}

QString MasterHeader() {
  return QStringLiteral(
      "調剤行為コード,調剤行為名,行為名カナ,基本点数,調剤行為種類１,調剤行為種類２,"
      "上限回数レセ,上限回数受付,キーワード");
}

QStringList SortLines(const tables::StringTable& importTable) {
  QStringList lines;
  lines.reserve(importTable.RowCount());
  for (int row = 0; row < importTable.RowCount(); ++row) {
    const QString& kana = importTable.Cell(kKanaPosition, row);
    QString line;
    line.reserve(kana.size() + 8);
    line.append(kana).append(u',').append(QString::number(row));
    lines.append(std::move(line));
  }
  return lines;
}

int SortLineRow(QStringView line) { return line.sliced(line.lastIndexOf(u',') + 1).toInt(); }

void FillMasterRows(const tables::StringTable& importTable, const QStringList& sortedLines,
                    tables::StringTable& masterTable) {
  for (qsizetype k = 0; k < sortedLines.size(); ++k) {
    const int source = SortLineRow(sortedLines[k]);
    const int target = int(k) + 1;
    for (int col = 0; col < int(kFieldPositions.size()); ++col)
      masterTable.SetCell(col, target, importTable.Cell(kFieldPositions[size_t(col)], source));
  }
}

}  // namespace master
