// Claims records to extract lines, and the assembly of the receipt table.
#include <gtest/gtest.h>

#include <algorithm>

#include "ClaimsRecords.h"
#include "PlainRules.h"
#include "claims/Assembly.h"
#include "claims/ClaimsRead.h"
#include "support/TempFolder.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

using testing_support::Record;
using testing_support::Sjis;

namespace {

// The extract line of a claims line. The reader makes each line after the lines before it in
// one buffer: what the buffer holds stays as it is.
QString ExtractOf(const QByteArray& claimsLine, claims::ReadState& state, int* mismatch = nullptr) {
  claims::ByteFields fields;
  const QByteArray before = "0,RE,before\r\n";
  QByteArray out = before;
  QByteArray line = claimsLine;
  if (line.endsWith("\r\n")) line.chop(2);
  const claims::Extracted result = claims::ExtractRecord(line, state, fields, out);
  if (mismatch) *mismatch = result.mismatch;
  EXPECT_TRUE(out.startsWith(before));
  return tables::cp932::Decode(out.sliced(before.size()));
}

// Splitting the bytes of a line must give the fields that splitting its decoded text gives.
TEST(ByteFields, SplitLikeTheDecodedText) {
  const QByteArray lines[] = {
      "", " ", "a", "a,b", "a, b", "a b", "a,,b", "a,", ",a", ",", ",,", "a,  ", "\"\"",
      "\"a,b\",c", "\"a\"\"b\",c", "\"unterminated,x", "\"a\"b", "a\"b,c", "\t a \t,\r b",
      "RE,1,,\x8e\x52\x93\x63\x81\x40\x91\xbe\x98\x59,x", "\x81,\x81\x20\x82",
      "\xff\xfd,\xa0 \x80", QByteArray("a,b\0,c", 7), "\x95\x5c,\x83\x5c\x83\x74\x83\x67",
  };
  std::vector<QByteArray> cases(std::begin(lines), std::end(lines));
  // A long line split eight bytes at a time, with a blank, quote or NUL byte, or one of the bytes
  // beside the quote, put at each place in turn (before, inside and after the words and the fields
  // the limits end at).
  const QByteArray longLine = "RE,1,1216,50609,\x8e\x52\x93\x63,,,,1,609,,,,,12345678,x,,";
  cases.push_back(longLine);
  for (qsizetype at = 0; at < longLine.size(); ++at) {
    for (char c : {' ', '"', '\0', '\t', '!', '#'}) {
      QByteArray line = longLine;
      line[at] = c;
      cases.push_back(line);
    }
  }
  claims::ByteFields fields;
  for (const QByteArray& line : cases) {
    SCOPED_TRACE(line.toStdString());
    const QStringList expected = tables::SplitCommaText(tables::cp932::Decode(line));
    for (int limit : {-1, 1, 2, 5, 100}) {
      fields.Split(line, limit);
      QStringList got;
      for (int i = 0; i < fields.Count(); ++i) got << claims::DecodeField(fields.Field(i));
      EXPECT_EQ(got, limit < 0 ? expected : expected.mid(0, limit)) << "limit " << limit;
    }
  }
}

// Fields compare as their decoded texts do, letter case ignored.
TEST(ByteFields, FieldEqualsLikeTheDecodedTexts) {
  const QByteArray fields[] = {
      "", "A100", "a100", "A101", "10", "100", "1", "abc", "ABD", "a,b", "A,B",
      "\x82\x60", "\x82\x81",              // full-width Ａ and ａ
      "\x82", "\x82\xA0", "1\x82\xA0", "1\x82\xA1", "x\x82", "X\x82", "\xB1", "\x81\x40",
  };
  for (const QByteArray& a : fields)
    for (const QByteArray& b : fields)
      EXPECT_EQ(claims::FieldEquals(a, b),
                claims::DecodeField(a).compare(claims::DecodeField(b), Qt::CaseInsensitive) == 0)
          << a.toHex().toStdString() << " " << b.toHex().toStdString();
}

TEST(ExtractRecord, TurnsEachHandledRecordIntoItsExtractLine) {
  claims::ReadState state;
  state.receiptCounter = 6;
  struct Case {
    QByteArray line;
    QString expected;
  } cases[] = {
      {Record("RE", {{3, u"42405"_qs}, {4, u"患者Ａ"_qs}, {6, u"3450101"_qs}, {12, u"医療機関Ａ"_qs}}, 40),
       u"7,RE,42405,患者Ａ,3450101,医療機関Ａ"_qs},
      {Record("CZ", {{3, u"05"_qs}, {4, u"1"_qs}, {9, u"A100"_qs}, {16, u"B 201"_qs}, {45, u"C9"_qs}}, 46),
       u"7,CZ,05,1,A100,C9,B201,,,,,,,,,,,,,"_qs},
      // A space or a double quote is data: the field is written as comma text writes an item
      // holding one, so it reads back whole.
      {Record("TK", {{1, u"1"_qs}, {2, u"一包化 嚥下困難"_qs}}, 3), u"7,TK,1,\"一包化 嚥下困難\""_qs},
      {Record("TK", {{1, u"1"_qs}, {2, u"\"一包化\""_qs}}, 3), u"7,TK,1,\"\"\"一包化\"\"\""_qs},
      // 算定日 (F1) comes last.
      {Record("KI", {{1, u"05"_qs}, {2, u"2"_qs}, {4, u"K001"_qs}, {8, u"M101"_qs}, {52, u"M112"_qs},
                     {56, u"T301"_qs}, {64, u"T303"_qs}, {70, u"G401"_qs}, {82, u"G404"_qs}},
              83),
       u"7,KI,2,K001,M101,,,,,,,,,,,M112,T301,,T303,G401,,,G404,,,,,,,,,,05"_qs},
      // Lower-case types are the same types; RE, CZ and KI lines carry them in upper case.
      {Record("cz", {{3, u"09"_qs}, {9, u"A100"_qs}}, 46), u"7,CZ,09,,A100,,,,,,,,,,,,,,,"_qs},
      {Record("tk", {{2, u"摘要"_qs}}, 3), u"7,tk,,摘要"_qs},
      // A comment on a prescription is kept as a summary line is: the record as read, in
      // whatever length and letter case it comes.
      {"CO,820101031,", u"7,CO,820101031,"_qs},
      {"co,850100366,\x82\x54\x82\x4f", u"7,co,850100366,５０"_qs},
      {"CO", u"7,CO"_qs},
  };
  // The RE record numbers the receipt: every following line carries 7. Spaces inside a quoted
  // addition code are removed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    EXPECT_EQ(ExtractOf(c.line, state), c.expected);
  }
  EXPECT_EQ(state.receiptCounter, 7);
}

