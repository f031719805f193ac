// The check settings page, driven through the real window: the grid, the keyword box, the
// buttons, System.ini and Label35.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "master/MasterFiles.h"
#include "support/Texts.h"
#include "support/WindowFixture.h"
#include "ui/StringGrid.h"

using testing_support::MasterAct;
using testing_support::MasterCsv;
using testing_support::McsvText;
using testing_support::Sjis;

namespace {

using testing_support::ProgramEnds;

// Relative to the test's own program folder, so it goes to folder.Write, Read, Exists and PathOf
// rather than straight to QFile.
const QString kIni = QStringLiteral("作業用/System.ini");
const QString kSaved = QStringLiteral("設定しました。");
const QString kBackQuestion = QStringLiteral("設定が保存されていませんが、戻りますか？");

// The third field is the same for each act, since no expectation below looks at it.
MasterAct Act(const char* code, const char* name) {
  return {QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("ｶﾅ")};
}

// The master, rows 1 to 8 in this order.
const std::vector<MasterAct> kActs = {
    Act("450000870", "一包化加算"),         Act("430004770", "嚥下困難者用製剤加算"),
    Act("410000110", "調剤基本料１"),       Act("420000010", "重複投薬・相互作用等防止加算"),
    Act("431540000", "夜間・休日等加算"),   Act("450001010", "外来服薬支援料１"),
    Act("460000110", "服薬情報等提供料２"), Act("440000010", "在宅患者緊急訪問薬剤管理指導料１"),
};

// The complete System.ini in code page 932, with both keys in the order in which saving writes
// them. It can therefore serve as the starting file and also as the expected bytes after a save.
// The two-argument arg() fills both places in one pass, so a percent sign inside a value is not
// replaced again.
QByteArray Ini(const QString& selection, const QString& keywords) {
  return Sjis(
      QStringLiteral("[Check]\r\nチェック加算=%1\r\nキーワード=%2\r\n").arg(selection, keywords));
}

// Row numbers in the helpers are those of the table form1->SG[5]: row 0 is the heading and the
// first act is row 1. The click helpers take the row first, while Cell and SetCell of the table
// take the column first.
class SettingsWindowTest : public testing_support::WindowTest {
 protected:
  // Starts with the master and the saved values, and opens the page with 設定.
  void OpenPage(const QByteArray& ini = {}, const std::vector<MasterAct>& acts = kActs) {
    // The file has to be in place before the program starts, so that both the start and the
    // opening of the page can read it. With no ini given an existing file stays untouched, which
    // is how a test restarts on the values it has just saved.
    if (!ini.isEmpty()) folder.Write(kIni, ini);
    StartWithMaster(McsvText(acts));
    Click("Button16");
  }
  // click() needs no mouse position, so a button can be pressed whichever page is in front. The
  // handler has finished when it returns.
  void Click(const char* button) { Control<QPushButton>(QString::fromLatin1(button))->click(); }
  ui::StringGrid* Grid5() { return Control<ui::StringGrid>(QStringLiteral("StringGrid5")); }
  QLineEdit* Edit1() { return Control<QLineEdit>(QStringLiteral("Edit1")); }
  QString Text(const char* label) { return Control<QLabel>(QString::fromLatin1(label))->text(); }
  int Page() { return Control<QStackedWidget>(QStringLiteral("PageControl1"))->currentIndex(); }
  // The heading is no row of the grid's model, so table row 1 is model row 0. visualRect answers
  // in viewport coordinates, and mouse events for the result must go to viewport(), not to the
  // grid itself.
  QPoint CellCentre(int row, int col) {
    ui::StringGrid* grid = Grid5();
    return grid->visualRect(grid->model()->index(row - 1, col)).center();
  }
  void ClickCell(int row, int col) {
    QTest::mouseClick(Grid5()->viewport(), Qt::LeftButton, {}, CellCentre(row, col));
  }
  // A double click as the mouse gives it: press, release, double click, release.
  static void DoubleClick(QWidget* widget, QPoint at) {
    // The first click makes the row under the mouse current. The toggle works on the current row,
    // so without this step the double click could change another row.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  }
  void DoubleClickCell(int row, int col) { DoubleClick(Grid5()->viewport(), CellCentre(row, col)); }
  void DoubleClickHeading(int col) {
    // The middle of the section keeps the click away from the edges, where a header starts
    // resizing columns. sectionViewportPosition allows for horizontal scrolling.
    QHeaderView* header = Grid5()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                    header->height() / 2);
    DoubleClick(header->viewport(), at);
  }
  // Types into the keyword box as the input method does: the text arrives as a commit.
  void Type(const QString& text) {
    // A commit is inserted at the cursor, so the old text must go first or the new keyword would
    // be joined to it.
    Edit1()->clear();
    Edit1()->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(Edit1(), &typed);
  }
  // "mark|keyword" of a settings row.
  QString Choice(int row) { return form1->SG[5].Cell(3, row) + u'|' + form1->SG[5].Cell(4, row); }
  // Marks and keywords by code, of the rows that have either.
  std::map<QString, QString> ChoicesByCode() {
    // Keying by code makes the result independent of row order, which suits a comparison after the
    // table was rebuilt. A code that stood in two rows would show only the later one.
    std::map<QString, QString> out;
    // Starts at 1 because the heading row has texts in columns 3 and 4 as well and would be taken
    // for a choice.
    for (int r = 1; r < form1->SG[5].RowCount(); ++r)
      if (Choice(r) != QStringLiteral("|")) out[form1->SG[5].Cell(1, r)] = Choice(r);
    return out;
  }
  // 戻る on the settings page, expecting no question: the home page is shown.
  void BackWithoutQuestion() {
    // The count is compared instead of expecting an empty list, since a test may have been asked
    // other questions before, as in the test that clears all.
    const qsizetype asked = dialogs.Questions().size();
    Click("Button12");
    EXPECT_EQ(dialogs.Questions().size(), asked) << "戻る asked a question";
    EXPECT_EQ(Page(), 0);
  }
  // 戻る on the settings page, expecting its question, answered Yes or No.
  void BackAnswering(bool yes) {
    // The reply is set before the click because the question comes up, and is answered, while the
    // click is still being handled.
    const qsizetype asked = dialogs.Questions().size();
    if (yes)
      dialogs.AnswerYes();
    else
      dialogs.AnswerNo();
    Click("Button12");
    // ASSERT protects back() from an empty list. It leaves only this helper, so the calling test
    // still runs on after a failure here.
    ASSERT_EQ(dialogs.Questions().size(), asked + 1) << "戻る asked no question";
    EXPECT_EQ(dialogs.Questions().back(), kBackQuestion);
    // Yes leads to the home page, index 0, and No stays on the settings page, index 1.
    EXPECT_EQ(Page(), yes ? 0 : 1);
  }
};

}  // namespace

