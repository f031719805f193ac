// The check settings page: marking the additions to check, their keywords, and saving them.
#include <QFileInfo>

#include "app/Unit1.h"
#include "settings/CheckSettings.h"
#include "store/IniFile.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"
#include "ui/StringGrid.h"

void TForm1::Button16Click() {
  SettingsUnsaved = false;
  SelectPage(1);
  FillSettingsTable();
}

void TForm1::FillSettingsTable() {
  // No master in memory: take it from mcsv.txt; with neither, the page stays as it is.
  if (store::IsBlank(SG[kMaster].Cell(1, 1))) {
    const QString masterPath = store::MasterFilePath(ProgramFolder);
    if (!QFileInfo::exists(masterPath)) return;
    LoadTable(kMaster, masterPath);
  }
  ResetTable(kSettings, 0, 0, settings::kSettingsColumns, SG[kMaster].RowCount());
  settings::CopyMasterColumns(SG[kMaster], SG[kSettings]);
  const store::IniFile ini(store::IniFilePath(ProgramFolder));
  const QString selection = ini.ReadString(settings::IniSection(), settings::SelectionKey(), {});
  const QString keywords = ini.ReadString(settings::IniSection(), settings::KeywordListKey(), {});
  settings::ApplySavedValues(selection, keywords, SG[kSettings]);

  Grid(kSettings)->Sync();  // the grid must know the new rows before row 1 can be made current
  Grid(kSettings)->SetRow(1);
  StringGrid5Click();
  FitColumns(kSettings, 20);
}

void TForm1::StringGrid5Click() {
  const int row = StringGrid5->Row();
  Label27->setText(SG[kSettings].Cell(settings::kCodeCol, row).toString());
  // The name as the grid shows it: a name of millions of characters is not laid out whole.
  Label28->setText(ui::ShownPart(SG[kSettings].Cell(settings::kNameCol, row)).toString());
  Edit1->setText(SG[kSettings].Cell(settings::kKeywordCol, row).toString());
}

void TForm1::StringGrid5DblClick() {
  SettingsUnsaved = true;
  settings::ToggleMark(SG[kSettings], StringGrid5->Row());
}

void TForm1::Button22Click() {
  SettingsUnsaved = true;
  settings::SetKeyword(SG[kSettings], StringGrid5->Row(), Edit1->text());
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
      QStringLiteral("キーワード「") + SG[kSettings].Cell(settings::kKeywordCol, row).toString() +
      QStringLiteral(
          "」をクリアします。「する」を取り消す場合は、項目をダブルクリックしてください。"));
  Edit1->clear();
  SG[kSettings].SetCell(settings::kKeywordCol, row, {});
}

void TForm1::Button6Click() {
  const settings::SavedValues values = settings::CollectValues(SG[kSettings]);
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
  settings::ClearAll(SG[kSettings]);
}

void TForm1::Button11Click() {
  if (SettingsUnsaved &&
      !ui::Dialogs().Confirm(QStringLiteral("設定が保存されていませんが、戻りますか？")))
    return;
  SettingsUnsaved = false;
  SelectPage(0);
}
