/*
 * Builds the two forms of a window test, links them and takes them down again, with helpers for
 * screenshots, program end and tick boxes. StartWithMaster writes its file before Start creates
 * the forms.
 */
#include "support/WindowFixture.h"

#include <QDir>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include "ui/CheckListBox.h"

namespace testing_support {

void WindowTest::TearDown() {
  form2.reset();
  form1.reset();
  // Checked after both forms are gone, so an answer used during their destruction still counts.
  EXPECT_TRUE(dialogs.ScriptUsed()) << "a scripted answer was not used";
}

void WindowTest::Create(const QString& filesFolder, const QString& helpFile) {
  form1 = std::make_unique<TForm1>(filesFolder.isEmpty() ? folder.Path() : filesFolder, helpFile);
  form2 = std::make_unique<TForm2>();
  form1->Form2 = form2.get();
}

void WindowTest::Start(const QString& filesFolder, const QString& helpFile) {
  Create(filesFolder, helpFile);
  form1->show();
  // Start-up ends once the window is on screen (a first run's message comes then).
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
  QCoreApplication::processEvents();
}

void WindowTest::StartWithMaster(const QByteArray& mcsvBytes) {
  folder.Write(QStringLiteral("作業用/mcsv.txt"), mcsvBytes);
  Start();
}

void WindowTest::Screenshot(const QString& name, QWidget* window) {
  QDir().mkpath(QStringLiteral(TREMOA_SCREENSHOT_DIR));
  QWidget* target = window ? window : form1.get();
  target->grab().save(QStringLiteral(TREMOA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

bool ProgramEnds(const std::function<void()>& action) {
  // The timer delays the action until exec() is running, since an exit asked for earlier would
  // have no effect. If the loop still runs after a second, the watchdog ends it with 7, which
  // gives false.
  QTimer::singleShot(0, action);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  watchdog.start(1000);
  return QCoreApplication::exec() == 0;
}

void ClickTickBox(ui::CheckListBox* list, int index) {
  const QModelIndex item = list->model()->index(index, 0);
  // Scrolling comes first because visualRect depends on the scroll position and the click must
  // land inside the viewport.
  list->scrollTo(item);
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualRect(item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box =
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

}  // namespace testing_support
