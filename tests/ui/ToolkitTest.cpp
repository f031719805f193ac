// The toolkit layer: the grid over a string table, the check list, the radio group, the guard,
// the message boxes, and what labels and single-line boxes show and take.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "tables/AppError.h"
#include "ui/CheckListBox.h"
#include "platform/Desktop.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/PlainText.h"
#include "ui/RadioGroup.h"
#include "tables/StringTable.h"
#include "ui/StringGrid.h"

namespace {

tables::StringTable Table(int rows) {
  tables::StringTable table;
  table.Reset(0, 0, 3, rows);
  table.SetRowCommaText(0, QStringLiteral("患者名,生年月日,番号"));
  for (int r = 1; r < rows; ++r) {
    table.SetCell(0, r, QString(QStringLiteral("患者") + QString::number(r)));
    table.SetCell(1, r, QStringLiteral("S45.01.23"));
    table.SetCell(2, r, QString::number(r));
  }
  return table;
}

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(400, 300);
    grid.show();
  }
  tables::StringTable table = Table(4);
  ui::StringGrid grid;
};

TEST_F(GridTest, ShowsRowZeroAsTheHeadingAndFollowsTheTable) {
  grid.SetTable(&table);
  EXPECT_EQ(grid.model()->rowCount(), 3);
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("生年月日"));
  EXPECT_EQ(grid.model()->index(2, 0).data().toString(), QStringLiteral("患者3"));
  EXPECT_EQ(grid.Row(), 1);
  // A larger table after a reset shows only what the table holds.
  table.Reset(0, 0, 2, 51);
  grid.Sync();
  EXPECT_EQ(grid.model()->rowCount(), 50);
  EXPECT_EQ(grid.model()->columnCount(), 2);
  EXPECT_TRUE(grid.model()->index(10, 1).data().toString().isEmpty());
  // The current row stays inside the table when it shrinks.
  grid.SetRow(40);
  table.Reset(0, 0, 2, 2);
  grid.Sync();
  EXPECT_EQ(grid.Row(), 1);
}

TEST_F(GridTest, FitColumnsTakesTheWidestTextPlusTenAndHidesZeroWidth) {
  grid.SetTable(&table);
  table.SetCell(0, 2, QStringLiteral("とても長い患者の名前"));
  grid.FitColumns(20);
  const QFontMetrics metrics(grid.font());
  EXPECT_EQ(grid.ColWidth(0), metrics.horizontalAdvance(QStringLiteral("とても長い患者の名前")) + 10);
  EXPECT_EQ(grid.ColWidth(2), std::max(20, metrics.horizontalAdvance(QStringLiteral("番号")) + 10));
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), grid.ColWidth(0));
  // An empty column is as wide as the minimum.
  table.Reset(0, 0, 2, 3);
  table.SetCell(1, 1, QStringLiteral("x"));
  grid.Sync();
  grid.FitColumns(20);
  EXPECT_EQ(grid.ColWidth(0), 20);
  grid.SetColWidth(1, 0);
  EXPECT_EQ(grid.ColWidth(1), 0);
  EXPECT_TRUE(grid.horizontalHeader()->isSectionHidden(1));
  // Fitting the first column only leaves the hidden one as it is.
  table.SetCell(0, 2, QStringLiteral("山田"));
  grid.Sync();
  grid.FitColumns(20, 1);
  EXPECT_EQ(grid.ColWidth(0), std::max(20, metrics.horizontalAdvance(QStringLiteral("山田")) + 10));
  EXPECT_EQ(grid.ColWidth(1), 0);
  EXPECT_TRUE(grid.horizontalHeader()->isSectionHidden(1));
}

