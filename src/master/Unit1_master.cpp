// The master import panel of the settings page.
#include "app/Unit1.h"
#include "master/MasterImport.h"
#include "store/Paths.h"
#include "tables/Compare.h"

void TForm1::Button2Click() {
  OpenDialog1.Filter = QStringLiteral("m.csv|m.csv");
  if (!OpenDialog1.Execute()) return;
  LoadTable(kImport, OpenDialog1.FileName);

  // Whole sort lines are compared, so rows with the same kana name follow the text of their
  // row numbers ("10" before "9").
  QStringList sortLines = master::SortLines(SG[kImport]);
  tables::SortList(sortLines);

  ResetTable(kMaster, 0, 0, master::kMasterColumns, int(sortLines.size()) + 1);
  SG[kMaster].SetRowCommaText(0, master::MasterHeader());
  master::FillMasterRows(SG[kImport], sortLines, SG[kMaster]);
  SaveTable(kMaster, 0, 1, store::MasterFilePath(ProgramFolder));
  FillSettingsTable();
  ui::Dialogs().ShowMessage(QStringLiteral("m.csv読込み完了"));
}
