// Reading a claims file into the extract file gives what reading every line gives.
#include <gtest/gtest.h>

#include <QStringList>

#include "ClaimsRecords.h"
#include "claims/ClaimsRead.h"
#include "support/TempFolder.h"
#include "support/WriteLimit.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

using testing_support::Record;

namespace {

// Everything a reading leaves: the extract file, the list of files read, the mismatch, where a
// record too short stopped it, and the receipt counter and number.
struct Reading {
  QByteArray extract;
  QStringList files;
  int mismatch = 0;
  QString stop;
  int counter = 0;
  QByteArray receiptNo;
};

// The plain reading: every line through ExtractRecord, stopping at a mismatch or at a record
// too short.
Reading ReadLineByLine(const testing_support::TempProgramFolder& folder, claims::ReadState state) {
  folder.Write(QStringLiteral("extract.dat"), QByteArray());
  Reading reading;
  tables::TextReader claimsFile(folder.PathOf(QStringLiteral("claims.CYO")));
  claims::ByteFields fields;
  QByteArray out;
  try {
    while (!claimsFile.AtEnd()) {
      const qsizetype before = out.size();
      const claims::Extracted result =
          claims::ExtractRecord(claimsFile.ReadLineBytes(), state, fields, out);
      reading.mismatch = result.mismatch;
      if (result.mismatch > 0) break;
      if (result.yk) state.files << result.fileEntry;
      if (out.size() > before) out += "\r\n";
    }
  } catch (const claims::ShortRecord& record) {
    reading.stop =
        QStringLiteral("%1 行目: %2 レコード").arg(claimsFile.LineNumber()).arg(record.type);
  }
  reading.extract = out;
  reading.files = state.files;
  reading.counter = state.receiptCounter;
  reading.receiptNo = state.receiptNo;
  return reading;
}

// The reading of the claims panel.
Reading ReadFile(const testing_support::TempProgramFolder& folder, claims::ReadState state) {
  folder.Write(QStringLiteral("extract.dat"), QByteArray());
  Reading reading;
  try {
    QString print;
    reading.mismatch = int(claims::ReadClaimsFile(folder.PathOf(QStringLiteral("claims.CYO")),
                                                  folder.PathOf(QStringLiteral("extract.dat")),
                                                  state, {}, print));
  } catch (const tables::AppError& error) {
    // "ファイル … の n 行目: XX レコードの項目が足りません…"
    const qsizetype at = error.Message().indexOf(u" の "_qs);
    reading.stop =
        error.Message().mid(at + 3, error.Message().indexOf(u"レコード"_qs) + 4 - at - 3);
  }
  reading.extract = folder.Read(QStringLiteral("extract.dat"));
  reading.files = state.files;
  reading.counter = state.receiptCounter;
  reading.receiptNo = state.receiptNo;
  return reading;
}

void ExpectSameReadings(const Reading& got, const Reading& expected) {
  EXPECT_EQ(got.extract, expected.extract);
  EXPECT_EQ(got.files, expected.files);
  EXPECT_EQ(got.mismatch, expected.mismatch);
  EXPECT_EQ(got.stop, expected.stop);
  EXPECT_EQ(got.counter, expected.counter);
  EXPECT_EQ(got.receiptNo, expected.receiptNo);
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

TEST(ReadClaimsFile, GivesWhatReadingEveryLineGives) {
  // An odd line put at every few lines of a month: wherever it falls, the reading must be the
  // one of reading line by line.
  const std::pair<const char*, QByteArray> oddLines[] = {
      {"nothing odd", {}},
      {"a YK record of the same pharmacy", Yk(u"ネリモ薬局")},
      {"a YK record of another pharmacy", Yk(u"他薬局")},
      {"an RE record too short", Record("RE", {{3, u"50609"_qs}}, 12)},
      {"Ctrl+Z",
       "\x1A"
       "RE,1\r\n"},
      {"a CR that makes a line an RE record", "\r" + Record("RE", {{4, u"患者"_qs}}, 40)},
      {"lone CRs and an empty line", "\r\n\rHO,\r1\r\n"},
      {"an extract line before any RE record", Record("TK", {{2, u"前"_qs}}, 3)},
      {"many records without a receipt",
       Record("IY", {{3, u"620000001"_qs}}, 10).repeated(400) + Record("TK", {{2, u"前"_qs}}, 3)},
  };
  const std::vector<QByteArray> month = MonthLines(12);
  claims::ReadState continuing;
  continuing.pharmacy = u"ネリモ薬局"_qs;
  continuing.month = u"50610"_qs;
  continuing.files = QStringList{u"国保 50610"_qs};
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
        ExpectSameReadings(ReadFile(folder, start), ReadLineByLine(folder, start));
      }
    }
  }
  // The plain month itself: every receipt numbered on from the counter, both YK entries seen.
  QByteArray bytes;
  for (const QByteArray& line : month) bytes += line;
  bytes += Yk(u"ネリモ薬局") + month[1];
  folder.Write(QStringLiteral("claims.CYO"), bytes);
  const Reading reading = ReadFile(folder, continuing);
  EXPECT_EQ(reading.counter, 41 + 13);
  EXPECT_EQ(reading.files, (QStringList{u"国保 50610"_qs, u"社保 50610"_qs, u"社保 50610"_qs}));
  EXPECT_TRUE(reading.extract.startsWith("42,RE,50609,"));
  EXPECT_TRUE(reading.extract.endsWith(QByteArray("54,RE,50609," + testing_support::Sjis(u"患者　1,3450101,医療機関"_qs) + "\r\n")));
}

