#include "checks/Queries.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "store/GroupDict.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace checks {

namespace {

constexpr int kNameCol = 2;
constexpr int kBirthCol = 3;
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

// The rows of a big table lie apart in memory and a query reads them one after another: the
// cells of a row a few rows ahead are asked into the cache while the current one is read.
constexpr int kReadAhead = 6;

void PrefetchText(const QString& cell) { __builtin_prefetch(cell.constData()); }

// A few texts to numbers, for looking up many short texts of which most are absent: open
// addressing over a hash of the characters read eight bytes at a time, in a table at most a
// quarter full. The keys are views; their texts must outlive the index.
class TextIndex {
 public:
  explicit TextIndex(qsizetype capacity) {
    size_t size = 16;
    while (size < size_t(capacity) * 4) size *= 2;
    slots_.resize(size);
  }

  // The number of the text, or -1.
  int Find(QStringView text) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = Hash(text) & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.value < 0) return -1;
      if (slot.size == text.size() &&
          std::memcmp(slot.chars, text.data(), size_t(text.size()) * sizeof(QChar)) == 0)
        return slot.value;
    }
  }

  // Adds a text the index does not hold; at most the capacity are added.
  void Insert(QStringView text, int value) {
    const size_t mask = slots_.size() - 1;
    size_t at = Hash(text) & mask;
    while (slots_[at].value >= 0) at = (at + 1) & mask;
    slots_[at] = Slot{text.data(), text.size(), value};
  }

 private:
  struct Slot {
    const QChar* chars = nullptr;
    qsizetype size = 0;
    int value = -1;
  };

  static quint64 Load(const char* bytes, size_t n) {
    quint64 word = 0;
    if (n > 0) std::memcpy(&word, bytes, n);
    return word;
  }

  static quint64 Mix(quint64 h, quint64 word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
  }

  static size_t Hash(QStringView text) {
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const size_t n = size_t(text.size()) * sizeof(QChar);
    quint64 h = n;
    if (n >= 8) {
      // Whole words, then the last eight bytes, which may overlap the word before.
      for (size_t at = 0; at + 8 < n; at += 8) h = Mix(h, Load(bytes + at, 8));
      h = Mix(h, Load(bytes + n - 8, 8));
    } else if (n >= 4) {
      h = Mix(h, Load(bytes, 4) | Load(bytes + n - 4, 4) << 32);
    } else if (n == 2) {
      h = Mix(h, Load(bytes, 2));
    }
    return size_t(h);
  }

  std::vector<Slot> slots_;
};

// Which ticked codes a receipt row carries: those that occur in its addition text. Equal codes
// share a slot. The cells are days and codes separated by ":", "," and "|", and the addition
// text joins them with "/"; a code holding none of these can only occur inside one
// separator-free run of a cell, so the runs are looked up in an index of the codes. Any other
// code is searched in the joined text itself.
class CodeMatcher {
 public:
  CodeMatcher(const tables::StringTable& receipts, const QStringList& codes)
      : receipts_(receipts), codes_(codes), slotOf_(codes.size(), -1), plain_(codes.size()) {
    for (qsizetype i = 0; i < codes_.size(); ++i) {
      const QString& code = codes_[i];
      if (code.isEmpty()) continue;  // an empty text is never contained
      if (std::any_of(code.begin(), code.end(), IsSeparator)) {
        const auto known = std::find_if(joinedCodes_.begin(), joinedCodes_.end(),
                                        [&](qsizetype j) { return codes_[j] == code; });
        if (known != joinedCodes_.end()) {
          slotOf_[i] = slotOf_[*known];
        } else {
          slotOf_[i] = slots_++;
          joinedCodes_.push_back(i);
        }
        continue;
      }
      const int known = plain_.Find(code);
      if (known >= 0) {
        slotOf_[i] = known;
        continue;
      }
      slotOf_[i] = slots_++;
      plain_.Insert(code, slotOf_[i]);
      ++plainCodes_;
      if (std::find(lengths_.begin(), lengths_.end(), code.size()) == lengths_.end())
        lengths_.push_back(code.size());
    }
    shortest_ = lengths_.empty() ? 0 : *std::min_element(lengths_.begin(), lengths_.end());
    joined_.reserve(1024);
  }

