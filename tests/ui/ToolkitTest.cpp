// The toolkit layer: the grid over a string table, the check list, the radio group, the guard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "support/ScriptedDialogs.h"
#include "tables/AppError.h"
#include "ui/CheckListBox.h"
#include "ui/Guard.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

namespace {

tables::StringTable Table(int rows) {
  tables::StringTable table;
  table.Reset(0, 0, 3, rows);
  table.SetRowCommaText(0, QStringLiteral("患者名,生年月日,番号"));
  for (int r = 1; r < rows; ++r) {
    table.SetCell(0, r, QStringLiteral("患者") + QString::number(r));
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
  int done = 0;
  bool after = false;
  ui::RunGuarded(
      [&] {
        ++done;
        throw tables::AppError(QStringLiteral("ファイル x を開けません。"));
      },
      [&] { after = true; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(after);
  EXPECT_EQ(dialogs.Errors(), QStringList{QStringLiteral("ファイル x を開けません。")});
}

}  // namespace
