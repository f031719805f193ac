/*
 * Builds the lines one capture adds to the memo, for a single patient in detail or for a patient
 * list. Both builders work only on the values passed in and begin with a heading that carries the
 * time stamp. Pane text is first cut into lines; additions and ticked items are also broken at
 * commas.
 */
#include "memo/MemoEntry.h"

#include "store/TextHelpers.h"
#include "tables/CommaText.h"

namespace memo {

namespace {

const QString kSearchLabel = QStringLiteral("《検索文字》");

// Appends the pieces of a text split at every ",".
void AppendSplitAtCommas(QStringList& out, const QString& text) { out.append(text.split(u',')); }

}  // namespace

QStringList PaneLines(const QString& text) {
  if (text.isEmpty()) return {};
  QString lines = text;
  // CR LF is replaced first; otherwise the next step would turn each pair into two line breaks.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  // Only one final break is dropped, so "a\n\n" still gives "a" and one empty line.
  if (lines.endsWith(u'\n')) lines.chop(1);
  return lines.split(u'\n');
}

QStringList DetailEntry(const DetailCapture& capture) {
  QStringList out;
  out << QStringLiteral("-------- ") + capture.timeStamp + QStringLiteral(" --------");
  out << QStringLiteral("【患者】") + capture.name + QStringLiteral(" (") + capture.birthDate +
             u')';

  // An index outside the list, such as -1, makes the entry name all the days instead of one.
  const bool oneDay = capture.selectedDay >= 0 && capture.selectedDay < capture.days.size();
  const QString days =
      oneDay ? capture.days[capture.selectedDay] : tables::JoinCommaText(capture.days);
  if (!store::RemoveSpaces(capture.searchText).isEmpty()) out << kSearchLabel + capture.searchText;
  if (!days.isEmpty()) out << QStringLiteral("調剤日　：") + days;

  // An empty line within the additions stays in the entry, as splitting it gives one empty piece.
  for (const QString& line : PaneLines(capture.additions)) AppendSplitAtCommas(out, line);
  out << QString();

  out << QStringLiteral("レセ摘要：");
  const QStringList summary = PaneLines(capture.summary);
  out << summary;
  out << QString();
  if (summary.isEmpty()) out << QString();
  return out;
}

QStringList PatientListEntry(const QString& timeStamp, const QStringList& tickedItems,
                             const QString& searchText, const std::vector<Patient>& patients) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(patients.size()) + 8);
  out << QStringLiteral("--（患者一覧）-- ") + timeStamp + QStringLiteral(" --------");

  if (!store::RemoveSpaces(searchText).isEmpty()) {
    out << kSearchLabel + searchText;
  } else if (!tickedItems.isEmpty()) {
    // The items joined by ",", cut to 99999 characters; every "," then breaks the line, also
    // one inside an item's text.
    AppendSplitAtCommas(out, tickedItems.join(u',').left(99999));
  }

  for (const Patient& patient : patients)
    out << patient.name + QStringLiteral(" (") + patient.birthDate + u')';
  out << QString() << QString();
  return out;
}

}  // namespace memo