  int SlotCount() const { return slots_; }
  // The slot of the ticked code at index i; -1 for an empty code, which no row carries.
  int SlotOf(qsizetype i) const { return slotOf_[i]; }

  // The cells Carries reads, of a row soon to be looked at.
  void Prefetch(int row) const {
    if (row >= receipts_.RowCount()) return;
    for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col)
      PrefetchText(receipts_.Cell(col, row));
  }

  // True when the row carries a code whose slot is wanted (wanted(slot) says so; it is asked
  // only about slots the row carries).
  template <typename Wanted>
  bool Carries(int row, Wanted& wanted) {
    if (plainCodes_ > 0) {
      // Whether a row carries a code does not depend on the order the cells are read in:
      // the cell of the last find comes first, as the same kind of addition tends to recur.
      const QString& likely = receipts_.Cell(likelyCol_, row);
      if (likely.size() >= shortest_ && CellCarries(likely, wanted)) return true;
      for (int col = kFirstCodeCol; col <= kLastCodeCol; ++col) {
        if (col == likelyCol_) continue;
        const QString& cell = receipts_.Cell(col, row);
        if (cell.size() >= shortest_ && CellCarries(cell, wanted)) {
          likelyCol_ = col;
          return true;
        }
      }
    }
    if (!joinedCodes_.empty()) {
      bool built = false;
      for (const qsizetype i : joinedCodes_) {
        if (!built) {
          BuildAdditionText(receipts_, row, joined_);
          built = true;
        }
        if (joined_.contains(codes_[i], Qt::CaseSensitive) && wanted(slotOf_[i])) return true;
      }
    }
    return false;
  }

 private:
  // A wanted code without a separator occurs in one of the cell's separator-free runs.
  template <typename Wanted>
  bool CellCarries(const QString& cell, Wanted& wanted) const {
    const QChar* chars = cell.constData();
    const qsizetype n = cell.size();
    qsizetype start = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: a mask of the separators among them, two bits each.
    const __m128i colon = _mm_set1_epi16(':');
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i bar = _mm_set1_epi16('|');
    const __m128i slash = _mm_set1_epi16('/');
    for (; i + 8 <= n; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
      const __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, colon), _mm_cmpeq_epi16(v, comma)),
                       _mm_or_si128(_mm_cmpeq_epi16(v, bar), _mm_cmpeq_epi16(v, slash)));
      for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
        const qsizetype at = i + qsizetype(__builtin_ctz(mask) / 2);
        mask &= mask - 1;  // the other bit of the same character
        if (at - start >= shortest_ && RunCarries(QStringView(chars + start, at - start), wanted))
          return true;
        start = at + 1;
      }
    }
#endif
    for (; i < n; ++i) {
      if (!IsSeparator(chars[i])) continue;
      if (i - start >= shortest_ && RunCarries(QStringView(chars + start, i - start), wanted))
        return true;
      start = i + 1;
    }
    return n - start >= shortest_ && RunCarries(QStringView(chars + start, n - start), wanted);
  }

  // A wanted code without a separator occurs in the separator-free run.
  template <typename Wanted>
  bool RunCarries(QStringView run, Wanted& wanted) const {
    for (const qsizetype length : lengths_) {
      for (qsizetype at = 0; at + length <= run.size(); ++at) {
        const int slot = plain_.Find(run.sliced(at, length));
        if (slot >= 0 && wanted(slot)) return true;
      }
    }
    return false;
  }

  const tables::StringTable& receipts_;
  const QStringList codes_;  // the index keys are views into these
  std::vector<int> slotOf_;  // per ticked code
  int slots_ = 0;
  TextIndex plain_;  // code without a separator -> slot
  int plainCodes_ = 0;
  std::vector<qsizetype> lengths_;  // the lengths of those codes
  qsizetype shortest_ = 0;
  int likelyCol_ = kFirstCodeCol;       // the cell where a code was last found
  std::vector<qsizetype> joinedCodes_;  // ticked codes with a separator, one per slot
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

