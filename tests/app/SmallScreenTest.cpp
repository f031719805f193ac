// The main window on a small screen: 1366 × 768 at 150 % scaling leaves 910 × 512 pixels.
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "support/WindowFixture.h"

namespace {

class SmallScreenTest : public testing_support::WindowTest {};

TEST_F(SmallScreenTest, TheWindowFitsWithItsTitleBarAndThePagesScroll) {
  Start();
  const QRect area = form1->screen()->availableGeometry();
  ASSERT_EQ(area.size(), QSize(910, 512));
  // The whole frame is on the screen, its top (the title bar) included.
  EXPECT_TRUE(area.contains(form1->frameGeometry())) << form1->frameGeometry().x() << ","
                                                     << form1->frameGeometry().y();
  EXPECT_LT(form1->height(), 581);
  // The pages keep their designed size and scroll within the window.
  auto* scroll = Control<QScrollArea>(QStringLiteral("ScrollBox1"));
  EXPECT_EQ(Control<QStackedWidget>(QStringLiteral("PageControl1"))->size(), QSize(821, 546));
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  // The screen is wide enough: the pages scroll down only.
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  // A control below the visible part is reached by scrolling.
  QWidget* clear = Control<QWidget>(QStringLiteral("Button7"));
  scroll->ensureWidgetVisible(clear);
  const QRect shown = scroll->viewport()->rect();
  EXPECT_TRUE(shown.contains(QRect(clear->mapTo(scroll->viewport(), QPoint(0, 0)), clear->size())));
  Screenshot(QStringLiteral("small-screen"));
}

}  // namespace