// Today's layout: CZ of 71 fields and KI of 114 carry codes beyond the older layout's fields.
TEST(ExtractRecord, TodaysLayoutGivesItsFieldsTooWithoutSpaces) {
  claims::ReadState state;
  state.receiptCounter = 1;
  state.receiptNo = "1";
  const QByteArray cz =
      Record("CZ", {{3, u"05"_qs}, {4, u"28"_qs}, {9, u"420001810"_qs}, {16, u"430000670"_qs},
                    {45, u"28"_qs}, {54, u"1"_qs}, {55, u"440013610"_qs}, {56, u"34"_qs},
                    {60, u"4400 11710"_qs}, {61, u"50"_qs}, {63, u"440014170"_qs}, {70, u"x"_qs},
                    {48, u"460000 880"_qs}},
             71);
  EXPECT_EQ(ExtractOf(cz, state),
            u"1,CZ,05,28,420001810,28,430000670,,,,,,,,,,440013610,440011710,440014170,460000880"_qs);
  // After the ten slots: the split-dispensing codes F111 to F113, then 算定日 (F1).
  std::map<int, QString> ki = {{1, u" 05"_qs},           {2, u"1"_qs},          {4, u"410004110"_qs},
                               {69, u"1"_qs},           {111, u"460000880"_qs}, {112, u"46 0000890"_qs},
                               {113, u"x"_qs}};
  QString slotCodes;
  for (int slot = 0; slot < 10; ++slot) {
    const QString code = u"4500000"_qs + QString::number(10 + slot);
    ki[70 + 4 * slot] = slot == 7 ? u"45000 0017"_qs : code;
    ki[71 + 4 * slot] = u"1"_qs;
    slotCodes += u',' + code;
  }
  EXPECT_EQ(ExtractOf(Record("KI", ki, 114), state),
            u"1,KI,1,410004110,,,,,,,,,,,,,,,"_qs + slotCodes + u",460000880,460000890,x,05"_qs);
}

// A record of any length from the older layout's up reads; fields beyond its end are empty.
TEST(ExtractRecord, ShorterRecordsLeaveTheLaterFieldsEmpty) {
  claims::ReadState state;
  for (int fields = 46; fields <= 72; ++fields) {
    std::map<int, QString> values = {{3, u"05"_qs}};
    for (int f : {16, 43, 45, 48, 55, 60, 63})
      if (f < fields) values[f] = u"F"_qs + QString::number(f);
    const QStringList items = ExtractOf(Record("CZ", values, fields), state).split(u',');
    ASSERT_EQ(items.size(), 20) << fields;
    EXPECT_EQ(items.mid(16), (QStringList{fields > 55 ? u"F55"_qs : QString(),
                                          fields > 60 ? u"F60"_qs : QString(),
                                          fields > 63 ? u"F63"_qs : QString(),
                                          fields > 48 ? u"F48"_qs : QString()}))
        << fields;
    EXPECT_EQ(items[15], u"F43"_qs);
  }
  for (int fields = 83; fields <= 115; ++fields) {
    std::map<int, QString> values = {{1, u"12"_qs}, {2, u"1"_qs}};
    for (int f : {70, 74, 78, 82, 86, 90, 94, 98, 102, 106, 111, 112, 113})
      if (f < fields) values[f] = u"G"_qs + QString::number(f);
    const QStringList items = ExtractOf(Record("KI", values, fields), state).split(u',');
    ASSERT_EQ(items.size(), 33) << fields;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(items[29 + i], 111 + i < fields ? u"G"_qs + QString::number(111 + i) : QString())
          << fields;
    EXPECT_EQ(items[32], u"12"_qs);
    for (int slot = 0; slot < 10; ++slot) {
      const int f = 70 + 4 * slot;
      EXPECT_EQ(items[19 + slot], f < fields ? u"G"_qs + QString::number(f) : QString())
          << fields << " F" << f;
    }
  }
}

TEST(ExtractRecord, SkippedRecordsAndEmptyLinesGiveNothing) {
  claims::ReadState state;
  for (const char* type : {"HO", "KO", "SH", "IY", "TO", "GO", "SN", "JD", "XX"})
    EXPECT_TRUE(ExtractOf(Record(type, {{1, u"1"_qs}}, 90), state).isEmpty()) << type;
  EXPECT_TRUE(ExtractOf(QByteArray(), state).isEmpty());
  EXPECT_TRUE(ExtractOf("R", state).isEmpty());
  EXPECT_EQ(state.receiptCounter, 0);
}

TEST(ExtractRecord, RecordBeforeAnyReceiptHasNoNumber) {
  claims::ReadState state;
  EXPECT_EQ(ExtractOf(Record("TK", {{2, u"摘要"_qs}}, 3), state), u",TK,,摘要"_qs);
  // CZ and KI lines are written through the same buffer as RE lines, with the empty number.
  EXPECT_EQ(ExtractOf(Record("CZ", {{3, u"05"_qs}, {9, u"A100"_qs}}, 46), state),
            u",CZ,05,,A100,,,,,,,,,,,,,,,"_qs);
  EXPECT_EQ(ExtractOf(Record("KI", {{2, u"1"_qs}, {4, u"K001"_qs}}, 83), state),
            u",KI,1,K001,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"_qs);
  EXPECT_EQ(state.receiptCounter, 0);
}

