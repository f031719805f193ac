// Memo entry lines, the printed page's text rectangle, and a memo file kept aside.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "memo/MemoEntry.h"
#include "memo/MemoFile.h"
#include "memo/PageRect.h"
#include "store/TextHelpers.h"
#include "support/TempFolder.h"
#include "support/Texts.h"

using namespace Qt::StringLiterals;

namespace {

const QString kStamp = u"2024/11/01_09:05:07"_s;
// Has the form of a pane's text: headings and acts on lines of their own, with a final line break
// that must not add an empty line to the entry.
const QString kAdditions =
    u"【調剤料加算】\n1 一包化加算 (450000870)\n15 一包化加算 (450000870)\n【薬学管理料】\n"
    u"1 服薬管理指導料 (450000100)\n"_s;

// The basic capture that the cases below alter. The search text and the selected day are left at
// their defaults, which stand for no search and all days.
memo::DetailCapture Detail() {
  memo::DetailCapture c;
  c.timeStamp = kStamp;
  c.name = u"山田　花子"_s;
  c.birthDate = u"S45.01.23"_s;
  c.days = {u"1"_s, u"15"_s};
  c.additions = kAdditions;
  c.summary = u"一包化理由：嚥下困難\n残薬調整あり"_s;
  return c;
}

// A case is the basic capture plus one change. The lambdas capture nothing, so they convert to the
// plain function pointer.
struct DetailCase {
  const char* name;
  void (*change)(memo::DetailCapture&);
  QStringList lines;
};

// Fixes the order of an entry: head, patient, search text if there is one, days, additions, an
// empty line, the summary under its title, and a closing empty line.
TEST(MemoEntry, PatientDetailLineByLine) {
  const QString head = u"-------- 2024/11/01_09:05:07 --------"_s;
  const QString patient = u"【患者】山田　花子 (S45.01.23)"_s;
  const QStringList additions = {u"【調剤料加算】"_s, u"1 一包化加算 (450000870)"_s,
                                 u"15 一包化加算 (450000870)"_s, u"【薬学管理料】"_s,
                                 u"1 服薬管理指導料 (450000100)"_s};
  const QStringList summary = {u"レセ摘要："_s, u"一包化理由：嚥下困難"_s, u"残薬調整あり"_s,
                               u""_s};
  const std::vector<DetailCase> cases = {
      {"all days as comma text", [](memo::DetailCapture&) {},
       QStringList{head, patient, u"調剤日　：1,15"_s} + additions + QStringList{u""_s} + summary},
      {"one day selected names that day",
       [](memo::DetailCapture& c) {
         // An index into days counted from 0, so 1 picks "15" and the entry names that day alone.
         c.selectedDay = 1;
         // The additions are set by hand to what the pane would show for that day, because the
         // entry copies the pane's text as given.
         c.additions = u"【調剤料加算】\n15 一包化加算 (450000870)\n"_s;
       },
       QStringList{head, patient, u"調剤日　：15"_s, u"【調剤料加算】"_s,
                   u"15 一包化加算 (450000870)"_s, u""_s} +
           summary},
      {"search text as typed, spaces kept",
       [](memo::DetailCapture& c) { c.searchText = u" 嚥下 困難 "_s; },
       QStringList{head, patient, u"《検索文字》 嚥下 困難 "_s, u"調剤日　：1,15"_s} + additions +
           QStringList{u""_s} + summary},
      {"a search text of spaces only is no search text",
       [](memo::DetailCapture& c) { c.searchText = u"   "_s; },
       QStringList{head, patient, u"調剤日　：1,15"_s} + additions + QStringList{u""_s} + summary},
      {"no summary lines: two empty lines at the end",
       [](memo::DetailCapture& c) { c.summary.clear(); },
       QStringList{head, patient, u"調剤日　：1,15"_s} + additions +
           QStringList{u""_s, u"レセ摘要："_s, u""_s, u""_s}},
      {"no days and no additions",
       [](memo::DetailCapture& c) {
         // Without days their line is left out altogether, and without additions just the empty
         // line before the summary remains.
         c.days.clear();
         c.additions.clear();
       },
       QStringList{head, patient, u""_s} + summary},
      {"a comma inside an additions line breaks it",
       [](memo::DetailCapture& c) { c.additions = u"【調剤料】\n1 内服薬,調剤料 (450000001)\n"_s; },
       QStringList{head, patient, u"調剤日　：1,15"_s, u"【調剤料】"_s, u"1 内服薬"_s,
                   u"調剤料 (450000001)"_s, u""_s} +
           summary},
      {"panes without a final line break give the same lines",
       [](memo::DetailCapture& c) {
         // One pane loses its final line break and the other gains one. The expected lines equal
         // those of the unchanged capture.
         c.additions.chop(1);
         c.summary += u"\n"_s;
       },
       QStringList{head, patient, u"調剤日　：1,15"_s} + additions + QStringList{u""_s} + summary},
      {"empty summary lines inside the summary stay",
       [](memo::DetailCapture& c) { c.summary = u"a\r\n\r\nb"_s; },
       QStringList{head, patient, u"調剤日　：1,15"_s} + additions +
           QStringList{u""_s, u"レセ摘要："_s, u"a"_s, u""_s, u"b"_s, u""_s}},
  };
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so that no change carries over into the next.
    memo::DetailCapture capture = Detail();
    c.change(capture);
    EXPECT_EQ(memo::DetailEntry(capture), c.lines);
  }
}

