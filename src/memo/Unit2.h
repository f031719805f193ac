#pragma once

#include <QWidget>
#include <memory>

#include "ui/Dialogs.h"
#include "ui_Unit2.h"

class QPrinter;

namespace memo {
// Keeps a memo file that could not be read whole aside (KeepUnreadMemo) and tells the user
// where, and that the memo starts from what could be read.
void KeepUnreadMemoAndTell(const QString& memoPath);
}  // namespace memo

// The memo window: reads, edits, prints and exports the memo file メモ.rtf. Created hidden at
// start-up, shown modeless beside the main window.
class TForm2 : public QWidget, public Ui::TForm2 {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  ui::SaveDialog SaveDialog1;
  // The printer that printer set-up chooses and printing uses.
  QPrinter& Printer();

  // The memo path: the program folder in Label1, then "メモ.rtf".
  QString MemoPath() const;
  // Replaces the box's content with the memo file's, or empties it when there is none. A memo
  // file that cannot be read whole is kept aside first (KeepUnreadMemo), and the box shows what
  // could be read.
  void LoadMemo();

  void FormShow();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void WireEvents();

  // Saves the box to the memo file, or deletes the file when the box is empty and the memo
  // it came from was read whole.
  void StoreMemo();
  // Prints the box's document as one job bearing the title.
  void PrintMemo(const QString& title);
  QString FileStamp() const;

  std::unique_ptr<QPrinter> printer_;
  // The memo file the box came from was read whole, or the box has been saved since: an empty
  // box may remove the file.
  bool memoWhole_ = true;
  // Where the export dialog opens: the documents folder at first, then the folder last used.
  QString exportFolder_;
};
