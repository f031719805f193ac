#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>

#include "support/Texts.h"
#include "tables/Compare.h"

using namespace tables;

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

TEST(Compare, EqualityIgnoresLetterCaseOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"abc", "ABC", true}, {"450000870", "450000870", true},
      {"ｱ", "ア", false},  // the collation calls these equal: equality must not
      {"Ａ", "A", false},   {"Ａ", "ａ", true},
      {"a", "a ", false},   {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TextEquals(U(c.a), U(c.b)), c.equal) << c.a << " " << c.b;
}

TEST(Compare, SortComparesDigitsCharacterByCharacter) {
  struct Case {
    QStringList input;
    QStringList sorted;
  };
  const Case cases[] = {
      {L({"9", "10", "2"}), L({"10", "2", "9"})},
      {L({"1", "01"}), L({"01", "1"})},
      {L({"b", "A", "a", "B", "10a"}), L({"10a", "A", "a", "B", "b"})},
      {L({"さとう", "あべ", "いとう"}), L({"あべ", "いとう", "さとう"})},
  };
  for (Case c : cases) {
    SortList(c.input);
    EXPECT_EQ(c.input, c.sorted);
  }
}

// Texts of ASCII letters and digits take a short way round the collator: it must give the
// collator's own order, ties broken by code order.
TEST(Compare, PlainTextsSortAsTheCollatorSortsThem) {
  QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(false);
  const QString alphabet = QStringLiteral("0123456789aAbBmMzZ");
  QRandomGenerator random(42);
  auto randomText = [&] {
    QString s;
    const int n = random.bounded(5);
    for (int i = 0; i < n; ++i) s += alphabet[random.bounded(int(alphabet.size()))];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    const QString a = randomText();
    const QString b = randomText();
    int expected = collator.compare(a, b);
    if (expected == 0) expected = a.compare(b);
    ASSERT_EQ(ListCompare(a, b), Sign(expected)) << a.toStdString() << " " << b.toStdString();
  }
}

TEST(Compare, LongMixedListSortsInTheOrderOfListCompare) {
  // Long enough for the sort to work from collation keys; the result must be the order of
  // ListCompare, which is total, so both ways give the same list.
  QStringList list = L({"ｻﾄｳ", "サトウ", "さとう", "佐藤", "10",   "9",    "2",   "A", "a",
                        "Ａ",  "ａ",     "髙橋",   "高橋", "①",    "1",    "01",  "",  " ",
                        "ー",  "-",      "abc",    "ABC",  "アベ", "あべ", "ｱﾍﾞ", "z", "Z"});
  QStringList reversed(list.rbegin(), list.rend());
  QStringList expected = list;
  std::sort(expected.begin(), expected.end(),
            [](const QString& x, const QString& y) { return ListCompare(x, y) < 0; });
  for (qsizetype i = 1; i < expected.size(); ++i)
    ASSERT_LT(ListCompare(expected[i - 1], expected[i]), 0) << i;
  SortList(list);
  SortList(reversed);
  EXPECT_EQ(list, expected);
  EXPECT_EQ(reversed, expected);
}