// Claims records are split at their commas alone: a half-width space, a tab or a double quote
// inside a field is data, and the extract line quotes the field so that it reads back whole.
TEST(ExtractRecord, SpacesTabsAndQuotesAreData) {
  claims::ReadState state;
  const QString line = ExtractOf(Record("RE", {{3, u"42405"_qs}, {4, u"山田 太郎"_qs}, {6, u"3450101"_qs},
                                               {12, u"\"北町\"\t医院"_qs}},
                                        40),
                                 state);
  EXPECT_EQ(line, u"1,RE,42405,\"山田 太郎\",3450101,\"\"\"北町\"\"\t医院\""_qs);
  EXPECT_EQ(tables::SplitCommaText(line),
            (QStringList{u"1"_qs, u"RE"_qs, u"42405"_qs, u"山田 太郎"_qs, u"3450101"_qs,
                         u"\"北町\"\t医院"_qs}));
}

TEST(ExtractRecord, YkRecordsMustMatchThePharmacyAndMonth) {
  claims::ReadState state;
  claims::ByteFields fields;
  QByteArray out;
  auto yk = [](const char16_t* payer, const char16_t* pharmacy, const char16_t* month) {
    QByteArray line = Record("YK", {{1, QString::fromUtf16(payer)}, {5, QString::fromUtf16(pharmacy)},
                                    {6, QString::fromUtf16(month)}},
                             12);
    line.chop(2);
    return line;
  };
  claims::Extracted first = claims::ExtractRecord(yk(u"1", u"ネリモ薬局", u"50610"), state, fields, out);
  EXPECT_TRUE(first.yk);
  EXPECT_EQ(first.fileEntry, u"社保 50610"_qs);
  EXPECT_EQ(state.pharmacy, u"ネリモ薬局"_qs);
  claims::Extracted second = claims::ExtractRecord(yk(u"2", u"ネリモ薬局", u"50610"), state, fields, out);
  EXPECT_EQ(second.fileEntry, u"国保 50610"_qs);
  // Another pharmacy is reported first, even when the month differs too.
  EXPECT_EQ(claims::ExtractRecord(yk(u"1", u"他薬局", u"50611"), state, fields, out).mismatch, 1);
  EXPECT_EQ(claims::ExtractRecord(yk(u"1", u"ネリモ薬局", u"50611"), state, fields, out).mismatch, 2);
  EXPECT_EQ(state.month, u"50610"_qs);
  EXPECT_TRUE(out.isEmpty());
}

TEST(ExtractRecord, TooFewFieldsIsAnError) {
  struct Case {
    const char* type;
    int fields;
  } cases[] = {{"YK", 6}, {"RE", 12}, {"CZ", 45}, {"KI", 82}};
  for (const Case& c : cases) {
    claims::ReadState state;
    QByteArray line = Record(c.type, {}, c.fields);
    line.chop(2);
    claims::ByteFields fields;
    QByteArray out;
    try {
      claims::ExtractRecord(line, state, fields, out);
      ADD_FAILURE() << c.type << " with " << c.fields << " fields was accepted";
    } catch (const claims::ShortRecord& error) {
      EXPECT_EQ(error.type, QString::fromLatin1(c.type));
      EXPECT_EQ(error.needed, c.fields + 1);
    }
    EXPECT_EQ(state.receiptCounter, 0);
    // One more field is enough.
    line = Record(c.type, {}, c.fields + 1);
    line.chop(2);
    EXPECT_NO_THROW(claims::ExtractRecord(line, state, fields, out));
  }
}

// Completion over an extract file written directly.
class Completion : public ::testing::Test {
 protected:
  testing_support::TempProgramFolder folder;
  tables::StringTable table;
  claims::CommentTexts texts;  // the comment master's texts, when one is loaded

  // Completion as the program runs it: the heading, then one pass over the file (no receipts
  // expected: the rows come as the RE lines do).
  void Complete(const QString& extractText) { Complete(Sjis(extractText)); }
  void Complete(const QByteArray& extractBytes) {
    folder.Write(u"extract.dat"_qs, extractBytes);
    const QString path = folder.PathOf(u"extract.dat"_qs);
    table.Reset(0, 0, claims::kReceiptColumns, 1);
    table.SetRowCommaText(0, claims::ReceiptTableHeader());
    claims::BuildReceiptTable(path, table, 0, {}, texts);
  }
  // The table and message of the plain rules over the same file.
  void ExpectTheTableOfThePlainRules(const QString& message = {}) {
    tables::StringTable expected;
    QString expectedMessage;
    try {
      oracle::Complete(folder.PathOf(u"extract.dat"_qs), expected, texts);
    } catch (const tables::AppError& error) {
      expectedMessage = error.Message();
    }
    EXPECT_EQ(message, expectedMessage);
    ASSERT_EQ(table.RowCount(), expected.RowCount());
    for (int r = 0; r < table.RowCount(); ++r) EXPECT_EQ(table.Row(r), expected.Row(r)) << r;
  }
  // Completes, then compares with the plain rules, also on bad data.
  void CompleteAndCompare(const QString& extractText) { CompleteAndCompare(Sjis(extractText)); }
  void CompleteAndCompare(const QByteArray& extractBytes) {
    QString message;
    try {
      Complete(extractBytes);
    } catch (const tables::AppError& error) {
      message = error.Message();
    }
    ExpectTheTableOfThePlainRules(message);
  }
  QStringList RowCells(int row) const { return table.Row(row); }
};

// The lines carry their receptions (処方箋受付回): day 05 is the first, day 19 the second.
TEST_F(Completion, WorkedExample) {
  Complete(
      u"1,RE,42405,患者Ａ,3450101,医療機関Ａ\r\n"
      "1,CZ,05,1,A100,,B201,B202,,,,,,,,\r\n"
      "1,CZ,05,1,A101,,B201,,,,,,,,,\r\n"
      "1,CZ,19,2,A100,,B203,,,,,,,,,\r\n"
      "1,TK,1,摘要一\r\n"
      "1,TK,2,摘要二\r\n"
      "1,KI,1,K001,M101,,,,,,,,,,,,T301,,,G401,,,\r\n"
      "1,KI,2,K001,M101,M102,,,,,,,,,,,,,,,,,\r\n"_qs);
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ(RowCells(1),
            (QStringList{u"1"_qs, u"42405"_qs, u"患者Ａ"_qs, u"3450101"_qs, u"医療機関Ａ"_qs,
                         u"05,19"_qs, u"05:A100,A101|19:A100"_qs, u"05:B201,B202|19:B203"_qs,
                         u"05:K001|19:K001"_qs, u"05:M101|19:M101,M102"_qs, u"05:T301"_qs,
                         u"05:G401"_qs, u"摘要一|摘要二"_qs, QString()}));
}

