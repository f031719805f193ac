// The check page through the real window: a small month read and completed on the home page,
// the settings in System.ini, then the addition list, the queries and the detail panes.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include "claims/ClaimsRecords.h"
#include "store/TextHelpers.h"
#include "support/Texts.h"
#include "support/WindowFixture.h"
#include "ui/CheckListBox.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

using namespace Qt::StringLiterals;
using testing_support::Record;
using testing_support::Sjis;

namespace {

const QByteArray kMaster = Sjis(
    u"\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
    u"\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
    u"\"421000010\",\"調剤料\",\"ﾁｮｳｻﾞｲﾘｮｳ\",\"24\",\"1\",\" \",\" \",\" \",\"\"\r\n"
    u"\"431010000\",\"一包化加算\",\"ｲｯﾎﾟｳｶｶｻﾝ\",\"34\",\"2\",\" \",\" \",\" \",\"\"\r\n"
    u"\"431020000\",\"麻薬加算\",\"ﾏﾔｸｶｻﾝ\",\"70\",\"2\",\" \",\" \",\" \",\"\"\r\n"
    u"\"451190000\",\"服薬支援料\",\"ﾌｸﾔｸｼｴﾝﾘｮｳ\",\"28\",\"4\",\" \",\" \",\" \",\"\"\r\n"
    u"\"411010000\",\"調剤基本料１\",\"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1\",\"45\",\"3\",\" \",\" \",\" \",\"\"\r\n"
    u"\"461020000\",\"服薬情報等提供料２\",\"ﾌｸﾔｸｼﾞｮｳﾎｳ\",\"20\",\"4\",\" \",\" \",\" \",\"\"\r\n"_s);

// Marked with a keyword, marked without one, and a keyword on an unmarked code.
const QByteArray kSettings = Sjis(
    u"[Check]\r\nチェック加算=431010000,431020000\r\n"
    u"キーワード=431010000/一包化,451190000/支援\r\n"_s);

const QString kItemIppoka = u"431010000　一包化加算  【一包化】"_s;
const QString kItemMayaku = u"431020000　麻薬加算 "_s;
const QString kItemShien = u"451190000　服薬支援料  【支援】"_s;

QByteArray Re(const QString& name, const QString& birth, const QString& institution) {
  return Record("RE", {{3, u"50609"_s}, {4, name}, {6, birth}, {12, institution}}, 40);
}
QByteArray Cz(const QString& day, const QString& fee, const QStringList& additions = {}) {
  std::map<int, QString> fields{{3, day}, {4, u"1"_s}, {9, fee}};
  for (int i = 0; i < additions.size(); ++i) fields[16 + 3 * i] = additions[i];
  return Record("CZ", fields, 48);
}
QByteArray Tk(int n, const QString& text) {
  return Record("TK", {{1, QString::number(n)}, {2, text}}, 3);
}
QByteArray Ki(int ordinal, const QString& basic, const QString& management = {}) {
  return Record("KI", {{2, QString::number(ordinal)}, {4, basic}, {8, management}}, 85);
}

// Four receipts: 患者Ａ twice (receipts 1 and 3), 患者Ｂ, 患者Ｃ.
QByteArray Month() {
  QByteArray out = Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50610"_s}}, 12);
  out += Re(u"患者Ａ"_s, u"3450101"_s, u"医療機関Ａ"_s);
  out += Cz(u"05"_s, u"421000010"_s, {u"431010000"_s});
  out += Cz(u"19"_s, u"421000010"_s, {u"431020000"_s, u"431010000"_s});
  out += Tk(1, u"一包化を実施"_s);
  out += Tk(2, u"次回残薬確認"_s);
  out += Ki(1, u"411010000"_s, u"451190000"_s);
  out += Ki(2, u"411010000"_s);
  out += Re(u"患者Ｂ"_s, u"3300505"_s, u"医療機関Ｂ"_s);
  out += Cz(u"10"_s, u"421000010"_s);
  out += Re(u"患者Ａ"_s, u"3450101"_s, u"医療機関Ｃ"_s);
  out += Cz(u"12"_s, u"421000010"_s, {u"431020000"_s});
  out += Re(u"患者Ｃ"_s, u"4020304"_s, u"医療機関Ａ"_s);
  out += Cz(u"03"_s, u"421000010"_s, {u"431010000"_s, u"499999999"_s});
  out += Tk(1, u"粉砕のため"_s);
  out += Record("GO", {{1, u"4"_s}}, 4);
  return out;
}

class ChecksWindowTest : public testing_support::WindowTest {
 protected:
  // A started program with the master and the settings, on the home page.
  void StartWithSettings() {
    folder.Write(u"作業用/mcsv.txt"_s, kMaster);
    folder.Write(u"作業用/System.ini"_s, kSettings);
    Start();
  }
  // Reads the claims file and completes the month on the home page.
  void ReadAndComplete(const QByteArray& claims) {
    folder.Write(u"RECEIPTY.CYO"_s, testing_support::EndedWithGo(claims));
    dialogs.ChooseFile(folder.PathOf(u"RECEIPTY.CYO"_s));
    Button(u"Button3"_s)->click();
    dialogs.AnswerYes();
    Button(u"Button5"_s)->click();
  }
  // A started program with the master, the settings and the month completed, on the check page.
  void OpenCheckPage() {
    StartWithSettings();
    ReadAndComplete(Month());
    ASSERT_EQ(dialogs.LastMessage(), u"レセプトデータ読込みが完了しました。"_s);
    ASSERT_EQ(form1->SG[6].RowCount(), 5);
    dialogs.ClearRecord();
    Button(u"Button8"_s)->click();
    QApplication::processEvents();
  }

