#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "checks/PatientList.h"
#include "claims/ClaimsRead.h"
#include "tables/StringTable.h"
#include "ui/Dialogs.h"
#include "ui_Unit1.h"

class TForm2;

// The main window. Every control is a member under its designer name (from Unit1.ui); the
// handlers of each page are defined in the folder of their subsystem (Unit1_<folder>.cpp).
class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // FormCreate: takes the folder of the program's files (ending with "/") and the user guide
  // (by default the guide in that folder); creates the folder when missing, and its work folder.
  explicit TForm1(const QString& programFolder, const QString& helpFile = {},
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // The memo window, created after the main window.
  TForm2* Form2 = nullptr;

  // The folder of the program's files, ending with "/": the program folder, or the user's
  // data folder for an installed program (store::FilesFolder).
  QString ProgramFolder;
  // The user guide that 説明 opens.
  QString HelpFile;
  // The string tables, each shown (or held) by the grid of its number (StringGrid0 …
  // StringGrid6); tables 2 to 4 serve no operation.
  enum TableIndex { kImport = 0, kMaster = 1, kSettings = 5, kReceipts = 6 };
  std::array<tables::StringTable, 7> SG;
  // The patient list of the last query (StringGrid7): rows of the receipt table, whose texts it
  // shows.
  checks::PatientList Patients{SG[kReceipts]};

  // Claims reading: the receipt counter (RE records extracted since it was last reset), the
  // current receipt number (empty before the first RE record of the run), the pharmacy name
  // and billing month that every YK record must match, and the list of files read (Label1,
  // Label2 and ListBox1 show them).
  claims::ReadState ClaimsState;
  // Why the completed month cannot be checked (its receipt file is missing or damaged); empty
  // when it can.
  QString ReceiptsDamage;
  // The comment files as kept in the work folder (heading row, then one row per entry; the
  // heading alone, or nothing, when none is loaded): the comment master and the relation
  // lines of dispensing.
  tables::StringTable CommentMaster;
  tables::StringTable CommentRelations;
  // The check settings differ from what was last saved.
  bool SettingsUnsaved = false;
  // The main window's one open-file dialog (master import and claims reading).
  ui::OpenDialog OpenDialog1;

  // Start-up and shell.
  void FormShow();
  void Button1Click();
  void Button21Click();
  void Button23Click();
  void Image1Click();
  void Button17Click();

  // Master import, and the comment files.
  void Button2Click();
  void Button24Click();
  // Shows in Label38 what is loaded of the comment files.
  void ShowCommentFiles();

  // Claims reading and completion.
  void Button3Click();
  void Button4Click();
  void Button5Click();
  // Start-up: takes back the lines of a reading cut off by a crash, and restores the list of
  // files read and, before completion, the loading's pharmacy and month.
  void RestoreLoading();
  // Start-up: the receipt file of a completed month is missing or not of the form the program
  // writes (unevenLine: its first line of another number of fields, as LoadTable found it):
  // said at once, and again by every query (ReceiptsDamage).
  void CheckReceiptFile(qint64 unevenLine);

  // Check settings.
  void Button16Click();
  void StringGrid5Click();
  void StringGrid5DblClick();
  void Button22Click();
  void Edit1KeyPress(QChar& key);
  void Edit1ReturnPressed();  // Enter in Edit1: Edit1KeyPress with key 13
  void Button14Click();
  void Button6Click();
  void Button7Click();
  void Button11Click();
  void FillSettingsTable();

  // Addition list.
  void Button8Click();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void CheckListBox1ClickCheck();
  void Button10Click();
  void FillAdditionList(int listType);

  // Patient queries.
  void Button9Click();
  void Button18Click();
  void Button19Click();
  void Button25Click();
  void Edit3KeyPress(QChar& key);
  // Enter in Edit3: Edit3KeyPress with character 13.
  void Edit3Return();

  // Patient detail.
  void StringGrid7Click();
  void ListBox2Click();
  void CheckBox1Click();

  // Memo capture.
  void Button13Click();
  void Button20Click();
  void Button15Click();

  // Table operations on SG[index]; the grids follow.
  void ResetTable(int index, int firstCol, int firstRow, int cols, int rows);
  void LoadTable(int index, const QString& path);
  void SaveTable(int index, int firstRow, int quoteFlag, const QString& path);
  void FitColumns(int index, int minimum);
  ui::StringGrid* Grid(int index) const;
  // Shows page 0 (home), 1 (settings) or 2 (check).
  void SelectPage(int index);
  // Brings every grid up to date with its table.
  void SyncGrids();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WireEvents();
  // Sizes and places the window on its screen at the first showing.
  void FitToScreen();
  // Connects a control's signal to a handler that runs under the guard.
  template <class Sender, class Signal>
  void On(Sender* sender, Signal signal, void (TForm1::*handler)());
  // Leaving the program, the one way it ends: false when the user chose to stay. Throws when
  // the memo cannot be saved: the program then stays open.
  bool LeaveProgram();

  // Before SG[index] changes: empties the patient list when the table is the receipt table.
  void TableChanging(int index);
  void UpdateProgress(QProgressBar* bar, int position);
  void ShowReceiptDetail();
  // Runs a patient query over the month: query(found, progress) looks through the receipt
  // table with the progress bar, the patient list written as rows are found, and returns how
  // many it found; then the list is shown, or that there are none. listsComments: the query is
  // the required-comments one.
  using PatientQuery = std::function<int(const std::function<void(int)>& found,
                                         const std::function<void(int)>& progress)>;
  void RunPatientQuery(const PatientQuery& query, bool listsComments);

  bool shown_ = false;
  // When a progress bar was last repainted.
  QElapsedTimer progressClock_;
  // The bar last given a position, its count, that position and the next step worth a look.
  struct ProgressSteps {
    QProgressBar* bar = nullptr;
    int maximum = 0;
    int last = 0;
    int next = 0;
  };
  ProgressSteps progressSteps_;
  // The program is ending: the windows close without another question or save.
  bool leaving_ = false;
  // A first run: the first-run message waits for the window to be painted.
  bool firstRunPending_ = false;
  // The receipt counter has been brought past the numbers already in the extract file.
  bool extractNumbered_ = false;
  // The patient list holds the result of the required-comments query, which no ticked item
  // or search text names.
  bool commentQueryListed_ = false;
  // The receipt-table row shown in the detail panes; 0 when they are empty.
  int detailRow_ = 0;
  // The patient the detail panes show (name and birth date in letter form), as the patient
  // list gave them when the patient was chosen.
  QString detailName_;
  QString detailBirthDate_;
};