TEST(MemoEntry, PatientList) {
  const QString head = u"--（患者一覧）-- 2024/11/01_09:05:07 --------"_s;
  // The first two patients are identical on purpose: the entry must list both rows and not merge
  // them.
  const std::vector<memo::Patient> patients = {{u"山田　花子"_s, u"S45.01.23"_s},
                                               {u"山田　花子"_s, u"S45.01.23"_s},
                                               {u"佐藤　一郎"_s, u"H02.12.31"_s}};
  // The list closes with two empty lines, which remain even when there are no patients.
  const QStringList rows = {u"山田　花子 (S45.01.23)"_s, u"山田　花子 (S45.01.23)"_s,
                            u"佐藤　一郎 (H02.12.31)"_s, u""_s, u""_s};
  const QStringList ticked = {u"450000870　一包化加算  【嚥下】"_s,
                              u"450000100　服薬管理指導料,３月以内"_s};
  struct Case {
    const char* name;
    QStringList ticked;
    QString search;
    QStringList lines;
  };
  // The second line depends on the search text: if it holds more than spaces it stands alone,
  // otherwise the ticked items are listed. They are joined with commas and split again, so
  // "服薬管理指導料,３月以内" becomes two lines.
  const std::vector<Case> cases = {
      {"after a text search: the search text, not the ticked items", ticked, u"嚥下 困難"_s,
       QStringList{head, u"《検索文字》嚥下 困難"_s} + rows},
      {"after an extraction: the ticked items, a comma breaking an item", ticked, u""_s,
       QStringList{head, u"450000870　一包化加算  【嚥下】"_s, u"450000100　服薬管理指導料"_s,
                   u"３月以内"_s} +
           rows},
      {"a blank search text counts as none", ticked.mid(0, 1), u"  "_s,
       QStringList{head, u"450000870　一包化加算  【嚥下】"_s} + rows},
      {"nothing ticked, no search text", {}, u""_s, QStringList{head} + rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(memo::PatientListEntry(kStamp, c.ticked, c.search, patients), c.lines);
  }
}

// The limit applies to the items joined with commas, not to each one. The first item therefore
// survives whole and the second is cut.
TEST(MemoEntry, TickedItemsAreCutAt99999Characters) {
  const QString first = QString(60000, u'A');
  const QString second = QString(50000, u'B');
  const QStringList lines = memo::PatientListEntry(kStamp, {first, second}, {}, {});
  // The head, the two items and the two closing empty lines; there are no patients.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[1], first);
  // 60000 + the comma + 39998 = 99999 characters.
  EXPECT_EQ(lines[2].size(), 39998);
  EXPECT_EQ(lines[2], QString(39998, u'B'));
}

// A line break ends a line and does not begin another: "a\n" is one line, "a\n\n" is two, and an
// empty text has none. CRLF, CR and LF each count as one break.
TEST(MemoEntry, PaneLines) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const std::vector<Case> cases = {
      {u""_s, {}},
      {u"a"_s, {u"a"_s}},
      {u"a\n"_s, {u"a"_s}},
      {u"\n"_s, {u""_s}},
      {u"a\r\nb\r\n"_s, {u"a"_s, u"b"_s}},
      {u"a\rb"_s, {u"a"_s, u"b"_s}},
      {u"a\n\n"_s, {u"a"_s, u""_s}},
  };
  for (const Case& c : cases) EXPECT_EQ(memo::PaneLines(c.text), c.lines) << c.text.toStdString();
}

