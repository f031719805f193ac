/*
 * Checks reading and writing of single values in an ini file, mostly by comparing its exact bytes
 * in code page 932. Each test puts a file into a temporary folder or starts without one, then
 * works through an IniFile made from the path alone. A write changes one line and must leave
 * comments, blank lines and other sections as they were.
 */
#include <gtest/gtest.h>

#include "support/Texts.h"
#include "store/IniFile.h"
#include "support/TempFolder.h"
#include "tables/AppError.h"

using store::IniFile;
using testing_support::ReadData;
using testing_support::Sjis;
using testing_support::TempProgramFolder;

namespace {


class IniFileTest : public ::testing::Test {
 protected:
  QString Path() const { return folder.PathOf(QStringLiteral("System.ini")); }
  QByteArray Bytes() const { return folder.Read(QStringLiteral("System.ini")); }
  void SetBytes(const QByteArray& bytes) const {
    folder.Write(QStringLiteral("System.ini"), bytes);
  }
  TempProgramFolder folder;
};

}  // namespace

TEST_F(IniFileTest, ReadingAMissingFileSectionOrKeyGivesTheDefaultAndCreatesNothing) {
  IniFile ini(Path());
  EXPECT_EQ(ini.ReadString(U("DATA"), U("薬局"), QString()), QString());
  EXPECT_EQ(ini.ReadString(U("DATA"), U("薬局"), U("def")), U("def"));
  EXPECT_FALSE(folder.Exists(QStringLiteral("System.ini")));

  // The file appears after the IniFile was made and is still seen, so reading must not depend on
  // what was there at construction.
  SetBytes(Sjis(U("[DATA]\r\n薬局=あおば薬局\r\n")));
  EXPECT_EQ(ini.ReadString(U("Check"), U("薬局"), U("def")), U("def"));
  EXPECT_EQ(ini.ReadString(U("DATA"), U("件数"), U("def")), U("def"));
  EXPECT_EQ(ini.ReadString(U("DATA"), U("薬局"), U("def")), U("あおば薬局"));
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileWithThatSectionAndKey) {
  IniFile ini(Path());
  ini.WriteString(U("DATA"), U("薬局"), U("髙﨑薬局"));
  // Written as bytes, so that the check does not rest on the Sjis helper. 髙 and 﨑 are FB FC and FA
  // B1, characters that code page 932 has beyond plain Shift_JIS.
  EXPECT_EQ(Bytes(), QByteArray("[DATA]\r\n\x96\xF2\x8B\xC7=\xFB\xFC\xFA\xB1\x96\xF2\x8B\xC7\r\n"));
}

TEST_F(IniFileTest, NamesIgnoreLetterCaseAndValuesAreTrimmedOnRead) {
  SetBytes(Sjis(U("; comment\r\n[Check]\r\n  Key One =  a b  \r\n[data]\r\nX=1\r\n")));
  IniFile ini(Path());
  EXPECT_EQ(ini.ReadString(U("CHECK"), U("key one"), QString()), U("a b"));
  EXPECT_EQ(ini.ReadString(U("DATA"), U("x"), QString()), U("1"));

  ini.WriteString(U("check"), U("KEY ONE"), U("c"));  // the same key, rewritten in place
  // The line keeps the spelling of the file, Key One, not that of the call, and loses its
  // surrounding spaces.
  EXPECT_EQ(Bytes(), Sjis(U("; comment\r\n[Check]\r\nKey One=c\r\n[data]\r\nX=1\r\n")));
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEndOfTheFile) {
  SetBytes("[DATA]\r\na=1\r\n\r\n[Check]\r\nk=v\r\n; tail comment\r\n");
  IniFile ini(Path());
  // b goes directly below a=1, before the blank line that ends the section, whereas m below goes
  // after the tail comment.
  ini.WriteString(QStringLiteral("DATA"), QStringLiteral("b"), QStringLiteral("2"));
  ini.WriteString(QStringLiteral("Check"), QStringLiteral("m"), QStringLiteral("3"));
  ini.WriteString(QStringLiteral("New"), QStringLiteral("n"), QStringLiteral("4"));
  ini.WriteString(QStringLiteral("DATA"), QStringLiteral("a"), QStringLiteral("5"));
  EXPECT_EQ(Bytes(), QByteArray("[DATA]\r\na=5\r\nb=2\r\n\r\n[Check]\r\nk=v\r\n; tail comment\r\n"
                                "m=3\r\n[New]\r\nn=4\r\n"));
}

TEST_F(IniFileTest, EmptyValueKeepsItsKey) {
  IniFile ini(Path());
  for (const char* key : {"薬局", "請求月", "処理日", "件数"})
    ini.WriteString(U("DATA"), U(key), U("x"));
  // The second round empties the values, and the keys must stay in their order.
  for (const char* key : {"薬局", "請求月", "処理日", "件数"})
    ini.WriteString(U("DATA"), U(key), QString());
  EXPECT_EQ(Bytes(), Sjis(U("[DATA]\r\n薬局=\r\n請求月=\r\n処理日=\r\n件数=\r\n")));
  // A key with an empty value exists, so the default is not used.
  EXPECT_EQ(ini.ReadString(U("DATA"), U("件数"), U("def")), QString());
}

TEST_F(IniFileTest, LongValuesAreKeptWhole) {
  IniFile ini(Path());
  QString value;
  // Each entry has 13 characters, with the number padded to four digits, as in 450000007/ｶﾞ, for
  // 7. That gives 7800 in all, well above the 2047 checked below.
  for (int i = 0; i < 600; ++i) value += QStringLiteral("45000%1/ｶﾞ,").arg(i, 4, 10, QChar(u'0'));
  ASSERT_GT(value.size(), 2047);
  ini.WriteString(U("Check"), U("キーワード"), value);
  EXPECT_EQ(ini.ReadString(U("Check"), U("キーワード"), QString()), value);
}

TEST_F(IniFileTest, ReadsAFileInCodePage932) {
  folder.Write(QStringLiteral("System.ini"), ReadData(QStringLiteral("store/System.ini")));
  IniFile ini(Path());
  EXPECT_EQ(ini.ReadString(U("DATA"), U("薬局"), QString()), U("髙﨑薬局～①"));
  EXPECT_EQ(ini.ReadString(U("DATA"), U("件数"), QString()), U("1234"));
  EXPECT_EQ(ini.ReadString(U("Check"), U("チェック加算"), QString()), U("450000870,430004770"));
  EXPECT_EQ(ini.ReadString(U("Check"), U("キーワード"), QString()), U("450000870/算定"));
}

TEST_F(IniFileTest, WriteFailureNamesTheFile) {
  // plain is a file, so nothing can be created below it.
  folder.Write(QStringLiteral("plain"), "x");
  const QString path = folder.PathOf(QStringLiteral("plain/System.ini"));
  IniFile ini(path);
  try {
    ini.WriteString(U("DATA"), U("薬局"), U("x"));
    FAIL() << "no error";
  } catch (const tables::AppError& e) {
    EXPECT_EQ(e.Message(), path + U(" に書き込めません"));
  }
}
