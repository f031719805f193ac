/*
 * Loads m.csv line by line into a local table, stopping at the first fault, and hands it over once
 * the whole file has passed. The master table is then derived from it: each import row becomes a
 * text of kana name and row number, these texts are sorted, and the number at the end of each
 * leads back to the row to copy. ImportMaster runs the two steps in that order, and RefusalMessage
 * words a fault for the user.
 */
#include "master/MasterImport.h"

#include <QFileInfo>
#include <algorithm>

#include "store/TextHelpers.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

namespace master {

namespace {
// Position of the dispensing-act code in an m.csv line.
constexpr int kCodePosition = 2;
}  // namespace

MasterCheck LoadImportTable(const QString& path, tables::StringTable& importTable) {
  const qint64 size = QFileInfo(path).size();
  if (size > kMaxFileSize) return {MasterFault::TooBig, 0, size};
  tables::TextReader reader(path, tables::FileOwner::User);
  tables::StringTable table;
  int rows = 0;
  QString line;
  QStringList fields;
  while (!reader.AtEnd()) {
    const QByteArrayView bytes = reader.ReadLineBytes();
    const qint64 number = reader.LineNumber();
    // Some UTF-8 text is also valid code page 932 byte for byte and would load as garbled names,
    // so it is tested for separately.
    if (tables::cp932::ValidPrefix(bytes) != bytes.size() || tables::cp932::IsUtf8Text(bytes))
      return {MasterFault::NotCp932, number, 0};
    // DecodeAppend adds to the end, so the text of the previous line has to go first.
    line.resize(0);
    tables::cp932::DecodeAppend(bytes.data(), bytes.size(), line);
    tables::SplitCsvFields(line, fields, kMaxColumns);
    // Comes before the field count, otherwise an empty line would refuse the file.
    if (std::all_of(fields.cbegin(), fields.cend(), store::IsBlank)) continue;
    if (fields.size() < kFieldsNeeded)
      return {MasterFault::TooFewFields, number, fields.size()};
    const QString& code = fields[kCodePosition];
    if (store::IsBlank(code)) continue;
    if (code.size() != kCodeLength) return {MasterFault::BadCode, number, code.size()};
    if (rows == 0) {
      // The first kept line fixes the columns. For a file of 1,000,000 bytes whose first kept line
      // has 498, the row estimate below is 1000000 / 500 + 1 = 2001.
      table.Reset(0, 0, int(fields.size()), 1);
      // Room for the rest of the file: no character takes less than a byte.
      table.Reserve(size, size / (bytes.size() + 2) + 1);
    }
    table.SetRowCount(++rows);
    table.SetRow(rows - 1, fields);
  }
  if (rows == 0) return {MasterFault::NoActs, 0, 0};
  // The returns above leave the caller's table untouched.
  importTable = std::move(table);
  return {};
}

QString RefusalMessage(const QString& displayPath, const MasterCheck& check) {
  const QString again = QStringLiteral(
      "診療報酬情報提供サービスから調剤行為マスターの m.csv をダウンロードし直して、"
      "もう一度読み込んでください。マスターは変更していません。");
  constexpr qint64 kMegabyte = 1024 * 1024;
  QString what;
  switch (check.fault) {
    case MasterFault::None:
      return {};
    case MasterFault::NoActs:
      // As it has always been: the file holds no line with a code.
      return QStringLiteral("ファイル %1 に調剤行為がありません。").arg(displayPath);
    case MasterFault::TooBig:
      // The size is rounded up, so a file one byte over the limit is shown as 33 MB against 32,
      // not as 32 against 32.
      return QStringLiteral("ファイル %1 は %2 MB あり、m.csv としては大きすぎます（%3 MB まで）。")
                 .arg(displayPath, QString::number((check.count + kMegabyte - 1) / kMegabyte),
                      QString::number(kMaxFileSize / kMegabyte)) +
             again;
    case MasterFault::NotCp932:
      what = QStringLiteral("シフトJIS（コードページ932）として読めない文字を含んでいます。"
                            "文字コードの違うファイルか、壊れたファイルです。");
      break;
    case MasterFault::TooFewFields:
      what = QStringLiteral("項目が %1 個しかありません（%2 個以上必要です）。"
                            "途中で切れたファイルか、調剤行為マスターではないファイルです。")
                 .arg(check.count)
                 .arg(kFieldsNeeded);
      break;
    case MasterFault::BadCode:
      what = QStringLiteral("調剤行為コード（3 番目の項目）が %1 文字です（%2 文字のはずです）。"
                            "調剤行為マスターではないファイルか、壊れたファイルです。")
                 .arg(check.count)
                 .arg(kCodeLength);
      break;
  }
  // Only the faults tied to a line get here; the other cases have returned.
  return QStringLiteral("ファイル %1 の %2 行目は")
             .arg(displayPath, QString::number(check.line)) +
         what + again;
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
    const QStringView kana = importTable.Cell(kKanaPosition, row);
    QString line;
    line.reserve(kana.size() + 8);
    line.append(kana).append(u',').append(QString::number(row));
    lines.append(std::move(line));
  }
  return lines;
}

// For "ア,イ,12" this gives 12.
int SortLineRow(QStringView line) { return line.sliced(line.lastIndexOf(u',') + 1).toInt(); }

void FillMasterRows(const tables::StringTable& importTable, const QStringList& sortedLines,
                    tables::StringTable& masterTable) {
  for (qsizetype k = 0; k < sortedLines.size(); ++k) {
    const int source = SortLineRow(sortedLines[k]);
    const int target = int(k) + 1;
    // Column 3, for example, comes from import position 11. The eight positions leave column 8,
    // the keyword, unwritten.
    for (int col = 0; col < int(kFieldPositions.size()); ++col)
      masterTable.SetCell(col, target, importTable.Cell(kFieldPositions[size_t(col)], source));
  }
}

void BuildMasterTable(const tables::StringTable& importTable, tables::StringTable& masterTable) {
  QStringList sortLines = SortLines(importTable);
  tables::SortList(sortLines);
  // One row more than there are sort lines, for the heading. The two tables must be different
  // ones, as the master is reset before the import rows are copied.
  masterTable.Reset(0, 0, kMasterColumns, int(sortLines.size()) + 1);
  masterTable.SetRowCommaText(0, MasterHeader());
  FillMasterRows(importTable, sortLines, masterTable);
}

MasterCheck ImportMaster(const QString& path, tables::StringTable& importTable,
                         tables::StringTable& masterTable) {
  const MasterCheck check = LoadImportTable(path, importTable);
  if (check.Accepted()) BuildMasterTable(importTable, masterTable);
  return check;
}

}  // namespace master
