/*
 * Generates months of claims data into temporary folders, reads them back with small parsers of
 * its own and checks their layout and variety. SmallMonth fills the options, GenerateMonth writes
 * the files and returns an error text that is empty on success, and ReadMonth gathers the master
 * lines and the receipts with their records. The tests then count cases over the whole month,
 * mostly asking that a case occurs or stays within a proportion. The last two tests cover
 * repeatability for a seed and the checking of options.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <set>

#include "Generator.h"
#include "Options.h"
#include "support/TempFolder.h"
#include "tables/Cp932.h"

namespace {

using testing_support::TempProgramFolder;

// Splits a claims line as the reader does: at commas and at characters up to U+0020, empty
// fields kept. Claims fields carry no double quotes.
QStringList ClaimsFields(const QString& line) {
  // A comma followed by a space ends two fields: "a, b" gives a, an empty field and b. The piece
  // after the last separator is added even when empty, so there is at least one field and f[0]
  // exists for an empty line too.
  QStringList fields;
  QString field;
  for (QChar c : line) {
    if (c == u',' || c.unicode() <= 0x20) {
      fields << field;
      field.clear();
    } else {
      field += c;
    }
  }
  fields << field;
  return fields;
}

// Splits an m.csv line: commas outside double quotes end a field.
QStringList CsvFields(const QString& line) {
  // Quotes switch the state and are dropped from the value, so 7,"a,b", gives 7, then a,b, then an
  // empty field.
  QStringList fields;
  QString field;
  bool quoted = false;
  for (QChar c : line) {
    if (c == u'"')
      quoted = !quoted;
    else if (c == u',' && !quoted) {
      fields << field;
      field.clear();
    } else {
      field += c;
    }
  }
  fields << field;
  return fields;
}

// Decodes a whole file, checking the line ends and that every byte is code page 932.
QStringList Lines(const QByteArray& bytes) {
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "a line end other than CR LF";
  // Encoding turns a character the code page lacks into '?', so one in the file means lost text.
  // The byte 3F cannot be the second half of a double-byte character, since those begin at 40;
  // searching the raw bytes is therefore enough.
  EXPECT_FALSE(bytes.contains('?')) << "a character the code page lacks";
  const QString text = tables::cp932::Decode(bytes);
  EXPECT_FALSE(text.contains(QChar(0xFFFD)));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // Splitting leaves an empty piece after the final CR LF: a\r\nb\r\n gives a, b and an empty
  // string. Without this step each file would seem to end in an empty record.
  lines.removeLast();
  return lines;
}

// One RE record with what ReadMonth gathers from the records after it, up to the next RE.
// ReadMonth fills it by position, so a new or moved member needs the same change there.
struct Receipt {
  QStringList re;
  QSet<QString> days;
  QMap<int, QSet<QString>> receptionDays;  // CZ F4 to the days (F3) of its lines
  QList<std::pair<int, QString>> ki;       // KI F2, the reception, and F1, 算定日
  QStringList summaries;  // TK F2
  QStringList comments;   // TK and CO: type, F1 and F2, each as "type:code:text"
  QSet<QString> codes;    // every code of CZ and KI
  QSet<QString> kiCodes;  // the codes of KI
};

struct Month {
  QStringList master;     // m.csv lines
  QList<QStringList> yk;  // the YK record of each file, in file order
  QList<Receipt> receipts;
  // These start above the expected record lengths, so the first record of a type replaces the
  // value and later ones can only lower it.
  qsizetype minRe = 1000, minCz = 1000, minKi = 1000, minYk = 1000;
  QSet<qsizetype> czFields, kiFields;  // the lengths of the CZ and KI records
  QList<QStringList> cz;               // every CZ record
  int mostBasicAdditions = 0;          // of one KI record
  int fivePlusBasicAdditions = 0;      // KI records with five or more
};

// Reads the claims files in the order given and puts their receipts into one list, so the last
// receipt of the month is the last one of the last file. CZ, KI, TK and CO records go to the most
// recent RE, which must therefore come before them.
Month ReadMonth(const TempProgramFolder& folder, const QStringList& claimsFiles) {
  Month month;
  month.master = Lines(folder.Read(QStringLiteral("m.csv")));
  for (const QString& name : claimsFiles) {
    SCOPED_TRACE(name.toStdString());
    const QStringList lines = Lines(folder.Read(name));
    EXPECT_TRUE(lines.value(0).startsWith(u"YK,")) << "the file starts with its YK record";
    EXPECT_TRUE(lines.last().startsWith(u"GO,"));
    // Starts again for each file, because the GO record at the end counts only its own file's
    // receipts.
    int reInFile = 0;
    for (const QString& line : lines) {
      const QStringList f = ClaimsFields(line);
      const QString& type = f[0];
      if (type == u"YK") {
        month.yk << f;
        month.minYk = std::min(month.minYk, f.size());
      } else if (type == u"RE") {
        month.receipts.append(Receipt{f, {}, {}, {}, {}, {}, {}, {}});
        month.minRe = std::min(month.minRe, f.size());
        ++reInFile;
      } else if (type == u"CZ") {
        month.minCz = std::min(month.minCz, f.size());
        month.czFields.insert(f.size());
        month.cz << f;
        Receipt& r = month.receipts.last();
        // The day is kept as text, because a later test looks for days of different length in one
        // receipt.
        r.days.insert(f[3]);
        r.receptionDays[f[4].toInt()].insert(f[3]);
        // F9, F16 ... F43, F45 in the older layout; F55, F60 and F63 in today's.
        QList<int> positions = {9, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 55, 60, 63};
        // In the older layout's 48 fields F45 is one more code; in today's 71 it is a day count,
        // which must not be taken for a code. The short records lack F55, F60 and F63, and value()
        // gives an empty string for them.
        if (f.size() < 71) positions << 45;
        for (int i : positions)
          if (!f.value(i).isEmpty()) r.codes.insert(f[i]);
      } else if (type == u"KI") {
        month.minKi = std::min(month.minKi, f.size());
        month.kiFields.insert(f.size());
        Receipt& r = month.receipts.last();
        r.ki.append({f[2].toInt(), f[1]});
        // F4 basic fee, F8 ... F52 management, F56 F60 F64, F70, F74, ... basic-fee additions
        // (to F82 in the older layout, F106 in today's).
        QList<int> positions = {4, 56, 60, 64};
        for (int i = 8; i <= 52; i += 4) positions << i;
        // Indexes the fields directly, which needs at least 65 of them; both layouts have more, 88
        // and 114.
        for (int i : positions)
          if (!f[i].isEmpty()) r.kiCodes.insert(f[i]);
        int basicAdditions = 0;
        // An older record of 88 fields ends at F87, so value() gives an empty string from F90 on.
        // F86 still exists there and would be counted if it were filled.
        for (int i = 70; i <= 106; i += 4) {
          if (f.value(i).isEmpty()) continue;
          r.kiCodes.insert(f[i]);
          ++basicAdditions;
        }
        r.codes += r.kiCodes;
        month.mostBasicAdditions = std::max(month.mostBasicAdditions, basicAdditions);
        month.fivePlusBasicAdditions += basicAdditions >= 5;
      } else if (type == u"TK" || type == u"CO") {
        // The code and the text data (a half-width space in the text splits it further).
        EXPECT_GE(f.size(), 3) << line.toStdString();
        // Only TK counts as a summary; a receipt whose comments are all in CO keeps this list
        // empty. The text is kept up to its first half-width space, where ClaimsFields has split
        // it.
        if (type == u"TK") month.receipts.last().summaries << f.value(2);
        month.receipts.last().comments << type + u':' + f.value(1) + u':' + f.value(2);
      } else if (type == u"GO") {
        EXPECT_EQ(f.value(1).toInt(), reInFile) << "GO counts the receipts of its file";
      }
    }
  }
  return month;
}

// The fixed seed gives the same month on each run, so a check that some case occurs does not
// depend on luck. Tests change single options afterwards if they need another layout or folder.
gen_month::Options SmallMonth(const TempProgramFolder& folder, int receipts, int files) {
  gen_month::Options options;
  options.outDir = folder.Path();
  options.receipts = receipts;
  options.files = files;
  options.seed = 7;
  options.masterRows = 150;
  options.codesFile = true;
  return options;
}

TEST(GenMonth, ClaimsFilesHoldTheRecordsTheReaderNeeds) {
  TempProgramFolder folder;
  // 1501 does not divide by 3, so the files cannot all hold the same number of these receipts.
  const gen_month::Options options = SmallMonth(folder, 1501, 3);
  gen_month::GenerateResult result;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  const QStringList names = {QStringLiteral("RECEIPTY1.CYO"), QStringLiteral("RECEIPTY2.CYO"),
                             QStringLiteral("RECEIPTY3.CYO")};
  for (const QString& name : names) EXPECT_TRUE(folder.Exists(name));
  // The plain name belongs to a month of one file; several files are numbered from 1.
  EXPECT_FALSE(folder.Exists(QStringLiteral("RECEIPTY.CYO")));
  const Month month = ReadMonth(folder, names);

  ASSERT_EQ(month.yk.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(month.yk[i][1], i % 2 == 0 ? u"1" : u"2") << "payers alternate 社保, 国保";
    EXPECT_EQ(month.yk[i][5], u"さくら調剤薬局");
    EXPECT_EQ(month.yk[i][6], u"50610");
  }
  // 1501 receipts of dispensing and one of KI records alone.
  EXPECT_EQ(month.receipts.size(), 1502);
  EXPECT_GE(month.minYk, 7);
  EXPECT_GE(month.minRe, 13);
  EXPECT_GE(month.minCz, 46);
  EXPECT_GE(month.minKi, 83);

  int unequalDays = 0, western = 0, era = 0, halfWidthKana = 0, extensionKanji = 0;
  int kiOnly = 0, twoReceptionsADay = 0, fromTwo = 0;
  std::map<std::pair<QString, QString>, int> patients;
  const QString extension = QStringLiteral("髙﨑德濵桒栁瀨彅昻\uF9DC\uFA10\uFA12\uFA19\uFA1B");
  for (const Receipt& r : month.receipts) {
    // Days come from CZ records alone, so an empty set marks a receipt that has none.
    if (r.days.isEmpty()) {
      // KI records alone, each charged on a day.
      ++kiOnly;
      ASSERT_FALSE(r.ki.isEmpty());
      for (const auto& [reception, date] : r.ki) EXPECT_FALSE(date.isEmpty());
      // Compares addresses, not contents: this must be the very last element of the list.
      EXPECT_EQ(&r, &month.receipts.last()) << "at the end of the last file";
      continue;
    }
    // Receptions: one day each, numbered in day order from 1 (or from 2); now and then two
    // receptions share a day. A KI line is charged on the day of its reception.
    const QList<int> receptions = r.receptionDays.keys();
    fromTwo += receptions.first() == 2;
    EXPECT_EQ(receptions.last() - receptions.first() + 1, receptions.size());
    for (const QSet<QString>& days : r.receptionDays) EXPECT_EQ(days.size(), 1);
    // Since each reception has one day, more receptions than distinct days means that at least two
    // of them share a day.
    twoReceptionsADay += r.receptionDays.size() > r.days.size();
    for (const auto& [reception, date] : r.ki) {
      // Must stop the test on failure: for an unknown reception the lookup below would give an
      // empty set, whose begin() may not be read.
      ASSERT_TRUE(r.receptionDays.contains(reception)) << reception;
      EXPECT_EQ(date, *r.receptionDays[reception].begin());
    }
    QSet<qsizetype> lengths;
    // Days 9 and 19 give the lengths 1 and 2. Such receipts matter because, compared as text, 19
    // comes before 9.
    for (const QString& day : r.days) lengths.insert(day.size());
    unequalDays += lengths.size() > 1;
    EXPECT_EQ(r.re[3].left(3), u"506") << "dispensed in 令和6";
    const QString& name = r.re[4];
    EXPECT_EQ(name.count(QChar(0x3000)), 1) << "family and given name apart";
    halfWidthKana += name.contains(QRegularExpression(QStringLiteral("[\uFF61-\uFF9F]")));
    for (QChar c : name) extensionKanji += extension.contains(c);
    western += r.re[6].size() == 8;
    era += r.re[6].size() == 7;
    EXPECT_FALSE(r.re[12].isEmpty());
    // A patient is the name together with F6 of the RE record, so namesakes with different values
    // there stay apart.
    ++patients[{name, r.re[6]}];
  }
  EXPECT_GT(unequalDays, 0) << "days such as 9 and 19 in one receipt";
  EXPECT_EQ(kiOnly, 1);
  EXPECT_GT(twoReceptionsADay, 0);
  EXPECT_GT(fromTwo, 0);
  EXPECT_GT(western, 0);
  EXPECT_GT(era, western);
  EXPECT_GT(halfWidthKana, 0);
  EXPECT_GT(extensionKanji, 0);
  int twice = 0;
  for (const auto& [patient, count] : patients) twice += count > 1;
  EXPECT_GT(twice, 0) << "some patients have two receipts";
}

// Today's layout fills the fields a real month of it has; the older layout is written on
// request, with nothing beyond its last field.
TEST(GenMonth, WritesTodaysLayoutAndTheOlderOneOnRequest) {
  TempProgramFolder today, older;
  // The same options serve both runs; only the folder and the layout flag change in between.
  gen_month::Options options = SmallMonth(today, 1500, 1);
  gen_month::GenerateResult result;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  const Month month = ReadMonth(today, {QStringLiteral("RECEIPTY.CYO")});
  EXPECT_EQ(month.czFields, QSet<qsizetype>{71});
  EXPECT_EQ(month.kiFields, QSet<qsizetype>{114});

  // The master's codes by name.
  std::map<QString, QString> codeOf;
  for (const QString& line : month.master) {
    const QStringList f = CsvFields(line);
    // A name that occurs twice keeps the code of its last row.
    codeOf[f[4]] = f[2];
  }
  const QString managementFees[] = {codeOf[QStringLiteral("調剤管理料（内服薬）")],
                                    codeOf[QStringLiteral("調剤管理料（その他）")]};
  const QString support = codeOf[QStringLiteral("外来服薬支援料２")];
  // operator[] gives an empty code for a name the master lacks, and an empty code would match the
  // CZ lines whose F60 is empty.
  ASSERT_FALSE(managementFees[0].isEmpty());
  int oralLines = 0, oralWithManagement = 0, supportLines = 0, managementTimes = 0;
  for (const QStringList& f : month.cz) {
    // F5: the form of the prescription, 1 内服.
    if (f[5] == u"1") {
      ++oralLines;
      oralWithManagement += f[60] == managementFees[0];
    } else {
      EXPECT_NE(f[60], managementFees[0]);
    }
    // 外来服薬支援料２ with its day count in F45; F45 holds nothing else.
    if (!f[55].isEmpty()) {
      supportLines += f[55] == support;
      EXPECT_GT(f[45].toInt(), 0);
    } else {
      EXPECT_TRUE(f[45].isEmpty()) << f.join(u',').toStdString();
    }
    if (!f[63].isEmpty()) {
      ++managementTimes;
      EXPECT_FALSE(f[60].isEmpty()) << "a time addition of 調剤管理料 goes with it";
    }
  }
  EXPECT_GT(oralWithManagement * 10, oralLines * 8) << "調剤管理料 on most lines of 内服";
  EXPECT_GT(supportLines, 0);
  EXPECT_GT(managementTimes, 0);
  EXPECT_GT(month.fivePlusBasicAdditions, 0) << "some receipts with five or more";
  // The two codes may stand only in CZ, so this looks at kiCodes; the set codes mixes both kinds
  // of record.
  for (const Receipt& r : month.receipts) {
    EXPECT_FALSE(r.kiCodes.contains(managementFees[0])) << "調剤管理料 only in CZ";
    EXPECT_FALSE(r.kiCodes.contains(support)) << "外来服薬支援料２ only in CZ";
  }

  options.outDir = older.Path();
  options.olderLayout = true;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  const Month before = ReadMonth(older, {QStringLiteral("RECEIPTY.CYO")});
  EXPECT_EQ(before.czFields, QSet<qsizetype>{48});
  EXPECT_EQ(before.kiFields, QSet<qsizetype>{88});
  // The places F70, F74, F78 and F82 make four. The exact value shows that some record fills them
  // all and that none has a fifth in F86.
  EXPECT_EQ(before.mostBasicAdditions, 4);
  int f45Codes = 0;
  // A code has nine digits, so the length tells it from a day count.
  for (const QStringList& f : before.cz) f45Codes += f[45].size() == 9;
  EXPECT_GT(f45Codes, 0) << "the older layout's F45 holds addition codes";
}

TEST(GenMonth, MasterNamesTheCodesOfTheClaimsSaveAFew) {
  TempProgramFolder folder;
  const gen_month::Options options = SmallMonth(folder, 1500, 2);
  gen_month::GenerateResult result;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  const Month month =
      ReadMonth(folder, {QStringLiteral("RECEIPTY1.CYO"), QStringLiteral("RECEIPTY2.CYO")});

  // The row count matches exactly because the master has no header line, so master[0] below is a
  // real row.
  ASSERT_EQ(month.master.size(), options.masterRows);
  QSet<QString> masterCodes;
  std::map<QString, int> kana;
  for (const QString& line : month.master) {
    const QStringList f = CsvFields(line);
    // Stops the test before the fields are indexed. A quote out of place would join or split
    // fields and change the number.
    ASSERT_EQ(f.size(), 65) << line.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^4\\d{8}$")).match(f[2]).hasMatch());
    EXPECT_FALSE(f[4].isEmpty());
    EXPECT_FALSE(f[6].isEmpty());
    EXPECT_FALSE(f[11].isEmpty());
    masterCodes.insert(f[2]);
    ++kana[f[6]];
  }
  EXPECT_EQ(masterCodes.size(), options.masterRows) << "codes are unique";
  int shared = 0, comma = 0;
  for (const auto& [name, count] : kana) {
    shared += count > 1;
    comma += name.contains(u',');
  }
  EXPECT_GT(shared, 0) << "rows that share a kana name";
  EXPECT_GT(comma, 0) << "kana names with a comma inside the quotes";
  // Looks at the raw line, since CsvFields drops the quotes and could not show that they were
  // written.
  EXPECT_TRUE(month.master[0].contains(QStringLiteral(",\"")));

  int known = 0, unknown = 0;
  for (const Receipt& r : month.receipts)
    for (const QString& code : r.codes) {
      EXPECT_EQ(code.size(), 9);
      (masterCodes.contains(code) ? known : unknown) += 1;
    }
  EXPECT_GT(unknown, 0);
  // With 100 unknown codes there must be more than 5000 known ones, which keeps the unknown below
  // a fiftieth of the known.
  EXPECT_LT(unknown * 50, known) << "only a few codes are missing from the master";
}

TEST(GenMonth, EveryCheckedAdditionHasJustifiedMissingAndEmptySummaries) {
  TempProgramFolder folder;
  // With only 60 receipts, each code in codes.txt must still meet all three cases counted below.
  const gen_month::Options options = SmallMonth(folder, 60, 1);
  gen_month::GenerateResult result;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  const Month month = ReadMonth(folder, {QStringLiteral("RECEIPTY.CYO")});

  const QStringList codes = Lines(folder.Read(QStringLiteral("codes.txt")));
  ASSERT_GE(codes.size(), 5);
  QSet<QString> masterCodes;
  for (const QString& line : month.master) masterCodes.insert(CsvFields(line)[2]);
  for (const QString& line : codes) {
    SCOPED_TRACE(line.toStdString());
    // A line is the code and its keyword with a slash between them.
    const QStringList parts = line.split(u'/');
    ASSERT_EQ(parts.size(), 2);
    const QString& code = parts[0];
    const QString& keyword = parts[1];
    EXPECT_TRUE(masterCodes.contains(code));
    // Sorts the receipts that carry the code three ways: a TK text with the keyword, TK texts
    // without it, or no TK record. One matching text is enough for the first.
    int with = 0, without = 0, none = 0;
    for (const Receipt& r : month.receipts) {
      if (!r.codes.contains(code)) continue;
      if (r.summaries.isEmpty())
        ++none;
      else if (std::any_of(r.summaries.begin(), r.summaries.end(),
                           [&](const QString& s) { return s.contains(keyword); }))
        ++with;
      else
        ++without;
    }
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0);
    EXPECT_GT(none, 0);
  }
}

// The claims record comments by code as today's claims software does, now and then leaving a
// required one out; the comment files name them in the published form.
TEST(GenMonth, CommentsAreRecordedByCodeSomeMissing) {
  TempProgramFolder folder;
  const gen_month::Options options = SmallMonth(folder, 3000, 1);
  gen_month::GenerateResult result;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  const Month month = ReadMonth(folder, {QStringLiteral("RECEIPTY.CYO")});
  for (const QString& name : {QStringLiteral("c_sample.csv"), QStringLiteral("ck_sample.csv")})
    for (const QString& line : Lines(folder.Read(name)))
      EXPECT_EQ(CsvFields(line).size(), 30) << line.toStdString();

  QString outOfHours;
  for (const QString& line : month.master)
    if (CsvFields(line)[4] == u"時間外加算") outOfHours = CsvFields(line)[2];
  // Also proves that the row was found, since an absent name would leave the string empty.
  ASSERT_EQ(outOfHours.size(), 9);
  const QRegularExpression code(QStringLiteral("^8\\d{8}$"));
  const QRegularExpression fullWidthDate(QStringLiteral("^[\uFF10-\uFF19]{7}$"));
  int withDate = 0, withoutDate = 0, inCo = 0, freeText = 0;
  for (const Receipt& r : month.receipts) {
    for (const QString& comment : r.comments) {
      // The parts are the type, the code and the text. A colon inside the text would only add
      // parts after these, so the first two stay right.
      const QStringList parts = comment.split(u':');
      EXPECT_TRUE(code.match(parts[1]).hasMatch()) << comment.toStdString();
      if (parts[1].startsWith(u"8501")) {
        EXPECT_TRUE(fullWidthDate.match(parts[2]).hasMatch()) << comment.toStdString();
      }
      inCo += parts[0] == u"CO" && parts[1].startsWith(u"82010");
      freeText += parts[1] == u"810000001";
    }
    // Receipts without comments are passed over, so withoutDate counts those that record something
    // but not this date.
    if (!r.codes.contains(outOfHours) || r.comments.isEmpty()) continue;
    const bool date = std::any_of(r.comments.begin(), r.comments.end(), [](const QString& c) {
      return c.startsWith(u"TK:850100366:");
    });
    (date ? withDate : withoutDate) += 1;
  }
  // With 10 receipts lacking the date, at least 51 must have it.
  EXPECT_GT(withDate, 5 * withoutDate) << "most carry the date";
  EXPECT_GT(withoutDate, 0) << "some leave it out";
  EXPECT_GT(inCo, 0) << "a reason in CO instead of TK";
  EXPECT_GT(freeText, 1000);
}

TEST(GenMonth, SameSeedSameBytes) {
  TempProgramFolder first, second, other;
  gen_month::GenerateResult result;
  gen_month::Options options = SmallMonth(first, 400, 2);
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  options.outDir = second.Path();
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  // The third run differs only in its seed, which shows that the seed really reaches the data and
  // the first two runs are not equal for some other reason.
  options.outDir = other.Path();
  options.seed = 8;
  ASSERT_EQ(gen_month::GenerateMonth(options, result), QString());
  for (const QString& name :
       {QStringLiteral("m.csv"), QStringLiteral("RECEIPTY1.CYO"), QStringLiteral("RECEIPTY2.CYO"),
        QStringLiteral("codes.txt"), QStringLiteral("c_sample.csv"), QStringLiteral("ck_sample.csv")}) {
    const QByteArray bytes = first.Read(name);
    // Two empty files would compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    EXPECT_EQ(bytes, second.Read(name)) << name.toStdString();
  }
  EXPECT_NE(first.Read(QStringLiteral("RECEIPTY1.CYO")),
            other.Read(QStringLiteral("RECEIPTY1.CYO")));
}

TEST(GenMonth, OptionsAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* line;
    bool valid;
  };
  // The refused lines cover a missing required option, a value out of range, a malformed month, an
  // option without its value and an unknown one. 50613 names a thirteenth month and 5061 has one
  // digit too few. A comma in the pharmacy name would split the field that holds it in the YK
  // record.
  const Case cases[] = {
      {"--out D --receipts 10", true},
      {"--out D --receipts 10 --files 1 --seed 4294967295 --month 43104 --codes-file", true},
      {"--out D --receipts 10 --older-layout", true},
      {"--receipts 10", false},
      {"--out D", false},
      {"--out D --receipts -1", false},
      {"--out D --receipts 10 --files 0", false},
      {"--out D --receipts 10 --month 50613", false},
      {"--out D --receipts 10 --month 60610", false},
      {"--out D --receipts 10 --month 5061", false},
      {"--out D --receipts 10 --master-rows 3", false},
      {"--out D --receipts 10 --pharmacy A,B", false},
      {"--out D --receipts 10 --seed", false},
      {"--out D --receipts 10 --color red", false},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, so a value parsed earlier cannot make up for a missing one.
    gen_month::Options options;
    const QStringList arguments = QString::fromUtf8(c.line).split(u' ');
    const QString error = gen_month::ParseArguments(arguments, options);
    EXPECT_EQ(error.isEmpty(), c.valid) << c.line << " -> " << error.toStdString();
  }
  gen_month::Options options;
  ASSERT_EQ(gen_month::ParseArguments(
                {QStringLiteral("--out"), QStringLiteral("D"), QStringLiteral("--receipts"),
                 QStringLiteral("5"), QStringLiteral("--pharmacy"), QStringLiteral("髙﨑薬局")},
                options),
            QString());
  EXPECT_EQ(options.pharmacy, u"髙﨑薬局");
  // Neither this nor masterRows was on the command line, so both checks show the defaults.
  EXPECT_EQ(options.files, 2);
  EXPECT_EQ(options.masterRows, 400);

  TempProgramFolder folder;
  gen_month::Options bad = SmallMonth(folder, 10, 1);
  // Set directly, past ParseArguments, so GenerateMonth has to refuse the month itself and do so
  // before it creates m.csv.
  bad.month = QStringLiteral("5xx10");
  gen_month::GenerateResult result;
  EXPECT_FALSE(gen_month::GenerateMonth(bad, result).isEmpty());
  EXPECT_FALSE(folder.Exists(QStringLiteral("m.csv")));
}

}  // namespace
