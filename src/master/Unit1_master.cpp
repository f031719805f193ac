// The master import panel of the settings page: m.csv, and the comment files.
#include <QFileInfo>
#include <vector>

#include "app/Unit1.h"
#include "master/CommentFiles.h"
#include "master/MasterImport.h"
#include "store/Paths.h"
#include "tables/AppError.h"

void TForm1::Button2Click() {
  OpenDialog1.Filter = QStringLiteral("m.csv|m.csv|CSV|*.csv");
  if (!OpenDialog1.Execute()) return;
  // The file is read and checked whole before anything changes: a refused file leaves the
  // master loaded before, mcsv.txt and the settings page as they were.
  const master::MasterCheck check =
      master::ImportMaster(OpenDialog1.FileName, SG[kImport], SG[kMaster]);
  if (!check.Accepted()) {
    ui::Dialogs().ShowMessage(
        master::RefusalMessage(tables::DisplayPath(OpenDialog1.FileName), check));
    return;
  }
  Grid(kImport)->Sync();
  Grid(kMaster)->Sync();
  SaveTable(kMaster, 0, 1, store::MasterFilePath(ProgramFolder));
  FillSettingsTable();
  ui::Dialogs().ShowMessage(QStringLiteral("m.csv読込み完了"));
}

void TForm1::Button24Click() {
  OpenDialog1.Filter = QStringLiteral(
      "コメントマスター・コメント関連テーブル|c_*.csv ck_*.csv|CSV|*.csv");
  // The dialog opens in the folder of the file last chosen, with no name filled in.
  if (!OpenDialog1.FileName.isEmpty())
    OpenDialog1.FileName = store::WithTrailingSeparator(QFileInfo(OpenDialog1.FileName).path());
  QStringList paths;
  if (!OpenDialog1.ExecuteMany(paths)) return;

  // Every file is read and recognised before anything changes: a file of neither kind, or two
  // of one kind, refuses the whole import.
  std::vector<master::CommentFile> files;
  QStringList names;
  for (const QString& path : paths) {
    names << QFileInfo(path).fileName();
    files.push_back(master::ReadCommentFile(path));
    if (files.back().kind == master::CommentFileKind::Neither) {
      ui::Dialogs().ShowMessage(
          QStringLiteral("ファイル %1 はコメントマスターでもコメント関連テーブルでもありません。")
              .arg(names.back()));
      return;
    }
    for (size_t i = 0; i + 1 < files.size(); ++i)
      if (files[i].kind == files.back().kind) {
        ui::Dialogs().ShowMessage(
            QStringLiteral("ファイル %1 と %2 は同じ種類のファイルです。一つずつ選んでください。")
                .arg(names[qsizetype(i)], names.back()));
        return;
      }
  }

  // Each file replaces only what is kept of its own kind, and only when it gave something.
  bool imported = false;
  for (size_t i = 0; i < files.size(); ++i) {
    master::CommentFile& file = files[i];
    const QString& name = names[qsizetype(i)];
    const bool isMaster = file.kind == master::CommentFileKind::Master;
    const QString unreadable = master::UnreadableLinesMessage(name, file.unreadable);
    if (file.table.RowCount() < 2) {
      const QString why =
          !isMaster && file.leftOut > 0
              ? QStringLiteral("ファイル %1 に調剤のコメント関連データ（別表Ⅰ（調剤））がありません。")
              : QStringLiteral("ファイル %1 に読み込める行がありません。");
      ui::Dialogs().ShowMessage((unreadable.isEmpty() ? QString() : unreadable + u'\n') +
                                why.arg(name) + QStringLiteral("読込みを中止しました。"));
      continue;
    }
    if (!unreadable.isEmpty())
      ui::Dialogs().ShowMessage(unreadable + QStringLiteral("\n読めた行を読み込みます。"));
    // Written first: a failed write leaves the kept file and the loaded table as they were.
    tables::SaveTable(file.table, 0, true,
                      isMaster ? store::CommentMasterPath(ProgramFolder)
                               : store::CommentRelationsPath(ProgramFolder));
    (isMaster ? CommentMaster : CommentRelations) = std::move(file.table);
    imported = true;
    ShowCommentFiles();
  }
  if (imported) ui::Dialogs().ShowMessage(QStringLiteral("コメントマスター読込み完了"));
}

void TForm1::ShowCommentFiles() {
  auto state = [](const tables::StringTable& table, const QString& unit) {
    return table.RowCount() > 1 ? QString::number(table.RowCount() - 1) + unit
                                : QStringLiteral("未読込み");
  };
  Label38->setText(QStringLiteral("コメントマスター：%1　コメント関連テーブル（調剤）：%2")
                       .arg(state(CommentMaster, QStringLiteral("件")),
                            state(CommentRelations, QStringLiteral("行"))));
}