  QPushButton* Button(const QString& name) { return Control<QPushButton>(name); }
  ui::CheckListBox* Additions() { return Control<ui::CheckListBox>(u"CheckListBox1"_s); }
  ui::StringGrid* Patients() { return Control<ui::StringGrid>(u"StringGrid7"_s); }
  QListWidget* Days() { return Control<QListWidget>(u"ListBox2"_s); }
  QString Text(const QString& label) { return Control<QLabel>(label)->text(); }
  QString Memo(const QString& name) { return Control<QPlainTextEdit>(name)->toPlainText(); }
  ui::RadioGroup* Group(const QString& name) { return Control<ui::RadioGroup>(name); }

  // Clicks the tick box of an item, as the user does.
  void TickByUser(int index) {
    testing_support::ClickTickBox(Additions(), index);
  }
  int TickedCount() { return Additions()->CheckedItems().size(); }

  // Clicks a patient-list row (table row, 1 for the first patient).
  void ClickPatient(int row) {
    ui::StringGrid* grid = Patients();
    const QModelIndex cell = grid->model()->index(row - 1, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  }
  void ClickDay(int index) {
    QTest::mouseClick(Days()->viewport(), Qt::LeftButton, {},
                      Days()->visualItemRect(Days()->item(index)).center());
  }
  QStringList DayItems() {
    QStringList out;
    for (int i = 0; i < Days()->count(); ++i) out << Days()->item(i)->text();
    return out;
  }
  // The patient list as the grid shows it: "name|birth|row" lines, heading included.
  QStringList PatientRows() {
    const QAbstractItemModel* model = Patients()->model();
    QStringList out;
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
      cells << model->headerData(c, Qt::Horizontal).toString();
    out << cells.join(u'|');
    for (int r = 0; r < model->rowCount(); ++r) {
      cells.clear();
      for (int c = 0; c < model->columnCount(); ++c)
        cells << model->data(model->index(r, c)).toString();
      out << cells.join(u'|');
    }
    return out;
  }
  bool PanesEmpty() {
    return Days()->count() == 0 && Memo(u"Memo2"_s).isEmpty() && Memo(u"Memo3"_s).isEmpty() &&
           Text(u"Label12"_s).isEmpty() && Text(u"Label13"_s).isEmpty();
  }
  void Search(const QString& text) {
    Control<QLineEdit>(u"Edit3"_s)->setText(text);
    Button(u"Button19"_s)->click();
  }
  const QStringList kBlankList{u"|"_s, u"|"_s};
};

TEST_F(ChecksWindowTest, OpeningThePageShowsTheSavedAdditionsUnticked) {
  OpenCheckPage();
  EXPECT_EQ(Control<QStackedWidget>(u"PageControl1"_s)->currentIndex(), 2);
  EXPECT_EQ(Additions()->Items(), (QStringList{kItemIppoka, kItemMayaku, kItemShien}));
  EXPECT_EQ(TickedCount(), 0);
  EXPECT_EQ(Group(u"RadioGroup1"_s)->ItemIndex(), 1);
  EXPECT_EQ(Group(u"RadioGroup2"_s)->ItemIndex(), 0);
  EXPECT_EQ(PatientRows(), kBlankList);
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
  EXPECT_TRUE(dialogs.Shown().empty());

  // "全項目": one item per master row, in master order, keywords where set; the list is
  // rebuilt unticked with ＯＦＦ chosen, the detail panes are cleared and the patient list stays.
  Search(u"残薬"_s);
  ClickPatient(1);
  Group(u"RadioGroup1"_s)->Button(0)->click();
  Group(u"RadioGroup2"_s)->Button(1)->click();
  EXPECT_EQ(Additions()->Items(),
            (QStringList{u"421000010　調剤料 "_s, kItemIppoka, kItemMayaku, kItemShien,
                         u"411010000　調剤基本料１ "_s, u"461020000　服薬情報等提供料２ "_s}));
  EXPECT_EQ(TickedCount(), 0);
  EXPECT_EQ(Group(u"RadioGroup1"_s)->ItemIndex(), 1);
  EXPECT_EQ(PatientRows().size(), 2);
  EXPECT_TRUE(PanesEmpty());
  Group(u"RadioGroup2"_s)->Button(0)->click();
  EXPECT_EQ(Additions()->Count(), 3);
  EXPECT_EQ(PatientRows().size(), 2);

  // Opening the page again: the saved list, nothing ticked, an empty patient list.
  TickByUser(1);
  Search(u"残薬"_s);
  Control<QStackedWidget>(u"PageControl1"_s)->setCurrentIndex(0);
  Button(u"Button8"_s)->click();
  EXPECT_EQ(Control<QStackedWidget>(u"PageControl1"_s)->currentIndex(), 2);
  EXPECT_EQ(Additions()->Items(), (QStringList{kItemIppoka, kItemMayaku, kItemShien}));
  EXPECT_EQ(TickedCount(), 0);
  EXPECT_EQ(PatientRows(), kBlankList);
  EXPECT_TRUE(Control<QLineEdit>(u"Edit3"_s)->text().isEmpty());
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
}

TEST_F(ChecksWindowTest, AllOnKeepsThePatientListAUsersTickEmptiesIt) {
  OpenCheckPage();
  Search(u"残薬"_s);
  ClickPatient(1);
  ASSERT_FALSE(PanesEmpty());

  Group(u"RadioGroup1"_s)->Button(0)->click();  // ＯＮ
  EXPECT_EQ(TickedCount(), 3);
  EXPECT_EQ(PatientRows().size(), 2);
  EXPECT_TRUE(PanesEmpty());

  ClickPatient(1);
  TickByUser(2);
  EXPECT_EQ(TickedCount(), 2);
  EXPECT_FALSE(Additions()->Checked(2));
  EXPECT_EQ(PatientRows(), kBlankList);
  EXPECT_TRUE(PanesEmpty());
  EXPECT_EQ(Text(u"Label36"_s), u"1件"_s);  // a tick leaves the count

  Group(u"RadioGroup1"_s)->Button(1)->click();  // ＯＦＦ
  EXPECT_EQ(TickedCount(), 0);
}

TEST_F(ChecksWindowTest, ExtractionListsEveryMatchingReceiptAndKeepsTheDetail) {
  OpenCheckPage();
  auto* edit = Control<QLineEdit>(u"Edit3"_s);
  Search(u"粉砕"_s);
  Button(u"Button9"_s)->click();
  EXPECT_EQ(dialogs.LastMessage(), u"チェックする加算が選択されていません。"_s);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
  EXPECT_EQ(PatientRows().size(), 2);

  TickByUser(1);  // 麻薬加算
  Search(u"粉砕"_s);
  ClickPatient(1);
  ASSERT_EQ(Text(u"Label13"_s), u"患者Ｃ (H02.03.04)"_s);
  Button(u"Button9"_s)->click();
  // A patient with two matching receipts takes two rows, in receipt order.
  EXPECT_EQ(PatientRows(),
            (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s, u"患者Ａ|S45.01.01|3"_s}));
  EXPECT_EQ(Text(u"Label36"_s), u"2件"_s);
  EXPECT_TRUE(edit->text().isEmpty());
  auto* progress = Control<QProgressBar>(u"ProgressBar1"_s);
  EXPECT_EQ(progress->maximum(), 5);
  EXPECT_EQ(progress->value(), 0);