namespace {

// A big table is gone through in two halves at once, the second on another thread.
constexpr int kTwoHalvesFrom = 8192;

// Runs look(from, to, found, progress) over the table's rows after the heading and gives the
// rows found, in order. A big table's halves are looked through at once; the rows of the
// second half are reported when both are done, as the progress is shown by this thread.
using LookThrough =
    std::function<void(int from, int to, std::vector<int>& found, const Progress& progress)>;

std::vector<int> LookThroughRows(int rowCount, const Progress& progress, const LookThrough& look) {
  std::vector<int> found;
  if (rowCount - 1 < kTwoHalvesFrom) {
    look(1, rowCount, found, progress);
    return found;
  }
  const int split = 1 + (rowCount - 1) / 2;
  std::vector<int> second;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      look(split, rowCount, second, {});
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    look(1, split, found, progress);
  } catch (...) {
    worker.join();
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  if (progress)
    for (int row = split; row < rowCount; ++row) progress(row);
  found.insert(found.end(), second.begin(), second.end());
  return found;
}

}  // namespace

std::vector<int> ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes,
                                   const Progress& progress) {
  const LookThrough look = [&](int from, int to, std::vector<int>& found, const Progress& report) {
    CodeMatcher matcher(receipts, codes);
    const auto any = [](int) { return true; };
    for (int row = from; row < to; ++row) {
      if (report) report(row);
      matcher.Prefetch(row + kReadAhead);
      if (matcher.Carries(row, any)) found.push_back(row);
    }
  };
  return LookThroughRows(receipts.RowCount(), progress, look);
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
  // The keyword of each slot, looked up once rather than once per receipt; equal codes have
  // the same keyword.
  const CodeMatcher codeSlots(receipts, codes);
  std::vector<QString> keywords(size_t(codeSlots.SlotCount()));
  for (qsizetype i = 0; i < codes.size(); ++i)
    if (codeSlots.SlotOf(i) >= 0)
      keywords[size_t(codeSlots.SlotOf(i))] = dict.Read(codes[i], QStringLiteral("KW"));

  const bool anyKeyword =
      std::any_of(keywords.begin(), keywords.end(), [](const QString& k) { return !k.isEmpty(); });

  // A receipt is listed when it carries a code that its summary fails: one whose keyword the
  // summary lacks, or one without a keyword when the summary is empty. The summary is judged
  // only for the codes the receipt carries, once each; without keywords a summary that is not
  // empty fails none, and its codes are not looked for.
  const LookThrough look = [&](int from, int to, std::vector<int>& found, const Progress& report) {
    CodeMatcher matcher(receipts, codes);
    std::vector<signed char> verdicts(keywords.size());  // -1 not judged, 0 passes, 1 fails
    QString cleaned;
    QStringView summary;
    const auto fails = [&](int slot) {
      signed char& verdict = verdicts[size_t(slot)];
      if (verdict < 0) {
        const QString& keyword = keywords[size_t(slot)];
        verdict =
            keyword.isEmpty() ? summary.isEmpty() : !summary.contains(keyword, Qt::CaseSensitive);
      }
      return verdict == 1;
    };
    for (int row = from; row < to; ++row) {
      if (report) report(row);
      if (row + kReadAhead < receipts.RowCount()) {
        matcher.Prefetch(row + kReadAhead);
        PrefetchText(receipts.Cell(kSummaryCol, row + kReadAhead));
      }
      const QString& cell = receipts.Cell(kSummaryCol, row);
      summary = cell;
      // Most summaries hold no ASCII space: only those need a cleaned copy.
      if (cell.contains(u' ')) {
        cleaned = store::RemoveSpaces(cell);
        summary = cleaned;
      }
      if (!anyKeyword && !summary.isEmpty()) continue;
      std::fill(verdicts.begin(), verdicts.end(), -1);
      if (matcher.Carries(row, fails)) found.push_back(row);
    }
  };
  return LookThroughRows(receipts.RowCount(), progress, look);
}