// The summary lists every TK and CO comment in line order, a coded one as its display text;
// the codes follow in the last column, each once.
TEST_F(Completion, CommentsShowTheirTextsAndKeepTheirCodes) {
  texts = {{"820101031", u"内容の要点：相互作用"_qs},
           {"850100366", u"処方箋受付年月日（時間外加算）"_qs},
           {"810000001", u"使われない"_qs}};
  struct Case {
    QString lines;  // the receipt's comment lines
    QString summary;
    QString codes;
  } cases[] = {
      // A fixed text (no text data), a date in full-width digits, a code in CO.
      {u"1,TK,820101031,\r\n1,TK,850100366,５０６１０１５\r\n"_qs,
       u"内容の要点：相互作用|処方箋受付年月日（時間外加算）５０６１０１５"_qs,
       u"820101031,850100366"_qs},
      {u"1,CO,820101031,\r\n1,TK,810000001,自由記載\r\n"_qs,
       u"内容の要点：相互作用|自由記載"_qs, u"820101031,810000001"_qs},
      // Line order across the kinds, in either letter case; a code met twice is listed once.
      {u"1,tk,1,前\r\n1,co,850100366,５０６１０１５\r\n1,Tk,850100366,再\r\n"_qs,
       u"前|処方箋受付年月日（時間外加算）５０６１０１５|処方箋受付年月日（時間外加算）再"_qs,
       u"850100366"_qs},
      // An unknown code: its text data alone, its code kept. Not codes: eight digits, a
      // first digit other than 8, full-width digits, a quoted code.
      {u"1,TK,830100999,理由\r\n1,TK,82010103,八桁\r\n1,TK,920101031,九\r\n"
       "1,TK,８２０１０１０３１,全角\r\n1,TK,\"820101031\",引用\r\n"_qs,
       u"理由|八桁|九|全角|内容の要点：相互作用引用"_qs, u"830100999,820101031"_qs},
      // A CO line of fewer than four positions: an empty entry, no code.
      {u"1,CO,820101031\r\n1,TK,1,後\r\n1,CO\r\n"_qs, u"|後|"_qs, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.toStdString());
    CompleteAndCompare(u"1,RE,50609,甲,3450101,Ａ\r\n1,CZ,05,7,420001810,,,,,,,,,,,\r\n"_qs +
                       c.lines);
    EXPECT_EQ(table.Cell(12, 1), c.summary);
    EXPECT_EQ(table.Cell(13, 1), c.codes);
  }
  // Without a comment master every comment is its text data, and the codes are kept all the
  // same.
  texts.clear();
  CompleteAndCompare(u"1,RE,50609,甲,3450101,Ａ\r\n1,TK,820101031,\r\n1,CO,850100366,５\r\n"_qs);
  EXPECT_EQ(table.Cell(12, 1), u"|５"_qs);
  EXPECT_EQ(table.Cell(13, 1), u"820101031,850100366"_qs);
}

// Today's fields, and F45, count only when they hold a code: nine characters.
TEST_F(Completion, TodaysFieldsJoinTheirColumnsWhenTheyHoldACode) {
  const QString month =
      u"1,RE,50609,甲,3450101,Ａ\r\n"
      // 内服 with 調剤管理料 (F60), its 時間外加算 (F63) and 外来服薬支援料２ (F55) with its day
      // count in F45.
      "1,CZ,05,28,420001810,28,430000670,,,,,,,,,,440013610,440011710,440014170\r\n"
      // A second line of the day: its 調剤管理料 joins the day's group.
      "1,CZ,05,14,420000410,,,,,,,,,,,,,440011910,\r\n"
      // The older layout's addition code in F45 comes first; points and counts shifted into a
      // code's place are left out, and so is a code of eight characters.
      "1,CZ,12,7,420001810,431010000,430000270,,,,,,,,,,34,4400117,1\r\n"
      // Nine characters whatever their bytes.
      "1,CZ,19,7,420001810,４４００１３６１０,,,,,,,,,,,ｱｲｳｴｵｶｷｸｹ,,\r\n"
      // Basic-fee additions: four slots as before, then slots 5 to 10 that hold a code.
      "1,KI,1,410004110,,,,,,,,,,,,,,,,G401,G402,G403,G404,450003370,32,,450002870,4500,"
      "450003470\r\n"
      "1,KI,2,410004110,,,,,,,,,,,,,,,,,,,,,,,,,450000970\r\n"_qs;
  CompleteAndCompare(month);
  EXPECT_EQ(table.Cell(5, 1), u"05,12,19"_qs);
  EXPECT_EQ(table.Cell(6, 1),
            u"05:420001810,440011710,420000410,440011910|12:420001810|19:420001810"_qs);
  EXPECT_EQ(table.Cell(7, 1),
            u"05:430000670,440013610,440014170|12:431010000,430000270|19:４４００１３６１０,ｱｲｳｴｵｶｷｸｹ"_qs);
  EXPECT_EQ(table.Cell(11, 1),
            u"05:G401,G402,G403,G404,450003370,450002870,450003470|12:450000970"_qs);
}

