/*
 * Builds a receipt table from an extract file in slow, direct steps and answers queries over the
 * finished table. Complete writes the heading and the first five cells of each receipt row, then
 * hands runs of lines with the same receipt number to AssembleReceipt, which fills columns 5 to
 * 13. The queries read those columns back, mostly through AdditionText and SummaryText, so they
 * need a completed table, and they start at row 1 because row 0 is the heading. TableRows stands
 * apart and turns raw file bytes into rows. Nothing is kept between calls except what the caller's
 * table holds.
 */
#include "PlainRules.h"

#include <QMap>
#include <algorithm>

#include "store/GroupDict.h"
#include "store/TextHelpers.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

namespace oracle {

namespace {

// The longest text, in UTF-16 units, that AssembleReceipt stores in one cell; anything beyond it
// is cut off.
constexpr int kMaxCell = 999999;

QStringList ReadLines(const QString& path) {
  tables::TextReader reader(path);
  QStringList lines;
  while (!reader.AtEnd()) lines.append(reader.ReadLine());
  return lines;
}

// A whole number: an optional sign, then decimal digits, within the range of an int.
bool WholeNumber(const QString& text, qint64& value) {
  qsizetype i = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
  // Refuses both an empty text and a lone sign, as neither leaves a digit to read.
  if (i == text.size()) return false;
  qint64 magnitude = 0;
  for (qsizetype k = i; k < text.size(); ++k) {
    if (text[k] < u'0' || text[k] > u'9') return false;
    // The cap at 2^40 keeps a long run of digits from overflowing, yet lies far enough outside the
    // int range that the last check still refuses the number.
    magnitude = std::min<qint64>(magnitude * 10 + (text[k].unicode() - u'0'), 1LL << 40);
  }
  // The value is set before the range check, so callers may use it only when the result is true.
  value = text.startsWith(u'-') ? -magnitude : magnitude;
  return value >= -2147483648LL && value <= 2147483647LL;
}

QString ReceiptError(const QString& receiptNo, const QString& what) {
  return QStringLiteral("レセプト番号「%1」: %2\n読込み完了を中止しました。").arg(receiptNo, what);
}

// The grouping dictionary's sections as a day-group list: "day:codes" joined with "|".
QString GroupList(const store::GroupDict& dict, const QStringList& sections,
                  const QStringList& days) {
  // The two lists run in parallel, so days needs at least as many items as sections. Each entry
  // starts with a bar and the final mid(1) drops the first one: days 05 and 12 give
  // "05:...|12:...", and no sections give an empty text.
  QString list;
  for (qsizetype i = 0; i < sections.size(); ++i)
    list += u'|' + days[i] + u':' + tables::JoinCommaText(dict.Keys(sections[i]));
  return list.mid(1);
}

// A value of today's fields, and F45, counts only when it has the nine characters of a code.
bool IsCode(const QString& value) { return value.size() == 9; }

// A comment code: nine ASCII digits, the first an 8.
bool IsCommentCode(const QString& text) {
  // The length test comes first, so that text[0] is never read from an empty text.
  if (text.size() != 9 || text[0] != u'8') return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The lines must be those of one receipt and not empty, since the first one supplies the number.
// Results gather in cells and reach the table only at the end, so an exception on the way leaves
// columns 5 to 13 of this row untouched.
void AssembleReceipt(const std::vector<QStringList>& lines, tables::StringTable& table,
                     const claims::CommentTexts& texts) {
  const QString receiptNo = lines.front().value(0);
  const int row = table.FindInColumn(0, receiptNo);
  auto kind = [](const QStringList& items) { return items.value(1); };
  QString cells[9];
  // Entry i stands for table column 5 + i. Columns 5, 6, 12 and 13 are written even when empty;
  // columns 7 to 11 are written only once something has been gathered for them.
  bool written[9] = {true, true, false, false, false, false, false, true, true};

  // Column 6 and the CZ days: per CZ line, F9 (position 4), then F60 (17) when it counts.
  store::GroupDict dict;
  for (const QStringList& items : lines) {
    if (kind(items) != u"CZ") continue;
    dict.Write(items.value(2), items.value(4), {});
    if (IsCode(items.value(17))) dict.Write(items.value(2), items.value(17), {});
  }
  // This list is kept after the dictionary is cleared: kiDay picks days from it by position, so it
  // must be sorted before the KI lines are read, and column 5 starts from it.
  QStringList czDays = dict.Sections();
  tables::SortList(czDays);
  cells[1] = GroupList(dict, czDays, czDays);

  // Column 7, days in order of first writing: per CZ line, F45 (position 5) when it counts,
  // F16 ... F43 (6 to 15) when not empty, then F55 (16), F63 (18) and F48 (19) when they count.
  dict.Clear();
  for (const QStringList& items : lines) {
    if (kind(items) != u"CZ") continue;
    // Direct indexing is in bounds here and below, because value() gives an empty text past the
    // end; a passing test proves that the position, and so position 2 as well, exists.
    if (IsCode(items.value(5))) dict.Write(items[2], items[5], {});
    for (qsizetype p = 6; p <= 15; ++p)
      if (!items.value(p).isEmpty()) dict.Write(items[2], items[p], {});
    for (qsizetype p : {16, 18, 19})
      if (IsCode(items.value(p))) dict.Write(items[2], items[p], {});
  }
  if (dict.SectionCount() > 0) {
    cells[2] = GroupList(dict, dict.Sections(), dict.Sections());
    written[2] = true;
  }

  // The day of a KI line: the day of the first CZ line whose reception (position 3) is its
  // reception (position 2) as whole numbers; else its 算定日 (position 32) when not blank; else
  // the n-th CZ day for a reception n within them; else 受付 and the reception.
  auto kiDay = [&](const QStringList& items) -> QString {
    // For example, reception "2" matches a CZ line holding "02". With no match and a blank
    // position 32 it takes the second sorted CZ day, and if there is only one CZ day the result is
    // 受付2. A reception that is no whole number skips both number steps.
    const QString reception = items.value(2);
    qint64 n = 0;
    const bool whole = WholeNumber(reception, n);
    for (const QStringList& cz : lines) {
      qint64 czReception = 0;
      if (whole && kind(cz) == u"CZ" && WholeNumber(cz.value(3), czReception) &&
          czReception == n)
        return cz.value(2);
    }
    if (!store::IsBlank(items.value(32))) return items.value(32);
    if (whole && n >= 1 && n <= czDays.size()) return czDays[n - 1];
    return QStringLiteral("受付") + reception;
  };

  // Column 5: the CZ days and the KI days, each once, sorted.
  dict.Clear();
  // Only the section names matter here; the key x merely gives each day something to be written
  // with.
  for (const QString& day : czDays) dict.Write(day, QStringLiteral("x"), {});
  for (const QStringList& items : lines)
    if (kind(items) == u"KI") dict.Write(kiDay(items), QStringLiteral("x"), {});
  QStringList days = dict.Sections();
  tables::SortList(days);
  cells[0] = tables::JoinCommaText(days);

  // Columns 8 to 11: the KI codes under their days; from today's layout F111, F112, F113
  // (positions 29, 30, 31) and basic-fee addition slots 5 to 10 (23 to 28) when they count.
  const int ranges[4][4] = {{3, 3, 29, 29}, {4, 15, 30, 30}, {16, 18, 31, 31}, {19, 22, 23, 28}};
  for (int column = 0; column < 4; ++column) {
    dict.Clear();
    for (const QStringList& items : lines) {
      if (kind(items) != u"KI") continue;
      const QString day = kiDay(items);
      for (int p = ranges[column][0]; p <= ranges[column][1]; ++p)
        if (!items.value(p).isEmpty()) dict.Write(day, items[p], {});
      for (int p = ranges[column][2]; p <= ranges[column][3]; ++p)
        if (IsCode(items.value(p))) dict.Write(day, items[p], {});
    }
    if (dict.SectionCount() == 0) continue;
    QStringList sections = dict.Sections();
    tables::SortList(sections);
    cells[3 + column] = GroupList(dict, sections, sections);
    written[3 + column] = true;
  }

  // Columns 12 and 13: every TK and CO comment in line order, a known code's master text
  // before its text data; the codes each once.
  QStringList summaries;
  QStringList codes;
  for (const QStringList& items : lines) {
    // TK and CO are recognised in either letter case, whereas CZ, KI and RE must match exactly.
    const bool tk = kind(items).compare(u"TK", Qt::CaseInsensitive) == 0;
    const bool co = kind(items).compare(u"CO", Qt::CaseInsensitive) == 0;
    if (!tk && !co) continue;
    // A short CO line still adds an empty entry, so the summary keeps one entry per comment line;
    // a short TK line ends the whole completion.
    if (items.size() < 4) {
      if (tk)
        throw tables::AppError(
            ReceiptError(receiptNo, QStringLiteral("TKレコードの項目が足りません。")));
      summaries.append(QString());
      continue;
    }
    const QString code = items[2];
    QString text = items[3];
    // With master text A and data text B the entry becomes AB. Code 810000001 is listed among the
    // codes but keeps its data text alone. Text under anything that is not a comment code is kept
    // too, without listing the code. The Latin-1 key loses nothing, as the code is ASCII digits by
    // now.
    if (IsCommentCode(code)) {
      if (!codes.contains(code)) codes.append(code);
      const QByteArray key = code.toLatin1();
      if (code != u"810000001" && texts.contains(key)) text = texts.value(key) + text;
    }
    summaries.append(text);
  }
  cells[7] = summaries.join(u'|');
  cells[8] = codes.join(u',');

  // Tested this late, so a short TK line raises its error even for a receipt that has no row in
  // the table.
  if (row < 0) return;
  for (int i = 0; i < 9; ++i)
    if (written[i]) table.SetCell(5 + i, row, cells[i].left(kMaxCell));
}

}  // namespace

std::vector<QStringList> TableRows(QByteArray content) {
  // The cut comes before the split, so bytes after the mark can't add rows, and a file that starts
  // with it counts as empty.
  const qsizetype sub = content.indexOf('\x1A');
  if (sub >= 0) content.truncate(sub);
  QList<QByteArray> lines = content.split('\n');
  // Splitting leaves an empty piece after a final LF, and a single empty piece for empty content.
  // Neither is a line, so it goes; a last line without LF stays.
  if (content.endsWith('\n') || content.isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return {QStringList{QString()}};
  std::vector<QStringList> rows;
  QStringList header = tables::SplitCommaText(tables::cp932::Decode(lines[0].replace("\r", "")));
  const qsizetype cols = std::max<qsizetype>(1, header.size());
  // Runs before the resize, so a cell added only to reach one column stays empty instead of
  // becoming a space.
  for (QString& item : header)
    if (item.isEmpty()) item = QStringLiteral(" ");
  header.resize(cols);
  rows.push_back(header);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QStringList fields;
    tables::SplitCsvFields(tables::cp932::Decode(lines[i].replace("\r", "")), fields, cols);
    // Pads short rows and cuts long ones, which gives every row the heading's width.
    fields.resize(cols);
    rows.push_back(fields);
  }
  return rows;
}

void Complete(const QString& extractPath, tables::StringTable& table,
              const claims::CommentTexts& texts) {
  std::vector<QStringList> lines;
  for (const QString& line : ReadLines(extractPath)) lines.push_back(tables::SplitCommaText(line));
  const auto isReceipt = [](const QStringList& items) { return items.value(1) == u"RE"; };
  // Counted ahead because the table gets its full size before any row is filled.
  const int count = int(std::count_if(lines.begin(), lines.end(), isReceipt));
  table.Reset(0, 0, 14, count + 1);
  table.SetRowCommaText(
      0, QStringLiteral("レセプト番号,調剤年月,患者名,生年月日,医療機関,調剤日,調剤料,"
                        "調剤料加算,調剤基本料,薬学管理料,摘要薬学管理料,調剤基本料加算,"
                        "レセ摘要,コメントコード"));
  int row = 0;
  // All RE rows are filled before any receipt is assembled, since AssembleReceipt finds its row by
  // the number in column 0.
  for (const QStringList& items : lines) {
    if (!isReceipt(items)) continue;
    ++row;
    int col = 0;
    // Position 1 holds the record kind and is left out, so position 2 goes to column 1 and
    // position 5 to column 4.
    for (int position : {0, 2, 3, 4, 5}) table.SetCell(col++, row, items.value(position));
  }
  std::vector<QStringList> scratch;
  qint64 gathered = 0;
  for (const QStringList& items : lines) {
    qint64 number = 0;
    // An empty line fails here too. The exception leaves before the group in scratch is assembled,
    // so the receipt just gathered gets no assembled cells.
    if (!WholeNumber(items.value(0), number))
      throw tables::AppError(
          ReceiptError(items.value(0), QStringLiteral("レセプト番号が整数ではありません。")));
    // Only neighbouring lines form a group: numbers 1, 1, 2, 1 make three groups. Comparison is by
    // value, so 01 and 1 belong together.
    if (!scratch.empty() && number != gathered) {
      AssembleReceipt(scratch, table, texts);
      scratch.clear();
    }
    gathered = number;
    scratch.push_back(items);
  }
  // No change of number follows the last receipt, so it is assembled here.
  if (!scratch.empty()) AssembleReceipt(scratch, table, texts);
}

QString AdditionText(const tables::StringTable& receipts, int row) {
  QStringList cells;
  for (int col = 6; col <= 11; ++col) cells.append(receipts.Cell(col, row).toString());
  return cells.join(u'/');
}

QString SummaryText(const tables::StringTable& receipts, int row) {
  return store::RemoveSpaces(receipts.Cell(12, row));
}

namespace {

// QString::contains accepts an empty part everywhere; here it matches nothing, so an empty code or
// search text never selects a row.
bool Contains(const QString& text, const QString& part) {
  return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

void AddOnce(std::vector<int>& result, int row) {
  if (std::find(result.begin(), result.end(), row) == result.end()) result.push_back(row);
}

}  // namespace

std::vector<int> ExtractByAddition(const tables::StringTable& receipts, const QStringList& codes) {
  std::vector<int> result;
  for (int row = 1; row < receipts.RowCount(); ++row) {
    const QString additions = AdditionText(receipts, row);
    for (const QString& code : codes)
      if (Contains(additions, code)) AddOnce(result, row);
  }
  return result;
}

std::vector<int> CheckSummaries(const tables::StringTable& receipts, const QStringList& codes,
                                const QString& keywordList) {
  store::GroupDict keywords;
  // An entry is a nine-character code, one separator and the keyword: 450000870/嚥下 is stored as 嚥下
  // under 450000870.
  if (!store::RemoveSpaces(keywordList).isEmpty())
    for (const QString& entry : tables::SplitCommaText(keywordList))
      keywords.Write(entry.left(9), QStringLiteral("KW"), entry.mid(10, 9999));
  std::vector<int> result;
  for (int row = 1; row < receipts.RowCount(); ++row) {
    const QString additions = AdditionText(receipts, row);
    const QString summary = SummaryText(receipts, row);
    for (const QString& code : codes) {
      if (!Contains(additions, code)) continue;
      if (std::find(result.begin(), result.end(), row) != result.end()) continue;
      const QString keyword = keywords.Read(code, QStringLiteral("KW"));
      // A code with a keyword is satisfied only by a summary containing that keyword; a code
      // without one is satisfied by any summary that is not empty. One unsatisfied code is enough
      // to list the row.
      if (!keyword.isEmpty() && Contains(summary, keyword)) continue;
      if (keyword.isEmpty() && !summary.isEmpty()) continue;
      result.push_back(row);
    }
  }
  return result;
}

int DispensingMonth(const QString& text) {
  const QString t = store::RemoveSpaces(text);
  bool digits = !t.isEmpty();
  // isDigit alone would also accept full-width digits, hence the ASCII bound.
  for (QChar c : t) digits = digits && c.isDigit() && c.unicode() < 128;
  if (!digits) return -1;
  int year = -1;
  int month = -1;
  if (t.size() == 6) {
    year = t.left(4).toInt();
    month = t.mid(4).toInt();
  } else if (t.size() == 5 && (t[0] == u'5' || t[0] == u'4')) {
    // The first digit picks the base year: 50605 gives 2018 + 6 and month 5, so 202405, and 43104
    // gives 1988 + 31 and month 4, so 201904.
    year = (t[0] == u'5' ? 2018 : 1988) + t.mid(1, 2).toInt();
    month = t.mid(3).toInt();
  }
  return year >= 0 && month >= 1 && month <= 12 ? year * 100 + month : -1;
}

std::vector<int> CheckRequiredComments(const tables::StringTable& receipts,
                                       const tables::StringTable& relations) {
  // Columns of the kept relation lines.
  enum { kItem, kBranch, kAct, kActName, kCode, kText, kFrom, kUntil, kCondition, kNotClaimed };
  std::vector<int> result;
  for (int row = 1; row < receipts.RowCount(); ++row) {
    const int month = DispensingMonth(receipts.Cell(1, row).toString());
    const QStringList codes = tables::SplitCommaText(receipts.Cell(13, row));
    const QString additions = AdditionText(receipts, row);
    // A group enters as false when its first applicable line lacks a matching code and turns true
    // for good once any of its lines matches.
    QMap<QString, bool> satisfied;  // per act, item and branch
    for (int line = 1; line < relations.RowCount(); ++line) {
      auto cell = [&](int col) { return relations.Cell(col, line).toString(); };
      if (cell(kNotClaimed) != u"0" || cell(kCondition) != u"01") continue;
      // The first six digits are compared as year and month, both ends included: 20240601 becomes
      // 202406, so all of June 2024 counts.
      const int from = cell(kFrom).left(6).toInt();
      const int until = cell(kUntil).left(6).toInt();
      // An unreadable month skips every relation line, so such a receipt is never listed.
      if (month < 0 || month < from || month > until) continue;
      if (!Contains(additions, cell(kAct))) continue;
      const QString key = cell(kAct) + u'|' + cell(kItem) + u'|' + cell(kBranch);
      satisfied[key] = satisfied.value(key, false) || codes.contains(cell(kCode));
    }
    // A receipt without applicable groups has an empty map and passes; the break keeps a receipt
    // with several open groups from being listed twice.
    for (bool ok : satisfied)
      if (!ok) {
        result.push_back(row);
        break;
      }
  }
  return result;
}

std::vector<int> SearchSummaries(const tables::StringTable& receipts, const QString& searchText) {
  // Spaces are removed on both sides, so spacing differences don't prevent a match; a search of
  // spaces only becomes empty and finds nothing.
  const QString search = store::RemoveSpaces(searchText);
  std::vector<int> result;
  for (int row = 1; row < receipts.RowCount(); ++row)
    if (Contains(SummaryText(receipts, row), search)) result.push_back(row);
  return result;
}

}  // namespace oracle
