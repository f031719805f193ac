#include "checks/Queries.h"

#include <QHash>
#include <QStringMatcher>
#include <algorithm>
#include <bit>
#include <cstring>

#include "checks/CommentRules.h"
#include "claims/Assembly.h"
#include "store/GroupDict.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace checks {

namespace {

constexpr int kFirstCodeCol = claims::kFirstFeeColumn;
constexpr int kLastCodeCol = claims::kLastFeeColumn;
constexpr int kMonthCol = 1;
constexpr int kSummaryCol = claims::kSummaryColumn;
constexpr int kCommentCodeCol = claims::kCommentCodeColumn;

// The separators of the day-group lists (":", ",", "|") and of the addition text ("/").
bool IsSeparator(char16_t c) { return c == u':' || c == u',' || c == u'|' || c == u'/'; }

// Codes of nine ASCII digits, looked up by their characters in a small open-addressing table:
// a receipt's code cells are scanned once, each run of digits looked up where it starts (or,
// for a run of another length, every window of nine digits in it). The nine characters are
// compared as they lie, so a code is found without reading its digits one by one.
class NineDigitCodes {
 public:
  // False when the code is not nine digits (it is not kept then).
  bool Insert(QStringView code, int index) {
    if (code.size() != 9) return false;
    for (QChar c : code)
      if (!IsDigit(c.unicode())) return false;
    // A quarter full at most: nearly every code of a receipt is none of those kept, and its
    // search ends at the first or second place it looks.
    if (count_ * 4 >= entries_.size()) Grow();
    Place(KeyOf(code.utf16()), index);
    return true;
  }

  // Calls found(index) for each window of nine digits in the row's code cells that is a code
  // kept, in order, until found returns true. A code of digits occurs in the addition text (the
  // cells joined with "/") only as such a window.
  template <typename Found>
  bool Carries(const tables::StringTable& receipts, int row, Found& found) const {
    if (count_ == 0) return false;
    for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col) {
      const QStringView cell = receipts.Cell(col, row);
      const char16_t* p = cell.utf16();
      const char16_t* const end = p + cell.size();
      while (p < end) {
        if (!IsDigit(*p)) {
          ++p;
          continue;
        }
        // A run of digits starts here. The usual one is a code: nine digits, then a separator
        // or the end of the cell. When the run ends within nine characters, those characters
        // are a code kept, or the run holds no window of nine digits at all.
        if (end - p >= 9 && (end - p == 9 || !IsDigit(p[9]))) {
          const int index = Find(KeyOf(p));
          if (index >= 0 && found(index)) return true;
          p += 9;
          continue;
        }
        // Any other run: every window of nine digits in it.
        const char16_t* const run = p;
        while (p < end && IsDigit(*p)) ++p;
        for (const char16_t* window = run; p - window >= 9; ++window) {
          const int index = Find(KeyOf(window));
          if (index >= 0 && found(index)) return true;
        }
      }
    }
    return false;
  }

 private:
  // Nine characters as they lie: four, four and one.
  struct Key {
    quint64 head = 0;  // 0 in an empty entry: no code begins with U+0000
    quint64 middle = 0;
    char16_t last = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    int index = -1;
  };
  static bool IsDigit(char16_t c) { return quint32(c) - u'0' <= 9; }
  static Key KeyOf(const char16_t* p) {
    Key key;
    std::memcpy(&key.head, p, 8);
    std::memcpy(&key.middle, p + 4, 8);
    key.last = p[8];
    return key;
  }
  size_t Slot(const Key& key) const {
    const quint64 mixed = key.head ^ std::rotl(key.middle, 29) ^ key.last;
    return size_t((mixed * 0x9E3779B97F4A7C15u) >> shift_);
  }
  int Find(const Key& key) const {
    for (size_t at = Slot(key);; at = (at + 1) & (entries_.size() - 1)) {
      if (entries_[at].key == key) return entries_[at].index;
      if (entries_[at].key.head == 0) return -1;
    }
  }
  void Place(const Key& key, int index) {
    size_t at = Slot(key);
    while (entries_[at].key.head != 0 && !(entries_[at].key == key))
      at = (at + 1) & (entries_.size() - 1);
    if (entries_[at].key == key) return;  // a code met again keeps its first index
    entries_[at] = {key, index};
    ++count_;
  }
  void Grow() {
    std::vector<Entry> entries = std::move(entries_);
    entries_.assign(std::max<size_t>(16, entries.size() * 2), Entry{});
    shift_ = 64 - std::countr_zero(entries_.size());
    count_ = 0;
    for (const Entry& entry : entries)
      if (entry.key.head != 0) Place(entry.key, entry.index);
  }

  std::vector<Entry> entries_ = std::vector<Entry>(16);
  int shift_ = 60;
  size_t count_ = 0;
};

