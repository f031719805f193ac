// Completion and the queries over an extract file: no crash, no hang, and
//  - the receipt count and the table built in one pass are those of the plain rules (count,
//    fill, then group and assemble, comments shown with a small comment master's texts), and
//    so is the message of bad data;
//  - the three queries over the table, with codes, keywords and a search text taken from the
//    table itself, list the rows the plain queries list.
#include "FuzzSupport.h"
#include "PlainRules.h"
#include "QueryRows.h"
#include "checks/CommentRules.h"
#include "checks/Queries.h"
#include "claims/Assembly.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
#include "tables/StringTable.h"

namespace {

struct Built {
  tables::StringTable table;
  QString error;
};

void ExpectSameTables(const Built& got, const Built& expected) {
  fuzz::ExpectEqual("message", got.error, expected.error);
  fuzz::ExpectEqual("rows", got.table.RowCount(), expected.table.RowCount());
  fuzz::ExpectEqual("columns", got.table.ColCount(), expected.table.ColCount());
  for (int r = 0; r < expected.table.RowCount(); ++r)
    fuzz::ExpectEqual("row", got.table.Row(r), expected.table.Row(r));
}

QString Show(const std::vector<int>& rows) {
  QStringList texts;
  for (int row : rows) texts << QString::number(row);
  return texts.join(u',');
}

bool IsSeparator(QChar c) { return c == u':' || c == u',' || c == u'|' || c == u'/'; }

// Codes to tick: runs of the first rows' code cells, a piece that spans separators, a piece of
// a code, and the empty code.
QStringList CodesOf(const tables::StringTable& table) {
  QStringList codes;
  for (int row = 1; row < std::min(table.RowCount(), 4); ++row) {
    for (int col = 6; col <= 11 && codes.size() < 6; ++col) {
      const QString cell = table.Cell(col, row).toString();
      QString run;
      for (const QChar c : QString(cell + u'/')) {
        if (!IsSeparator(c)) {
          run += c;
        } else if (!run.isEmpty()) {
          if (!codes.contains(run)) codes << run;
          run.clear();
        }
      }
      if (cell.size() > 4) codes << cell.mid(1, 4);
    }
  }
  if (!codes.isEmpty()) codes << codes.front().left(2);
  codes << QString();
  return codes;
}

void CheckQueries(const tables::StringTable& table) {
  const QStringList codes = CodesOf(table);
  const QString summary = oracle::SummaryText(table, std::min(1, table.RowCount() - 1));
  // Keywords for the first two codes: a piece of a summary, and a text no summary holds.
  QStringList pairs;
  if (codes.size() > 1) pairs << codes[0] + u'/' + summary.left(2);
  if (codes.size() > 2) pairs << codes[1] + QStringLiteral("/無い");
  const QString keywordList = tables::JoinCommaText(pairs);
  fuzz::ExpectEqual("extraction", Show(query_rows::ExtractByAddition(table, codes)),
                    Show(oracle::ExtractByAddition(table, codes)));
  fuzz::ExpectEqual("summary check", Show(query_rows::CheckSummaries(table, codes, keywordList)),
                    Show(oracle::CheckSummaries(table, codes, keywordList)));
  for (const QString& search : {summary.mid(1, 3), QString(summary.right(2) + u' ')})
    fuzz::ExpectEqual("text search", Show(query_rows::SearchSummaries(table, search)),
                      Show(oracle::SearchSummaries(table, search)));

  // Relation lines for acts of the table (and a piece of one), with the comment codes of its
  // first receipts and one no receipt holds: alternatives, two branches, conditions 01 and 00,
  // a line abolished in 2024-09 and one recorded when the act was not claimed.
  QStringList comments = {QStringLiteral("820101031")};
  for (int row = 1; row < std::min(table.RowCount(), 3); ++row)
    comments += tables::SplitCommaText(table.Cell(13, row));
  tables::StringTable relations;
  relations.Reset(0, 0, 10, 1);
  int line = 0;
  for (qsizetype a = 0; a < codes.size() && a < 4; ++a) {
    for (qsizetype c = 0; c < comments.size() && c < 4; ++c) {
      relations.SetRowCount(++line + 1);
      relations.SetRow(line, {QStringLiteral("0005"), c % 2 ? QStringLiteral("02") : QStringLiteral("01"),
                              codes[a], QStringLiteral("行為"), comments[c], QStringLiteral("文"),
                              QStringLiteral("20240601"),
                              line % 5 == 4 ? QStringLiteral("20240930") : QStringLiteral("99999999"),
                              a == 2 ? QStringLiteral("00") : QStringLiteral("01"),
                              line % 7 == 6 ? QStringLiteral("1") : QStringLiteral("0")});
    }
  }
  checks::CommentRules rules(relations);
  fuzz::ExpectEqual("required comments", Show(query_rows::CheckRequiredComments(table, rules)),
                    Show(oracle::CheckRequiredComments(table, relations)));
}

// A comment master of a few codes, the free-text comment among them (its text is never shown).
const claims::CommentTexts& Texts() {
  static const claims::CommentTexts texts = {
      {"820101031", QStringLiteral("相互作用")},
      {"850100366", QStringLiteral("受付日")},
      {"810000001", QStringLiteral("自由")},
      {"830100775", QString()},
  };
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::TempPath(QStringLiteral("RECEIPTY_read.dat"));
  fuzz::WriteFile(path, reinterpret_cast<const char*>(data), size);

  // As the window completes, in the window's receipt table (the columns its queries read kept
  // apart): reset, heading, one pass, with a number of receipts expected that may be anything.
  Built fast;
  fast.table.SetColumnsApart(claims::kFirstColumnApart, claims::kLastColumnApart);
  fast.table.Reset(0, 0, claims::kReceiptColumns, 1);
  fast.table.SetRowCommaText(0, claims::ReceiptTableHeader());
  int progressed = 0;
  try {
    claims::BuildReceiptTable(
        path, fast.table, int(size % 64),
        [&progressed](int done) {
          fuzz::ExpectEqual("progress goes one receipt at a time", done, progressed + 1);
          progressed = done;
        },
        Texts());
  } catch (const tables::AppError& error) {
    fast.error = error.Message();
  }

  Built plain;
  try {
    oracle::Complete(path, plain.table, Texts());
  } catch (const tables::AppError& error) {
    plain.error = error.Message();
  }
  ExpectSameTables(fast, plain);
  CheckQueries(fast.table);
  return 0;
}
