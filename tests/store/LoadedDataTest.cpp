/*
 * Checks the record of loaded data as a round trip through System.ini, and the exact bytes it
 * leaves there.
 */
#include <gtest/gtest.h>

#include "store/IniFile.h"
#include "store/LoadedData.h"
#include "support/TempFolder.h"
#include "support/Texts.h"

using testing_support::TempProgramFolder;

// The [DATA] record: its four keys written in their order, read back, emptied with the keys
// kept, and the other sections left alone.
TEST(LoadedData, WrittenReadAndEmptiedInTheIniFile) {
  TempProgramFolder folder;
  const QString path = folder.PathOf(U("System.ini"));
  EXPECT_EQ(store::ReadLoadedData(path).pharmacy, QString());  // no file yet

  // Written first, so [Check] stands ahead of [DATA] in the file and its survival can be checked
  // after both writes.
  store::IniFile(path).WriteString(U("Check"), U("キーワード"), U("431010000/一包化"));
  store::WriteLoadedData(path, {U("ネリモ薬局"), U("50610"), U("2024/11/01_10:00:00"), U("60")});
  const store::LoadedData read = store::ReadLoadedData(path);
  EXPECT_EQ(read.pharmacy, U("ネリモ薬局"));
  EXPECT_EQ(read.month, U("50610"));
  EXPECT_EQ(read.processed, U("2024/11/01_10:00:00"));
  EXPECT_EQ(read.count, U("60"));
  EXPECT_EQ(folder.Read(U("System.ini")),
            testing_support::Sjis(U("[Check]\r\nキーワード=431010000/一包化\r\n[DATA]\r\n"
                                    "薬局=ネリモ薬局\r\n請求月=50610\r\n"
                                    "処理日=2024/11/01_10:00:00\r\n件数=60\r\n")));

  // An empty record has four empty strings. They are written as values, so the lines stay and only
  // the text after the equals sign goes.
  store::WriteLoadedData(path, {});
  EXPECT_EQ(store::ReadLoadedData(path).count, QString());
  EXPECT_EQ(folder.Read(U("System.ini")),
            testing_support::Sjis(U("[Check]\r\nキーワード=431010000/一包化\r\n[DATA]\r\n"
                                    "薬局=\r\n請求月=\r\n処理日=\r\n件数=\r\n")));
}