std::vector<int> SearchSummaries(const tables::StringTable& receipts, const QString& searchText) {
  const QString search = store::RemoveSpaces(searchText);
  if (search.isEmpty()) return {};
  const LookThrough look = [&](int from, int to, std::vector<int>& found, const Progress&) {
    for (int row = from; row < to; ++row) {
      if (row + kReadAhead < receipts.RowCount())
        PrefetchText(receipts.Cell(kSummaryCol, row + kReadAhead));
      const QString& cell = receipts.Cell(kSummaryCol, row);
      // Most summaries hold no ASCII space; only those need a cleaned copy.
      if (cell.contains(u' ') ? Contains(store::RemoveSpaces(cell), search)
                              : Contains(cell, search))
        found.push_back(row);
    }
  };
  return LookThroughRows(receipts.RowCount(), {}, look);
}

namespace {

// The decimal digits of a row number (at least 1) into out; returns their count.
qsizetype WriteRowNumber(int number, QChar* out) {
  QChar digits[10];
  qsizetype n = 0;
  do {
    digits[n++] = QChar(u'0' + number % 10);
    number /= 10;
  } while (number > 0);
  for (qsizetype k = 0; k < n; ++k) out[k] = digits[n - 1 - k];
  return n;
}

// The patient rows are written a block at a time: the texts of a block share one buffer.
constexpr int kBlockRows = 1024;

// Fills the patient rows first .. last (table rows) for the receipt rows listed at those
// places; throws the conversion error with the rows before the failing one filled, and its
// name.
void FillPatientRows(tables::StringTable& patients, const tables::StringTable& receipts,
                     const std::vector<int>& rows, int first, int last) {
  tables::SharedTexts texts;
  std::vector<QString> cells(size_t(kBlockRows) * 3);
  // Hands the rows of the block starting at the given row to the table.
  auto flush = [&](int blockFirst) {
    const qsizetype count = texts.Count() / 3;
    texts.MoveTo(cells.data());
    for (qsizetype i = 0; i < count; ++i)
      for (int col = 0; col < 3; ++col)
        patients.SetCell(col, blockFirst + int(i), std::move(cells[size_t(i * 3 + col)]));
  };
  for (int blockFirst = first; blockFirst <= last; blockFirst += kBlockRows) {
    const int blockLast = std::min(last, blockFirst + kBlockRows - 1);
    for (int k = blockFirst; k <= blockLast; ++k) {
      if (k + kReadAhead <= last) {
        const int ahead = rows[size_t(k + kReadAhead - 1)];
        PrefetchText(receipts.Cell(kNameCol, ahead));
        PrefetchText(receipts.Cell(kBirthCol, ahead));
      }
      const int row = rows[size_t(k - 1)];
      QString birth;
      try {
        birth = store::FormatBirthDate(receipts.Cell(kBirthCol, row));
      } catch (...) {
        flush(blockFirst);
        patients.SetCell(0, k, receipts.Cell(kNameCol, row));
        throw;
      }
      QChar number[10];
      texts.Add(receipts.Cell(kNameCol, row));
      texts.Add(birth);
      texts.Add(QStringView(number, WriteRowNumber(row, number)));
    }
    flush(blockFirst);
  }
}

}  // namespace

void FillPatientList(tables::StringTable& patients, const tables::StringTable& receipts,
                     const std::vector<int>& rows) {
  const int n = static_cast<int>(rows.size());
  patients.Reset(0, 0, 3, n + 1);
  patients.SetRowCommaText(0, u"患者名,生年月日");
  if (n < kTwoHalvesFrom) {
    FillPatientRows(patients, receipts, rows, 1, n);
    return;
  }
  // A long list in two halves at once, each writing its own rows.
  const int split = n / 2;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      FillPatientRows(patients, receipts, rows, split + 1, n);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    FillPatientRows(patients, receipts, rows, 1, split);
  } catch (...) {
    worker.join();
    // Nothing after the failing row is filled.
    for (int k = split + 1; k <= n; ++k) patients.ClearRow(k);
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace checks