// Marks and keywords are saved in two separate lists, so the sample covers the combinations: row 1
// has a keyword only, row 2 a mark only, row 7 both, and the rest neither.
TEST_F(SettingsWindowTest, OpeningThePageFillsTheTableFromTheMasterAndTheSavedValues) {
  OpenPage(Ini(QStringLiteral("430004770,460000110"),
               QStringLiteral("450000870/一包化,460000110/情報提供")));
  EXPECT_EQ(Page(), 1);
  const auto& table = form1->SG[5];
  // Eight acts and the heading row make 9. The five columns are an empty one, code, name, mark and
  // keyword.
  ASSERT_EQ(table.RowCount(), 9);
  ASSERT_EQ(table.ColCount(), 5);
  EXPECT_EQ(table.Row(0), (QStringList{{},
                                       QStringLiteral("調剤行為コード"),
                                       QStringLiteral("調剤行為名"),
                                       QStringLiteral("チェック"),
                                       QStringLiteral("キーワード")}));
  EXPECT_EQ(table.Row(1), (QStringList{{},
                                       QStringLiteral("450000870"),
                                       QStringLiteral("一包化加算"),
                                       {},
                                       QStringLiteral("一包化")}));
  EXPECT_EQ(table.Row(7), (QStringList{{},
                                       QStringLiteral("460000110"),
                                       QStringLiteral("服薬情報等提供料２"),
                                       QStringLiteral("する"),
                                       QStringLiteral("情報提供")}));
  EXPECT_EQ(Choice(2), QStringLiteral("する|"));
  for (int r : {3, 4, 5, 6, 8}) EXPECT_EQ(Choice(r), QStringLiteral("|")) << r;

  // Row 1 is current and shown; column 0 is narrow; the heading row is the grid's heading.
  EXPECT_EQ(Grid5()->Row(), 1);
  // The same row as above: the table counts it as 1, the view as 0.
  EXPECT_EQ(Grid5()->currentIndex().row(), 0);
  EXPECT_EQ(Text("Label27"), QStringLiteral("450000870"));
  EXPECT_EQ(Text("Label28"), QStringLiteral("一包化加算"));
  EXPECT_EQ(Edit1()->text(), QStringLiteral("一包化"));
  EXPECT_EQ(Grid5()->horizontalHeader()->sectionSize(0), 20);
  EXPECT_GT(Grid5()->horizontalHeader()->sectionSize(2), 20);
  EXPECT_EQ(Grid5()->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("調剤行為コード"));
  EXPECT_EQ(Grid5()->model()->rowCount(), 8);
  // A double click has to toggle the mark, so it must not open a cell editor.
  EXPECT_EQ(Grid5()->editTriggers(), QAbstractItemView::NoEditTriggers);
  Screenshot(QStringLiteral("settings-filled"));

  // Entering the page again drops unsaved changes and clears the flag.
  DoubleClickCell(5, 2);
  EXPECT_EQ(Choice(5), QStringLiteral("する|"));
  // Row 5 is not among the saved marks, so filling the table again from System.ini takes its mark
  // away.
  Click("Button16");
  EXPECT_EQ(Choice(5), QStringLiteral("|"));
  BackWithoutQuestion();
}

