/*
 * Routes dialogs through a replaceable seam: Dialogs() returns the built-in Qt version unless
 * SetDialogs has installed another. OpenDialog and SaveDialog hand that seam their filter and last
 * file name, and store the answer only when something was chosen. The Qt version takes its parent
 * window from DialogParent(), which reads the owner that DialogOwner objects set and put back.
 * Seam and owner are shared by the whole program and, like the widgets, belong to the GUI thread.
 */
#include "ui/Dialogs.h"

#include "platform/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

namespace {
QtDialogs defaultDialogs;
DialogSeam* current = &defaultDialogs;
QWidget* owner = nullptr;

QWidget* ParentWindow() { return DialogParent(); }

QString Title() { return QStringLiteral("トレモア"); }

// A message box that shows its text as it is.
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, Title(), text, buttons, ParentWindow());
  box.setTextFormat(Qt::PlainText);
  // A path or address in a message can be copied.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
}  // namespace

DialogSeam& Dialogs() { return *current; }

// The seam is not owned here: the caller keeps it alive until another call replaces it.
void SetDialogs(DialogSeam* seam) { current = seam ? seam : &defaultDialogs; }

// Remembers the owner before changing it, so nested objects must end in reverse order; a null
// window leaves the outer owner in force.
DialogOwner::DialogOwner(QWidget* window) : previous_(owner) {
  // window() climbs to the top-level window, so a child widget may be passed too.
  if (window) owner = window->window();
}

DialogOwner::~DialogOwner() { owner = previous_; }

QWidget* DialogParent() {
  // A hidden owner is passed over in favour of the active window, which may be null; the dialog
  // then has no parent.
  if (owner && owner->isVisible()) return owner;
  return QApplication::activeWindow();
}

QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList out;
  // Parts alternate between description and patterns, and a last part without a partner is
  // dropped. For example, "A|*.TXT;*.CSV" becomes "A (*.TXT *.txt *.CSV *.csv)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // Linux file names are case-sensitive; offer the lower-case form of each pattern too.
    QStringList both;
    for (const QString& p : patterns.split(u' ', Qt::SkipEmptyParts)) {
      both << p;
      if (p.toLower() != p) both << p.toLower();
    }
    out << parts[i] + QStringLiteral(" (") + both.join(u' ') + u')';
  }
  return out.join(QStringLiteral(";;"));
}

void QtDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::ShowError(const QString& text) {
  ShowBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::Confirm(const QString& text, DefaultAnswer defaultAnswer) {
  // Any result other than Yes counts as No, closing the box with Escape included.
  return ShowBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                 defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No) ==
         QMessageBox::Yes;
}

std::optional<QString> QtDialogs::OpenFile(const FileRequest& request) {
  const QString path = QFileDialog::getOpenFileName(ParentWindow(), request.title,
                                                    request.fileName, QtFilter(request.filter));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QStringList> QtDialogs::OpenFiles(const FileRequest& request) {
  const QStringList paths = QFileDialog::getOpenFileNames(ParentWindow(), request.title,
                                                          request.fileName,
                                                          QtFilter(request.filter));
  if (paths.isEmpty()) return std::nullopt;
  return paths;
}

std::optional<QString> QtDialogs::SaveFile(const FileRequest& request) {
  // No default suffix and no overwrite question: the name is used exactly as returned.
  const QString path =
      QFileDialog::getSaveFileName(ParentWindow(), request.title, request.fileName,
                                   QtFilter(request.filter), nullptr,
                                   QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool QtDialogs::PrinterSetup(QPrinter& printer) {
  // The dialog works on the caller's printer itself, so accepted settings are in it on return.
  QPrintDialog dialog(&printer, ParentWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::OpenUrl(const QUrl& url) {
  // Only a definite No stops here; with any other answer the desktop still gets to try.
  if (platform::HandlerFor(url) == platform::Handler::No) return false;
  return QDesktopServices::openUrl(url);
}

bool OpenDialog::Execute() {
  // The last chosen name is where the dialog starts, and cancelling leaves FileName as it was.
  auto chosen = Dialogs().OpenFile({Filter, FileName, {}});
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

bool OpenDialog::ExecuteMany(QStringList& files) {
  auto chosen = Dialogs().OpenFiles({Filter, FileName, {}});
  // An installed seam may answer with an empty list instead of nothing; front() below needs at
  // least one entry.
  if (!chosen || chosen->isEmpty()) return false;
  files = *chosen;
  FileName = files.front();
  return true;
}

bool SaveDialog::Execute() {
  auto chosen = Dialogs().SaveFile({Filter, FileName, {}});
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace ui
