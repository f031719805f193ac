// Memo capture: the check page's results appended to the memo file, and the memo window opened.
#include <QFileInfo>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>

#include "app/Unit1.h"
#include "memo/MemoEntry.h"
#include "memo/Unit2.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"

namespace {

// Appends an entry to the memo file, through a document that lives for this capture only (it
// holds patient names). A memo file that cannot be read whole is kept aside before it is
// written. While the memo window is shown, its box gets the entry too, so that closing the
// window keeps it.
void AppendEntry(TForm1& form, const QStringList& lines) {
  const QString path = store::MemoFilePath(form.ProgramFolder);
  const QString text = lines.join(u'\n');
  QTextDocument memo;
  if (QFileInfo::exists(path) && !ui::LoadDocument(path, memo)) memo::KeepUnreadMemoAndTell(path);
  ui::SaveDocument(memo, text, path);
  if (form.Form2 && form.Form2->isVisible()) form.Form2->RichEdit1->AppendLines(text);
}

// Places the memo window beside the main window: at its right when there is room on the
// screen, otherwise at its left, always inside the screen.
void PlaceBeside(QWidget* window, const QWidget* main) {
  const QRect mainFrame = main->frameGeometry();
  // Before its first showing the window has no frame yet: take the main window's.
  const QSize size = window->size() + (mainFrame.size() - main->size());
  QPoint at(mainFrame.right() + 1, mainFrame.top());
  if (const QScreen* screen = main->screen()) {
    const QRect area = screen->availableGeometry();
    if (at.x() + size.width() > area.right() + 1) at.setX(mainFrame.left() - size.width());
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  }
  window->move(at);
}

}  // namespace

void TForm1::Button13Click() {
  if (store::RemoveSpaces(Label13->text()).isEmpty()) {
    ui::Dialogs().ShowMessage(QStringLiteral("メモに追加する内容がありません。"));
    return;
  }
  // The patient whose receipt the panes show: after an extraction, which keeps the panes, the
  // patient list's current row may hold someone else.
  memo::DetailCapture capture;
  capture.timeStamp = store::TimeStamp();
  capture.name = detailName_;
  capture.birthDate = detailBirthDate_;
  capture.searchText = Edit3->text();
  for (int i = 0; i < ListBox2->count(); ++i) {
    capture.days << ListBox2->item(i)->text();
    if (ListBox2->item(i)->isSelected() && capture.selectedDay < 0) capture.selectedDay = i;
  }
  capture.additions = Memo2->toPlainText();
  capture.summary = Memo3->toPlainText();
  AppendEntry(*this, memo::DetailEntry(capture));
  Label37->setText(QStringLiteral("メモに追加しました"));
}

void TForm1::Button20Click() {
  const checks::PatientList& patients = Patients;
  if (store::RemoveSpaces(patients.Cell(0, 1)).isEmpty()) return;

  std::vector<memo::Patient> rows;
  rows.reserve(static_cast<size_t>(patients.RowCount()));
  for (int row = 1; row < patients.RowCount(); ++row)
    rows.push_back({patients.Cell(0, row), patients.Cell(1, row)});
  // The required-comments query takes no ticked item: the entry names the query instead.
  const QStringList named = commentQueryListed_
                                ? QStringList{QStringLiteral("《必要コメント未記録チェック》")}
                                : CheckListBox1->CheckedItems();
  AppendEntry(*this, memo::PatientListEntry(store::TimeStamp(), named, Edit3->text(), rows));
  Label37->setText(QStringLiteral("メモに追加しました（%1人）").arg(rows.size()));
}

void TForm1::Button15Click() {
  // Already shown: it comes to the front with what it holds, typed text included; nothing is
  // loaded again.
  if (!Form2->isVisible() || Form2->Label1->text() != ProgramFolder) {
    Form2->Label1->setText(ProgramFolder);
    Form2->LoadMemo();
    if (!Form2->isVisible()) PlaceBeside(Form2, this);
  }
  Form2->setWindowState(Form2->windowState() & ~Qt::WindowMinimized);
  Form2->show();
  Form2->raise();
  Form2->activateWindow();
}
