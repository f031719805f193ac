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

// Everything a reading leaves: the extract file, the list of files read, the mismatch, why it
// was refused (empty when it was not), and the receipt counter and number.
struct Reading {
  QByteArray extract;
  QStringList files;
  int mismatch = 0;
  QString refused;
  int counter = 0;
  QByteArray receiptNo;
};

// What the plain rules make of a claims file, all or nothing: a file with a lone CR, a 0x1A
// before its end, a last record that is not GO, a record too short or a YK record of another
// pharmacy or month is not read at all; any other gives every line through ExtractRecord.
Reading ReadPlainly(const testing_support::TempProgramFolder& folder, claims::ReadState state) {
  Reading reading;
  QByteArray bytes = folder.Read(QStringLiteral("claims.CYO"));
  const qsizetype sub = bytes.indexOf('\x1A');
  const bool early =
      sub >= 0 && bytes.mid(sub).replace('\x1A', "").replace('\r', "").replace('\n', "").size() > 0;
  if (sub >= 0) bytes.truncate(sub);
  QList<QByteArray> lines = bytes.split('\n');
  if (bytes.endsWith('\n')) lines.removeLast();
  bool loneCr = false;
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    loneCr = loneCr || line.contains('\r');
  }
  QByteArray last;
  for (const QByteArray& line : lines)
    if (!line.isEmpty()) last = line;
  claims::ByteFields fields;
  QByteArray out;
  const claims::ReadState before = state;
  if (loneCr) reading.refused = u"CR"_qs;
  for (qsizetype i = 0; i < lines.size() && reading.refused.isEmpty(); ++i) {
    try {
      const qsizetype at = out.size();
      const claims::Extracted result = claims::ExtractRecord(lines[i], state, fields, out);
      reading.mismatch = result.mismatch;
      if (result.mismatch > 0) break;
      if (result.yk) state.files << result.fileEntry;
      if (out.size() > at) out += "\r\n";
    } catch (const claims::ShortRecord& record) {
      reading.refused = QStringLiteral("%1 行目: %2 レコード").arg(i + 1).arg(record.type);
    }
  }
  if (reading.refused.isEmpty() && reading.mismatch == 0 && early) reading.refused = u"0x1A"_qs;
  if (reading.refused.isEmpty() && reading.mismatch == 0 && !last.toUpper().startsWith("GO"))
    reading.refused = u"GO"_qs;
  if (!reading.refused.isEmpty() || reading.mismatch > 0) {
    state = before;
    out.clear();
  }
  reading.extract = out;
  reading.files = state.files;
  reading.counter = state.receiptCounter;
  reading.receiptNo = state.receiptNo;
  return reading;
}

claims::LoadingFiles Loading(const testing_support::TempProgramFolder& folder) {
  return {folder.PathOf(QStringLiteral("extract.dat")), folder.PathOf(QStringLiteral("list.txt")),
          folder.PathOf(QStringLiteral("reading.txt"))};
}

// The reading of the claims panel, into an empty extract file.
Reading ReadFile(const testing_support::TempProgramFolder& folder, claims::ReadState state) {
  folder.Write(QStringLiteral("extract.dat"), QByteArray());
  folder.Remove(QStringLiteral("list.txt"));
  Reading reading;
  try {
    claims::FileRead read;
    reading.mismatch =
        int(claims::ReadClaimsFile(folder.PathOf(QStringLiteral("claims.CYO")), Loading(folder),
                                   state, read));
  } catch (const tables::AppError& error) {
    const QString message = error.Message();
    if (message.contains(u"CR LF"_qs)) reading.refused = u"CR"_qs;
    if (message.contains(u"0x1A"_qs)) reading.refused = u"0x1A"_qs;
    if (message.contains(u"GO レコード"_qs)) reading.refused = u"GO"_qs;
    // "ファイル … の n 行目: XX レコードの項目が足りません…"
    if (message.contains(u"項目が足りません"_qs)) {
      const qsizetype at = message.indexOf(u" の "_qs);
      reading.refused = message.mid(at + 3, message.indexOf(u"レコード"_qs) + 4 - at - 3);
    }
    if (reading.refused.isEmpty()) reading.refused = message;
  }
  EXPECT_FALSE(folder.Exists(QStringLiteral("reading.txt")));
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
  EXPECT_EQ(got.refused, expected.refused);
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

TEST(ReadClaimsFile, GivesWhatReadingEveryLineGivesOrNothing) {
  // An odd line put at every few lines of a month: wherever it falls, the reading must be the
  // one of the plain rules, which read the whole file or nothing of it.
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
        ExpectSameReadings(ReadFile(folder, start), ReadPlainly(folder, start));
      }
    }
  }
  // The plain month itself: every receipt numbered on from the counter, both YK entries seen.
  QByteArray bytes;
  for (const QByteArray& line : month) bytes += line;
  bytes.insert(bytes.lastIndexOf("GO,"), Yk(u"ネリモ薬局") + month[1]);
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
    claims::FileRead read;
    claims::ReadClaimsFile(folder.PathOf(QStringLiteral("claims.CYO")), Loading(folder), state,
                           read);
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
  const QByteArray bytes = Yk(u"ネリモ薬局") + Record("RE", {{4, u"患者"_qs}}, 400) +
                           Record("GO", {{1, u"1"_qs}}, 4).chopped(2);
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