  // The panes keep the receipt they show, also when the mode changes under the new list.
  EXPECT_EQ(Text(u"Label13"_s), u"患者Ｃ (H02.03.04)"_s);
  EXPECT_EQ(Memo(u"Memo3"_s), u"粉砕のため"_s);
  Control<QCheckBox>(u"CheckBox1"_s)->click();
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n03 調剤料 (421000010)\n"
            u"【調剤料加算】\n03 一包化加算 (431010000)\n"
            u"03 （マスター未登録） (499999999)\n"_s);

  // Column 2 is hidden, the others fitted and at least 20 pixels wide.
  EXPECT_EQ(Patients()->ColWidth(2), 0);
  EXPECT_TRUE(Patients()->isColumnHidden(2));
  EXPECT_GE(Patients()->ColWidth(0), 20);
  EXPECT_GE(Patients()->ColWidth(1), 20);
  const QFontMetrics metrics = Patients()->fontMetrics();
  EXPECT_EQ(Patients()->ColWidth(0), std::max(metrics.horizontalAdvance(u"患者名"_s),
                                               metrics.horizontalAdvance(u"患者Ａ"_s)) + 10);
  EXPECT_EQ(Patients()->ColWidth(1), std::max(metrics.horizontalAdvance(u"生年月日"_s),
                                               metrics.horizontalAdvance(u"S45.01.01"_s)) + 10);
}

TEST_F(ChecksWindowTest, AnEmptyPatientListHasNoRowToPick) {
  OpenCheckPage();
  // Clicked or entered with the keyboard, the empty list does nothing.
  ClickPatient(1);
  Patients()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Patients(), Qt::Key_Down);
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(PanesEmpty());
  EXPECT_FALSE(Patients()->selectionModel()->hasSelection());

  // After a query no row is highlighted; the panes keep the patient shown before, until the
  // user picks one.
  TickByUser(0);
  Button(u"Button9"_s)->click();
  ClickPatient(2);
  const QString shown = Text(u"Label13"_s);
  ASSERT_FALSE(shown.isEmpty());
  Button(u"Button9"_s)->click();
  EXPECT_FALSE(Patients()->currentIndex().isValid());
  EXPECT_FALSE(Patients()->selectionModel()->hasSelection());
  EXPECT_EQ(Text(u"Label13"_s), shown);
  Patients()->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Text(u"Label13"_s), shown);
  ClickPatient(1);
  EXPECT_EQ(Text(u"Label13"_s), form1->Patients.Cell(0, 1) + u" (S45.01.01)"_s);
}