// Which ticked codes a receipt row carries: those its addition text contains. Equal codes
// share a slot. A code of nine digits (every code of the master) is looked up by its value as
// the row's digits are read; any other code without a separator can only occur inside one
// separator-free run of one cell, so the runs of the cells are looked up among those codes; a
// code with a separator is searched in the addition text itself.
class CodeMatcher {
 public:
  explicit CodeMatcher(const QStringList& codes) : codes_(codes), slotOf_(codes.size(), -1) {
    for (qsizetype i = 0; i < codes_.size(); ++i) {
      const QStringView code = codes_[i];
      if (code.isEmpty()) continue;  // an empty text is never contained
      const auto known = slotOfText_.constFind(code);
      if (known != slotOfText_.cend()) {
        slotOf_[i] = *known;
        continue;
      }
      slotOf_[i] = slots_++;
      slotOfText_.insert(code, slotOf_[i]);
      if (digitCodes_.Insert(code, slotOf_[i])) continue;
      if (std::any_of(code.begin(), code.end(), [](QChar c) { return IsSeparator(c.unicode()); })) {
        joinedCodes_.push_back(i);
      } else if (std::find(lengths_.begin(), lengths_.end(), code.size()) == lengths_.end()) {
        lengths_.push_back(code.size());
      }
    }
    std::sort(lengths_.begin(), lengths_.end());
    shortest_ = lengths_.empty() ? 0 : lengths_.front();
  }

  int SlotCount() const { return slots_; }
  // The slot of the ticked code at index i; -1 for an empty code, which no row carries.
  int SlotOf(qsizetype i) const { return slotOf_[size_t(i)]; }

  // True when the row carries a code whose slot is wanted: wanted(slot) says so, asked only
  // about slots the row carries.
  template <typename Wanted>
  bool Carries(const tables::StringTable& receipts, int row, Wanted& wanted) {
    if (digitCodes_.Carries(receipts, row, wanted)) return true;
    if (!lengths_.empty()) {
      for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col) {
        const QStringView cell = receipts.Cell(col, row);
        const char16_t* const begin = cell.utf16();
        const char16_t* const end = begin + cell.size();
        const char16_t* start = begin;
        for (const char16_t* p = begin;; ++p) {
          while (p < end && !IsSeparator(*p)) ++p;
          if (p - start >= shortest_ && RunCarries(QStringView(start, p - start), wanted))
            return true;
          if (p == end) break;
          start = p + 1;
        }
      }
    }
    if (joinedCodes_.empty()) return false;
    joined_.resize(0);
    for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col) {
      if (col > kFirstCodeCol) joined_.append(u'/');
      joined_.append(receipts.Cell(col, row));
    }
    for (const qsizetype i : joinedCodes_)
      if (joined_.contains(codes_[i], Qt::CaseSensitive) && wanted(slotOf_[size_t(i)])) return true;
    return false;
  }

 private:
  // A wanted code of the lengths kept occurs in the separator-free run (which never equals a
  // code with a separator).
  template <typename Wanted>
  bool RunCarries(QStringView run, Wanted& wanted) const {
    for (const qsizetype length : lengths_) {
      if (length > run.size()) break;
      for (qsizetype at = 0; at + length <= run.size(); ++at) {
        const auto found = slotOfText_.constFind(run.sliced(at, length));
        if (found != slotOfText_.cend() && wanted(*found)) return true;
      }
    }
    return false;
  }

  const QStringList codes_;             // the views below are into these
  QHash<QStringView, int> slotOfText_;  // each code's slot
  std::vector<int> slotOf_;             // per ticked code
  int slots_ = 0;
  NineDigitCodes digitCodes_;           // codes of nine digits, by slot
  std::vector<qsizetype> lengths_;      // the lengths of the other codes without a separator
  qsizetype shortest_ = 0;
  std::vector<qsizetype> joinedCodes_;  // ticked codes with a separator, one per slot
  QString joined_;
};

}  // namespace

int ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes,
                      const Found& found, const Progress& progress) {
  CodeMatcher matcher(codes);
  const auto any = [](int) { return true; };
  int count = 0;
  for (int row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    if (!matcher.Carries(receipts, row, any)) continue;
    ++count;
    found(row);
  }
  return count;
}

int CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                   const QString& keywordList, const Found& found, const Progress& progress) {
  store::GroupDict dict;
  const QString kw = QStringLiteral("KW");
  if (!store::IsBlank(keywordList)) {
    // The 10th character, the "/" of a pair, is skipped without a check.
    for (const QString& pair : tables::SplitCommaText(keywordList))
      if (!pair.isEmpty()) dict.Write(pair.left(9), kw, pair.mid(10, 9999));
  }
  // The keyword of each slot, looked up once rather than once per receipt; equal codes have
  // the same keyword.
  CodeMatcher matcher(codes);
  std::vector<QString> keywords(size_t(matcher.SlotCount()));
  for (qsizetype i = 0; i < codes.size(); ++i)
    if (matcher.SlotOf(i) >= 0) keywords[size_t(matcher.SlotOf(i))] = dict.Read(codes[i], kw);
  const bool anyKeyword =
      std::any_of(keywords.begin(), keywords.end(), [](const QString& k) { return !k.isEmpty(); });

  // A receipt is listed when it carries a code that its summary fails: one whose keyword the
  // summary lacks, or one without a keyword when the summary is empty. Each code the receipt
  // carries is judged once; without keywords a summary that is not empty fails none.
  std::vector<signed char> verdicts(keywords.size());  // -1 not judged, 0 passes, 1 fails
  int row = 0;
  bool summaryTaken = false;  // the summary text of the row, taken when first needed
  QString cleaned;
  QStringView summary;
  const auto summaryText = [&] {
    if (!summaryTaken) {
      summary = receipts.Cell(kSummaryCol, row);
      if (summary.contains(u' ')) {
        cleaned = store::RemoveSpaces(summary);
        summary = cleaned;
      }
      summaryTaken = true;
    }
    return summary;
  };
  const auto fails = [&](int slot) {
    signed char& verdict = verdicts[size_t(slot)];
    if (verdict < 0) {
      const QString& keyword = keywords[size_t(slot)];
      verdict = keyword.isEmpty() ? summaryText().isEmpty() : !summaryText().contains(keyword);
    }
    return verdict == 1;
  };
  int count = 0;
  for (row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    summaryTaken = false;
    if (!anyKeyword && !summaryText().isEmpty()) continue;
    std::fill(verdicts.begin(), verdicts.end(), -1);
    if (!matcher.Carries(receipts, row, fails)) continue;
    ++count;
    found(row);
  }
  return count;
}

int CheckRequiredComments(const tables::StringTable& receipts, CommentRules& rules,
                          const Found& found, const Progress& progress) {
  // The acts, by index into rules.Acts() (each act once there).
  const QStringList& acts = rules.Acts();
  CodeMatcher matcher(acts);
  std::vector<int> actOfSlot(size_t(matcher.SlotCount()), -1);
  for (qsizetype i = 0; i < acts.size(); ++i)
    if (matcher.SlotOf(i) >= 0) actOfSlot[size_t(matcher.SlotOf(i))] = int(i);

  std::vector<QStringView> codes;  // the receipt's comment codes, taken when first needed
  bool codesTaken = false;
  QStringList quotedCodes;         // ... when its cell needs the comma-text split
  std::vector<int> seen(size_t(acts.size()), 0);  // the last row that looked at each act
  // The groups of the receipt's month, taken again only when its month's text changes (the
  // receipts of a month have one or two).
  QString monthText;
  const std::vector<CommentGroup>* groups = nullptr;
  const std::vector<std::vector<int>>* groupsByAct = nullptr;
  int row = 0;
  const auto takeCodes = [&] {
    // Codes are nine digits apart: a cell of digits and commas splits at its commas alone, as
    // comma text does.
    const QStringView cell = receipts.Cell(kCommentCodeCol, row);
    codes.clear();
    const bool plain = std::all_of(cell.begin(), cell.end(), [](QChar c) {
      return c == u',' || (c >= u'0' && c <= u'9');
    });
    if (plain && !cell.isEmpty()) {
      for (QStringView code : cell.tokenize(u',')) codes.push_back(code);
    } else if (!plain) {
      quotedCodes = ReceiptCommentCodes(cell);
      for (const QString& code : quotedCodes) codes.push_back(code);
    }
    codesTaken = true;
  };
  const auto missing = [&](const CommentGroup& group) {
    if (!codesTaken) takeCodes();
    for (const QString& code : group.codes)
      if (std::find(codes.begin(), codes.end(), QStringView(code)) != codes.end()) return false;
    return true;
  };
  // An act the row carries misses a comment when one of its groups needed always has none.
  const auto missesOne = [&](int slot) {
    const int act = actOfSlot[size_t(slot)];
    if (seen[size_t(act)] == row) return false;
    seen[size_t(act)] = row;
    for (int g : (*groupsByAct)[size_t(act)]) {
      const CommentGroup& group = (*groups)[size_t(g)];
      if (group.Always() && missing(group)) return true;
    }
    return false;
  };
  int count = 0;
  for (row = 1; row < receipts.RowCount(); ++row) {
    if (progress) progress(row);
    const QStringView rowMonth = receipts.Cell(kMonthCol, row);
    if (!groups || rowMonth != monthText) {
      monthText = rowMonth.toString();
      const int month = DispensingMonth(rowMonth);
      groups = &rules.Groups(month);
      groupsByAct = &rules.GroupsByAct(month);
    }
    if (groups->empty()) continue;
    codesTaken = false;
    if (!matcher.Carries(receipts, row, missesOne)) continue;
    ++count;
    found(row);
  }
  return count;
}

int SearchSummaries(const tables::StringTable& receipts, const QString& searchText,
                    const Found& found) {
  const QString search = store::RemoveSpaces(searchText);
  if (search.isEmpty()) return 0;
  const QStringMatcher matcher(search, Qt::CaseSensitive);
  int count = 0;
  for (int row = 1; row < receipts.RowCount(); ++row) {
    const QStringView cell = receipts.Cell(kSummaryCol, row);
    if (matcher.indexIn(cell.contains(u' ') ? QStringView(store::RemoveSpaces(cell)) : cell) < 0)
      continue;
    ++count;
    found(row);
  }
  return count;
}

}  // namespace checks