// A month of the older layout, read and completed, gives the receipt file it gave before
// today's layout was read (its F45 holds codes or nothing), but for the comments: its CO
// comments now join the summary, before the receipt's TK lines, and the comment codes follow;
// and but for the KI codes of receipts whose days have one digit and two.
TEST(OlderLayout, AMonthGivesTheReceiptFileItGaveBeforeButForTheComments) {
  testing_support::TempProgramFolder folder;
  const QString extract = folder.PathOf(u"extract.dat"_qs);
  tables::CreateEmptyFile(extract, tables::FileMode::Private);
  claims::ReadState state;
  const claims::LoadingFiles loading = {extract, folder.PathOf(u"list.txt"_qs),
                                        folder.PathOf(u"reading.txt"_qs)};
  for (const QString& name : {u"RECEIPTY1.CYO"_qs, u"RECEIPTY2.CYO"_qs}) {
    claims::FileRead read;
    ASSERT_EQ(claims::ReadClaimsFile(testing_support::DataPath(u"claims/older-month/"_qs + name),
                                     loading, state, read),
              claims::ReadOutcome::Read);
  }
  tables::StringTable table;
  table.Reset(0, 0, claims::kReceiptColumns, 1);
  table.SetRowCommaText(0, claims::ReceiptTableHeader());
  claims::BuildReceiptTable(extract, table, state.receiptCounter, {});
  ASSERT_EQ(table.RowCount(), 61);
  tables::StringTable before;
  tables::LoadTable(before, testing_support::DataPath(u"claims/older-month/RECEIPTY.dat"_qs));
  ASSERT_EQ(before.RowCount(), 61);
  ASSERT_EQ(before.ColCount(), 13);
  // The file holds an empty cell as one space.
  auto cellBefore = [&before](int col, int row) {
    const QString cell = before.Cell(col, row).toString();
    return cell == u" "_qs ? QString() : cell;
  };
  // Receptions are numbered from 1 in day order. Where a receipt's days are written with as
  // many digits, its KI codes fall on the days they fell on before; days of one digit and two
  // ("5", "19") sort as text, which the KI codes followed before instead of their receptions.
  int withComments = 0, unevenDays = 0;
  for (int r = 0; r < table.RowCount(); ++r) {
    const QStringList days = table.Cell(5, r).toString().split(u',');
    const bool even = std::all_of(days.begin(), days.end(),
                                  [&](const QString& d) { return d.size() == days[0].size(); });
    unevenDays += even ? 0 : 1;
    for (int c = 0; c < (even ? 12 : 8); ++c)
      EXPECT_EQ(table.Cell(c, r), cellBefore(c, r)) << r << "," << c;
    // The summary: the comments first, then the TK lines, each now whole where the older
    // reading cut it at its first half-width space.
    const QStringList summary = table.Cell(12, r).toString().split(u'|');
    const QString oldCell = cellBefore(12, r);
    const QStringList old = oldCell.isEmpty() ? QStringList() : oldCell.split(u'|');
    ASSERT_GE(summary.size(), old.size()) << r;
    for (qsizetype i = 0; i < old.size(); ++i) {
      const QString& now = summary[summary.size() - old.size() + i];
      EXPECT_TRUE(now == old[i] || now.startsWith(old[i] + u' ')) << r;
    }
    if (summary.size() > old.size()) ++withComments;
  }
  EXPECT_GT(withComments, 10);
  EXPECT_GT(unevenDays, 2);
  EXPECT_EQ(table.Cell(13, 0), u"コメントコード"_qs);
  tables::StringTable expected;
  oracle::Complete(extract, expected);
  for (int r = 0; r < table.RowCount(); ++r) EXPECT_EQ(table.Row(r), expected.Row(r)) << r;
}

// In the older layout F45 is an addition code; a value that is not one is all that changes.
TEST_F(Completion, AnF45ThatIsNoCodeIsLeftOut) {
  Complete(u"1,RE,50609,甲,3450101,Ａ\r\n"
           "1,CZ,05,14,420001810,28,431010000,,,,,,,,,\r\n"
           "1,CZ,06,14,420001810,28,,,,,,,,,,\r\n"
           "1,CZ,07,14,420001810,430000670,,,,,,,,,,\r\n"_qs);
  EXPECT_EQ(table.Cell(7, 1), u"05:431010000|07:430000670"_qs);
}

TEST_F(Completion, ReceiptsWithoutCzKiOrTkLines) {
  Complete(u"1,RE,42405,甲,3450101,Ａ\r\n"
           "2,RE,42405,乙,3450101,Ａ\r\n"
           "2,CZ,05,1,,,,,,,,,,,,\r\n"
           "2,CZ,06,1,A100,,,,,,,,,,,\r\n"
           "2,CZ,06,1,,,,,,,,,,,,\r\n"_qs);
  ASSERT_EQ(table.RowCount(), 3);
  for (int c = 5; c <= 12; ++c) EXPECT_TRUE(table.Cell(c, 1).isEmpty()) << c;
  // An empty dispensing-fee code still gives its day; alone it is one empty comma-text item.
  EXPECT_EQ(table.Cell(5, 2), u"05,06"_qs);
  EXPECT_EQ(table.Cell(6, 2), u"05:\"\"|06:A100,"_qs);
  for (int c = 7; c <= 12; ++c) EXPECT_TRUE(table.Cell(c, 2).isEmpty()) << c;
}

// Extract lines of today's form for receipt 1: a CZ line (day, reception, dispensing fee) and a
// KI line (reception, basic fee, a management code, 算定日).
QString Cz(const QString& day, const QString& reception, const QString& fee) {
  QStringList items(20);
  items[0] = u"1"_qs, items[1] = u"CZ"_qs, items[2] = day, items[3] = reception, items[4] = fee;
  return items.join(u',') + u"\r\n"_qs;
}
QString Ki(const QString& reception, const QString& basic, const QString& management,
           const QString& date) {
  QStringList items(33);
  items[0] = u"1"_qs, items[1] = u"KI"_qs, items[2] = reception, items[3] = basic;
  items[4] = management, items[32] = date;
  return items.join(u',') + u"\r\n"_qs;
}

