#include "tables/Compare.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace tables {

namespace {

// One collator per thread: an ICU collator may not be shared between threads.
const QCollator& Collator() {
  thread_local const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Japanese, QLocale::Japan)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
  }();
  return collator;
}

// Rank of a character in the collation when the text holds ASCII letters and digits only:
// digits first, then letters with case ignored. -1 for any other character.
int AsciiRank(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return 10 + (c - u'a');
  if (c >= u'A' && c <= u'Z') return 10 + (c - u'A');
  return -1;
}

bool IsPlainAscii(QStringView text) {
  for (const QChar c : text)
    if (AsciiRank(c.unicode()) < 0) return false;
  return true;
}

// The collation of texts of ASCII letters and digits, without calling the collator. It gives
// the order the collator gives for such texts.
int PlainCompare(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int d = AsciiRank(a[i].unicode()) - AsciiRank(b[i].unicode());
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool TextEquals(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int ListCompare(QStringView a, QStringView b) {
  int order;
  if (IsPlainAscii(a) && IsPlainAscii(b))
    order = PlainCompare(a, b);
  else
    order = Collator().compare(a, b);
  // Texts the collation calls equal (A and a, ア and ｱ) are ordered by their codes, so the
  // result never depends on the order of the input.
  if (order == 0) order = a.compare(b, Qt::CaseSensitive);
  return Sign(order);
}

void SortList(QStringList& list) {
  const qsizetype n = list.size();
  if (n < 2) return;
  bool allPlain = true;
  for (const QString& s : list) {
    if (!IsPlainAscii(s)) {
      allPlain = false;
      break;
    }
  }
  if (allPlain || n < 16) {
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return ListCompare(a, b) < 0; });
    return;
  }
  // A long list of other texts: one sort key per item is far cheaper than a collator call
  // per comparison.
  const QCollator& collator = Collator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(size_t(n));
  for (const QString& s : list) keys.push_back(collator.sortKey(s));
  std::vector<qsizetype> order(static_cast<size_t>(n));
  for (qsizetype i = 0; i < n; ++i) order[size_t(i)] = i;
  const QStringList& items = list;
  std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
    int c = keys[size_t(x)].compare(keys[size_t(y)]);
    if (c == 0) c = QStringView(items[x]).compare(QStringView(items[y]), Qt::CaseSensitive);
    return c < 0;
  });
  QStringList sorted;
  sorted.reserve(n);
  for (const qsizetype i : order) sorted.append(std::move(list[i]));
  list = std::move(sorted);
}

}  // namespace tables