// Row 3 goes through three toggles, by a name cell, by the heading and by the narrow column 0:
// marked, unmarked, marked. The column that is hit makes no difference.
TEST_F(SettingsWindowTest, DoubleClickTogglesTheCurrentRowAnywhere) {
  OpenPage();
  DoubleClickCell(3, 2);
  EXPECT_EQ(Grid5()->Row(), 3);
  EXPECT_EQ(Text("Label27"), QStringLiteral("410000110"));
  EXPECT_EQ(Choice(3), QStringLiteral("する|"));
  // An open cell editor would be a line edit somewhere below the grid, and findChildren searches
  // all levels.
  EXPECT_TRUE(Grid5()->findChildren<QLineEdit*>().isEmpty()) << "a cell opened an editor";
  DoubleClickHeading(2);  // the heading toggles the current row
  EXPECT_EQ(Choice(3), QStringLiteral("|"));
  EXPECT_EQ(Grid5()->Row(), 3);
  DoubleClickCell(3, 0);
  EXPECT_EQ(Choice(3), QStringLiteral("する|"));

  // A mark of spaces only counts as none.
  form1->SG[5].SetCell(3, 4, QStringLiteral("  "));
  // The spaces are in column 3 of row 4. Had they counted as a mark, this double click would have
  // removed it and left the row empty.
  DoubleClickCell(4, 4);
  EXPECT_EQ(Choice(4), QStringLiteral("する|"));

  BackAnswering(false);
  // The full list is compared, which also shows that none of the toggles asked anything.
  EXPECT_EQ(dialogs.Questions(), QStringList{kBackQuestion});
}

