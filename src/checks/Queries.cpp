#include "checks/Queries.h"

#include "store/GroupDict.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace checks {

namespace {

constexpr int kFirstCodeCol = 6;
constexpr int kLastCodeCol = 11;
constexpr int kSummaryCol = 12;

void BuildAdditionText(const tables::StringTable& receipts, int row, QString& out) {
  out.resize(0);
  for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col) {
    if (col > kFirstCodeCol) out += u'/';
    out += receipts.Cell(col, row);
  }
}

bool Contains(const QString& text, const QString& part) {
  return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

}  // namespace

QString AdditionText(const tables::StringTable& receipts, int row) {
  QString text;
  BuildAdditionText(receipts, row, text);
  return text;
}

QString SummaryText(const tables::StringTable& receipts, int row) {
  return store::RemoveSpaces(receipts.Cell(kSummaryCol, row));
}

std::vector<int> ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes,
                                   const Progress& progress) {
  std::vector<int> result;
  QString additions;
  additions.reserve(1024);
  for (int row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    BuildAdditionText(receipts, row, additions);
    for (const QString& code : codes) {
      if (Contains(additions, code)) {
        // Rows come in ascending order: once listed, a row is done.
        result.push_back(row);
        break;
      }
    }
  }
  return result;
}

std::vector<int> CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                                const QString& keywordList, const Progress& progress) {
  store::GroupDict dict;
  if (!store::IsBlank(keywordList)) {
    const QString key = QStringLiteral("KW");
    // The 10th character, the "/" of a pair, is skipped without a check.
    for (const QString& pair : tables::SplitCommaText(keywordList))
      if (!pair.isEmpty()) dict.Write(pair.left(9), key, pair.mid(10, 9999));
  }
  // The keyword of each ticked code, looked up once rather than once per receipt.
  QStringList keywords;
  keywords.reserve(codes.size());
  for (const QString& code : codes) keywords << dict.Read(code, QStringLiteral("KW"));

  std::vector<int> result;
  QString additions;
  additions.reserve(1024);
  for (int row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    BuildAdditionText(receipts, row, additions);
    QString summary;
    bool summaryTaken = false;
    for (qsizetype i = 0; i < codes.size(); ++i) {
      if (!Contains(additions, codes[i])) continue;
      if (!summaryTaken) {
        summary = SummaryText(receipts, row);
        summaryTaken = true;
      }
      const QString& keyword = keywords[i];
      if (!keyword.isEmpty() && Contains(summary, keyword)) continue;
      if (keyword.isEmpty() && !summary.isEmpty()) continue;
      result.push_back(row);
      break;
    }
  }
  return result;
}

std::vector<int> SearchSummaries(const tables::StringTable& receipts, const QString& searchText) {
  std::vector<int> result;
  const QString search = store::RemoveSpaces(searchText);
  if (search.isEmpty()) return result;
  for (int row = 1; row < receipts.RowCount(); ++row) {
    const QString& cell = receipts.Cell(kSummaryCol, row);
    // Most summaries hold no ASCII space; only those need a cleaned copy.
    const bool found = cell.contains(u' ') ? Contains(store::RemoveSpaces(cell), search)
                                           : Contains(cell, search);
    if (found) result.push_back(row);
  }
  return result;
}

void FillPatientList(tables::StringTable& patients, const tables::StringTable& receipts,
                     const std::vector<int>& rows) {
  const int n = static_cast<int>(rows.size());
  patients.Reset(0, 0, 3, n + 1);
  patients.SetRowCommaText(0, u"患者名,生年月日");
  for (int k = 1; k <= n; ++k) {
    const int row = rows[k - 1];
    patients.SetCell(0, k, receipts.Cell(2, row));
    patients.SetCell(1, k, store::FormatBirthDate(receipts.Cell(3, row)));
    patients.SetCell(2, k, QString::number(row));
  }
}

}  // namespace checks
