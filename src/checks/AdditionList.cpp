/*
 * Builds the item texts of the addition list and turns ticked texts back into codes. The selection
 * and the keyword list arrive as comma texts, are merged by code in a GroupDict, and are joined
 * with names from the master table. Codes travel inside the item texts, so AdditionItemText and
 * TickedCodes must change together.
 */
#include "checks/AdditionList.h"

#include "store/GroupDict.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace checks {

namespace {

const QString kSelected = QStringLiteral("C");
const QString kKeyword = QStringLiteral("K");

// A keyword-list pair is the 9-character code, "/" and the keyword; readers skip the 10th
// character without looking at it.
void WriteKeywords(const QStringList& pairs, store::GroupDict& dict) {
  for (const QString& pair : pairs)
    if (!pair.isEmpty()) dict.Write(pair.left(9), kKeyword, pair.mid(10, 9999));
}

}  // namespace

QString AdditionItemText(const QString& code, const QString& name, const QString& keyword) {
  QString text;
  text.reserve(code.size() + name.size() + keyword.size() + 6);
  text += code;
  text += QChar(0x3000);
  text += name;
  text += u' ';
  // Without a keyword the text still ends in the space after the name.
  if (!keyword.isEmpty()) {
    text += u" 【";
    text += keyword;
    text += u'】';
  }
  return text;
}

QStringList SelectedAdditionItems(const QString& checkSelection, const QString& keywordList,
                                  const tables::StringTable& master) {
  const QStringList selected = tables::SplitCommaText(checkSelection);
  const QStringList pairs = tables::SplitCommaText(keywordList);
  // Sections keep the order of first writing: selected codes first, then keyword-only ones.
  store::GroupDict dict;
  if (!selected.isEmpty() || !pairs.isEmpty()) {
    // The "A" is not read back here: writing it makes the section, so a selected code without a
    // keyword is listed too, and a code in both lists gives one item.
    for (const QString& code : selected)
      if (!code.isEmpty()) dict.Write(code, kSelected, QStringLiteral("A"));
    WriteKeywords(pairs, dict);
  }
  QStringList items;
  for (const QString& code : dict.Sections()) {
    const int row = master.FindInColumn(0, code);
    // A code without a row in the master table is left out silently.
    if (row < 0) continue;
    items << AdditionItemText(master.Cell(0, row).toString(), master.Cell(1, row).toString(),
                              dict.Read(code, kKeyword));
  }
  return items;
}

QStringList AllAdditionItems(const QString& keywordList, const tables::StringTable& master) {
  store::GroupDict dict;
  if (!store::IsBlank(keywordList)) WriteKeywords(tables::SplitCommaText(keywordList), dict);
  QStringList items;
  items.reserve(master.RowCount());
  // Row 0 never becomes an item.
  for (int row = 1; row < master.RowCount(); ++row) {
    const QString code = master.Cell(0, row).toString();
    items << AdditionItemText(code, master.Cell(1, row).toString(), dict.Read(code, kKeyword));
  }
  return items;
}

QStringList TickedCodes(const QStringList& tickedItems) {
  QStringList codes;
  codes.reserve(tickedItems.size());
  for (const QString& item : tickedItems) codes << item.left(9);
  return codes;
}

}  // namespace checks
