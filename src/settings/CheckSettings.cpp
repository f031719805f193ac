/*
 * Moves the check settings between the table and two saved strings. CopyMasterColumns fills in
 * codes, names and headings, ApplySavedValues then finds rows by code and sets their marks and
 * keywords, and CollectValues turns the edited cells back into strings. Row 0 holds the headings,
 * so lookups, collecting and clearing start at row 1. Marks and keywords live only as text in the
 * table's cells.
 */
#include "settings/CheckSettings.h"

#include <QHash>
#include <QStringList>

#include "store/TextHelpers.h"
#include "tables/CommaText.h"
#include "tables/Compare.h"

namespace settings {

namespace {

// Codes are exactly 9 characters; a keyword-list pair is code, "/" and keyword.
constexpr qsizetype kCodeLength = 9;
constexpr qsizetype kKeywordStart = kCodeLength + 1;

// The first settings row, from row 1, of each code; codes compare apart from letter case.
class CodeIndex {
 public:
  explicit CodeIndex(const tables::StringTable& table) : table_(table) {
    // Runs from the last row up because insert replaces an earlier entry: with the same code in
    // rows 2 and 5, row 2 is the one kept.
    for (int row = table.RowCount() - 1; row >= 1; --row)
      rows_.insert(table.Cell(kCodeCol, row).toString().toCaseFolded(), row);
  }
  // -1 when no row has the code.
  int Find(const QString& code) const {
    const auto it = rows_.constFind(code.toCaseFolded());
    if (it != rows_.cend() && tables::TextEquals(table_.Cell(kCodeCol, *it), code)) return *it;
    // Not in the index: the tables' own equality has the last word.
    for (int row = 1; row < table_.RowCount(); ++row)
      if (tables::TextEquals(table_.Cell(kCodeCol, row), code)) return row;
    return -1;
  }

 private:
  const tables::StringTable& table_;
  QHash<QString, int> rows_;
};

}  // namespace

QString IniSection() { return QStringLiteral("Check"); }
QString SelectionKey() { return QStringLiteral("チェック加算"); }
QString KeywordListKey() { return QStringLiteral("キーワード"); }
QString CheckMark() { return QStringLiteral("する"); }

bool IsMarked(const tables::StringTable& table, int row) {
  return !store::IsBlank(table.Cell(kMarkCol, row));
}

bool HasKeyword(const tables::StringTable& table, int row) {
  return !store::IsBlank(table.Cell(kKeywordCol, row));
}

void CopyMasterColumns(const tables::StringTable& masterTable, tables::StringTable& table) {
  for (int row = 0; row < table.RowCount(); ++row) {
    table.SetCell(kCodeCol, row, masterTable.Cell(0, row));
    table.SetCell(kNameCol, row, masterTable.Cell(1, row));
  }
  table.SetCell(kMarkCol, 0, QStringLiteral("チェック"));
  table.SetCell(kKeywordCol, 0, QStringLiteral("キーワード"));
}

// Marks and keywords of codes not listed stay as they are, so the table must start with both
// columns empty to show just the saved values.
void ApplySavedValues(const QString& selection, const QString& keywords,
                      tables::StringTable& table) {
  if (selection.isEmpty() && keywords.isEmpty()) return;
  const CodeIndex index(table);
  if (!selection.isEmpty()) {
    const QString mark = CheckMark();
    for (const QString& code : tables::SplitCommaText(selection)) {
      const int row = index.Find(code);
      if (row >= 1) table.SetCell(kMarkCol, row, mark);
    }
  }
  if (!keywords.isEmpty()) {
    for (const QString& pair : tables::SplitCommaText(keywords)) {
      const int row = index.Find(pair.left(kCodeLength));
      // For 123456789/abc the code is 123456789, and the keyword starts at index 10, after the
      // slash, giving abc. A code listed twice ends up with its later keyword.
      if (row >= 1) table.SetCell(kKeywordCol, row, pair.mid(kKeywordStart, kMaxKeywordLength));
    }
  }
}

SavedValues CollectValues(const tables::StringTable& table) {
  SavedValues values;
  QString selection;
  QString keywords;
  for (int row = 1; row < table.RowCount(); ++row) {
    const QStringView code = table.Cell(kCodeCol, row);
    if (IsMarked(table, row)) {
      ++values.marked;
      selection.append(u',').append(code);
    }
    if (HasKeyword(table, row)) {
      const QString pair =
          code.toString() + u'/' + store::RemoveSpaces(table.Cell(kKeywordCol, row));
      keywords.append(u',').append(tables::QuoteCommaItem(pair));
    }
  }
  // Each item was added with a comma before it, so the first character is dropped: ",A,B" becomes
  // "A,B", and no items give an empty string.
  values.selection = selection.mid(1, kMaxValueLength);
  values.keywords = keywords.mid(1, kMaxValueLength);
  return values;
}

// The keyword stays when the mark is removed, and CollectValues still saves it, since it tests the
// two cells separately.
void ToggleMark(tables::StringTable& table, int row) {
  table.SetCell(kMarkCol, row, IsMarked(table, row) ? QString() : CheckMark());
}

// The mark is set whatever was typed, even an empty text.
void SetKeyword(tables::StringTable& table, int row, QStringView typed) {
  table.SetCell(kMarkCol, row, CheckMark());
  table.SetCell(kKeywordCol, row, store::RemoveSpaces(typed));
}

void ClearAll(tables::StringTable& table) {
  for (int row = 1; row < table.RowCount(); ++row) {
    table.SetCell(kMarkCol, row, {});
    table.SetCell(kKeywordCol, row, {});
  }
}

}  // namespace settings
