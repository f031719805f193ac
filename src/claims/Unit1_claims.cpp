// The claims panel of the home page: reading claims files, clearing and completing a loading.
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "app/Unit1.h"
#include "claims/Assembly.h"
#include "platform/Files.h"
#include "master/CommentFiles.h"
#include "store/LoadedData.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

namespace {

claims::LoadingFiles LoadingFilesOf(const QString& programFolder) {
  return {store::ExtractFilePath(programFolder), store::FilesReadPath(programFolder),
          store::ReadingMarkPath(programFolder)};
}

bool Stands(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// What to do when the loaded data cannot be trusted.
const QString kClearAndReadAgain = QStringLiteral(
    "「読込みデータ消去」を押してから、レセ電算データを全て読み込み直してください。");

}  // namespace

void TForm1::RestoreLoading() {
  const claims::LoadingFiles files = LoadingFilesOf(ProgramFolder);
  try {
    const QString cut = claims::RecoverLoading(files);
    if (!cut.isEmpty())
      ui::Dialogs().ShowMessage(
          QStringLiteral("前回、ファイル %1 の読込みが終わらないうちにプログラムが終了しました。"
                         "そのファイルの分は取り除きましたので、もう一度読み込んでください。")
              .arg(cut));
    const QList<claims::FileRead> read = claims::ReadFilesRead(files.list);
    const claims::ReadState loading = claims::LoadingOf(read);
    ClaimsState.files = loading.files;
    ListBox1->clear();
    ListBox1->addItems(loading.files);
    // Before completion the labels show the loading under way, whose pharmacy and month the
    // next file must match.
    if (Label1->text().isEmpty() && !read.isEmpty()) {
      ClaimsState.pharmacy = loading.pharmacy;
      ClaimsState.month = loading.month;
      Label1->setText(loading.pharmacy);
      Label2->setText(loading.month);
    }
  } catch (const tables::AppError& error) {
    ui::Dialogs().ShowError(error.Message());
  }
}

void TForm1::CheckReceiptFile(qint64 unevenLine) {
  ReceiptsDamage.clear();
  // Only a completed month has a receipt file.
  if (Label3->text().isEmpty()) return;
  const QString path = store::ReceiptFilePath(ProgramFolder);
  QString problem;
  if (!Stands(path)) {
    problem = QStringLiteral("レセプトデータのファイル %1 がありません。").arg(tables::DisplayPath(path));
  } else if (SG[kReceipts].RowCount() == 1 && SG[kReceipts].ColCount() == 1) {
    problem = QStringLiteral("レセプトデータのファイル %1 を読み込めませんでした。")
                  .arg(tables::DisplayPath(path));
  } else {
    const QString reason = claims::ReceiptTableProblem(SG[kReceipts], unevenLine, L_REcnt->text());
    if (!reason.isEmpty())
      problem = QStringLiteral("レセプトデータのファイル %1 が壊れています（%2）。")
                    .arg(tables::DisplayPath(path), reason);
  }
  if (problem.isEmpty()) return;
  // No query answers from a table that is not the month: the table is emptied, and every query
  // says why.
  ReceiptsDamage = problem + u'\n' + kClearAndReadAgain;
  ResetTable(kReceipts, 0, 0, 1, 1);
  Grid(kReceipts)->Sync();
  ui::Dialogs().ShowError(ReceiptsDamage);
}

void TForm1::Button3Click() {
  const claims::LoadingFiles files = LoadingFilesOf(ProgramFolder);
  claims::RecoverLoading(files);
  if (!Stands(files.extract)) {
    // Files were read into an extract file that is gone: their receipts cannot come back.
    if (!claims::ReadFilesRead(files.list).isEmpty()) {
      ui::Dialogs().ShowMessage(
          QStringLiteral("読み込んだレセ電算データのファイル %1 がありません。")
              .arg(tables::DisplayPath(files.extract)) +
          kClearAndReadAgain);
      return;
    }
    // A new loading: nothing read into it yet.
    tables::CreateEmptyFile(files.extract, tables::FileMode::Private);
    platform::RemoveEntry(files.list);
    ClaimsState.receiptCounter = 0;
    extractNumbered_ = true;
  } else {
    // A file left from before, whatever its mode, holds patient data.
    tables::ApplyFileMode(files.extract, tables::FileMode::Private);
  }
  if (!extractNumbered_) {
    // The counter lives in memory only: after a restart, numbering goes on after the highest
    // number already in the extract file, so numbers stay unique.
    ClaimsState.receiptCounter =
        std::max(ClaimsState.receiptCounter, claims::HighestReceiptNumber(files.extract));
    extractNumbered_ = true;
  }
  OpenDialog1.Filter = QStringLiteral("レセプトデータ|*.CYO");
  // The dialog opens in the folder of the file last chosen, with no name filled in: the same
  // file is not offered for a second reading.
  if (!OpenDialog1.FileName.isEmpty())
    OpenDialog1.FileName = store::WithTrailingSeparator(QFileInfo(OpenDialog1.FileName).path());
  if (!OpenDialog1.Execute()) return;
  const QString claimsPath = OpenDialog1.FileName;
  const QString name = QFileInfo(claimsPath).fileName();
  if (!claims::HoldsClaimsRecords(claimsPath)) {
    ui::Dialogs().ShowMessage(QStringLiteral("ファイル %1 はレセ電算データではありません。").arg(name));
    return;
  }

  // Label1 and Label2 hold the loading's pharmacy and month, also when restored at start-up.
  ClaimsState.pharmacy = Label1->text();
  ClaimsState.month = Label2->text();
  // Whatever the reading ends with, the panel shows the state it left.
  const auto show = qScopeGuard([this] {
    Label1->setText(ClaimsState.pharmacy);
    Label2->setText(ClaimsState.month);
    while (ListBox1->count() > ClaimsState.files.size())
      delete ListBox1->takeItem(ListBox1->count() - 1);
    for (qsizetype i = ListBox1->count(); i < ClaimsState.files.size(); ++i)
      ListBox1->addItem(ClaimsState.files[i]);
  });
  claims::FileRead read;
  switch (claims::ReadClaimsFile(claimsPath, files, ClaimsState, read)) {
    case claims::ReadOutcome::PharmacyDiffers:
      ui::Dialogs().ShowMessage(QStringLiteral("薬局名が一致しません。"));
      break;
    case claims::ReadOutcome::MonthDiffers:
      ui::Dialogs().ShowMessage(QStringLiteral("請求月が一致しません。"));
      break;
    case claims::ReadOutcome::AlreadyRead:
      ui::Dialogs().ShowMessage(QStringLiteral("ファイル %1 は既に読み込んでいます。").arg(name));
      break;
    case claims::ReadOutcome::Read:
      Button5->setEnabled(true);
      break;
  }
}

void TForm1::Button4Click() {
  if (!ui::Dialogs().Confirm(
          QStringLiteral("現在読み込んであるレセプトデータを全てクリアします。よろしいですか？"),
          ui::DefaultAnswer::No))
    return;
  // A file that cannot be deleted stays, and is named; the rest of the clear is done.
  QStringList kept;
  for (const QString& path :
       {store::ExtractFilePath(ProgramFolder), store::ReceiptFilePath(ProgramFolder),
        store::FilesReadPath(ProgramFolder), store::ReadingMarkPath(ProgramFolder)})
    if (!platform::RemoveEntry(path)) kept << tables::DisplayPath(path);
  ListBox1->clear();
  Label1->clear();
  Label2->clear();
  Label3->clear();
  L_REcnt->clear();
  // No patient data stays on screen or in memory: the receipt table, the patient list and
  // the detail panes are emptied.
  ResetTable(kReceipts, 0, 0, 1, 1);
  StringGrid7->ClearCurrent();
  Label36->clear();
  Button10Click();
  store::WriteLoadedData(store::IniFilePath(ProgramFolder), {});
  ClaimsState = claims::ReadState();
  ReceiptsDamage.clear();
  extractNumbered_ = true;
  Button3->setEnabled(true);
  if (!kept.isEmpty()) {
    ui::Dialogs().ShowMessage(
        QStringLiteral("クリアしましたが、次のファイルは削除できませんでした。"
                       "ほかのプログラムが使っていないか確かめて、もう一度「読込みデータ消去」を"
                       "押してください。\n") +
        kept.join(u'\n'));
    return;
  }
  ui::Dialogs().ShowMessage(QStringLiteral("クリアしました。"));
}

void TForm1::UpdateProgress(QProgressBar* bar, int position) {
  // About a hundred steps at most, and at most one repaint in 50 ms: each repaint costs more
  // than a receipt. The start and the end always show.
  constexpr qint64 kRepaintEveryMs = 50;
  const int maximum = bar->maximum();
  const bool edge = position == 0 || position == maximum;
  // The passes report every row: a position short of the next step of the same count goes by
  // at a comparison.
  ProgressSteps& steps = progressSteps_;
  if (!edge && bar == steps.bar && maximum == steps.maximum && position > steps.last &&
      position < steps.next) {
    steps.last = position;
    return;
  }
  const int step = std::max(1, maximum / 100);
  steps = {bar, maximum, position, (position / step + 1) * step};
  if (!edge && (position % step != 0 ||
                (progressClock_.isValid() && progressClock_.elapsed() < kRepaintEveryMs)))
    return;
  // The bar repaints itself at once when the change shows; a repaint of our own would paint
  // it twice.
  bar->setValue(position);
  progressClock_.start();
}

void TForm1::Button5Click() {
  if (ListBox1->count() == 0) {
    ui::Dialogs().ShowMessage(QStringLiteral("レセプトデータが読み込まれていません。"));
    return;
  }
  if (!ui::Dialogs().Confirm(Label2->text() +
                             QStringLiteral(" 分のレセプトデータ読込みを完了してよろしいですか？")))
    return;

  const QString extractPath = store::ExtractFilePath(ProgramFolder);
  // The extract file must hold what the list of files read says was read into it.
  const QList<claims::FileRead> read = claims::ReadFilesRead(store::FilesReadPath(ProgramFolder));
  const qint64 end = read.isEmpty() ? -1 : read.last().end;
  if (!Stands(extractPath) || (end >= 0 && QFileInfo(extractPath).size() != end)) {
    ui::Dialogs().ShowError(
        QStringLiteral("読み込んだレセ電算データのファイル %1 が%2。")
            .arg(tables::DisplayPath(extractPath),
                 Stands(extractPath) ? QStringLiteral("壊れています（大きさが違います）")
                                     : QStringLiteral("ありません")) +
        kClearAndReadAgain);
    return;
  }
  ResetTable(kReceipts, 0, 0, claims::kReceiptColumns, 1);
  SG[kReceipts].SetRowCommaText(0, claims::ReceiptTableHeader());
  // The receipts of the loading, as its reading counted them, for the bar and the room made;
  // the table gets a row per RE line of the extract file, and that is the count.
  const int expected = ClaimsState.receiptCounter;
  ProgressBar2->setMaximum(expected);
  {
    // Also when bad data stops the assembly: every row is filled then.
    const auto counted = qScopeGuard([this] {
      const int count = SG[kReceipts].RowCount() - 1;
      ClaimsState.receiptCounter = count;
      L_REcnt->setText(QString::number(count));
    });
    auto progress = [this](int position) { UpdateProgress(ProgressBar2, position); };
    // The summary shows coded comments in the texts of the comment master loaded now.
    claims::BuildReceiptTable(extractPath, SG[kReceipts], expected, progress,
                              master::CommentTexts(CommentMaster));
  }

  SaveTable(kReceipts, 0, 1, store::ReceiptFilePath(ProgramFolder));
  Label3->setText(store::TimeStamp());
  store::WriteLoadedData(store::IniFilePath(ProgramFolder),
                         {Label1->text(), Label2->text(), Label3->text(), L_REcnt->text()});
  ReceiptsDamage.clear();
  Button3->setEnabled(false);
  Button5->setEnabled(false);
  ProgressBar2->setValue(0);
  ui::Dialogs().ShowMessage(QStringLiteral("レセプトデータ読込みが完了しました。"));
}