// Moving by mouse, arrow key and Ctrl+End must each refresh Label27, Label28 and the keyword box
// together. Row 2 has no keyword, so the box is seen empty there and filled again on row 3.
TEST_F(SettingsWindowTest, MouseAndKeysShowTheCurrentRow) {
  OpenPage(Ini(QStringLiteral("410000110"), QStringLiteral("410000110/調剤")));
  ClickCell(2, 1);
  EXPECT_EQ(Text("Label27"), QStringLiteral("430004770"));
  EXPECT_EQ(Text("Label28"), QStringLiteral("嚥下困難者用製剤加算"));
  EXPECT_EQ(Edit1()->text(), QString());
  Grid5()->setFocus();
  QTest::keyClick(Grid5(), Qt::Key_Down);
  EXPECT_EQ(Grid5()->Row(), 3);
  EXPECT_EQ(Text("Label27"), QStringLiteral("410000110"));
  EXPECT_EQ(Text("Label28"), QStringLiteral("調剤基本料１"));
  EXPECT_EQ(Edit1()->text(), QStringLiteral("調剤"));
  // Ctrl+End jumps to the last cell, which lies in row 8.
  QTest::keyClick(Grid5(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Text("Label27"), QStringLiteral("440000010"));
  // Selecting shows; it changes nothing.
  BackWithoutQuestion();
}

// Row 5 is marked before row 2, yet 430004770 of row 2 is written first: the order comes from the
// table, not from the clicks.
TEST_F(SettingsWindowTest, SaveWritesTheMarkedCodesInTableOrder) {
  OpenPage();
  DoubleClickCell(5, 1);
  DoubleClickCell(2, 1);
  Click("Button6");
  // The keyword key is written even though no row has a keyword; its value is then empty.
  EXPECT_EQ(folder.Read(kIni),
            Sjis(QStringLiteral("[Check]\r\nチェック加算=430004770,431540000\r\nキーワード=\r\n")));
  EXPECT_EQ(Text("Label35"), QString());
  EXPECT_EQ(dialogs.LastMessage(), kSaved);
  BackWithoutQuestion();
}

// Two toggles bring row 2 back to no mark, but the flag stays set. It records that something was
// changed and is not worked out by comparing with the saved values.
TEST_F(SettingsWindowTest, SavingWithNothingMarkedWritesNothingAndKeepsTheFlag) {
  OpenPage();
  DoubleClickCell(2, 1);
  DoubleClickCell(2, 1);
  Click("Button6");
  EXPECT_EQ(dialogs.LastMessage(),
            QStringLiteral("設定された項目がありません。\r\n１項目以上指定してください。"));
  // The refused save returns before the file is touched, so not even an empty System.ini appears.
  EXPECT_FALSE(folder.Exists(kIni));
  BackAnswering(false);
}

TEST_F(SettingsWindowTest, KeywordSetWithSetMarksItsRowAndSurvivesUnmarking) {
  OpenPage();
  ClickCell(2, 2);
  Type(QStringLiteral("嚥 下　困難"));
  Click("Button22");
  EXPECT_EQ(Choice(2), QStringLiteral("する|嚥下　困難"));
  DoubleClickCell(2, 2);
  EXPECT_EQ(Choice(2), QStringLiteral("|嚥下　困難"));
  // Saving needs at least one marked row. Row 1 provides it, so that the keyword of the unmarked
  // row 2 can be seen reaching the file.
  DoubleClickCell(1, 2);
  Click("Button6");
  EXPECT_EQ(folder.Read(kIni),
            Sjis(QStringLiteral(
                "[Check]\r\nチェック加算=450000870\r\nキーワード=430004770/嚥下　困難\r\n")));
  EXPECT_EQ(Text("Label35"), QStringLiteral("430004770/嚥下　困難"));
  // The one message is that of the save; setting a keyword shows none.
  EXPECT_EQ(dialogs.Messages(), QStringList{kSaved});
}

// Key_Return is the main key and Key_Enter the one on the number pad. Qt reports them as different
// keys, so each gets its own row here.
TEST_F(SettingsWindowTest, EnterInTheKeywordBoxSetsTheKeyword) {
  OpenPage();
  ClickCell(3, 1);
  Type(QStringLiteral("粉 砕"));
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(Choice(3), QStringLiteral("する|粉砕"));
  // An empty box gives an empty keyword and still marks the row.
  ClickCell(4, 1);
  Edit1()->clear();
  QTest::keyClick(Edit1(), Qt::Key_Enter);
  EXPECT_EQ(Choice(4), QStringLiteral("する|"));
  BackAnswering(true);
}

// The expected message quotes the keyword being removed, so it has to be put together before the
// cell is emptied.
TEST_F(SettingsWindowTest, ClearingAKeywordTellsAndKeepsMarkAndFlag) {
  OpenPage(Ini(QStringLiteral("450000870"), QStringLiteral("450000870/一包化")));
  // No row was clicked: row 1 is current from opening the page, and the button works on the
  // current row.
  Click("Button14");
  EXPECT_EQ(
      dialogs.Messages(),
      QStringList{QStringLiteral("キーワード「一包化」をクリアします。"
                                 "「する」を取り消す場合は、項目をダブルクリックしてください。")});
  EXPECT_EQ(Edit1()->text(), QString());
  EXPECT_EQ(Choice(1), QStringLiteral("する|"));
  // Clearing a keyword leaves the flag as it was, here unset, so going back asks nothing.
  BackWithoutQuestion();
}

// Row 8 is made current first, so that the labels and the keyword box hold something that can be
// checked after the clearing.
TEST_F(SettingsWindowTest, ClearingAllAsksAndLeavesTheFlagAndTheSavedValues) {
  OpenPage(Ini(QStringLiteral("450000870,440000010"), QStringLiteral("440000010/訪問")));
  ClickCell(8, 1);
  dialogs.AnswerNo();
  Click("Button7");
  EXPECT_EQ(dialogs.Questions(), QStringList{QStringLiteral("設定をすべてクリアしますか？")});
  EXPECT_EQ(Choice(1), QStringLiteral("する|"));
  EXPECT_EQ(Choice(8), QStringLiteral("する|訪問"));

  dialogs.AnswerYes();
  Click("Button7");
  // Enter alone answers いいえ: the question deletes what was set.
  EXPECT_EQ(dialogs.QuestionsDefaultingToNo(), dialogs.Questions());
  // Starts at row 1; the heading in row 0 must keep its texts, as the next check shows.
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(Choice(r), QStringLiteral("|")) << r;
  EXPECT_EQ(form1->SG[5].Cell(4, 0), QStringLiteral("キーワード"));
  // Only the table is emptied. The labels and the keyword box go on showing the current row as it
  // was before.
  EXPECT_EQ(Text("Label27"), QStringLiteral("440000010"));
  EXPECT_EQ(Text("Label28"), QStringLiteral("在宅患者緊急訪問薬剤管理指導料１"));
  EXPECT_EQ(Edit1()->text(), QStringLiteral("訪問"));
  EXPECT_EQ(folder.Read(kIni),
            Ini(QStringLiteral("450000870,440000010"), QStringLiteral("440000010/訪問")));
  BackWithoutQuestion();
  // The file still holds the old values, so entering the page again brings them back.
  Click("Button16");
  EXPECT_EQ(Choice(8), QStringLiteral("する|訪問"));
}

TEST_F(SettingsWindowTest, BothBackButtonsAskWhileChangesAreUnsaved) {
  struct Case {
    const char* button;
    int page;
  };
  // Each button is paired with the index of the page it is tried on. Button11 is tried on page 2,
  // so the flag is seen to belong to the whole window and not to the settings page.
  for (const Case& c : {Case{"Button12", 1}, Case{"Button11", 2}}) {
    SCOPED_TRACE(c.button);
    // form1 is empty only in the first pass. The second goes on with the running program and
    // enters the page again, which refills the table; otherwise the double click below would
    // remove the mark of the first pass.
    if (!form1)
      OpenPage();
    else
      Click("Button16");
    DoubleClickCell(2, 1);
    // Changing the page this way leaves the flag alone, so the question is still due when the
    // button is clicked.
    form1->SelectPage(c.page);
    dialogs.ClearRecord();
    dialogs.AnswerNo();
    Click(c.button);
    EXPECT_EQ(dialogs.Questions(), QStringList{kBackQuestion});
    EXPECT_EQ(Page(), c.page);
    dialogs.AnswerYes();
    Click(c.button);
    // Two since ClearRecord: the question answered No and the one answered Yes.
    EXPECT_EQ(dialogs.Questions().size(), 2);
    EXPECT_EQ(Page(), 0);
    // The flag is clear now: no question.
    form1->SelectPage(c.page);
    Click(c.button);
    EXPECT_EQ(dialogs.Questions().size(), 2);
    EXPECT_EQ(Page(), 0);
    // The table keeps the unsaved change until the page is entered again.
    EXPECT_EQ(Choice(2), QStringLiteral("する|"));
  }
}

TEST_F(SettingsWindowTest, LeavingWithUnsavedSettingsAsksFirst) {
  const QString question = QStringLiteral("設定が保存されていませんが、終了しますか？");
  struct Way {
    const char* what;
    std::function<void(TForm1&)> leave;
  };
  // Both ways out must pass the same check, whether the program is ended by its button or by the
  // window's close event.
  const Way ways[] = {{"プログラム終了", [](TForm1& form) { form.Button1->click(); }},
                      {"the title-bar close", [](TForm1& form) { form.close(); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    OpenPage();
    DoubleClickCell(2, 1);
    // いいえ: the program stays on the settings page with the change.
    dialogs.ClearRecord();
    dialogs.AnswerNo();
    // The way out runs inside the callback, so ProgramEnds can tell whether it really ended the
    // program.
    EXPECT_FALSE(ProgramEnds([&] { way.leave(*form1); }));
    EXPECT_EQ(dialogs.Questions(), QStringList{question});
    EXPECT_TRUE(form1->isVisible());
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Choice(2), QStringLiteral("する|"));
    // はい: the program ends, the settings file as it was.
    dialogs.AnswerYes();
    EXPECT_TRUE(ProgramEnds([&] { way.leave(*form1); }));
    EXPECT_FALSE(folder.Exists(kIni));
    // Each pass calls OpenPage, which starts the program anew, so the old windows are destroyed
    // first.
    form2.reset();
    form1.reset();
  }
  // Saved settings: no question.
  OpenPage();
  DoubleClickCell(2, 1);
  // The save clears the flag, and with it the reason to ask.
  Click("Button6");
  dialogs.ClearRecord();
  EXPECT_TRUE(ProgramEnds([&] { form1->Button1->click(); }));
  EXPECT_TRUE(dialogs.Questions().isEmpty());
}

TEST_F(SettingsWindowTest, UnwritableSystemIniLeavesLabelFlagAndMessage) {
  OpenPage(Ini(QStringLiteral("450000870"), QStringLiteral("450000870/一包化")));
  ASSERT_EQ(Text("Label35"), QStringLiteral("450000870/一包化"));
  // A folder in the place of System.ini: it cannot be written.
  ASSERT_TRUE(QFile::remove(folder.PathOf(kIni)));
  // The real file had to be removed first, since a folder cannot be created under a name that is
  // taken.
  ASSERT_TRUE(QDir().mkpath(folder.PathOf(kIni)));
  DoubleClickCell(2, 1);
  dialogs.AllowErrors();
  Click("Button6");
  // ASSERT, because the checks below read Errors()[0].
  ASSERT_EQ(dialogs.Errors().size(), 1);
  EXPECT_TRUE(dialogs.Errors()[0].endsWith(QStringLiteral(" に書き込めません")))
      << dialogs.Errors()[0].toStdString();
  EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("System.ini")));
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  EXPECT_EQ(Text("Label35"), QStringLiteral("450000870/一包化"));
  // A failed save keeps the flag, so the mark on row 2 still counts as unsaved.
  BackAnswering(false);
}

