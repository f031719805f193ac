/*
 * Builds the display texts of one receipt row. DetailText first regroups the six addition columns
 * into a dictionary by category and day, then writes lines for the days it is given, a list in the
 * form that ReceiptDays and DaySelection return. RequiredCommentsText ignores the day and sets the
 * month's groups from CommentRules against the comment codes in the row's cell 13. Both look names
 * up in the master, and row 0 of the receipt table supplies the category headers.
 */
#include "checks/Detail.h"

#include "checks/CommentRules.h"

#include "store/GroupDict.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace checks {

QString PatientHeading(const PatientList& patients, int row) {
  return patients.Cell(0, row) + QStringLiteral(" (") + patients.Cell(1, row) + u')';
}

QStringList ReceiptDays(const tables::StringTable& receipts, int row) {
  return tables::SplitCommaText(store::RemoveSpaces(receipts.Cell(5, row)));
}

QString SummaryLines(const tables::StringTable& receipts, int row) {
  QString text = store::RemoveSpaces(receipts.Cell(12, row));
  text.replace(u'|', u'\n');
  return text;
}

QStringList DaySelection(const QStringList& days, int selected) {
  // An index past the end also means all days.
  if (selected >= 0 && selected < days.size()) return {days[selected]};
  return days;
}

QString CodeName(const tables::StringTable& master, const QString& code) {
  const int row = master.FindInColumn(0, code);
  return row >= 0 ? master.Cell(1, row).toString() : QStringLiteral("（マスター未登録）");
}

QString DetailText(const tables::StringTable& receipts, int row, const QStringList& days,
                   const QStringList& tickedCodes, bool showAll,
                   const tables::StringTable& master) {
  // Category dictionary: section "n" + header of column n + 5, key a day, value the day's
  // codes joined with "/". Sections come back in column order.
  store::GroupDict categories;
  // The leading digit, 1 for column 6 up to 6 for column 11, keeps categories apart even if two
  // headers are equal.
  for (int col = 6; col <= 11; ++col) {
    const QString section = QString::number(col - 5) + receipts.Cell(col, 0).toString();
    QString cell = store::RemoveSpaces(receipts.Cell(col, row));
    if (cell.isEmpty()) continue;
    // D1:A,B|D2:A becomes D1:A/B,D2:A: groups split as comma text, then day and codes.
    cell.replace(u',', u'/').replace(u'|', u',');
    for (QString group : tables::SplitCommaText(cell)) {
      // The codes of a group are joined with "/" by now, so D1:A/B splits into D1 and A/B; with no
      // ":", value(1) gives an empty text.
      const QStringList parts = tables::SplitCommaText(group.replace(u':', u','));
      if (parts.isEmpty()) continue;
      // A second group of the same day replaces the first.
      categories.Write(section, parts[0], parts.value(1));
    }
  }

  QString text;
  QStringList lines;
  auto addLine = [&lines](const QString& day, const QString& name, const QString& code) {
    lines << day + u' ' + name + QStringLiteral(" (") + code + u')';
  };
  for (const QString& section : categories.Sections()) {
    // lines is shared by all sections, so it must be emptied or the lines of one category would
    // repeat under the next.
    lines.clear();
    for (const QString& day : days) {
      const QString codes = categories.Read(section, day);
      if (codes.isEmpty()) continue;
      if (showAll) {
        for (const QString& code : tables::SplitCommaText(QString(codes).replace(u'/', u',')))
          if (!code.isEmpty()) addLine(day, CodeName(master, code), code);
      } else {
        // The test is a substring search in the day's joined codes, so a ticked code also matches
        // inside a longer one.
        for (const QString& code : tickedCodes)
          if (!code.isEmpty() && codes.contains(code, Qt::CaseSensitive))
            addLine(day, CodeName(master, code), code);
      }
    }
    if (lines.isEmpty()) continue;
    text += u'【' + section.mid(1, 999) + QStringLiteral("】\n");
    for (const QString& line : lines) text += line + u'\n';
  }
  return text;
}

QString CommentCodesMissingMessage() {
  return QStringLiteral(
      "このレセプトデータにはコメントコードがありません（以前の版で読み込んだデータです）。"
      "「読込みデータ消去」のあと、レセ電算データを読み込み直してください。");
}

QString RequiredCommentsText(const tables::StringTable& receipts, int row, CommentRules& rules,
                             const tables::StringTable& master, bool withConditional) {
  QString text = QStringLiteral("【必要なコメント】\n");
  // Column 13 exists only from 14 columns on, so this return precedes any read of it.
  if (receipts.ColCount() <= 13) return text + CommentCodesMissingMessage() + u'\n';
  const QStringView monthText = receipts.Cell(1, row);
  const int month = DispensingMonth(monthText);
  // This must come before the group loop: month -1 has no groups, and the text would then say （なし）
  // instead of naming the unreadable month.
  if (month < 0)
    return text + QStringLiteral("調剤年月「%1」を読めないため、確かめられません。\n")
                      .arg(monthText.toString());
  QStringList additions;
  for (int col = 6; col <= 11; ++col) additions << receipts.Cell(col, row).toString();
  const QString additionText = additions.join(u'/');
  const QStringList codes = ReceiptCommentCodes(receipts.Cell(13, row));

  // The lines of each kind of finding, in the order they are shown.
  QString missing, toConfirm, present;
  for (const CommentGroup& group : rules.Groups(month)) {
    if (!additionText.contains(group.act, Qt::CaseSensitive)) continue;
    const int masterRow = master.FindInColumn(0, group.act);
    // A match in row 0, the heading, does not count; the relation line's own name is used then.
    const QString name = masterRow > 0 ? master.Cell(1, masterRow).toString() : group.actName;
    const QString act = name + QStringLiteral(" (") + group.act + u')';
    qsizetype found = -1;
    for (qsizetype i = 0; i < group.codes.size() && found < 0; ++i)
      if (codes.contains(group.codes[i])) found = i;
    if (found >= 0) {
      present += QStringLiteral("記録あり：") + act + u' ' + group.codes[found] + u' ' +
                 group.texts[found] + u'\n';
      continue;
    }
    // Groups with a recorded code were already added above, so a clear withConditional hides only
    // conditional groups that have none.
    if (!group.Always() && !withConditional) continue;
    QString& target = group.Always() ? missing : toConfirm;
    target += (group.Always() ? QStringLiteral("未記録：") : QStringLiteral("確認：")) + act;
    if (group.codes.size() == 1) {
      target += u' ' + group.codes[0] + u' ' + group.texts[0] + u'\n';
      continue;
    }
    target += QStringLiteral(" 次のいずれか\n");
    for (qsizetype i = 0; i < group.codes.size(); ++i)
      target += u'\u3000' + group.codes[i] + u' ' + group.texts[i] + u'\n';
  }
  // Conditional groups that were left out do not count here, so （なし） can appear while some are
  // unrecorded.
  if (missing.isEmpty() && toConfirm.isEmpty() && present.isEmpty())
    return text + QStringLiteral("（なし）\n");
  return text + missing + toConfirm + present;
}

}  // namespace checks
