#pragma once

#include <QString>
#include <QStringView>

#include "tables/StringTable.h"

// The check settings: which additions the check page offers and the keyword each one's
// receipt summary is expected to hold. The settings table has one row per master row.
namespace settings {

// Columns of the settings table. Column 0 stays empty.
inline constexpr int kSettingsColumns = 5;
inline constexpr int kCodeCol = 1;
inline constexpr int kNameCol = 2;
inline constexpr int kMarkCol = 3;
inline constexpr int kKeywordCol = 4;

// Longest saved value, and longest keyword taken from a saved keyword list.
inline constexpr qsizetype kMaxValueLength = 9999;
inline constexpr qsizetype kMaxKeywordLength = 999;

// System.ini section and keys of the saved values.
QString IniSection();      // "Check"
QString SelectionKey();    // "チェック加算"
QString KeywordListKey();  // "キーワード"
QString CheckMark();       // "する"

// The two saved values: the codes of the marked rows joined by ",", and the "code/keyword"
// pairs of the rows that have a keyword.
struct SavedValues {
  QString selection;
  QString keywords;
  int marked = 0;  // rows that count as marked
};

// A row counts as marked, or as having a keyword, when its cell is not blank.
bool IsMarked(const tables::StringTable& table, int row);
bool HasKeyword(const tables::StringTable& table, int row);

// Columns 1 and 2 from the master table's columns 0 and 1 (every row, heading included), and
// the headings of columns 3 and 4. The table must already have its size.
void CopyMasterColumns(const tables::StringTable& masterTable, tables::StringTable& table);

// Marks the rows of the codes of a saved check selection and sets the keywords of a saved
// keyword list; both are split as comma text. A pair's code is its first 9 characters and its
// keyword the text from the 11th on. An item whose code has no row is skipped.
void ApplySavedValues(const QString& selection, const QString& keywords,
                      tables::StringTable& table);

// The values a save writes, rows 1 onward in table order. A pair holding a comma, a double
// quote or a control character is quoted as comma text, so it reads back whole.
SavedValues CollectValues(const tables::StringTable& table);

// A double click: marks an unmarked row, unmarks a marked one.
void ToggleMark(tables::StringTable& table, int row);
// セット: marks the row and sets its keyword to the typed text without U+0020.
void SetKeyword(tables::StringTable& table, int row, QStringView typed);
// 設定を全てクリア: empties the marks and keywords of rows 1 onward.
void ClearAll(tables::StringTable& table);

}  // namespace settings