TEST_F(ChecksWindowTest, NoMonthLoadedIsNotNoPatients) {
  StartWithSettings();
  const QString noData = u"レセプトデータが読み込まれていません。"_s;
  // Before any completion, and after a clear of a completed month.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Button(u"Button8"_s)->click();
    TickByUser(0);
    Control<QLineEdit>(u"Edit3"_s)->setText(u"一包化"_s);
    dialogs.ClearRecord();
    for (const char* query : {"Button9", "Button18", "Button19", "Button25"}) {
      if (QString::fromLatin1(query) == u"Button19"_s)
        Control<QLineEdit>(u"Edit3"_s)->setText(u"一包化"_s);
      Button(QString::fromLatin1(query))->click();
    }
    EXPECT_EQ(dialogs.Messages(), (QStringList{noData, noData, noData, noData}));
    EXPECT_EQ(form1->Patients.RowCount(), 2);
    EXPECT_TRUE(store::IsBlank(form1->Patients.Cell(0, 1)));
    EXPECT_TRUE(Text(u"Label36"_s).isEmpty());

    // Read and complete the month, then clear it.
    Button(u"Button11"_s)->click();
    if (round == 0) {
      ReadAndComplete(Month());
      Button(u"Button8"_s)->click();
      TickByUser(0);
      Button(u"Button9"_s)->click();
      EXPECT_EQ(Text(u"Label36"_s), u"2件"_s);
      Button(u"Button11"_s)->click();
      dialogs.AnswerYes();
      Button(u"Button4"_s)->click();
    }
  }
}

TEST_F(ChecksWindowTest, ACompletedMonthOfNoReceiptsFindsNoPatients) {
  StartWithSettings();
  ReadAndComplete(Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50610"_s}}, 12) +
                  Record("GO", {{1, u"0"_s}}, 4));
  Button(u"Button8"_s)->click();
  TickByUser(0);
  dialogs.ClearRecord();
  Button(u"Button9"_s)->click();
  EXPECT_EQ(dialogs.Messages(), QStringList{u"対象患者はありません。"_s});
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(ChecksWindowTest, TheProgressBarRepaintsAtMostEvery50Milliseconds) {
  OpenCheckPage();
  // A big completed month: the receipts carry the ticked addition on every tenth row.
  tables::StringTable& receipts = form1->SG[6];
  const int rows = 200000;
  const QStringList header = receipts.Row(0);
  receipts.Reset(0, 0, 13, rows + 1);
  receipts.SetRow(0, header);
  for (int r = 1; r <= rows; ++r) {
    receipts.SetCell(2, r, u"患者"_s);
    receipts.SetCell(3, r, u"3450101"_s);
    receipts.SetCell(7, r, r % 10 ? u"05:431020000"_s : u"05:431010000"_s);
  }
  TickByUser(0);
  auto* bar = Control<QProgressBar>(u"ProgressBar1"_s);
  PaintCounter counter(bar);
  QList<int> shown;
  QObject::connect(bar, &QProgressBar::valueChanged, bar, [&shown](int value) { shown << value; });
  // The completion's last repaint is more than 50 ms ago: the first step shows.
  QTest::qWait(60);
  QElapsedTimer clock;
  clock.start();
  Button(u"Button9"_s)->click();
  const qint64 elapsed = clock.elapsed();
  EXPECT_EQ(Text(u"Label36"_s), u"20000件"_s);
  // The first step, one repaint in each 50 ms, and the end (set back to 0 twice).
  EXPECT_LE(counter.paints, 4 + elapsed / 50) << elapsed << " ms";
  EXPECT_EQ(bar->value(), 0);
  // Only whole steps of a hundredth of the count show, in order, then 0.
  ASSERT_GE(shown.size(), 2);
  EXPECT_EQ(shown.front(), (rows + 1) / 100);
  EXPECT_EQ(shown.back(), 0);
  for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
    EXPECT_EQ(shown[i] % ((rows + 1) / 100), 0) << shown[i];
    if (i > 0) {
      EXPECT_GT(shown[i], shown[i - 1]);
    }
  }

  // A second query on the same count starts from its first steps again.
  shown.clear();
  QTest::qWait(60);
  Button(u"Button9"_s)->click();
  ASSERT_GE(shown.size(), 2);
  EXPECT_EQ(shown.front(), (rows + 1) / 100);
  EXPECT_EQ(shown.back(), 0);
}