// A KI line finds its day by its reception (処方箋受付回): the day of the first CZ line of that
// reception; else its 算定日; else the n-th CZ day; else 受付 and the reception. It never stops
// the completion.
TEST_F(Completion, KiLinesFindTheirDays) {
  const QString re = u"1,RE,42405,甲,3450101,Ａ\r\n"_qs;
  struct Case {
    const char* what;
    QString lines;
    QString days, basic, management;  // columns 5, 8 and 9
  } cases[] = {
      {"no CZ line: the days are the KI lines' 算定日",
       Ki(u"1"_qs, {}, u"M190"_qs, u"12"_qs) + Ki(u"2"_qs, {}, u"M190"_qs, u"26"_qs), u"12,26"_qs,
       {}, u"12:M190|26:M190"_qs},
      {"no CZ line and no 算定日", Ki(u"1"_qs, {}, u"M190"_qs, {}), u"受付1"_qs, {},
       u"受付1:M190"_qs},
      {"two receptions on one day",
       Cz(u"05"_qs, u"1"_qs, u"A100"_qs) + Cz(u"05"_qs, u"2"_qs, u"A101"_qs) +
           Cz(u"19"_qs, u"3"_qs, u"A100"_qs) + Ki(u"1"_qs, u"K001"_qs, u"M1"_qs, u"05"_qs) +
           Ki(u"2"_qs, u"K002"_qs, u"M2"_qs, u"05"_qs) + Ki(u"3"_qs, u"K001"_qs, {}, u"19"_qs),
       u"05,19"_qs, u"05:K001,K002|19:K001"_qs, u"05:M1,M2"_qs},
      {"receptions numbered from 2, and written 02",
       Cz(u"05"_qs, u"2"_qs, u"A100"_qs) + Cz(u"12"_qs, u"3"_qs, u"A100"_qs) +
           Ki(u"02"_qs, u"K001"_qs, {}, {}) + Ki(u"3"_qs, u"K001"_qs, u"M1"_qs, {}),
       u"05,12"_qs, u"05:K001|12:K001"_qs, u"12:M1"_qs},
      {"days without padding: the list sort orders them, receptions find them",
       Cz(u"5"_qs, u"1"_qs, u"A100"_qs) + Cz(u"19"_qs, u"2"_qs, u"A100"_qs) +
           Ki(u"1"_qs, u"K001"_qs, u"M1"_qs, {}) + Ki(u"2"_qs, u"K002"_qs, {}, {}),
       u"19,5"_qs, u"19:K002|5:K001"_qs, u"5:M1"_qs},
      {"the reception before the 算定日",
       Cz(u"05"_qs, u"1"_qs, u"A100"_qs) + Ki(u"1"_qs, u"K001"_qs, {}, u"09"_qs), u"05"_qs,
       u"05:K001"_qs, {}},
      {"a reception no CZ line has: its 算定日",
       Cz(u"05"_qs, u"1"_qs, u"A100"_qs) + Ki(u"2"_qs, {}, u"M5"_qs, u"07"_qs), u"05,07"_qs, {},
       u"07:M5"_qs},
      {"CZ lines without receptions: the n-th of the sorted days",
       Cz(u"9"_qs, {}, u"A100"_qs) + Cz(u"10"_qs, {}, u"A100"_qs) + Cz(u"20"_qs, {}, u"A101"_qs) +
           Ki(u"3"_qs, u"K003"_qs, {}, {}) + Ki(u"1"_qs, u"K001"_qs, u"M1"_qs, {}) +
           Ki(u"01"_qs, u"K009"_qs, u"M2"_qs, {}),
       u"10,20,9"_qs, u"10:K001,K009|9:K003"_qs, u"10:M1,M2"_qs},
      {"a reception no CZ line has and no 算定日: 受付 and the reception as written",
       Cz(u"05"_qs, u"1"_qs, u"A100"_qs) + Cz(u"12"_qs, u"2"_qs, u"A100"_qs) +
           Ki(u"3"_qs, u"K003"_qs, {}, {}) + Ki(u"0"_qs, u"K000"_qs, {}, {}) +
           Ki({}, u"K"_qs, {}, {}) + Ki(u"1a"_qs, u"K1a"_qs, {}, {}) +
           Ki(u"１"_qs, u"K１"_qs, {}, u"  "_qs),
       u"05,12,受付,受付0,受付１,受付1a,受付3"_qs,
       u"受付:K|受付0:K000|受付１:K１|受付1a:K1a|受付3:K003"_qs, {}},
      {"a KI line without codes still gives its day",
       Cz(u"05"_qs, u"1"_qs, u"A100"_qs) + Ki(u"5"_qs, {}, {}, {}), u"05,受付5"_qs, {}, {}},
      {"an extract line written before 算定日 was kept: its receptions still find their days",
       Cz(u"05"_qs, u"1"_qs, u"A100"_qs) + Cz(u"05"_qs, u"2"_qs, u"A100"_qs) +
           Cz(u"19"_qs, u"3"_qs, u"A100"_qs) + u"1,KI,2,K002,M2,,,,,,,,,,,,,,,,,,\r\n"_qs +
           u"1,KI,3,K003,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"_qs,
       u"05,19"_qs, u"05:K002|19:K003"_qs, u"05:M2"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompleteAndCompare(re + c.lines);
    EXPECT_EQ(table.Cell(5, 1), c.days);
    EXPECT_EQ(table.Cell(8, 1), c.basic);
    EXPECT_EQ(table.Cell(9, 1), c.management);
  }
}

// The code fields of today's layout beyond the older one: CZ F48 joins column 7 after F63; KI
// F111, F112 and F113 join columns 8, 9 and 10 after the older fields, each when it holds a
// code.
TEST_F(Completion, SplitDispensingCodesJoinTheirColumns) {
  QStringList cz = Cz(u"05"_qs, u"1"_qs, u"420001810"_qs).chopped(2).split(u',');
  cz[6] = u"430000670"_qs, cz[18] = u"440014170"_qs, cz[19] = u"460000880"_qs;
  QStringList czShort = Cz(u"05"_qs, u"1"_qs, u"420001810"_qs).chopped(2).split(u',');
  czShort[19] = u"46000088"_qs;  // eight characters: no code
  QStringList ki = Ki(u"1"_qs, u"410004110"_qs, u"M1"_qs, u"05"_qs).chopped(2).split(u',');
  ki[16] = u"T1"_qs, ki[29] = u"460000010"_qs, ki[30] = u"460000020"_qs, ki[31] = u"460000030"_qs;
  QStringList kiShort = Ki(u"1"_qs, {}, {}, {}).chopped(2).split(u',');
  kiShort[29] = u"46000001１"_qs, kiShort[30] = u"x"_qs, kiShort[31] = u"4600000301"_qs;
  CompleteAndCompare(u"1,RE,50609,甲,3450101,Ａ\r\n"_qs + cz.join(u',') + u"\r\n"_qs +
                     czShort.join(u',') + u"\r\n"_qs + ki.join(u',') + u"\r\n"_qs +
                     kiShort.join(u',') + u"\r\n"_qs);
  EXPECT_EQ(table.Cell(7, 1), u"05:430000670,440014170,460000880"_qs);
  EXPECT_EQ(table.Cell(8, 1), u"05:410004110,460000010,46000001１"_qs);
  EXPECT_EQ(table.Cell(9, 1), u"05:M1,460000020"_qs);
  EXPECT_EQ(table.Cell(10, 1), u"05:T1,460000030"_qs);
}

TEST_F(Completion, ReceiptsNumberedAcrossFilesFindTheirRows) {
  Complete(u"1,RE,42405,甲,3450101,Ａ\r\n1,TK,1,一\r\n2,RE,42405,乙,3450101,Ｂ\r\n2,TK,1,二\r\n"
           "3,RE,42405,丙,3450101,Ｃ\r\n"_qs);
  ASSERT_EQ(table.RowCount(), 4);
  EXPECT_EQ(table.Cell(12, 1), u"一"_qs);
  EXPECT_EQ(table.Cell(12, 2), u"二"_qs);
  EXPECT_TRUE(table.Cell(12, 3).isEmpty());
  EXPECT_EQ(table.Cell(2, 3), u"丙"_qs);
}

TEST_F(Completion, BadDataStopsWithAMessageNamingTheReceipt) {
  struct Case {
    QString extract;
    QString receipt;
    QString what;
  } cases[] = {
      {u"1,RE,42405,甲,3450101,Ａ\r\n,TK,1,前\r\n"_qs, u"「」"_qs, u"整数ではありません"_qs},
      {u"x1,RE,42405,甲,3450101,Ａ\r\n"_qs, u"「x1」"_qs, u"整数ではありません"_qs},
      // Beyond the range of a whole number, also after a run of its own.
      {u"1,RE,42405,甲,3450101,Ａ\r\n2147483648,TK,1,後\r\n"_qs, u"「2147483648」"_qs,
       u"整数ではありません"_qs},
      {u"1,RE,42405,甲,3450101,Ａ\r\n1,TK,1\r\n"_qs, u"「1」"_qs, u"TK"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extract.toStdString());
    try {
      Complete(c.extract);
      ADD_FAILURE() << "completed";
    } catch (const tables::AppError& error) {
      EXPECT_TRUE(error.Message().contains(c.receipt)) << error.Message().toStdString();
      EXPECT_TRUE(error.Message().contains(c.what)) << error.Message().toStdString();
    }
  }
}

TEST_F(Completion, OddOrdersGiveTheTableOfThePlainRules) {
  const QString files[] = {
      // Receipt 2's lines before its RE line, and receipt 1 in two separate runs.
      u"1,RE,42405,甲,3450101,Ａ\r\n2,CZ,05,1,A100,,B1,,,,,,,,,\r\n1,TK,1,一\r\n"
      "2,RE,42405,乙,3450101,Ｂ\r\n2,TK,1,二\r\n1,CZ,06,1,A101,,,,,,,,,,,\r\n"_qs,
      // A duplicated receipt number: the first row takes the receipt.
      u"1,RE,42405,甲,3450101,Ａ\r\n1,CZ,05,1,A100,,,,,,,,,,,\r\n1,RE,42405,乙,3450101,Ｂ\r\n"_qs,
      u"01,RE,42405,甲,3450101,Ａ\r\n1,TK,1,一\r\n"_qs,
      // A receipt whose row comes later, then one whose row is known: both in file order.
      u"3,TK,1,先\r\n1,RE,42405,甲,3450101,Ａ\r\n1,TK,1,一\r\n3,RE,42405,丙,3450101,Ｃ\r\n"
      "3,TK,1,後\r\n"_qs,
      // Lines of no receipt row, and bad data after a receipt that waits for its row.
      u"7,TK,1,迷\r\n1,RE,42405,甲,3450101,Ａ\r\n1,TK,1\r\n"_qs,
      u"2,TK,1,先\r\nx,TK,1,後\r\n2,RE,42405,乙,3450101,Ｂ\r\n"_qs,
      // KI ordinals of other forms: padded, longer, signed, not ASCII.
      u"1,RE,42405,甲,3450101,Ａ\r\n1,CZ,05,1,A,,,,,,,,,,,\r\n1,CZ,06,1,A,,,,,,,,,,,\r\n"
      "1,KI,0002,K,,,,,,,,,,,,,,,,,,,\r\n1,KI,+1,K,,,,,,,,,,,,,,,,,,,\r\n"_qs,
      u"1,RE,42405,甲,3450101,Ａ\r\n1,CZ,05,1,A,,,,,,,,,,,\r\n1,KI,１,K,,,,,,,,,,,,,,,,,,,\r\n"_qs,
  };
  for (const QString& text : files) {
    SCOPED_TRACE(text.toStdString());
    CompleteAndCompare(text);
  }
}

// A month of many receipts; numbers from first on.
QString Month(int receipts, qint64 first = 1) {
  QString text;
  for (qint64 n = first; n < first + receipts; ++n) {
    const QString no = QString::number(n);
    text += no + u",RE,42405,患者"_qs + no + u",3450101,医療機関\r\n"_qs;
    text += no + u",CZ,0"_qs + QString::number(1 + n % 9) + u",1,A100,,B"_qs + no + u",,,,,,,,,\r\n"_qs;
    text += no + u",CZ,1"_qs + QString::number(n % 7) + u",2,A101,,,,,,,,,,,\r\n"_qs;
    if (n % 3) text += no + u",TK,1,摘要"_qs + no + u"\r\n"_qs;
    text += no + u",KI,1,K001,M1,,,,,,,,,,,,,,,,,,\r\n"_qs + no + u",KI,2,K001,,,,,,,,,,,,,,,,,,\r\n"_qs;
  }
  return text;
}

TEST_F(Completion, MonthsWithOddLinesGiveTheTableOfThePlainRules) {
  const QString month = Month(500);
  CompleteAndCompare(month);
  EXPECT_EQ(table.Cell(12, 500), u"摘要500"_qs);
  EXPECT_EQ(table.Cell(8, 499), u"05:K001|12:K001"_qs);

  // A receipt number of the first half met again; a stray CR; bad data at the end: every one
  // gives the table and message of the plain rules.
  const QString tail[] = {u"3,RE,42405,重複,3450101,Ｘ\r\n3,TK,1,後\r\n"_qs,
                          u"600,TK,1,行\r中\r\n"_qs, u"x,TK,1,後\r\n"_qs};
  for (const QString& extra : tail) {
    SCOPED_TRACE(extra.toStdString());
    CompleteAndCompare(month + extra);
  }
  // Every row is filled and every receipt before the bad line assembled.
  EXPECT_EQ(table.Cell(2, 500), u"患者500"_qs);
  EXPECT_EQ(table.Cell(12, 499), u"摘要499"_qs);
  try {
    Complete(month + u"x,TK,1,後\r\n"_qs);
    ADD_FAILURE() << "completed";
  } catch (const tables::AppError& error) {
    EXPECT_TRUE(error.Message().contains(u"「x」"_qs)) << error.Message().toStdString();
  }
  // In the middle: Ctrl+Z, which ends the file there, and stray CRs.
  const QString middle[] = {u"\x1A"_qs, u"\r"_qs, u"100,TK,1,\r前\r\n"_qs};
  for (const QString& extra : middle) {
    SCOPED_TRACE(extra.toStdString());
    CompleteAndCompare(Month(100) + extra + Month(400, 101));
  }
  EXPECT_EQ(table.Cell(12, 100), u"摘要100|前"_qs);
  // Numbers longer than eight digits, and numbers written with a sign or leading zeros: a
  // receipt goes to the first row whose text is its own number's text.
  const QString months[] = {
      Month(300, 1000000000),
      Month(150) + u"+151,RE,42405,符号,3450101,Ｘ\r\n+151,TK,1,符\r\n"
                   "0152,RE,42405,零,3450101,Ｘ\r\n152,TK,1,零\r\n"_qs + Month(150, 153),
      Month(150) + u"1234567890,RE,42405,長,3450101,Ｘ\r\n"_qs + Month(150, 151) +
          u"1234567890,RE,42405,長二,3450101,Ｘ\r\n1234567890,TK,1,長\r\n"_qs,
  };
  for (const QString& m : months) CompleteAndCompare(m);
  EXPECT_EQ(table.Cell(12, 151), u"長"_qs);
}

// A row per line whose second field is exactly "RE", whatever number of receipts is expected,
// and also when bad data stop the assembly.
TEST_F(Completion, ARowForEachLineWhoseSecondFieldIsRe) {
  const QByteArray lines[] = {
      "1,RE,a", "1,RE", "1,RE,", "12,RE ,x", "1,REX,a", "1,R,a", "1,RF", "1,re,a", "1,CZ,RE",
      "1,\"RE\",a", "1, RE,a", "1,,RE", "1,\tRE", "x,RE,a", ",RE,a", "1 ,RE", "1,RE\"x",
      QByteArray("1,RE\0x", 6), QByteArray("1,R\0E", 5), "1,\x82\xA0,RE", "",
      "\"1\",RE", "1,"};
  const QString path = folder.PathOf(u"count.dat"_qs);
  for (const QByteArray& line : lines) {
    folder.Write(u"count.dat"_qs, line + "\r\n" + line);
    const QStringList items = tables::SplitCommaText(tables::cp932::Decode(line));
    for (int expected : {0, 2, 5, 1000000000}) {
      table.Reset(0, 0, claims::kReceiptColumns, 1);
      table.SetRowCommaText(0, claims::ReceiptTableHeader());
      try {
        claims::BuildReceiptTable(path, table, expected, {});
      } catch (const tables::AppError&) {
      }
      EXPECT_EQ(table.RowCount(), items.value(1) == u"RE"_qs ? 3 : 1)
          << line.toStdString() << " " << expected;
      EXPECT_EQ(table.Row(0).join(u','), claims::ReceiptTableHeader());
    }
  }
  // The rows of a table completed before are replaced.
  table.SetRowCount(50);
  table.SetCell(0, 40, u"old"_qs);
  folder.Write(u"count.dat"_qs, "1,RE,a\r\n");
  claims::BuildReceiptTable(path, table, 1, {});
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.Row(1).first(2), (QStringList{u"1"_qs, u"a"_qs}));
}

