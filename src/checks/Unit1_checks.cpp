// The check page: the addition list, the three patient queries and the detail panes.
#include <QSignalBlocker>

#include "app/Unit1.h"
#include "checks/AdditionList.h"
#include "checks/CommentRules.h"
#include "checks/Detail.h"
#include "checks/Queries.h"
#include "claims/Assembly.h"
#include "store/IniFile.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"

namespace {

constexpr int kListOn = 0;
constexpr int kListOff = 1;
constexpr int kSelectedList = 0;

// The patient list after a query that found rows, written as they were found: count, rows,
// fitted columns, hidden row numbers.
void ShowPatients(TForm1& form, int count, checks::PatientListWriter& list) {
  form.Label36->setText(QString::number(count) + u'件');
  list.Finish();
  // The row numbers are hidden: only the name and birth date columns are fitted.
  form.StringGrid7->FitColumns(20, 2);
  form.StringGrid7->SetColWidth(2, 0);
  // No patient is highlighted until the user picks one; the panes keep what they show.
  form.StringGrid7->ClearCurrent();
}

// The comment files the required-comments check needs: the relation table above all (it holds
// the comments' texts too).
bool CommentFilesMissing(TForm1& form) {
  if (form.CommentRelations.RowCount() > 1) return false;
  ui::Dialogs().ShowMessage(form.CommentMaster.RowCount() > 1
                                ? QStringLiteral("コメント関連テーブルが読み込まれていません。")
                                : QStringLiteral("コメントマスターが読み込まれていません。"));
  return true;
}

// The patient list holds no result: no row to pick.
void EmptyPatientList(TForm1& form) {
  // The blank two columns; the list's room stays for the next query.
  form.Patients.Clear();
  form.StringGrid7->Sync();
  form.StringGrid7->ClearCurrent();
}

// A completed month is data, one of no receipts too. Before completion or after a clear there
// is nothing to look through, and "no patients" would read as "no problems": say so instead.
// A month whose receipt file is missing or damaged cannot be looked through either.
bool NoMonthLoaded(TForm1& form) {
  if (!form.Label3->text().isEmpty() && form.ReceiptsDamage.isEmpty()) return false;
  EmptyPatientList(form);
  if (!form.ReceiptsDamage.isEmpty())
    ui::Dialogs().ShowError(form.ReceiptsDamage);
  else
    ui::Dialogs().ShowMessage(QStringLiteral("レセプトデータが読み込まれていません。"));
  return true;
}

QStringList TickedCodes(const ui::CheckListBox* list) {
  return checks::TickedCodes(list->CheckedItems());
}

// The ticked codes a query checks; empty, said so, when none is ticked.
QStringList CodesToCheck(const ui::CheckListBox* list) {
  const QStringList codes = TickedCodes(list);
  if (codes.isEmpty())
    ui::Dialogs().ShowMessage(QStringLiteral("チェックする加算が選択されていません。"));
  return codes;
}

}  // namespace

// Addition list.

void TForm1::Button8Click() {
  FillAdditionList(1);
  SelectPage(2);
  Button10Click();
  EmptyPatientList(*this);
  // Choosing an item that was not chosen runs the group's click action, as the user's would.
  RadioGroup1->SetItemIndex(kListOff);
  RadioGroup2->SetItemIndex(kSelectedList);
  Edit3->clear();
  Label36->clear();
}

void TForm1::FillAdditionList(int listType) {
  QStringList items;
  if (listType == 1) {
    const store::IniFile ini(store::IniFilePath(ProgramFolder));
    const QString section = QStringLiteral("Check");
    items = checks::SelectedAdditionItems(
        ini.ReadString(section, QStringLiteral("チェック加算"), {}),
        ini.ReadString(section, QStringLiteral("キーワード"), {}), SG[kMaster]);
  } else if (listType == 2) {
    items = checks::AllAdditionItems(Label35->text(), SG[kMaster]);
  } else {
    return;
  }
  CheckListBox1->SetItems(items);
  RadioGroup1->SetItemIndex(kListOff);
}

void TForm1::RadioGroup1Click() {
  // Ticks set here are not the user's: the patient list stays.
  if (RadioGroup1->ItemIndex() == kListOn) CheckListBox1->SetAllChecked(true);
  if (RadioGroup1->ItemIndex() == kListOff) CheckListBox1->SetAllChecked(false);
  Button10Click();
}

void TForm1::RadioGroup2Click() {
  Button10Click();
  if (RadioGroup2->ItemIndex() == 0) FillAdditionList(1);
  if (RadioGroup2->ItemIndex() == 1) FillAdditionList(2);
}

void TForm1::CheckListBox1ClickCheck() {
  EmptyPatientList(*this);
  Button10Click();
}

void TForm1::Button10Click() {
  {
    const QSignalBlocker blocker(ListBox2);
    ListBox2->clear();
  }
  Memo2->clear();
  Memo3->clear();
  Label12->clear();
  Label13->clear();
  Label37->clear();
  detailRow_ = 0;
  detailName_.clear();
  detailBirthDate_.clear();
}

// Patient queries.