TEST_F(ChecksWindowTest, SummaryCheckListsReceiptsWhoseSummaryLacksTheKeyword) {
  OpenCheckPage();
  Search(u"残薬"_s);
  ClickPatient(1);
  Button(u"Button18"_s)->click();
  EXPECT_EQ(dialogs.LastMessage(), u"チェックする加算が選択されていません。"_s);
  EXPECT_TRUE(PanesEmpty());
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
  EXPECT_EQ(PatientRows().size(), 2);

  // 一包化加算 with its keyword and 麻薬加算 without: receipt 1 has the keyword and a
  // summary; receipt 3 has no summary; receipt 4 lacks the keyword.
  TickByUser(0);
  TickByUser(1);
  Control<QLineEdit>(u"Edit3"_s)->setText(u"残薬"_s);
  Button(u"Button18"_s)->click();
  EXPECT_EQ(PatientRows(),
            (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|3"_s, u"患者Ｃ|H02.03.04|4"_s}));
  EXPECT_EQ(Text(u"Label36"_s), u"2件"_s);
  EXPECT_TRUE(Control<QLineEdit>(u"Edit3"_s)->text().isEmpty());

  // The check empties the detail panes.
  ClickPatient(2);
  ASSERT_FALSE(PanesEmpty());
  Button(u"Button18"_s)->click();
  EXPECT_TRUE(PanesEmpty());

  // Nothing found: the message, the list kept, the count blank, the progress at 0.
  TickByUser(0);
  TickByUser(1);
  Search(u"残薬"_s);
  Group(u"RadioGroup2"_s)->Button(1)->click();  // 全項目, the list kept
  TickByUser(5);                                // 服薬情報等提供料２, on no receipt
  Search(u"残薬"_s);
  dialogs.ClearRecord();
  Button(u"Button18"_s)->click();
  EXPECT_EQ(dialogs.Messages(), QStringList{u"対象患者はありません。"_s});
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s}));
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
  EXPECT_EQ(Control<QProgressBar>(u"ProgressBar1"_s)->value(), 0);
}

TEST_F(ChecksWindowTest, ABirthDateThatCannotBeShownStopsTheListAtItsPatient) {
  StartWithSettings();
  QByteArray month = Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50610"_s}}, 12);
  for (const auto& [name, birth] : {std::pair{u"患者Ａ"_s, u"3450101"_s},
                                    std::pair{u"患者Ｂ"_s, u"X300505"_s},
                                    std::pair{u"患者Ｃ"_s, u"4020304"_s}}) {
    month += Re(name, birth, u"医療機関Ａ"_s);
    month += Cz(u"05"_s, u"421000010"_s, {u"431010000"_s});
    if (!birth.startsWith(u'X')) month += Tk(1, u"一包化を実施"_s);
  }
  month += Record("GO", {{1, u"4"_s}}, 4);
  ReadAndComplete(month);
  ASSERT_EQ(dialogs.LastMessage(), u"レセプトデータ読込みが完了しました。"_s);
  Button(u"Button8"_s)->click();
  TickByUser(0);  // 一包化加算, on every receipt

  // The conversion error; the count of every receipt found, the rows before the failing one,
  // its name, blank rows after it.
  dialogs.AllowErrors();
  dialogs.ClearRecord();
  Button(u"Button9"_s)->click();
  EXPECT_EQ(dialogs.Errors(), QStringList{u"'X' は整数ではありません"_s});
  EXPECT_EQ(Text(u"Label36"_s), u"3件"_s);
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s,
                                        u"患者Ｂ||"_s, u"||"_s}));

  // A query that finds nothing keeps that list; one that finds only receipts that can be shown
  // fills it anew.
  dialogs.ClearRecord();
  Search(u"麻薬"_s);
  EXPECT_EQ(dialogs.Messages(), QStringList{u"該当するレセ摘要はありません。"_s});
  EXPECT_EQ(PatientRows().size(), 4);
  Search(u"一包化"_s);
  EXPECT_TRUE(dialogs.Errors().isEmpty());
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s,
                                        u"患者Ｃ|H02.03.04|3"_s}));
  EXPECT_EQ(Text(u"Label36"_s), u"2件"_s);
}

TEST_F(ChecksWindowTest, TextSearchByButtonAndByEnter) {
  OpenCheckPage();
  auto* edit = Control<QLineEdit>(u"Edit3"_s);
  Search(u"残薬 確認"_s);  // the summary reads 次回残薬確認
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s}));
  EXPECT_EQ(Text(u"Label36"_s), u"1件"_s);
  EXPECT_EQ(edit->text(), u"残薬 確認"_s);

  // Enter in Edit3 runs the same search.
  edit->setText(u"粉 砕"_s);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ｃ|H02.03.04|4"_s}));

  // Nothing found: the list kept, the count blank, the panes emptied.
  ClickPatient(1);
  ASSERT_FALSE(PanesEmpty());
  dialogs.ClearRecord();
  Search(u"錠剤"_s);
  EXPECT_EQ(dialogs.Messages(), QStringList{u"該当するレセ摘要はありません。"_s});
  EXPECT_EQ(PatientRows().size(), 2);
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
  EXPECT_TRUE(PanesEmpty());

  Search(u"  "_s);
  EXPECT_EQ(dialogs.LastMessage(), u"検索文字を入力してください。"_s);
  EXPECT_EQ(PatientRows().size(), 2);
  EXPECT_EQ(dialogs.Messages().size(), 2);
}