TEST(ReadClaimsFile, AFailedWritePutsTheExtractFileAndTheStateBack) {
  testing_support::TempProgramFolder folder;
  QByteArray bytes;
  for (const QByteArray& line : MonthLines(3000)) bytes += line;
  folder.Write(QStringLiteral("claims.CYO"), bytes);
  const QByteArray old = "1,RE,50609," + testing_support::Sjis(u"前"_qs) + ",3450101,x\r\n";
  folder.Write(QStringLiteral("extract.dat"), old);
  claims::ReadState state;
  state.receiptCounter = 1;
  state.receiptNo = "1";
  const claims::ReadState before = state;
  try {
    const testing_support::WriteLimit limit(64 * 1024);
    QString print;
    claims::ReadClaimsFile(folder.PathOf(QStringLiteral("claims.CYO")),
                           folder.PathOf(QStringLiteral("extract.dat")), state, {}, print);
    ADD_FAILURE() << "read";
  } catch (const tables::AppError& error) {
    EXPECT_EQ(error.Message(),
              tables::FileWriteError(folder.PathOf(QStringLiteral("extract.dat"))).Message());
  }
  EXPECT_EQ(folder.Read(QStringLiteral("extract.dat")), old);
  EXPECT_EQ(state.receiptCounter, before.receiptCounter);
  EXPECT_EQ(state.receiptNo, before.receiptNo);
  EXPECT_EQ(state.files, before.files);
  EXPECT_EQ(state.pharmacy, before.pharmacy);
}

TEST(ReadClaimsFile, LastLineWithoutALineEndIsRead) {
  testing_support::TempProgramFolder folder;
  const QByteArray bytes = Yk(u"ネリモ薬局") + Record("RE", {{4, u"患者"_qs}}, 400).chopped(2);
  folder.Write(QStringLiteral("claims.CYO"), bytes);
  const Reading reading = ReadFile(folder, claims::ReadState());
  EXPECT_EQ(reading.counter, 1);
  EXPECT_EQ(reading.extract, "1,RE,," + testing_support::Sjis(u"患者"_qs) + ",,\r\n");
}

// The print of a file's lines: the same lines give the same print, and a change anywhere in
// them (a byte, a line end moved, a line more) gives another.
TEST(ContentPrint, SameLinesSamePrintAnyChangeAnother) {
  const auto print = [](const QList<QByteArray>& lines) {
    claims::ContentPrint content;
    for (const QByteArray& line : lines) content.Add(line);
    return content.Text();
  };
  const QByteArray long1 = "RE,1,1,42405,患者,1,3450101,,,,,,医療機関";
  QByteArray long2 = long1;
  long2[long2.size() - 1] = 'X';
  const QList<QByteArray> base = {"YK,1,13,1234567,ネリモ薬局,50610", long1, "CZ,,,05"};
  EXPECT_EQ(print(base), print(base));
  const QList<QList<QByteArray>> others = {
      {"YK,1,13,1234567,ネリモ薬局,50611", long1, "CZ,,,05"},   // a byte in the first block
      {"YK,1,13,1234567,ネリモ薬局,50610", long2, "CZ,,,05"},   // the last byte of a long line
      {"YK,1,13,1234567,ネリモ薬局,50610", long1, "CZ,,,05", ""},  // an empty line more
      {"YK,1,13,1234567,ネリモ薬局,50610", long1 + "CZ,,,05"},      // a line end less
      {"YK,1,13,1234567,ネリモ薬局,50610", long1, "CZ,,", ",05"},   // a line end moved
      {"YK,1,13,1234567,ネリモ薬局,50610", long1, QByteArray("CZ,,,05\0", 8)},  // a zero byte more
  };
  for (const auto& lines : others) EXPECT_NE(print(lines), print(base)) << lines.join('|').toStdString();
}