TEST_F(GridTest, ClicksAndKeysChooseACellEveryTime) {
  grid.SetTable(&table);
  QSignalSpy clicked(&grid, &ui::StringGrid::CellClicked);
  QSignalSpy doubled(&grid, &ui::StringGrid::DoubleClicked);
  const QRect second = grid.visualRect(grid.model()->index(1, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(clicked.count(), 1);
  // A second click on the same cell is a click too.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(clicked.count(), 2);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(clicked.count(), 3);
  // Moving the current row from the program is not a click.
  grid.SetRow(1);
  EXPECT_EQ(clicked.count(), 3);
  // A double click anywhere, the heading included.
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubled.count(), 2);
  // Cells cannot be edited.
  EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(CheckListBox, OnlyTheUsersTicksAreReported) {
  ui::CheckListBox list;
  list.resize(300, 200);
  list.show();
  list.SetItems({QStringLiteral("450000870　一包化加算 "), QStringLiteral("430004770　麻薬加算 ")});
  QSignalSpy spy(&list, &ui::CheckListBox::ClickCheck);
  list.SetAllChecked(true);
  list.SetChecked(1, false);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(list.CheckedItems(), QStringList{QStringLiteral("450000870　一包化加算 ")});
  // The user ticks the second item as the view does: through the model.
  list.model()->setData(list.model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 1);
  EXPECT_TRUE(list.Checked(1));
  list.SetItems({QStringLiteral("a")});
  EXPECT_FALSE(list.Checked(0));
}

TEST(RadioGroup, ClickComesOnceForEachNewChoice) {
  ui::RadioGroup group;
  group.SetColumns(2);
  group.SetItems({QStringLiteral("ＯＮ"), QStringLiteral("ＯＦＦ")});
  group.show();
  QSignalSpy spy(&group, &ui::RadioGroup::Click);
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetItemIndex(1);
  group.SetItemIndex(1);
  EXPECT_EQ(spy.count(), 1);
  QTest::mouseClick(group.Button(0), Qt::LeftButton);
  EXPECT_EQ(group.ItemIndex(), 0);
  EXPECT_EQ(spy.count(), 2);
  QTest::mouseClick(group.Button(0), Qt::LeftButton);   // already chosen
  EXPECT_EQ(spy.count(), 2);
}

TEST(Guard, ShowsTheErrorKeepsWhatWasDoneAndRunsTheAfterStep) {
  testing_support::ScriptedDialogs dialogs;
  dialogs.AllowErrors();
  QWidget window;
  window.show();
  int done = 0;
  bool after = false;
  QWidget* parentInside = nullptr;
  ui::RunGuarded(
      &window,
      [&] {
        ++done;
        parentInside = ui::DialogParent();
        throw tables::AppError(QStringLiteral("ファイル x を開けません。"));
      },
      [&] { after = true; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(after);
  EXPECT_EQ(dialogs.Errors(), QStringList{QStringLiteral("ファイル x を開けません。")});
  // The dialogs of a handler stand over the window whose handler runs.
  EXPECT_EQ(parentInside, &window);
}

// What the real message box showed, read while it is open, then closed with its default
// button (Enter).
struct ShownBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  QWidget* parent = nullptr;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

ShownBox ReadBoxAndPressEnter(const std::function<void()>& show) {
  ShownBox seen;
  bool found = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || found) return;
    found = true;
    seen = {box->icon(),         box->textFormat(),      box->text(),
            box->parentWidget(), box->standardButtons(), box->standardButton(box->defaultButton())};
    QTest::keyClick(box, Qt::Key_Return);
  });
  poll.start(10);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  watchdog.start(10000);
  show();
  EXPECT_TRUE(found) << "no message box was shown";
  return seen;
}

TEST(QtDialogs, MessageBoxesShowTheirTextAsItIsWithTheirOwnIcon) {
  ui::QtDialogs dialogs;
  QWidget window;
  window.show();
  const ui::DialogOwner owner(&window);
  const QString data = QStringLiteral("キーワード「<b>太字</b>」をクリアします。");

  const ShownBox message = ReadBoxAndPressEnter([&] { dialogs.ShowMessage(data); });
  EXPECT_EQ(message.icon, QMessageBox::NoIcon);
  EXPECT_EQ(message.format, Qt::PlainText);
  EXPECT_EQ(message.text, data);
  EXPECT_EQ(message.buttons, QMessageBox::Ok);
  EXPECT_EQ(message.parent, &window);

  const ShownBox error = ReadBoxAndPressEnter([&] { dialogs.ShowError(data); });
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.format, Qt::PlainText);
  EXPECT_EQ(error.text, data);

  bool answer = false;
  const ShownBox question = ReadBoxAndPressEnter([&] { answer = dialogs.Confirm(data); });
  EXPECT_EQ(question.icon, QMessageBox::Question);
  EXPECT_EQ(question.format, Qt::PlainText);
  EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(question.defaultButton, QMessageBox::Yes);
  EXPECT_TRUE(answer);

  // A question that deletes data answers いいえ to Enter alone.
  answer = true;
  const ShownBox deleting =
      ReadBoxAndPressEnter([&] { answer = dialogs.Confirm(data, ui::DefaultAnswer::No); });
  EXPECT_EQ(deleting.defaultButton, QMessageBox::No);
  EXPECT_FALSE(answer);
}

// Enter on the button that has the focus presses that button, not the default one.
TEST(QtDialogs, EnterPressesTheFocusedButton) {
  ui::QtDialogs dialogs;
  for (const bool defaultYes : {true, false}) {
    SCOPED_TRACE(defaultYes);
    bool answer = defaultYes;
    QTimer poll;
    bool pressed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || pressed) return;
      pressed = true;
      // Focus on the button that is not the default, as Tab or an arrow key leaves it.
      QAbstractButton* other = box->button(defaultYes ? QMessageBox::No : QMessageBox::Yes);
      other->setFocus(Qt::TabFocusReason);
      QTest::keyClick(other, Qt::Key_Return);
    });
    poll.start(10);
    answer = dialogs.Confirm(QStringLiteral("よろしいですか？"),
                             defaultYes ? ui::DefaultAnswer::Yes : ui::DefaultAnswer::No);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(answer, !defaultYes);
  }
}