// Pairs are separated by commas, so a pair that contains one is put in double quotes as a whole,
// code included. The pair without a comma stays unquoted.
TEST_F(SettingsWindowTest, KeywordWithACommaSurvivesSaveAndReload) {
  OpenPage();
  ClickCell(2, 1);
  Type(QStringLiteral("嚥下,困難"));
  Click("Button22");
  ClickCell(3, 1);
  Type(QStringLiteral("粉砕"));
  Click("Button22");
  Click("Button6");
  const QString keywords = QStringLiteral("\"430004770/嚥下,困難\",410000110/粉砕");
  EXPECT_EQ(folder.Read(kIni), Ini(QStringLiteral("430004770,410000110"), keywords));
  EXPECT_EQ(Text("Label35"), keywords);

  // Entering the page again reads the values back from the file, so the quotes must be removed and
  // the inner comma must not start a new pair.
  Click("Button16");
  EXPECT_EQ(Choice(2), QStringLiteral("する|嚥下,困難"));
  EXPECT_EQ(Choice(3), QStringLiteral("する|粉砕"));
  ClickCell(2, 1);
  EXPECT_EQ(Edit1()->text(), QStringLiteral("嚥下,困難"));
}

// A value in System.ini occupies one line, so a line break within a keyword would cut off the
// pairs after it. The second keyword is there to show that nothing following is lost.
TEST_F(SettingsWindowTest, APastedLineBreakNeverSplitsTheSavedKeywords) {
  OpenPage();
  ClickCell(2, 1);
  Edit1()->clear();
  Edit1()->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("嚥下\r\n困難\t"));
  // A real paste is needed here, since Type() delivers its text by another route.
  QTest::keySequence(Edit1(), QKeySequence::Paste);
  // The carriage return, line feed and tab are dropped without leaving spaces.
  EXPECT_EQ(Edit1()->text(), QStringLiteral("嚥下困難"));
  Click("Button22");
  ClickCell(3, 1);
  Type(QStringLiteral("粉砕"));
  Click("Button22");
  Click("Button6");
  const QString keywords = QStringLiteral("430004770/嚥下困難,410000110/粉砕");
  EXPECT_EQ(folder.Read(kIni), Ini(QStringLiteral("430004770,410000110"), keywords));

  // Every pair comes back after a restart.
  form2.reset();
  form1.reset();
  dialogs.ClearRecord();
  OpenPage();
  EXPECT_EQ(Text("Label35"), keywords);
  EXPECT_EQ(Choice(2), QStringLiteral("する|嚥下困難"));
  EXPECT_EQ(Choice(3), QStringLiteral("する|粉砕"));
}

