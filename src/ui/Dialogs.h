#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QPrinter;
class QWidget;

namespace ui {

// What a file dialog is asked for. The filter is written as the program writes it:
// "description|pattern", e.g. "レセプトデータ|*.CYO".
struct FileRequest {
  QString filter;
  QString fileName;   // the name the dialog starts with
  QString title;
};

// The answer a question gives to Enter alone: No for the questions that delete data.
enum class DefaultAnswer { Yes, No };

// The one way the program talks to the user outside its windows: message boxes, questions,
// file and printer dialogs, and opening documents and web addresses. Tests install a scripted
// answerer in place of the default, which uses Qt's dialogs and the desktop.
class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  // A plain message box with an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The message of an error that stopped a handler.
  virtual void ShowError(const QString& text) = 0;
  // A Yes/No question with the question icon; true means Yes.
  virtual bool Confirm(const QString& text, DefaultAnswer defaultAnswer = DefaultAnswer::Yes) = 0;
  // The chosen file, or nothing when cancelled.
  virtual std::optional<QString> OpenFile(const FileRequest& request) = 0;
  // One or more files chosen together, or nothing when cancelled.
  virtual std::optional<QStringList> OpenFiles(const FileRequest& request) = 0;
  virtual std::optional<QString> SaveFile(const FileRequest& request) = 0;
  // Printer set-up on the given printer; false when cancelled.
  virtual bool PrinterSetup(QPrinter& printer) = 0;
  // Asks the desktop to open a document or a web address; false when it could not, also when
  // the desktop has no program for it.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

DialogSeam& Dialogs();
// Installs a seam (tests); nullptr restores the default.
void SetDialogs(DialogSeam* seam);

// While it lives, the dialogs shown have the window as their parent (the guard sets it for the
// handler it runs). Without one, the active window is the parent.
class DialogOwner {
 public:
  explicit DialogOwner(QWidget* window);
  ~DialogOwner();
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

 private:
  QWidget* previous_;
};
// The parent the dialogs shown now take.
QWidget* DialogParent();

// The default seam: Qt's message boxes and file dialogs, QDesktopServices. A message box shows
// its text as plain text (data from files and from the user is never read as markup) that can
// be selected and copied: a message has no icon, an error the error icon, a question the
// question icon.
class QtDialogs : public DialogSeam {
 public:
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
  bool Confirm(const QString& text, DefaultAnswer defaultAnswer = DefaultAnswer::Yes) override;
  std::optional<QString> OpenFile(const FileRequest& request) override;
  std::optional<QStringList> OpenFiles(const FileRequest& request) override;
  std::optional<QString> SaveFile(const FileRequest& request) override;
  bool PrinterSetup(QPrinter& printer) override;
  bool OpenUrl(const QUrl& url) override;
};

// "説明|*.CYO" -> "説明 (*.CYO)". Several pairs may follow one another.
QString QtFilter(const QString& filter);

// The main window's open-file dialog: a filter, and the file name last chosen in it.
class OpenDialog {
 public:
  QString Filter;
  QString FileName;
  // Shows the dialog; true when a file was chosen (FileName then holds it).
  bool Execute();
  // The same for one or more files chosen together: FileName holds the first.
  bool ExecuteMany(QStringList& files);
};

// A save dialog with a filter and a proposed name.
class SaveDialog {
 public:
  QString Filter;
  QString FileName;
  bool Execute();
};

}  // namespace ui