void TForm1::Button9Click() {
  Edit3->clear();
  Label36->clear();
  Label37->clear();
  if (NoMonthLoaded(*this)) return;
  const QStringList codes = CodesToCheck(CheckListBox1);
  if (codes.isEmpty()) return;
  RunPatientQuery(
      [&](const auto& found, const auto& progress) {
        return checks::ExtractByAddition(SG[kReceipts], codes, found, progress);
      },
      false);
}

void TForm1::Button18Click() {
  Edit3->clear();
  Label36->clear();
  Button10Click();
  if (NoMonthLoaded(*this)) return;
  const QStringList codes = CodesToCheck(CheckListBox1);
  if (codes.isEmpty()) return;
  RunPatientQuery(
      [&](const auto& found, const auto& progress) {
        return checks::CheckSummaries(SG[kReceipts], codes, Label35->text(), found, progress);
      },
      false);
}

void TForm1::Button25Click() {
  Edit3->clear();
  Label36->clear();
  Button10Click();
  if (NoMonthLoaded(*this)) return;
  if (CommentFilesMissing(*this)) return;
  // A month completed before the comment codes were kept: they are not in the table.
  if (SG[kReceipts].ColCount() < claims::kReceiptColumns) {
    ui::Dialogs().ShowMessage(checks::CommentCodesMissingMessage());
    return;
  }
  checks::CommentRules rules(CommentRelations);
  RunPatientQuery(
      [&](const auto& found, const auto& progress) {
        return checks::CheckRequiredComments(SG[kReceipts], rules, found, progress);
      },
      true);
}

void TForm1::RunPatientQuery(const PatientQuery& query, bool listsComments) {
  ProgressBar1->setMaximum(SG[kReceipts].RowCount());
  checks::PatientListWriter list(Patients);
  const int count = query([&list](int row) { list.Add(row); },
                          [this](int row) { UpdateProgress(ProgressBar1, row); });
  UpdateProgress(ProgressBar1, 0);
  if (count == 0) {
    ui::Dialogs().ShowMessage(QStringLiteral("対象患者はありません。"));
    return;
  }
  commentQueryListed_ = listsComments;
  ShowPatients(*this, count, list);
  UpdateProgress(ProgressBar1, 0);
}

void TForm1::Button19Click() {
  Label36->clear();
  const QString search = store::RemoveSpaces(Edit3->text());
  Button10Click();
  if (NoMonthLoaded(*this)) return;
  if (search.isEmpty()) {
    ui::Dialogs().ShowMessage(QStringLiteral("検索文字を入力してください。"));
    return;
  }
  checks::PatientListWriter list(Patients);
  const int count =
      checks::SearchSummaries(SG[kReceipts], search, [&list](int row) { list.Add(row); });
  if (count == 0) {
    ui::Dialogs().ShowMessage(QStringLiteral("該当するレセ摘要はありません。"));
    return;
  }
  // Edit3 keeps the text as typed: the memo records it.
  commentQueryListed_ = false;
  ShowPatients(*this, count, list);
}

void TForm1::Edit3KeyPress(QChar& key) {
  if (key == QChar(13)) Button19->click();
}

void TForm1::Edit3Return() {
  QChar key(13);
  Edit3KeyPress(key);
}

// Patient detail.

void TForm1::StringGrid7Click() {
  const int patient = StringGrid7->Row();
  // The empty list (before a query, after a tick) has no patient to pick.
  const int row = Patients.ReceiptRow(patient);
  if (row < 1) {
    StringGrid7->ClearCurrent();
    return;
  }
  Button10Click();
  Label12->setText(SG[kReceipts].Cell(4, row).toString());
  Label13->setText(checks::PatientHeading(Patients, patient));
  {
    const QSignalBlocker blocker(ListBox2);
    ListBox2->addItems(checks::ReceiptDays(SG[kReceipts], row));
  }
  Memo3->setPlainText(checks::SummaryLines(SG[kReceipts], row));
  detailRow_ = row;
  detailName_ = Patients.Cell(0, patient);
  detailBirthDate_ = Patients.Cell(1, patient);
  ShowReceiptDetail();
}

void TForm1::ListBox2Click() {
  if (ListBox2->count() > 0) ShowReceiptDetail();
}

void TForm1::CheckBox1Click() {
  if (!Label13->text().isEmpty()) ShowReceiptDetail();
}

void TForm1::ShowReceiptDetail() {
  Memo2->clear();
  const bool showAll = CheckBox1->isChecked();
  QStringList days;
  days.reserve(ListBox2->count());
  for (int i = 0; i < ListBox2->count(); ++i) days << ListBox2->item(i)->text();
  const QList<QListWidgetItem*> selected = ListBox2->selectedItems();
  const int day = selected.isEmpty() ? -1 : ListBox2->row(selected.front());
  // The receipt the panes were filled for: a query that keeps the panes may have changed the
  // patient list under them.
  if (detailRow_ < 1) return;
  QString text = checks::DetailText(SG[kReceipts], detailRow_, checks::DaySelection(days, day),
                                    TickedCodes(CheckListBox1), showAll, SG[kMaster]);
  // The comments the receipt's acts require, whatever day is shown; with 全加算表示 also those
  // needed under conditions the claims cannot show.
  if (CommentRelations.RowCount() > 1) {
    checks::CommentRules rules(CommentRelations);
    text += checks::RequiredCommentsText(SG[kReceipts], detailRow_, rules, SG[kMaster], showAll);
  }
  Memo2->setPlainText(text);
}
