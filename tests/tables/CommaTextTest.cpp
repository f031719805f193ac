/*
 * Checks two ways of cutting a line into texts, comma text and CSV fields, against tables of lines
 * with their expected items. Comma text is tested in both directions: splitting, joining, and
 * splitting what was joined. CSV fields are only split here, and the last test sets the two rules
 * side by side on one line.
 */
#include <gtest/gtest.h>

#include "support/Texts.h"
#include "tables/CommaText.h"

using namespace tables;

namespace {
}  // namespace

TEST(CommaText, Split) {
  struct Case {
    const char* line;
    QStringList items;
  };
  const Case cases[] = {
      {"a,b", L({"a", "b"})},
      {"a, b", L({"a", "b"})},
      {"a b", L({"a", "b"})},
      {"a,,b", L({"a", "", "b"})},
      {"a,", L({"a", ""})},
      {",a", L({"", "a"})},
      {"", {}},
      {"  \t ", {}},
      {"\"\"", L({""})},
      {"a\"b,c", L({"a\"b", "c"})},      // a quote inside an unquoted item
      {"\"a\"b,c", L({"a", "b", "c"})},  // text after the closing quote: a new item
      {"\"x y\",z,", L({"x y", "z", ""})},
      {"\"a\"\"b\",\"c,d\"", L({"a\"b", "c,d"})},
      {"\"open", L({"open"})},               // no closing quote: to the end of the line
      {"薬局　名,b", L({"薬局　名", "b"})},  // U+3000 never ends an item
      {"  a  ,  b  ", L({"a", "b"})},
      {"a, ", L({"a"})},  // the comma is not the last character
      {"450000870/ｶﾞ,430004770/①", L({"450000870/ｶﾞ", "430004770/①"})},
  };
  // Starts with a stale item and is passed on from case to case, so the overload that fills a list
  // must replace its contents; the empty line must leave it empty.
  QStringList reused = L({"stale"});
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommaText(U(c.line)), c.items) << c.line;
    SplitCommaText(U(c.line), reused);
    EXPECT_EQ(reused, c.items) << c.line;
  }
}

TEST(CommaText, Join) {
  struct Case {
    QStringList items;
    const char* line;
  };
  // A single empty item is written as two quotes, because an empty line splits into no items. Two
  // empty items need no quotes: the comma alone already splits into both.
  const Case cases[] = {
      {L({"x y", "z", ""}), "\"x y\",z,"},
      {L({""}), "\"\""},
      {{}, ""},
      {L({"", ""}), ","},
      {L({"a\"b", "c,d", "e\tf", "g"}), "\"a\"\"b\",\"c,d\",\"e\tf\",g"},
      {L({"全角　空白", "髙"}), "全角　空白,髙"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinCommaText(c.items), U(c.line)) << c.line;
  EXPECT_EQ(QuoteCommaItem(U("a b")), U("\"a b\""));
  EXPECT_EQ(QuoteCommaItem(U("ab")), U("ab"));
}

// Only this direction holds for every list: the line "a b" splits into two items, which join as
// "a,b".
TEST(CommaText, SplitOfJoinGivesTheListBack) {
  const QStringList lists[] = {
      L({"x y", "z", ""}),
      L({""}),
      L({"", ""}),
      L({"", "", ""}),
      L({"", "a"}),
      L({"a", ""}),
      L({"\"", "\"\"", "a\"", "\"a"}),
      L({" lead", "trail ", " "}),
      L({",", ",,", "a,b"}),
      L({"\t", "\r\n", "\x1f"}),
      L({"　", "薬　局", "①㈱"}),
      L({"a", "", "", "b"}),
  };
  for (const QStringList& list : lists) {
    const QString line = JoinCommaText(list);
    EXPECT_EQ(SplitCommaText(line), list) << line.toStdString();
  }
}

TEST(CsvFields, Split) {
  struct Case {
    const char* line;
    qsizetype max;
    QStringList fields;
  };
  // An empty field before a comma comes back as one space, and a comma at the end adds nothing, so
  // "," gives one field, not two. A max of -1 sets no bound.
  const Case cases[] = {
      {"\"a\",,\"c\"", -1, L({"a", " ", "c"})},
      {"\"a\",\"b\",", -1, L({"a", "b"})},  // a comma at the end adds no field
      {" a, b ", -1, L({" a", " b "})},     // spaces belong to the field
      {"a b,c", -1, L({"a b", "c"})},
      {"\t\"q\"\"x\"\t,\x01y", -1, L({"q\"x", "y"})},  // control characters are skipped
      {"a,b,c,d", 2, L({"a", "b"})},                   // fields beyond the row are dropped
      {",", -1, L({" "})},
      {"", -1, {}},
      {"\"1\",\"髙橋　﨑子\"", -1, L({"1", "髙橋　﨑子"})},
  };
  // Shared by all cases, so fields left from the line before would show up as a failure.
  QStringList out;
  for (const Case& c : cases) {
    SplitCsvFields(U(c.line), out, c.max);
    EXPECT_EQ(out, c.fields) << c.line;
  }
}

TEST(CsvFields, LeadingSpaceIsKeptThatCommaTextLoses) {
  QStringList csv;
  SplitCsvFields(U(" 4,x"), csv);
  EXPECT_EQ(csv, L({" 4", "x"}));
  EXPECT_EQ(SplitCommaText(U(" 4,x")), L({"4", "x"}));
}
