// The claims panel of the home page: reading claims files, clearing and completing a loading.
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "app/Unit1.h"
#include "claims/Assembly.h"
#include "store/IniFile.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"

void TForm1::Button3Click() {
  const QString extractPath = store::ExtractFilePath(ProgramFolder);
  if (!QFileInfo::exists(extractPath)) {
    tables::CreateEmptyFile(extractPath, tables::FileMode::Private);
    ClaimsState.receiptCounter = 0;
    extractNumbered_ = true;
  } else if (QFileInfo(extractPath).isFile()) {
    // A file left from before, whatever its mode, holds patient data.
    tables::ApplyFileMode(extractPath, tables::FileMode::Private);
  }
  if (!extractNumbered_) {
    // The counter lives in memory only: after a restart, numbering goes on after the highest
    // number already in the extract file, so numbers stay unique.
    ClaimsState.receiptCounter =
        std::max(ClaimsState.receiptCounter, claims::HighestReceiptNumber(extractPath));
    extractNumbered_ = true;
  }
  OpenDialog1.Filter = QStringLiteral("レセプトデータ|*.CYO");
  if (!OpenDialog1.Execute()) return;

  const QString claimsPath = OpenDialog1.FileName;
  // A big file's second half is read ahead at once; AtEnd takes it in at the middle.
  claims::ClaimsFile claimsFile(claimsPath, ClaimsState);
  // A failed write would leave part of this file's lines, perhaps a cut one, in the extract
  // file: it is then put back as it was before this file, and so is the reading state.
  const qint64 extractSize = QFileInfo(extractPath).size();
  const claims::ReadState stateBefore = ClaimsState;
  const QString pharmacyBefore = Label1->text();
  const QString monthBefore = Label2->text();
  const int filesBefore = ListBox1->count();
  auto extractFile = std::make_unique<tables::TextAppender>(extractPath);
  auto undo = [&] {
    extractFile.reset();
    QFile::resize(extractPath, extractSize);
    ClaimsState = stateBefore;
    Label1->setText(pharmacyBefore);
    Label2->setText(monthBefore);
    while (ListBox1->count() > filesBefore) delete ListBox1->takeItem(ListBox1->count() - 1);
  };
  ClaimsState.pharmacy = Label1->text();
  ClaimsState.month = Label2->text();
  claims::ByteFields fields;
  QByteArray extractLine;
  int mismatch = 0;
  // At the middle of a big file AtEnd writes the lines read ahead.
  auto atEnd = [&] {
    try {
      return claimsFile.AtEnd(ClaimsState, *extractFile);
    } catch (const tables::AppError&) {
      undo();
      throw;
    }
  };
  while (!atEnd()) {
    const QByteArrayView line = claimsFile.ReadLineBytes();
    mismatch = 0;
    extractLine.resize(0);   // keeps the buffer
    try {
      ExtractRecord(line, fields, extractLine, mismatch);
    } catch (const claims::ShortRecord& record) {
      extractFile->Close();
      throw tables::AppError(
          QStringLiteral("ファイル %1 の %2 行目: %3 レコードの項目が足りません"
                         "（%4 項目、必要 %5 項目）。読込みを中止しました。")
              .arg(tables::DisplayPath(claimsPath))
              .arg(claimsFile.LineNumber())
              .arg(record.type)
              .arg(record.fields)
              .arg(record.needed));
    }
    if (mismatch > 0) break;
    if (extractLine.isEmpty()) continue;
    try {
      extractFile->WriteRawLine(extractLine);
    } catch (const tables::AppError&) {
      undo();
      throw;
    }
  }
  try {
    extractFile->Close();
  } catch (const tables::AppError&) {
    undo();
    throw;
  }

  if (mismatch == 1) {
    ui::Dialogs().ShowMessage(QStringLiteral("薬局名が一致しません。"));
  } else if (mismatch == 2) {
    ui::Dialogs().ShowMessage(QStringLiteral("請求月が一致しません。"));
  } else {
    Button5->setEnabled(true);
  }
}

void TForm1::ExtractRecord(QByteArrayView line, claims::ByteFields& fields,
                           QByteArray& extractLine, int& mismatch) {
  const claims::Extracted result = claims::ExtractRecord(line, ClaimsState, fields, extractLine);
  mismatch = result.mismatch;
  if (result.yk) {
    Label1->setText(ClaimsState.pharmacy);
    Label2->setText(ClaimsState.month);
    ListBox1->addItem(result.fileEntry);
  }
}

void TForm1::Button4Click() {
  if (!ui::Dialogs().Confirm(
          QStringLiteral("現在読み込んであるレセプトデータを全てクリアします。よろしいですか？"),
          ui::DefaultAnswer::No))
    return;
  // A file that cannot be deleted stays; the rest of the clear is done.
  QFile::remove(store::ExtractFilePath(ProgramFolder));
  QFile::remove(store::ReceiptFilePath(ProgramFolder));
  ListBox1->clear();
  Label1->clear();
  Label2->clear();
  Label3->clear();
  L_REcnt->clear();
  // No patient data stays on screen or in memory: the receipt table, the patient list and
  // the detail panes are emptied.
  ResetTable(6, 0, 0, 1, 1);
  ResetTable(7, 0, 0, 2, 2);
  StringGrid7->ClearCurrent();
  Label36->clear();
  Button10Click();
  store::IniFile ini(store::IniFilePath(ProgramFolder));
  const QString data = QStringLiteral("DATA");
  for (const char16_t* key : {u"薬局", u"請求月", u"処理日", u"件数"})
    ini.WriteString(data, QString::fromUtf16(key), {});
  ClaimsState = claims::ReadState();
  extractNumbered_ = true;
  Button3->setEnabled(true);
  ui::Dialogs().ShowMessage(QStringLiteral("クリアしました。"));
}

void TForm1::UpdateProgress(QProgressBar* bar, int position) {
  // About a hundred steps at most, and at most one repaint in 50 ms: each repaint costs more
  // than a receipt. The start and the end always show.
  constexpr qint64 kRepaintEveryMs = 50;
  const int step = std::max(1, bar->maximum() / 100);
  const bool edge = position == 0 || position == bar->maximum();
  if (!edge && (position % step != 0 ||
                (progressClock_.isValid() && progressClock_.elapsed() < kRepaintEveryMs)))
    return;
  bar->setValue(position);
  bar->repaint();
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
  const int count = claims::CountReceipts(extractPath);
  ClaimsState.receiptCounter = count;
  L_REcnt->setText(QString::number(count));
  ResetTable(6, 0, 0, 13, count + 1);
  ProgressBar2->setMaximum(count);
  SG[6].SetRowCommaText(0, claims::ReceiptTableHeader());
  auto progress = [this](int position) { UpdateProgress(ProgressBar2, position); };
  claims::BuildReceiptTable(extractPath, SG[6], progress);

  SaveTable(6, 0, 1, store::ReceiptFilePath(ProgramFolder));
  Label3->setText(store::TimeStamp());
  store::IniFile ini(store::IniFilePath(ProgramFolder));
  const QString data = QStringLiteral("DATA");
  ini.WriteString(data, QStringLiteral("薬局"), Label1->text());
  ini.WriteString(data, QStringLiteral("請求月"), Label2->text());
  ini.WriteString(data, QStringLiteral("処理日"), Label3->text());
  ini.WriteString(data, QStringLiteral("件数"), L_REcnt->text());
  Button3->setEnabled(false);
  Button5->setEnabled(false);
  ProgressBar2->setValue(0);
  ui::Dialogs().ShowMessage(QStringLiteral("レセプトデータ読込みが完了しました。"));
}
