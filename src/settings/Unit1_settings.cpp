// The check settings page: marking the additions to check, their keywords, and saving them.
#include <QFileInfo>

#include "app/Unit1.h"
#include "settings/CheckSettings.h"
#include "store/IniFile.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"

void TForm1::Button16Click() {
  SettingsUnsaved = false;
  SelectPage(1);
  FillSettingsTable();
}

void TForm1::FillSettingsTable() {
  // No master in memory: take it from mcsv.txt; with neither, the page stays as it is.
  if (store::IsBlank(SG[1].Cell(1, 1))) {
    const QString masterPath = store::MasterFilePath(ProgramFolder);
    if (!QFileInfo::exists(masterPath)) return;
    LoadTable(1, masterPath);
  }
  ResetTable(5, 0, 0, settings::kSettingsColumns, SG[1].RowCount());
  settings::CopyMasterColumns(SG[1], SG[5]);
  const store::IniFile ini(store::IniFilePath(ProgramFolder));
  const QString selection = ini.ReadString(settings::IniSection(), settings::SelectionKey(), {});
  const QString keywords = ini.ReadString(settings::IniSection(), settings::KeywordListKey(), {});
  settings::ApplySavedValues(selection, keywords, SG[5]);

  Grid(5)->Sync();  // the grid must know the new rows before row 1 can be made current
  Grid(5)->SetRow(1);
  StringGrid5Click();
  FitColumns(5, 20);
}

void TForm1::StringGrid5Click() {
  const int row = StringGrid5->Row();
  Label27->setText(SG[5].Cell(settings::kCodeCol, row));
  Label28->setText(SG[5].Cell(settings::kNameCol, row));
  Edit1->setText(SG[5].Cell(settings::kKeywordCol, row));
}

void TForm1::StringGrid5DblClick() {
  SettingsUnsaved = true;
  settings::ToggleMark(SG[5], StringGrid5->Row());
}

void TForm1::Button22Click() {
  SettingsUnsaved = true;
  settings::SetKeyword(SG[5], StringGrid5->Row(), Edit1->text());
}

void TForm1::Edit1KeyPress(QChar& key) {
  if (key != QChar(13)) return;
  key = QChar();  // Enter is taken here and goes no further
  Button22Click();
}

void TForm1::Edit1ReturnPressed() {
  QChar key(13);
  Edit1KeyPress(key);
}

void TForm1::Button14Click() {
  const int row = StringGrid5->Row();
  ui::Dialogs().ShowMessage(
      QStringLiteral("キーワード「") + SG[5].Cell(settings::kKeywordCol, row) +
      QStringLiteral(
          "」をクリアします。「する」を取り消す場合は、項目をダブルクリックしてください。"));
  Edit1->clear();
  SG[5].SetCell(settings::kKeywordCol, row, QString());
}

void TForm1::Button6Click() {
  const settings::SavedValues values = settings::CollectValues(SG[5]);
  if (values.marked == 0) {
    ui::Dialogs().ShowMessage(
        QStringLiteral("設定された項目がありません。\r\n１項目以上指定してください。"));
    return;
  }
  store::IniFile ini(store::IniFilePath(ProgramFolder));
  ini.WriteString(settings::IniSection(), settings::SelectionKey(), values.selection);
  ini.WriteString(settings::IniSection(), settings::KeywordListKey(), values.keywords);
  Label35->setText(values.keywords);
  SettingsUnsaved = false;
  ui::Dialogs().ShowMessage(QStringLiteral("設定しました。"));
}

void TForm1::Button7Click() {
  if (!ui::Dialogs().Confirm(QStringLiteral("設定をすべてクリアしますか？"), ui::DefaultAnswer::No))
    return;
  settings::ClearAll(SG[5]);
}

void TForm1::Button11Click() {
  if (SettingsUnsaved &&
      !ui::Dialogs().Confirm(QStringLiteral("設定が保存されていませんが、戻りますか？")))
    return;
  SettingsUnsaved = false;
  SelectPage(0);
}