TEST_F(ChecksWindowTest, DetailByDayAndShowAll) {
  OpenCheckPage();
  // "全加算表示" with no patient shown does nothing.
  auto* showAll = Control<QCheckBox>(u"CheckBox1"_s);
  showAll->click();
  EXPECT_TRUE(PanesEmpty());
  showAll->click();

  TickByUser(1);  // 麻薬加算
  TickByUser(0);  // 一包化加算
  Button(u"Button9"_s)->click();
  ASSERT_EQ(PatientRows().size(), 4);
  ClickPatient(1);
  EXPECT_EQ(Text(u"Label13"_s), u"患者Ａ (S45.01.01)"_s);
  EXPECT_EQ(Text(u"Label12"_s), u"医療機関Ａ"_s);
  EXPECT_EQ(DayItems(), (QStringList{u"05"_s, u"19"_s}));
  EXPECT_TRUE(Days()->selectedItems().isEmpty());
  EXPECT_EQ(Memo(u"Memo3"_s), u"一包化を実施\n次回残薬確認"_s);
  // Ticked codes in list order within a day.
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料加算】\n05 一包化加算 (431010000)\n"
            u"19 一包化加算 (431010000)\n19 麻薬加算 (431020000)\n"_s);

  ClickDay(1);
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料加算】\n19 一包化加算 (431010000)\n19 麻薬加算 (431020000)\n"_s);
  // A click below the days clears the choice: all days again, as the list shows.
  QTest::mouseClick(Days()->viewport(), Qt::LeftButton, {},
                    QPoint(5, Days()->viewport()->height() - 3));
  EXPECT_TRUE(Days()->selectedItems().isEmpty());
  EXPECT_EQ(Memo(u"Memo2"_s).count(u'\n'), 4);
  ClickDay(1);

  // Show-all: every code of the day in stored order, under the category titles.
  showAll->click();
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n19 調剤料 (421000010)\n"
            u"【調剤料加算】\n19 麻薬加算 (431020000)\n19 一包化加算 (431010000)\n"
            u"【調剤基本料】\n19 調剤基本料１ (411010000)\n"_s);
  ClickDay(0);
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n05 調剤料 (421000010)\n"
            u"【調剤料加算】\n05 一包化加算 (431010000)\n"
            u"【調剤基本料】\n05 調剤基本料１ (411010000)\n"
            u"【薬学管理料】\n05 服薬支援料 (451190000)\n"_s);

  // The keyboard moves to the next patient; a code the master lacks is named so.
  Patients()->setFocus();
  QTest::keyClick(Patients(), Qt::Key_Down);
  QTest::keyClick(Patients(), Qt::Key_Down);
  EXPECT_EQ(Text(u"Label13"_s), u"患者Ｃ (H02.03.04)"_s);
  EXPECT_EQ(DayItems(), QStringList{u"03"_s});
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n03 調剤料 (421000010)\n"
            u"【調剤料加算】\n03 一包化加算 (431010000)\n"
            u"03 （マスター未登録） (499999999)\n"_s);
  showAll->click();
  EXPECT_EQ(Memo(u"Memo2"_s), u"【調剤料加算】\n03 一包化加算 (431010000)\n"_s);

  QTest::keyClick(Patients(), Qt::Key_Up);
  EXPECT_EQ(Text(u"Label12"_s), u"医療機関Ｃ"_s);
  EXPECT_EQ(Memo(u"Memo2"_s), u"【調剤料加算】\n12 麻薬加算 (431020000)\n"_s);
  EXPECT_TRUE(Memo(u"Memo3"_s).isEmpty());
  ClickPatient(1);
  ClickDay(1);
  EXPECT_TRUE(dialogs.Shown().empty());
  Screenshot(u"check-detail"_s);
}

