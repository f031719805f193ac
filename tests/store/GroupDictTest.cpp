/*
 * Checks an in-memory dictionary of sections, keys and text values. Names are found whatever their
 * letter case, while listings give the first spelling in the order of first writing. The last test
 * repeats these rules on thousands of sections.
 */
#include <gtest/gtest.h>

#include "support/Texts.h"
#include "store/GroupDict.h"

using store::GroupDict;

namespace {
}  // namespace

TEST(GroupDict, KeysKeepTheOrderOfFirstWriting) {
  GroupDict d;
  d.Write(U("S"), U("b"), U("1"));
  d.Write(U("S"), U("a"), U("2"));
  // Writing b again replaces its value but leaves it ahead of a.
  d.Write(U("S"), U("b"), U("3"));
  EXPECT_EQ(d.Keys(U("S")), L({"b", "a"}));
  EXPECT_EQ(d.Values(U("S")), L({"3", "2"}));
  EXPECT_EQ(d.Read(U("S"), U("b")), U("3"));
}

TEST(GroupDict, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  GroupDict d;
  d.Write(U("Day01"), U("Key"), U("x"));
  d.Write(U("DAY01"), U("KEY"), U("y"));
  d.Write(U("day01"), U("Ｋｅｙ"), U("z"));  // full-width letters fold too
  d.Write(U("day01"), U("ｋＥＹ"), U("w"));
  EXPECT_EQ(d.Sections(), L({"Day01"}));
  // Case is folded within each width only: half-width Key and full-width Ｋｅｙ remain two keys.
  EXPECT_EQ(d.Keys(U("dAy01")), L({"Key", "Ｋｅｙ"}));
  EXPECT_EQ(d.Read(U("DAY01"), U("key")), U("y"));
  EXPECT_EQ(d.Read(U("DAY01"), U("ＫＥＹ")), U("w"));
  EXPECT_TRUE(d.HasSection(U("DAY01")));
}

TEST(GroupDict, MissingSectionsAndKeys) {
  GroupDict d;
  EXPECT_EQ(d.Read(U("S"), U("k")), QString());
  d.Write(U("S"), U("k"), QString());  // an empty value is a value
  EXPECT_EQ(d.Read(U("S"), U("k"), U("def")), QString());
  EXPECT_EQ(d.Read(U("S"), U("x"), U("def")), U("def"));
  EXPECT_EQ(d.Read(U("T"), U("k"), U("def")), U("def"));
  EXPECT_TRUE(d.Keys(U("T")).isEmpty());
  EXPECT_TRUE(d.Values(U("T")).isEmpty());
  EXPECT_FALSE(d.HasSection(U("T")));
  d.Clear();
  EXPECT_EQ(d.SectionCount(), 0);
  EXPECT_TRUE(d.Sections().isEmpty());
  EXPECT_EQ(d.Read(U("S"), U("k"), U("def")), U("def"));
}

TEST(GroupDict, LargeDictionaryKeepsOrderAndFindsEveryName) {
  GroupDict d;
  QStringList sections;
  for (int s = 0; s < 3000; ++s) {
    // 7919 and 3000 have no common factor, so each number from 0 to 2999 comes up once, in mixed
    // order: 0, 1919, 838.
    const QString name = QStringLiteral("Receipt%1").arg((s * 7919) % 3000);
    sections.append(name);
    // The key numbers are mixed the same way, k0, k31, k22, so sorted storage would be noticed.
    for (int k = 0; k <= s % 40; ++k)
      d.Write(name, QStringLiteral("k%1").arg(k * 31 % 40), QStringLiteral("%1/%2").arg(s).arg(k));
    d.Write(name.toUpper(), QStringLiteral("LAST"), QString::number(s));
  }
  ASSERT_EQ(d.Sections(), sections);
  for (int s = 0; s < 3000; ++s) {
    const QString name = sections[s].toLower();
    ASSERT_EQ(d.Read(name, QStringLiteral("last")), QString::number(s));
    QStringList keys;
    for (int k = 0; k <= s % 40; ++k) keys.append(QStringLiteral("k%1").arg(k * 31 % 40));
    keys.append(QStringLiteral("LAST"));
    ASSERT_EQ(d.Keys(name), keys) << s;
    // k = 0 is written in each section, so k0 is there to be found.
    ASSERT_EQ(d.Read(name, QStringLiteral("K0")), QStringLiteral("%1/0").arg(s));
  }
  EXPECT_EQ(d.Read(QStringLiteral("Receipt3000"), QStringLiteral("LAST"), U("none")), U("none"));
}
