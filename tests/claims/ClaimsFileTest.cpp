// Reading a claims file with its second half read ahead gives what reading every line gives.
#include <gtest/gtest.h>

#include <QStringList>

#include "ClaimsRecords.h"
#include "claims/ClaimsRead.h"
#include "support/TempFolder.h"
#include "tables/TextFile.h"

using testing_support::Record;

namespace {

// Everything a reading leaves: the extract file, what the window was told and where, and the
// receipt counter and number.
struct Reading {
  QByteArray extract;
  QStringList events;
  int counter = 0;
  QByteArray receiptNo;
};

// Reads as the claims panel does: each line through ExtractRecord, stopping at a mismatch or
// at a record too short.
Reading Read(const testing_support::TempProgramFolder& folder, claims::ReadState state,
             qint64 twoHalvesFrom) {
  folder.Write(QStringLiteral("extract.dat"), QByteArray());
  const QString extractPath = folder.PathOf(QStringLiteral("extract.dat"));
  Reading reading;
  {
    claims::ClaimsFile file(folder.PathOf(QStringLiteral("claims.CYO")), state, twoHalvesFrom);
    tables::TextAppender extract(extractPath);
    claims::ByteFields fields;
    QByteArray line;
    try {
      while (!file.AtEnd(state, extract)) {
        const QByteArrayView bytes = file.ReadLineBytes();
        line.resize(0);
        const claims::Extracted result = claims::ExtractRecord(bytes, state, fields, line);
        const QString at = QStringLiteral(" at line %1").arg(file.LineNumber());
        if (result.yk) reading.events << result.fileEntry + at;
        if (result.mismatch > 0) {
          reading.events << QStringLiteral("mismatch %1").arg(result.mismatch) + at;
          break;
        }
        if (!line.isEmpty()) extract.WriteRawLine(line);
      }
    } catch (const claims::ShortRecord& record) {
      reading.events << QStringLiteral("short %1 at line %2").arg(record.type).arg(file.LineNumber());
    }
    extract.Close();
  }
  reading.extract = folder.Read(QStringLiteral("extract.dat"));
  reading.counter = state.receiptCounter;
  reading.receiptNo = state.receiptNo;
  return reading;
}

QByteArray Yk(const char16_t* pharmacy) {
  return Record("YK", {{1, u"1"_qs}, {5, QString::fromUtf16(pharmacy)}, {6, u"50610"_qs}}, 9);
}

// A month of receipts of several shapes, line by line.
std::vector<QByteArray> MonthLines(int receipts) {
  std::vector<QByteArray> lines{Yk(u"ネリモ薬局")};
  for (int n = 1; n <= receipts; ++n) {
    const QString no = QString::number(n);
    lines.push_back(Record(n % 4 ? "RE" : "re",
                           {{3, u"50609"_qs}, {4, u"患者　"_qs + no}, {6, u"3450101"_qs},
                            {12, u"医療機関"_qs}},
                           40));
    lines.push_back(Record("HO", {{1, u"06139999"_qs}}, 8));
    lines.push_back(Record("CZ", {{3, u"0"_qs + QString::number(n % 9 + 1)}, {4, u"1"_qs},
                                  {9, u"421010000"_qs}, {16, u"\"431 010000\""_qs}},
                           48));
    lines.push_back(Record("IY", {{1, u"1"_qs}, {3, u"620000001"_qs}}, 10));
    if (n % 3) lines.push_back(Record("TK", {{1, u"1"_qs}, {2, u"摘要,"_qs + no}}, 3));
    lines.push_back(Record("KI", {{2, u"1"_qs}, {4, u"411010000"_qs}, {8, u"451010000"_qs}}, 85));
  }
  lines.push_back(Record("GO", {{1, u"1"_qs}}, 4));
  return lines;
}

}  // namespace