// Today's claims layout: 調剤管理料 (CZ F60), 外来服薬支援料２ (F55), the time addition of
// 調剤管理料 (F63) and a fifth basic-fee addition (KI F86) are found by the queries and shown in
// the detail under their categories; the day count in F45 is no addition.
TEST_F(ChecksWindowTest, TheAdditionsOfTodaysLayoutAreFoundAndShown) {
  const QByteArray master = Sjis(
      u"\"調剤行為コード\",\"調剤行為名\",\"行為名カナ\",\"基本点数\",\"調剤行為種類１\","
      u"\"調剤行為種類２\",\"上限回数レセ\",\"上限回数受付\",\"キーワード\"\r\n"
      u"\"421010000\",\"薬剤調製料（内服薬）\",\"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ\",\"24\",\"1\",\" \",\" \",\" \",\"\"\r\n"
      u"\"451010000\",\"調剤管理料（内服薬）\",\"ﾁｮｳｻﾞｲｶﾝﾘﾘｮｳ\",\"60\",\"1\",\" \",\" \",\" \",\"\"\r\n"
      u"\"451280000\",\"外来服薬支援料２\",\"ｶﾞｲﾗｲﾌｸﾔｸｼｴﾝﾘｮｳ2\",\"34\",\"2\",\" \",\" \",\" \",\"\"\r\n"
      u"\"451020070\",\"時間外加算（調剤管理料）\",\"ｼﾞｶﾝｶﾞｲｶｻﾝ\",\"0\",\"2\",\" \",\" \",\" \",\"\"\r\n"
      u"\"411010000\",\"調剤基本料１\",\"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1\",\"45\",\"3\",\" \",\" \",\" \",\"\"\r\n"
      u"\"414000510\",\"在宅薬学総合体制加算１\",\"ｻﾞｲﾀｸﾔｸｶﾞｸ\",\"15\",\"3\",\" \",\" \",\" \",\"\"\r\n"_s);
  folder.Write(u"作業用/mcsv.txt"_s, master);
  folder.Write(u"作業用/System.ini"_s,
               Sjis(u"[Check]\r\nチェック加算=451010000,451280000,451020070,414000510\r\n"
                    u"キーワード=451280000/一包化\r\n"_s));
  Start();
  QByteArray month = Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50610"_s}}, 12);
  // 患者Ａ: everything of today's layout, the summary without the keyword.
  month += Re(u"患者Ａ"_s, u"3450101"_s, u"医療機関Ａ"_s);
  month += Record("CZ",
                  {{3, u"05"_s}, {4, u"1"_s}, {9, u"421010000"_s}, {45, u"28"_s},
                   {55, u"451280000"_s}, {60, u"451010000"_s}, {63, u"451020070"_s}},
                  71);
  month += Tk(1, u"粉砕"_s);
  month += Record("KI",
                  {{2, u"1"_s}, {4, u"411010000"_s}, {70, u"414000110"_s}, {74, u"414000210"_s},
                   {78, u"414000310"_s}, {82, u"414000410"_s}, {86, u"414000510"_s}},
                  114);
  // 患者Ｂ: the older layout, none of them.
  month += Re(u"患者Ｂ"_s, u"3300505"_s, u"医療機関Ｂ"_s);
  month += Cz(u"10"_s, u"421010000"_s);
  month += Record("GO", {{1, u"2"_s}}, 4);
  ReadAndComplete(month);
  ASSERT_EQ(dialogs.LastMessage(), u"レセプトデータ読込みが完了しました。"_s);
  Button(u"Button8"_s)->click();
  QApplication::processEvents();
  ASSERT_EQ(Additions()->Count(), 4);

  // Each of them alone finds 患者Ａ.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(Additions()->Item(i).toStdString());
    TickByUser(i);
    Button(u"Button9"_s)->click();
    EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s}));
    TickByUser(i);
  }
  // The summary lacks the keyword of 外来服薬支援料２.
  TickByUser(1);
  Button(u"Button18"_s)->click();
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ａ|S45.01.01|1"_s}));
  TickByUser(0);
  TickByUser(2);
  TickByUser(3);
  Button(u"Button9"_s)->click();
  ClickPatient(1);
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n05 調剤管理料（内服薬） (451010000)\n"
            u"【調剤料加算】\n05 外来服薬支援料２ (451280000)\n05 時間外加算（調剤管理料） (451020070)\n"
            u"【調剤基本料加算】\n05 在宅薬学総合体制加算１ (414000510)\n"_s);
  Control<QCheckBox>(u"CheckBox1"_s)->click();
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n05 薬剤調製料（内服薬） (421010000)\n05 調剤管理料（内服薬） (451010000)\n"
            u"【調剤料加算】\n05 外来服薬支援料２ (451280000)\n05 時間外加算（調剤管理料） (451020070)\n"
            u"【調剤基本料】\n05 調剤基本料１ (411010000)\n"
            u"【調剤基本料加算】\n05 （マスター未登録） (414000110)\n05 （マスター未登録） (414000210)\n"
            u"05 （マスター未登録） (414000310)\n05 （マスター未登録） (414000410)\n"
            u"05 在宅薬学総合体制加算１ (414000510)\n"_s);
  EXPECT_FALSE(Memo(u"Memo2"_s).contains(u"(28)"_s));
  EXPECT_TRUE(dialogs.Messages().size() == 1) << dialogs.Messages().join(u'\n').toStdString();
}

