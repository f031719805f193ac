// Comma text and the CSV field rules: no crash, no hang, and
//  - splitting the join of a list gives the list back (a list with no U+0000 in its items:
//    a line ends at U+0000);
//  - splitting a line, joining and splitting again gives the same items;
//  - a row written as SaveTable writes it with quotes splits back into its cells by the CSV
//    field rules, empty cells as a single space;
//  - the field limit keeps the first fields of the full split.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "tables/CommaText.h"

namespace {

// An item from the fuzz bytes: UTF-8 most of the time (so commas, quotes and blanks are
// common), raw UTF-16 units now and then.
QString TakeText(FuzzedDataProvider& in, size_t maxLength) {
  const bool units = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  const std::string bytes = in.ConsumeRandomLengthString(maxLength);
  if (units)
    return fuzz::Utf16Units(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QStringList TakeList(FuzzedDataProvider& in) {
  QStringList items;
  const int count = in.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    QString item = TakeText(in, 40);
    item.remove(QChar(u'\0'));
    items.append(item);
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);

  // A line as it comes.
  const QString line = TakeText(in, 400);
  const QStringList items = tables::SplitCommaText(line);
  QStringList reused = {QStringLiteral("old"), QStringLiteral("items")};
  tables::SplitCommaText(line, reused);
  fuzz::ExpectEqual("split into a used list", reused, items);
  for (const QString& item : items) fuzz::Expect("no U+0000 in a split item", !item.contains(QChar(u'\0')));
  const QString joined = tables::JoinCommaText(items);
  fuzz::ExpectEqual("split(join(split(line)))", tables::SplitCommaText(joined), items);

  QStringList fields;
  tables::SplitCsvFields(line, fields);
  for (const QString& field : fields) fuzz::Expect("no empty CSV field", !field.isEmpty());
  const qsizetype limit = in.ConsumeIntegralInRange<qsizetype>(0, 8);
  QStringList limited;
  tables::SplitCsvFields(line, limited, limit);
  fuzz::ExpectEqual("CSV fields with a limit", limited, fields.mid(0, limit));

  // A list built from the fuzz bytes.
  const QStringList list = TakeList(in);
  const QString line2 = tables::JoinCommaText(list);
  fuzz::ExpectEqual("split(join(list))", tables::SplitCommaText(line2), list);
  for (const QString& item : list)
    if (!item.isEmpty())
      fuzz::ExpectEqual("quoted item", tables::QuoteCommaItem(item), tables::JoinCommaText({item}));

  // The same list as a row written with quotes.
  QString row;
  QStringList expected;
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) row.append(u',');
    QString cell = list[i];
    row.append(u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"');
    expected.append(list[i].isEmpty() ? QStringLiteral(" ") : list[i]);
  }
  tables::SplitCsvFields(row, fields);
  fuzz::ExpectEqual("CSV split of a quoted row", fields, expected);
  return 0;
}