TEST(ClaimsFile, SecondHalfReadAheadGivesWhatReadingEveryLineGives) {
  // An odd line put at every few lines of a month: wherever it falls (first half, the
  // middle, second half), the reading must be the same as reading line by line.
  const std::pair<const char*, QByteArray> oddLines[] = {
      {"nothing odd", {}},
      {"a YK record of the same pharmacy", Yk(u"ネリモ薬局")},
      {"a YK record of another pharmacy", Yk(u"他薬局")},
      {"an RE record too short", Record("RE", {{3, u"50609"_qs}}, 12)},
      {"Ctrl+Z", "\x1A" "RE,1\r\n"},
      {"a CR that makes a line an RE record", "\r" + Record("RE", {{4, u"患者"_qs}}, 40)},
      {"lone CRs and an empty line", "\r\n\rHO,\r1\r\n"},
      {"an extract line before any RE record", Record("TK", {{2, u"前"_qs}}, 3)},
      // Put early, a first half without RE records: the second half goes on with the number
      // the reading started with.
      {"many records without a receipt", Record("IY", {{3, u"620000001"_qs}}, 10).repeated(400) +
                                             Record("TK", {{2, u"前"_qs}}, 3)},
  };
  const std::vector<QByteArray> month = MonthLines(12);
  claims::ReadState continuing;
  continuing.pharmacy = u"ネリモ薬局"_qs;
  continuing.month = u"50610"_qs;
  continuing.receiptCounter = 41;
  continuing.receiptNo = "41";
  testing_support::TempProgramFolder folder;
  for (const auto& [name, odd] : oddLines) {
    for (size_t at = 1; at <= month.size(); at += (odd.isEmpty() ? month.size() : 3)) {
      QByteArray bytes;
      for (size_t i = 0; i < month.size(); ++i) bytes += (i == at ? odd : QByteArray()) + month[i];
      folder.Write(QStringLiteral("claims.CYO"), bytes);
      for (const claims::ReadState& start : {claims::ReadState(), continuing}) {
        SCOPED_TRACE(testing::Message() << name << " before line " << at + 1 << " from receipt "
                                        << start.receiptCounter);
        const Reading onePass = Read(folder, start, bytes.size() + 1);
        const Reading halves = Read(folder, start, 0);
        EXPECT_EQ(halves.extract, onePass.extract);
        EXPECT_EQ(halves.events, onePass.events);
        EXPECT_EQ(halves.counter, onePass.counter);
        EXPECT_EQ(halves.receiptNo, onePass.receiptNo);
      }
    }
  }
  // The plain month itself: every receipt numbered on from the counter, both YK entries seen.
  QByteArray bytes;
  for (const QByteArray& line : month) bytes += line;
  bytes += Yk(u"ネリモ薬局") + month[1];
  folder.Write(QStringLiteral("claims.CYO"), bytes);
  const Reading reading = Read(folder, continuing, 0);
  EXPECT_EQ(reading.counter, 41 + 13);
  EXPECT_EQ(reading.events,
            (QStringList{u"社保 50610 at line 1"_qs,
                         QStringLiteral("社保 50610 at line %1").arg(month.size() + 1)}));
  EXPECT_TRUE(reading.extract.startsWith("42,RE,50609,"));
  EXPECT_TRUE(reading.extract.endsWith("54,RE,50609," + testing_support::Sjis(u"患者　1,3450101,医療機関"_qs) + "\r\n"));
}

TEST(ClaimsFile, FileWithoutALineAfterTheMiddleIsReadInOnePass) {
  testing_support::TempProgramFolder folder;
  const QByteArray bytes = Yk(u"ネリモ薬局") + Record("RE", {{4, u"患者"_qs}}, 400).chopped(2);
  folder.Write(QStringLiteral("claims.CYO"), bytes);
  const Reading reading = Read(folder, claims::ReadState(), 0);
  EXPECT_EQ(reading.counter, 1);
  EXPECT_EQ(reading.extract, "1,RE,," + testing_support::Sjis(u"患者"_qs) + ",,\r\n");
}