// Every kind of valid receipt completes, and its KI codes show under the day of their
// reception: KI records alone (their 算定日), two receptions on one day, receptions numbered
// from 2 on days written without padding, and a reception no CZ record has, with no 算定日.
TEST_F(ChecksWindowTest, EveryKindOfReceiptCompletesWithItsKiDays) {
  StartWithSettings();
  auto cz = [](const QString& day, const QString& reception, const QStringList& additions = {}) {
    std::map<int, QString> fields{{3, day}, {4, reception}, {9, u"421000010"_s}};
    for (int i = 0; i < additions.size(); ++i) fields[16 + 3 * i] = additions[i];
    return Record("CZ", fields, 71);
  };
  auto ki = [](const QString& date, const QString& reception, const QString& basic,
               const QString& management = {}) {
    return Record("KI", {{1, date}, {2, reception}, {4, basic}, {8, management}}, 114);
  };
  QByteArray month = Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50610"_s}}, 12);
  month += Re(u"患者Ｄ"_s, u"3450101"_s, u"医療機関Ａ"_s);  // 服薬支援料 alone
  month += Tk(1, u"服薬支援のため"_s);
  month += ki(u"12"_s, u"1"_s, {}, u"451190000"_s);
  month += Re(u"患者Ｅ"_s, u"3300505"_s, u"医療機関Ｂ"_s);  // two receptions on day 05
  month += cz(u"05"_s, u"1"_s, {u"431010000"_s});
  month += cz(u"05"_s, u"2"_s);
  month += cz(u"19"_s, u"3"_s);
  month += ki(u"05"_s, u"1"_s, u"411010000"_s);
  month += ki(u"05"_s, u"2"_s, u"411010000"_s, u"461020000"_s);
  month += ki(u"19"_s, u"3"_s, u"411010000"_s);
  month += Re(u"患者Ｆ"_s, u"4020304"_s, u"医療機関Ａ"_s);  // from 2, days 5 and 19
  month += cz(u"5"_s, u"2"_s);
  month += cz(u"19"_s, u"3"_s);
  month += ki({}, u"2"_s, u"411010000"_s, u"451190000"_s);
  month += ki({}, u"3"_s, u"411010000"_s);
  month += Re(u"患者Ｇ"_s, u"4020304"_s, u"医療機関Ａ"_s);  // reception 4 has no CZ line
  month += cz(u"07"_s, u"1"_s);
  month += ki({}, u"4"_s, u"411010000"_s, u"451190000"_s);
  month += Record("GO", {{1, u"4"_s}}, 4);
  ReadAndComplete(month);
  ASSERT_EQ(dialogs.LastMessage(), u"レセプトデータ読込みが完了しました。"_s);
  EXPECT_EQ(Text(u"L_REcnt"_s), u"4"_s);
  EXPECT_EQ(dialogs.Errors().size(), 0u);
  Button(u"Button8"_s)->click();
  QApplication::processEvents();
  ASSERT_EQ(Additions()->Items().value(2), kItemShien);

  // 対象患者抽出 of 服薬支援料 finds the receipt of KI records alone, and the others with it.
  TickByUser(2);
  Button(u"Button9"_s)->click();
  EXPECT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ｄ|S45.01.01|1"_s,
                                        u"患者Ｆ|H02.03.04|3"_s, u"患者Ｇ|H02.03.04|4"_s}));
  ClickPatient(1);
  EXPECT_EQ(Text(u"Label13"_s), u"患者Ｄ (S45.01.01)"_s);
  EXPECT_EQ(DayItems(), QStringList{u"12"_s});
  EXPECT_EQ(Memo(u"Memo2"_s), u"【薬学管理料】\n12 服薬支援料 (451190000)\n"_s);
  EXPECT_EQ(Memo(u"Memo3"_s), u"服薬支援のため"_s);
  ClickPatient(2);
  EXPECT_EQ(DayItems(), (QStringList{u"19"_s, u"5"_s}));
  EXPECT_EQ(Memo(u"Memo2"_s), u"【薬学管理料】\n5 服薬支援料 (451190000)\n"_s);
  ClickPatient(3);
  EXPECT_EQ(DayItems(), (QStringList{u"07"_s, u"受付4"_s}));
  EXPECT_EQ(Memo(u"Memo2"_s), u"【薬学管理料】\n受付4 服薬支援料 (451190000)\n"_s);

  // Both receptions of day 05 show under that day.
  TickByUser(2);
  Control<QCheckBox>(u"CheckBox1"_s)->click();
  TickByUser(0);
  Button(u"Button9"_s)->click();
  ASSERT_EQ(PatientRows(), (QStringList{u"患者名|生年月日|"_s, u"患者Ｅ|S30.05.05|2"_s}));
  ClickPatient(1);
  EXPECT_EQ(DayItems(), (QStringList{u"05"_s, u"19"_s}));
  ClickDay(0);
  EXPECT_EQ(Memo(u"Memo2"_s),
            u"【調剤料】\n05 調剤料 (421000010)\n【調剤料加算】\n05 一包化加算 (431010000)\n"
            u"【調剤基本料】\n05 調剤基本料１ (411010000)\n"
            u"【薬学管理料】\n05 服薬情報等提供料２ (461020000)\n"_s);
}

// A name, an institution or a pharmacy that looks like markup is shown as it is written.
TEST_F(ChecksWindowTest, DataThatLooksLikeMarkupIsShownAsWritten) {
  StartWithSettings();
  QByteArray month = Record("YK", {{1, u"1"_s}, {5, u"<u>薬局</u>"_s}, {6, u"50610"_s}}, 12);
  month += Re(u"<b>山田</b>"_s, u"3450101"_s, u"<i>病院</i>"_s);
  month += Cz(u"05"_s, u"421000010"_s, {u"431010000"_s});
  ReadAndComplete(month);
  Button(u"Button8"_s)->click();
  TickByUser(0);
  Button(u"Button9"_s)->click();
  ClickPatient(1);
  const QStringList expected = {u"<u>薬局</u>"_s, u"<i>病院</i>"_s, u"<b>山田</b> (S45.01.01)"_s};
  int n = 0;
  for (const char* name : {"Label1", "Label12", "Label13"}) {
    QLabel* label = Control<QLabel>(QString::fromLatin1(name));
    EXPECT_EQ(label->text(), expected[n++]) << name;
    // As written, the tags take their room; read as markup they would vanish.
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text()))
        << name;
  }
}

}  // namespace