// Whether the desktop has a program for a document or an address, as xdg-mime tells.
TEST(Desktop, AHandlerIsLookedForByTheTypeOfTheDocumentOrAddress) {
#if defined(Q_OS_WIN)
  GTEST_SKIP() << "xdg-mime is Linux's: see WindowsAssociations";
#endif
  testing_support::TempProgramFolder folder;
  folder.Write(QStringLiteral("guide.pdf"), "%PDF-1.4\n");
  const QByteArray pathBefore = qgetenv("PATH");
  struct Case {
    const char* answer;  // what xdg-mime prints; nullptr: there is no xdg-mime
    platform::Handler expected;
  };
  const Case cases[] = {{"evince.desktop\n", platform::Handler::Yes},
                        {"", platform::Handler::No},
                        {nullptr, platform::Handler::Unknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "none");
    const QString bin = folder.PathOf(QStringLiteral("bin%1").arg(int(c.expected)));
    QDir().mkpath(bin);
    if (c.answer) {
      // A stand-in that records what it was asked and answers.
      folder.Write(QStringLiteral("bin%1/xdg-mime").arg(int(c.expected)),
                   "#!/bin/sh\necho \"$@\" >> '" + bin.toUtf8() + "/asked'\nprintf '" +
                       QByteArray(c.answer) + "'\n");
      QFile(bin + QStringLiteral("/xdg-mime"))
          .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", bin.toUtf8());
    EXPECT_EQ(
        platform::HandlerFor(QUrl::fromLocalFile(folder.PathOf(QStringLiteral("guide.pdf")))),
        c.expected);
    EXPECT_EQ(platform::HandlerFor(QUrl(QStringLiteral("https://www.example.jp/"))), c.expected);
    qputenv("PATH", pathBefore);
    if (c.answer) {
      EXPECT_EQ(folder.Read(QStringLiteral("bin%1/asked").arg(int(c.expected))),
                "query default application/pdf\nquery default x-scheme-handler/https\n");
    }
  }
  // A document that is not there has no program to open it.
  EXPECT_EQ(platform::HandlerFor(QUrl::fromLocalFile(folder.PathOf(QStringLiteral("gone.pdf")))),
            platform::Handler::No);
}

#if defined(Q_OS_WIN)
// Windows answers by the shell's associations: a type no program takes has none, and a web
// address is taken by the browser.
TEST(Desktop, WindowsAssociationsTellWhetherAProgramOpensIt) {
  testing_support::TempProgramFolder folder;
  folder.Write(QStringLiteral("notes.zzqtremoa"), "x");
  EXPECT_EQ(platform::HandlerFor(QUrl::fromLocalFile(folder.PathOf(QStringLiteral("notes.zzqtremoa")))),
            platform::Handler::No);
  EXPECT_EQ(platform::HandlerFor(QUrl::fromLocalFile(folder.PathOf(QStringLiteral("gone.pdf")))),
            platform::Handler::No);
  EXPECT_EQ(platform::HandlerFor(QUrl(QStringLiteral("https://www.example.jp/"))),
            platform::Handler::Yes);
}
#endif

TEST(PlainText, LabelsShowMarkupAsTypedAndBoxesDropControlCharacters) {
  QWidget window;
  auto* label = new QLabel(&window);
  auto* edit = new QLineEdit(&window);
  ui::ShowLabelsAsPlainText(&window);
  ui::KeepSingleLine(edit);
  window.show();

  // Shown as typed, the tags take their room; read as markup they would vanish.
  label->setText(QStringLiteral("<b>山田</b>"));
  EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text()));

  // Typed, inserted (as a paste does) or pasted: line breaks, tabs and the like never stay.
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("abc"));
  edit->insert(QStringLiteral("\r\n照会\t"));
  EXPECT_EQ(edit->text(), QStringLiteral("abc照会"));
  EXPECT_EQ(edit->cursorPosition(), 5);
  QApplication::clipboard()->setText(QStringLiteral("\x01重複\r\n投薬\x1f "));
  edit->setCursorPosition(3);
  QTest::keySequence(edit, QKeySequence::Paste);
  EXPECT_EQ(edit->text(), QStringLiteral("abc重複投薬 照会"));
  EXPECT_EQ(edit->cursorPosition(), 8);
}

}  // namespace
