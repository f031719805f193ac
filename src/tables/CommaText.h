#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The two line dialects of the program's tables.
namespace tables {

// Comma text, line -> list. Outside double quotes a space or any character up to U+0020
// separates items just as a comma does; characters above U+00FF (U+3000 among them) never end
// an item. "a,b", "a, b" and "a b" give a and b; "a,,b" gives a, "", b; "a," gives a and "";
// an empty or blank line gives no item; a line of two double quotes gives one empty item.
QStringList SplitCommaText(QStringView line);
// The same, appending into out after clearing it (reuses out's storage).
void SplitCommaText(QStringView line, QStringList& out);

// Comma text, list -> line. A list of exactly one empty item gives two double quotes. An item
// holding a double quote, a comma or a character from U+0001 to U+0020 is enclosed in double
// quotes with inner quotes doubled; every other item is written as it is.
QString JoinCommaText(const QStringList& items);
// Quotes one item as the join would.
QString QuoteCommaItem(const QString& item);

// CSV field rules: the split of a data line into a table row. Commas only separate fields,
// spaces belong to the field, characters 1..31 around fields are skipped, an empty field
// becomes a single space (as a row list append stores it), a comma at the end adds no field.
// At most maxFields fields are kept (the rest are dropped).
void SplitCsvFields(QStringView line, QStringList& out, qsizetype maxFields = -1);

}  // namespace tables