// The margins are 15 mm on the left and 10 mm on the other sides, measured from the paper's edge,
// less the strip the printer cannot reach. At 600 dpi with strips of 100, the left margin is
// 354.33 - 100, rounded to 254. On the right, 236.22 - 100 gives 136, and 4760 - 136 is 4624. A
// strip wider than its margin gives 0.
TEST(PageRect, FromDeviceMetrics) {
  struct Case {
    const char* name;
    memo::DeviceMetrics metrics;
    memo::PageRect rect;
  };
  // dpiX, dpiY, offX, offY, physW, physH, pageW, pageH
  const std::vector<Case> cases = {
      {"A4 at 1200 dpi, no unprintable strips",
       {1200, 1200, 0, 0, 9921, 14031, 9921, 14031},
       {709, 472, 9449, 13559}},
      {"A4 at 600 dpi, 100 px strips all round",
       {600, 600, 100, 100, 4960, 7016, 4760, 6816},
       {254, 136, 4624, 6680}},
      {"left offset over 15 mm gives a left margin of 0",
       {300, 300, 200, 50, 2480, 3508, 2230, 3408},
       {0, 68, 2162, 3340}},
      {"top offset over 10 mm gives a top margin of 0",
       {600, 600, 0, 300, 4960, 7016, 4960, 6716},
       {354, 0, 4724, 6480}},
      {"a page narrower and lower than the margins: right and bottom are the page's",
       {600, 600, 0, 0, 100, 120, 100, 120},
       {354, 236, 100, 120}},
      {"different resolutions across and down",
       {600, 300, 72, 36, 4960, 3508, 4816, 3436},
       {282, 82, 4652, 3354}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const memo::PageRect r = memo::MemoPageRect(c.metrics);
    // The edges are compared one by one, so a failure names the edge that is off.
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}

// A memo file kept aside: once for each content, under the stamp of the program's clock.
TEST(KeepUnreadMemo, KeepsEachContentOnceBesideTheMemo) {
  // The copy's name carries the time, so the clock is fixed. With the time standing still,
  // different contents collide on one stamp and have to be numbered.
  store::SetClock([] { return QDateTime(QDate(2024, 11, 1), QTime(9, 5, 7)); });
  testing_support::TempProgramFolder folder;
  const QString memo = folder.PathOf(u"メモ.rtf"_s);
  const QString first = folder.PathOf(u"メモ_読めなかった_20241101_090507.rtf"_s);
  const QString second = folder.PathOf(u"メモ_読めなかった_20241101_090507_2.rtf"_s);
  const QString third = folder.PathOf(u"メモ_読めなかった_20241101_090507_3.rtf"_s);
  EXPECT_EQ(memo::UnreadMemoName(u"20241101_090507"_s), u"メモ_読めなかった_20241101_090507.rtf"_s);

  // The closing brace is missing, as in a file that was cut short.
  folder.Write(u"メモ.rtf"_s, "{\\rtf1 one");
  // The function returns the full path of the copy, whether it has just been made or was there
  // before.
  EXPECT_EQ(memo::KeepUnreadMemo(memo), first);
  EXPECT_EQ(folder.Read(u"メモ_読めなかった_20241101_090507.rtf"_s), "{\\rtf1 one");
  // Readable and writable by the owner alone.
  EXPECT_EQ(folder.Mode(u"メモ_読めなかった_20241101_090507.rtf"_s), 0600);
  // The same bytes again: the copy there is the copy.
  EXPECT_EQ(memo::KeepUnreadMemo(memo), first);
  // Other bytes of the same size, in the same second: a name of its own.
  folder.Write(u"メモ.rtf"_s, "{\\rtf1 two");
  // Same size and same stamp, so only a comparison of the bytes can tell the two memos apart.
  EXPECT_EQ(memo::KeepUnreadMemo(memo), second);
  EXPECT_EQ(folder.Read(u"メモ_読めなかった_20241101_090507_2.rtf"_s), "{\\rtf1 two");
  folder.Write(u"メモ.rtf"_s, "{\\rtf1 three, longer");
  EXPECT_EQ(memo::KeepUnreadMemo(memo), third);
  folder.Write(u"メモ.rtf"_s, "{\\rtf1 one");
  // The first content is found again although two later copies exist, and no fourth copy is made.
  EXPECT_EQ(memo::KeepUnreadMemo(memo), first);
  EXPECT_EQ(folder.Read(u"メモ.rtf"_s), "{\\rtf1 one");  // the memo itself untouched
  // The memo itself and three copies, after five calls.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 4);

  // A later time, new bytes: the new stamp.
  store::SetClock([] { return QDateTime(QDate(2024, 11, 2), QTime(18, 0, 0)); });
  // An empty memo is a new content too, and gets a copy of its own.
  folder.Write(u"メモ.rtf"_s, "");
  EXPECT_EQ(memo::KeepUnreadMemo(memo), folder.PathOf(u"メモ_読めなかった_20241102_180000.rtf"_s));
  // Gives the program's clock back, since the setting would otherwise outlast this test and reach
  // the next ones.
  store::SetClock({});
}

// A value exactly between two integers goes to the even one: 0.5 gives 0, but 1.5 and 2.5 both
// give 2. Others go to the nearest, so 2.51 gives 3. The values 708.66 and 472.44 are 15 mm and 10
// mm at 1200 dpi, the margins of the first page case above.
TEST(PageRect, HalvesRoundToEven) {
  const std::vector<std::pair<double, int>> cases = {
      {0.5, 0},  {1.5, 2},  {2.5, 2},    {3.5, 4},      {-0.5, 0},     {-1.5, -2},
      {2.49, 2}, {2.51, 3}, {-2.51, -3}, {708.66, 709}, {472.44, 472}, {7.0, 7},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(memo::RoundHalfEven(value), expected) << value;
}

}  // namespace
