#include "checks/Queries.h"

#include <QHash>
#include <algorithm>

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

bool IsSeparator(QChar c) { return c == u':' || c == u',' || c == u'|' || c == u'/'; }

// Which ticked codes a receipt row carries: those that occur in its addition text. The cells
// are days and codes separated by ":", "," and "|", and the addition text joins them with
// "/"; a code holding none of these can only occur inside one separator-free run of a cell,
// so the runs are looked up in a hash of the codes. Any other code is searched in the joined
// text itself.
class CodeMatcher {
 public:
  CodeMatcher(const tables::StringTable& receipts, const QStringList& codes)
      : receipts_(receipts), codes_(codes), slotOf_(codes.size(), -1) {
    for (qsizetype i = 0; i < codes_.size(); ++i) {
      const QString& code = codes_[i];
      if (code.isEmpty()) continue;  // an empty text is never contained
      if (std::any_of(code.begin(), code.end(), IsSeparator)) {
        slotOf_[i] = static_cast<int>(carried_.size());
        joinedCodes_.push_back(i);
        carried_.push_back(0);
        continue;
      }
      const auto known = plain_.constFind(QStringView(code));
      if (known != plain_.cend()) {
        slotOf_[i] = known.value();
        continue;
      }
      slotOf_[i] = static_cast<int>(carried_.size());
      plain_.insert(QStringView(code), slotOf_[i]);
      carried_.push_back(0);
      if (std::find(lengths_.begin(), lengths_.end(), code.size()) == lengths_.end())
        lengths_.push_back(code.size());
    }
    shortest_ = lengths_.empty() ? 0 : *std::min_element(lengths_.begin(), lengths_.end());
    joined_.reserve(1024);
  }

  // Marks the codes the row carries; with firstOnly, stops at the first one found. True when
  // the row carries any.
  bool Scan(int row, bool firstOnly) {
    std::fill(carried_.begin(), carried_.end(), 0);
    bool any = false;
    if (!plain_.isEmpty()) {
      for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col) {
        const QString& cell = receipts_.Cell(col, row);
        const qsizetype n = cell.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i <= n; ++i) {
          if (i < n && !IsSeparator(cell[i])) continue;
          if (i - start >= shortest_ && LookUp(QStringView(cell).sliced(start, i - start))) {
            any = true;
            if (firstOnly) return true;
          }
          start = i + 1;
        }
      }
    }
    if (!joinedCodes_.empty()) {
      BuildAdditionText(receipts_, row, joined_);
      for (const qsizetype i : joinedCodes_) {
        if (joined_.contains(codes_[i], Qt::CaseSensitive)) {
          carried_[slotOf_[i]] = 1;
          any = true;
          if (firstOnly) return true;
        }
      }
    }
    return any;
  }

  // The ticked code at index i is carried by the row last scanned.
  bool Carried(qsizetype i) const { return slotOf_[i] >= 0 && carried_[slotOf_[i]]; }

 private:
  // Marks every code that occurs in a separator-free run.
  bool LookUp(QStringView run) {
    bool found = false;
    for (const qsizetype length : lengths_) {
      for (qsizetype at = 0; at + length <= run.size(); ++at) {
        const auto hit = plain_.constFind(run.sliced(at, length));
        if (hit == plain_.cend()) continue;
        carried_[hit.value()] = 1;
        found = true;
      }
    }
    return found;
  }

  const tables::StringTable& receipts_;
  const QStringList codes_;         // the hash keys are views into these
  std::vector<int> slotOf_;         // per ticked code: its slot in carried_, -1 if empty
  QHash<QStringView, int> plain_;   // code without a separator -> slot
  std::vector<qsizetype> lengths_;  // the lengths of those codes
  qsizetype shortest_ = 0;
  std::vector<qsizetype> joinedCodes_;  // ticked codes with a separator
  std::vector<char> carried_;
  QString joined_;
};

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
  // A receipt is listed once, as soon as it carries one of the codes; rows come in ascending
  // order, so a listed row is done with.
  std::vector<int> result;
  CodeMatcher matcher(receipts, codes);
  for (int row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    if (matcher.Scan(row, true)) result.push_back(row);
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
  CodeMatcher matcher(receipts, codes);
  for (int row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    if (!matcher.Scan(row, false)) continue;
    QString summary;
    bool summaryTaken = false;
    for (qsizetype i = 0; i < codes.size(); ++i) {
      if (!matcher.Carried(i)) continue;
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
    const bool found =
        cell.contains(u' ') ? Contains(store::RemoveSpaces(cell), search) : Contains(cell, search);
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
