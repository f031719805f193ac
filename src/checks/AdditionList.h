#pragma once

#include <QString>
#include <QStringList>

#include "tables/StringTable.h"

// The addition list of the check page: which additions it offers, and how an item reads.
namespace checks {

// One item: code, U+3000, name, a space, then " 【keyword】" when there is a keyword. The
// first 9 characters are the code, which is what the queries and the detail take from it.
QString AdditionItemText(const QString& code, const QString& name, const QString& keyword);

// The "指定項目" list from the saved check selection and keyword list (both comma texts):
// first the selected codes in saved order, then the codes that only have a keyword, in
// keyword-list order, each once. Each item is built from the code's first master row (column
// 0 code, column 1 name); a code the master lacks is left out.
QStringList SelectedAdditionItems(const QString& checkSelection, const QString& keywordList,
                                  const tables::StringTable& master);

// The "全項目" list: one item per master row from row 1, in master order, with the keyword the
// keyword list holds for the row's code.
QStringList AllAdditionItems(const QString& keywordList, const tables::StringTable& master);

// The codes of ticked items: the first 9 characters of each text, in list order.
QStringList TickedCodes(const QStringList& tickedItems);

}  // namespace checks
