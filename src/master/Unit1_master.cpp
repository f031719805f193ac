// The master import panel of the settings page.
#include "app/Unit1.h"
#include "master/MasterImport.h"
#include "store/Paths.h"
#include "tables/AppError.h"
#include "tables/Compare.h"

void TForm1::Button2Click() {
  OpenDialog1.Filter = QStringLiteral("m.csv|m.csv|CSV|*.csv");
  if (!OpenDialog1.Execute()) return;
  if (!master::LoadImportTable(OpenDialog1.FileName, SG[0])) {
    // Nothing to import: the master loaded before stays.
    ui::Dialogs().ShowMessage(QStringLiteral("ファイル %1 に調剤行為がありません。")
                                  .arg(tables::DisplayPath(OpenDialog1.FileName)));
    return;
  }
  Grid(0)->Sync();

  // Whole sort lines are compared, so rows with the same kana name follow the text of their
  // row numbers ("10" before "9").
  QStringList sortLines = master::SortLines(SG[0]);
  tables::SortList(sortLines);

  ResetTable(1, 0, 0, master::kMasterColumns, int(sortLines.size()) + 1);
  SG[1].SetRowCommaText(0, master::MasterHeader());
  master::FillMasterRows(SG[0], sortLines, SG[1]);
  SaveTable(1, 0, 1, store::MasterFilePath(ProgramFolder));
  FillSettingsTable();
  ui::Dialogs().ShowMessage(QStringLiteral("m.csv読込み完了"));
}
