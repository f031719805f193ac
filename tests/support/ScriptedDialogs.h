#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <optional>

#include "ui/Dialogs.h"

namespace testing_support {

// One dialog the program showed, as the scripted seam saw it.
struct ShownDialog {
  enum class Kind { Message, Error, Confirm, OpenFile, SaveFile, PrinterSetup, OpenUrl };
  Kind kind;
  QString text;      // message, question, filter or address
  QString fileName;  // the name a file dialog started with
  bool defaultNo = false;      // a question whose answer to Enter alone is No
  QWidget* parent = nullptr;   // the window the dialog stands over
  bool parentOnScreen = false;  // ... and that window was shown and painted on the screen
};

// Answers the program's dialogs from a script and records every one. A dialog that needs an
// answer the script does not hold fails the test at once. Messages and errors need no answer;
// they are recorded (errors also fail the test unless AllowErrors() was called).
class ScriptedDialogs : public ui::DialogSeam {
 public:
  ScriptedDialogs();   // installs itself
  ~ScriptedDialogs() override;   // restores the default seam

  // Script.
  void AnswerYes() { confirms_.push_back(true); }
  void AnswerNo() { confirms_.push_back(false); }
  void ChooseFile(const QString& path) { files_.push_back(path); }
  void CancelFile() { files_.push_back(std::nullopt); }
  // The files chosen together in the next dialog that takes several.
  void ChooseFiles(const QStringList& paths) { fileLists_.push_back(paths); }
  void CancelFiles() { fileLists_.push_back(std::nullopt); }
  void AcceptPrinterSetup(bool accept = true) { printers_.push_back(accept); }
  // The next request to open an address fails, as on a desktop without a program for it.
  void FailOpenUrl() { failOpenUrl_ = true; }
  void AllowErrors() { allowErrors_ = true; }

  // Record.
  const std::vector<ShownDialog>& Shown() const { return shown_; }
  QStringList Messages() const;   // plain messages, in order
  QStringList Errors() const;
  QStringList Questions() const;
  // The questions whose answer to Enter alone was No, in order.
  QStringList QuestionsDefaultingToNo() const;
  std::vector<QUrl> OpenedUrls() const;
  QString LastMessage() const;
  void ClearRecord() { shown_.clear(); }
  // True when every scripted answer was used.
  bool ScriptUsed() const {
    return confirms_.empty() && files_.empty() && fileLists_.empty() && printers_.empty();
  }

  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
  bool Confirm(const QString& text,
               ui::DefaultAnswer defaultAnswer = ui::DefaultAnswer::Yes) override;
  std::optional<QString> OpenFile(const ui::FileRequest& request) override;
  std::optional<QStringList> OpenFiles(const ui::FileRequest& request) override;
  std::optional<QString> SaveFile(const ui::FileRequest& request) override;
  bool PrinterSetup(QPrinter& printer) override;
  bool OpenUrl(const QUrl& url) override;

 private:
  std::optional<QString> NextFile(const char* what, const QString& filter);
  void Record(ShownDialog::Kind kind, const QString& text, const QString& fileName = {});
  std::vector<ShownDialog> shown_;
  std::deque<bool> confirms_;
  std::deque<std::optional<QString>> files_;
  std::deque<std::optional<QStringList>> fileLists_;
  std::deque<bool> printers_;
  bool allowErrors_ = false;
  bool failOpenUrl_ = false;
};

}  // namespace testing_support