// A field may end with the first byte of a double-byte character; the "|" that follows it in a
// day-group or summary list is a byte that could be its second: it stays a separator.
TEST_F(Completion, AFieldEndingInALoneLeadByteKeepsTheBarAfterIt) {
  const QByteArray extract =
      "1,RE,42405,x,3450101,y\r\n"
      "1,CZ,05,1,A,,B\x82,,,,,,,,,\r\n"
      "1,CZ,06,1,A,,C,,,,,,,,,\r\n"
      "1,TK,1,a\x82\r\n"
      "1,TK,1,b\r\n";
  CompleteAndCompare(extract);
  EXPECT_EQ(table.Cell(7, 1), u"05:B\uFFFD|06:C"_qs);
  EXPECT_EQ(table.Cell(12, 1), u"a\uFFFD|b"_qs);
}

TEST_F(Completion, AfterBadDataEveryRowIsStillFilled) {
  try {
    Complete(u"1,RE,42405,甲,3450101,Ａ\r\n1,TK,1,一\r\nx,TK,1,二\r\n2,RE,42405,乙,3450101,Ｂ\r\n"
             "2,TK,1,三\r\n"_qs);
    ADD_FAILURE() << "completed";
  } catch (const tables::AppError& error) {
    EXPECT_TRUE(error.Message().contains(u"「x」"_qs)) << error.Message().toStdString();
  }
  ASSERT_EQ(table.RowCount(), 3);
  // Receipt 1 was not assembled: reading the next line's number failed first.
  EXPECT_TRUE(table.Cell(12, 1).isEmpty());
  EXPECT_EQ(table.Cell(2, 2), u"乙"_qs);
  EXPECT_TRUE(table.Cell(12, 2).isEmpty());
}

TEST_F(Completion, AMonthOfOnlyHeadersHasNoReceipts) {
  Complete(QString());
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.Cell(0, 0), u"レセプト番号"_qs);
}

}  // namespace
