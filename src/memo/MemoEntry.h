#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The lines one capture adds to the memo. Each function returns the entry line by line; the
// caller appends them after everything the memo holds, each line ending with a line break.
namespace memo {

// What the check page shows when the shown receipt is captured.
struct DetailCapture {
  QString timeStamp;
  QString name;          // patient list, column 0 of the current row
  QString birthDate;     // column 1 of that row
  QString searchText;    // the search text left in the search box, as typed
  QStringList days;      // the dispensing days listed for the receipt
  int selectedDay = -1;  // index into days; -1 when no day is selected
  QString additions;     // the additions pane: one line per category title or addition
  QString summary;       // the summary pane: one summary line per line
};

// Patient-detail entry:
//   "-------- " stamp " --------"
//   "【患者】" name " (" birth date ")"
//   "《検索文字》" search text          (when the search text is not blank)
//   "調剤日　：" days                    (when there are days: all of them as comma text, or
//                                        the selected one)
//   the additions lines, a "," inside a line breaking it too
//   ""
//   "レセ摘要："
//   the summary lines
//   ""                                   (two of them when there are no summary lines)
// A pane text may or may not end with a line break; either way its lines are the same.
QStringList DetailEntry(const DetailCapture& capture);

struct Patient {
  QString name;
  QString birthDate;
};

// Patient-list entry:
//   "--（患者一覧）-- " stamp " --------"
//   "《検索文字》" search text, when the search text is not blank; otherwise the ticked item
//   texts one per line (a "," inside an item breaks its line there; at most 99999 characters
//   of them in all)
//   name " (" birth date ")" for every patient row
//   "", ""
QStringList PatientListEntry(const QString& timeStamp, const QStringList& tickedItems,
                             const QString& searchText, const std::vector<Patient>& patients);

// The lines of a pane's text: split at line breaks (CR LF, LF or CR); a final line break ends
// the last line and starts no further one, so "" gives no line and "a\n" gives one.
QStringList PaneLines(const QString& text);

}  // namespace memo