TEST_F(SettingsWindowTest, EmptyMasterTableIsReloadedFromMcsvWhenThereIsOne) {
  Start();  // first run: no master
  dialogs.ClearRecord();
  // The text 前 is a marker: if it is still there after the click, the page with no rows has not
  // touched the label.
  Control<QLabel>(QStringLiteral("Label27"))->setText(QStringLiteral("前"));
  Click("Button16");
  // An empty table still counts one row and one column.
  EXPECT_EQ(form1->SG[5].RowCount(), 1);
  EXPECT_EQ(form1->SG[5].ColCount(), 1);
  EXPECT_EQ(Text("Label27"), QStringLiteral("前"));

  // Written while the program is running, so only the opening of the page can pick it up, not the
  // start.
  folder.Write(QStringLiteral("作業用/mcsv.txt"), McsvText(kActs));
  Click("Button16");
  // SG[1] is loaded from the file first, and SG[5] is then filled from it; both have 8 acts and a
  // heading.
  EXPECT_EQ(form1->SG[1].RowCount(), 9);
  EXPECT_EQ(form1->SG[5].RowCount(), 9);
  EXPECT_EQ(form1->SG[5].Cell(2, 8), QStringLiteral("在宅患者緊急訪問薬剤管理指導料１"));
  EXPECT_EQ(Text("Label27"), QStringLiteral("450000870"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(SettingsWindowTest, ImportWhileUnsavedKeepsTheFlagAndSkipsLostCodesSilently) {
  std::vector<MasterAct> withLost = kActs;
  // A ninth act that is in the first master but not in the imported one. The saved settings give
  // it a mark and a keyword.
  withLost.push_back(Act("499999999", "廃止加算"));
  OpenPage(
      Ini(QStringLiteral("450000870,499999999"), QStringLiteral("499999999/無い,430004770/粉砕")),
      withLost);
  EXPECT_EQ(Choice(9), QStringLiteral("する|無い"));
  // An unsaved mark on 410000110, which sets the flag before the import.
  DoubleClickCell(3, 1);
  dialogs.ClearRecord();

  folder.Write(QStringLiteral("dl/m.csv"), MasterCsv(kActs));
  dialogs.ChooseFile(folder.PathOf(QStringLiteral("dl/m.csv")));
  Click("Button2");
  EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("m.csv読込み完了")});
  EXPECT_EQ(form1->SG[5].RowCount(), 9);
  // The import fills the table again from the saved values. The unsaved mark on 410000110 is gone
  // and 499999999 has no row any more, while the keyword of 430004770 remains without a mark.
  EXPECT_EQ(ChoicesByCode(),
            (std::map<QString, QString>{{QStringLiteral("450000870"), QStringLiteral("する|")},
                                        {QStringLiteral("430004770"), QStringLiteral("|粉砕")}}));
  // The flag outlives the import, so the question still comes although the unsaved mark is no
  // longer in the table.
  BackAnswering(true);
}
