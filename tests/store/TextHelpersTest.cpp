/*
 * Checks the text helpers of the store, mostly by tables of inputs and expected results: removing
 * spaces, showing birth dates, stamping times and parsing integers. The table loops print the
 * input with a failure, so the broken row can be found. Refusals go through ErrorOf, which turns a
 * thrown AppError into text to compare. The time stamp test replaces the clock behind Now() and
 * must put it back, or later tests would see a frozen time.
 */
#include <gtest/gtest.h>

#include "support/Texts.h"
#include "store/TextHelpers.h"
#include "tables/AppError.h"

using namespace store;

namespace {

// Only AppError is caught, so another exception leaves the helper and fails the test. A call that
// wrongly succeeds yields the fixed text, which matches none of the expected messages.
QString ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const tables::AppError& e) {
    return e.Message();
  }
  return QStringLiteral("(no error)");
}
}  // namespace

TEST(TextHelpers, RemoveSpacesAndBlankTest) {
  struct Case {
    const char* text;
    const char* removed;
    bool blank;
  };
  // A tab or U+3000 is neither removed nor counted as blank; only the ASCII space is.
  const Case cases[] = {
      {"", "", true},
      {" ", "", true},
      {"   ", "", true},
      {" a b ", "ab", false},
      {"　", "　", false},  // U+3000 stays
      {"薬 局　名", "薬局　名", false},
      {"\t", "\t", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveSpaces(U(c.text)), U(c.removed)) << c.text;
    EXPECT_EQ(IsBlank(U(c.text)), c.blank) << c.text;
  }
}

TEST(TextHelpers, FormatBirthDate) {
  struct Case {
    const char* date;
    const char* shown;
  };
  // In the era-coded form the day is the last two characters whatever the length: 345012 gives
  // year 45, month 01 and day 12, sharing the 1. Western years convert by subtraction: 2118 less
  // 2018 is R100.
  const Case cases[] = {
      {"3450123", "S45.01.23"},
      {"1450101", "M45.01.01"},
      {"2150730", "T15.07.30"},
      {"4010108", "H01.01.08"},
      {"5010501", "R01.05.01"},
      {"0450123", "45.01.23"},  // no letter for 0 and 6 to 9
      {"6450123", "45.01.23"},
      {"7450123", "45.01.23"},
      {"9450123", "45.01.23"},
      {"345012", "S45.01.12"},  // six characters: month and day overlap
      {"34501", "S45.01.01"},
      {"3450", "S45.0.50"},
      {"34", "S4..34"},
      {"3", "S..3"},
      {"3450123X", "S45.01.3X"},  // eight characters but not all digits
      {"19491010", "S24.10.10"},  // a Western date in the form of its era
      {"20190501", "R01.05.01"},
      {"20190430", "H31.04.30"},
      {"19890107", "S64.01.07"},
      {"19890108", "H01.01.08"},
      {"19261224", "T15.12.24"},
      {"19261225", "S01.12.25"},
      {"19120729", "M45.07.29"},
      {"19120730", "T01.07.30"},
      {"18680101", "M01.01.01"},
      {"21180501", "R100.05.01"},  // years of three and four digits
      {"99991231", "R7981.12.31"},
      {"18671231", "M86.71.31"},  // before 明治: read as an era-coded text
  };
  for (const Case& c : cases) EXPECT_EQ(FormatBirthDate(U(c.date)), U(c.shown)) << c.date;
}

TEST(TextHelpers, FormatBirthDateOfATextThatIsNoNumber) {
  EXPECT_EQ(ErrorOf([] { FormatBirthDate(U("S450123")); }), U("'S' は整数ではありません"));
  EXPECT_EQ(ErrorOf([] { FormatBirthDate(U(" 450123")); }), U("' ' は整数ではありません"));
  EXPECT_EQ(ErrorOf([] { FormatBirthDate(U("３450123")); }), U("'３' は整数ではありません"));
  EXPECT_EQ(ErrorOf([] { FormatBirthDate(QString()); }), U("'' は整数ではありません"));
}

TEST(TextHelpers, TimeStampFromTheClock) {
  SetClock([] { return QDateTime(QDate(2012, 5, 31), QTime(9, 5, 7)); });
  EXPECT_EQ(TimeStamp(), U("2012/05/31_09:05:07"));
  EXPECT_EQ(FileStamp(), U("20120531_090507"));
  SetClock([] { return QDateTime(QDate(2024, 12, 1), QTime(23, 59, 59)); });
  EXPECT_EQ(TimeStamp(), U("2024/12/01_23:59:59"));
  EXPECT_EQ(FileStamp(), U("20241201_235959"));
  // An empty clock brings real time back. The bounds run from one second before this moment to
  // four after it.
  SetClock({});
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  EXPECT_GE(Now(), before);
  EXPECT_LE(Now(), before.addSecs(5));
}

TEST(TextHelpers, ToInt) {
  struct Case {
    const char* text;
    int value;
  };
  const Case good[] = {{"0", 0},
                       {"42", 42},
                       {"-7", -7},
                       {"+7", 7},
                       {" 12", 12},
                       {"12 ", 12},
                       {"007", 7},
                       {"2147483647", 2147483647},
                       {"-2147483648", -2147483647 - 1}};
  for (const Case& c : good) EXPECT_EQ(ToInt(U(c.text)), c.value) << c.text;
  // The two long numbers lie one past each int limit, so a parser that wrapped around would show
  // up as a missing error.
  for (const char* bad :
       {"", " ", "-", "1 2", "1.5", "0x10", "$10", "１２", "2147483648", "-2147483649", "12a"})
    EXPECT_EQ(ErrorOf([&] { ToInt(U(bad)); }), U("'%1' は整数ではありません").arg(U(bad))) << bad;
}
