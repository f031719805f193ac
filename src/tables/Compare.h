#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tables {

// Equality of texts as the tables use it: equal apart from letter case.
bool TextEquals(QStringView a, QStringView b);

// The list sort: ascending in Japanese linguistic order, letter case ignored, texts of digits
// compared character by character ("10" < "2" < "9", "01" < "1"). Ties of the linguistic
// order are broken by code order, so the result does not depend on the input order.
void SortList(QStringList& list);
// Compare two texts in the list-sort order: <0, 0, >0.
int ListCompare(QStringView a, QStringView b);

}  // namespace tables
