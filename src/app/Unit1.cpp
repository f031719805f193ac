#include "app/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include "app/Links.h"
#include "claims/Assembly.h"
#include "memo/Unit2.h"
#include "store/IniFile.h"
#include "store/LoadedData.h"
#include "store/Paths.h"
#include "store/TextHelpers.h"
#include "tables/AppError.h"
#include "ui/Fonts.h"
#include "ui/Guard.h"
#include "ui/PlainText.h"

// The pictures are compiled into the ui library, whose resource initialiser the linker would
// otherwise drop.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace {
// Shows an error and lets start-up go on.
template <class F>
void Report(F step) {
  try {
    step();
  } catch (const tables::AppError& error) {
    ui::Dialogs().ShowError(error.Message());
  }
}
}  // namespace

// FormCreate.
TForm1::TForm1(const QString& programFolder, const QString& helpFile, QWidget* parent)
    : QWidget(parent) {
  InitResources();
  setupUi(this);
  ui::ApplyWindowFont(this, 11);
  setWindowIcon(QIcon(QStringLiteral(":/tremoa-256.png")));
  Image1->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
  ui::ShowLabelsAsPlainText(this);
  ui::KeepSingleLine(Edit1);
  ui::KeepSingleLine(Edit3);
  // The pages scroll when the window is smaller than designed; the scroll area shows the
  // window's white background, as the pages did before it.
  ScrollBox1->viewport()->setAutoFillBackground(false);
  ScrollBoxContents->setAutoFillBackground(false);
  // The query panel's search box stays along its bottom when the window grows.
  Panel12->installEventFilter(this);

  ProgramFolder = store::WithTrailingSeparator(programFolder);
  HelpFile = helpFile.isEmpty() ? store::HelpFilePath(ProgramFolder) : helpFile;
  for (int i = 0; i < static_cast<int>(SG.size()); ++i) Grid(i)->SetTable(&SG[i]);
  StringGrid7->SetTable(&Patients);
  // The columns the queries read row after row, each read straight through.
  SG[kReceipts].SetColumnsApart(claims::kFirstColumnApart, claims::kLastColumnApart);
  Report([this] {
    store::EnsureFilesFolder(ProgramFolder);
    store::EnsureWorkFolder(ProgramFolder);
  });
  SelectPage(0);
  WireEvents();
}

TForm1::~TForm1() {
  // The tables go before the grids, which the window's base destroys: unbind them first.
  for (int i = 0; i < static_cast<int>(SG.size()); ++i) Grid(i)->SetTable(nullptr);
  StringGrid7->SetTable(nullptr);
}

template <class Sender, class Signal>
void TForm1::On(Sender* sender, Signal signal, void (TForm1::*handler)()) {
  ui::Connect(this, sender, signal, handler, [this] { SyncGrids(); });
}

// The window's event table, page by page.
void TForm1::WireEvents() {
  // Header bar and home page links.
  On(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  On(Button21, &QPushButton::clicked, &TForm1::Button21Click);
  On(Button23, &QPushButton::clicked, &TForm1::Button23Click);
  On(Image1, &ui::ClickImage::Click, &TForm1::Image1Click);
  On(Button17, &QPushButton::clicked, &TForm1::Button17Click);

  // Home page: claims panel.
  On(Button3, &QPushButton::clicked, &TForm1::Button3Click);
  On(Button4, &QPushButton::clicked, &TForm1::Button4Click);
  On(Button5, &QPushButton::clicked, &TForm1::Button5Click);

  // Settings page: master import and comment files.
  On(Button2, &QPushButton::clicked, &TForm1::Button2Click);
  On(Button24, &QPushButton::clicked, &TForm1::Button24Click);

  // Settings page: check settings.
  On(Button16, &QPushButton::clicked, &TForm1::Button16Click);
  On(StringGrid5, &ui::StringGrid::CellClicked, &TForm1::StringGrid5Click);
  On(StringGrid5, &ui::StringGrid::DoubleClicked, &TForm1::StringGrid5DblClick);
  On(Button22, &QPushButton::clicked, &TForm1::Button22Click);
  On(Edit1, &QLineEdit::returnPressed, &TForm1::Edit1ReturnPressed);
  On(Button14, &QPushButton::clicked, &TForm1::Button14Click);
  On(Button6, &QPushButton::clicked, &TForm1::Button6Click);
  On(Button7, &QPushButton::clicked, &TForm1::Button7Click);
  On(Button12, &QPushButton::clicked, &TForm1::Button11Click);
  On(Button11, &QPushButton::clicked, &TForm1::Button11Click);

  // Check page: addition list.
  On(Button8, &QPushButton::clicked, &TForm1::Button8Click);
  On(RadioGroup1, &ui::RadioGroup::Click, &TForm1::RadioGroup1Click);
  On(RadioGroup2, &ui::RadioGroup::Click, &TForm1::RadioGroup2Click);
  On(CheckListBox1, &ui::CheckListBox::ClickCheck, &TForm1::CheckListBox1ClickCheck);
  On(Button10, &QPushButton::clicked, &TForm1::Button10Click);

  // Check page: patient queries.
  On(Button9, &QPushButton::clicked, &TForm1::Button9Click);
  On(Button18, &QPushButton::clicked, &TForm1::Button18Click);
  On(Button19, &QPushButton::clicked, &TForm1::Button19Click);
  On(Button25, &QPushButton::clicked, &TForm1::Button25Click);
  On(Edit3, &QLineEdit::returnPressed, &TForm1::Edit3Return);

  // Check page: patient detail.
  On(StringGrid7, &ui::StringGrid::CellClicked, &TForm1::StringGrid7Click);
  On(ListBox2, &QListWidget::itemSelectionChanged, &TForm1::ListBox2Click);
  On(CheckBox1, &QCheckBox::toggled, &TForm1::CheckBox1Click);

  // Memo capture.
  On(Button13, &QPushButton::clicked, &TForm1::Button13Click);
  On(Button20, &QPushButton::clicked, &TForm1::Button20Click);
  On(Button15, &QPushButton::clicked, &TForm1::Button15Click);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FitToScreen();
  ui::RunGuarded(
      this, [this] { FormShow(); }, [this] { SyncGrids(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel12 && event->type() == QEvent::Resize)
    Panel24->move(0, Panel12->height() - Panel24->height());
  return QWidget::eventFilter(watched, event);
}

void TForm1::FitToScreen() {
  const QScreen* s = screen();
  if (!s) return;
  // Centred in the screen's free area, title bar and frame included; a screen too small for the
  // designed size (a small one, or a large scaling) gets a smaller window, whose pages scroll.
  // Before the first showing the frame is not known yet: it is taken as the style's title bar
  // and frame, and at least as tall as the title bars of common desktops.
  const QRect area = s->availableGeometry();
  const int border = std::max(1, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
  const int title = std::max(32, style()->pixelMetric(QStyle::PM_TitleBarHeight));
  const QSize frame(2 * border, title + border);
  QSize fitted = size().boundedTo(area.size() - frame);
  // Pages that scroll down take the scroll bar's width beside them, where the screen has it.
  if (fitted.height() < height())
    fitted.setWidth(std::min(width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                             area.width() - frame.width()));
  resize(fitted);
  move(area.left() + std::max(0, (area.width() - fitted.width() - frame.width()) / 2),
       area.top() + std::max(0, (area.height() - fitted.height() - frame.height()) / 2));
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The title-bar close, or the desktop ending the program: the same way out as プログラム終了.
  bool left = leaving_;
  if (!left) ui::RunGuarded(this, [this, &left] { left = LeaveProgram(); });
  if (left)
    event->accept();
  else
    event->ignore();
}

void TForm1::FormShow() {
  Label1->clear();
  Label2->clear();
  Label3->clear();
  L_REcnt->clear();
  // A table that cannot be read is reported and stays empty; start-up goes on.
  auto restore = [](tables::StringTable& table, const QString& path) -> qint64 {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return 0;
    try {
      return tables::LoadTable(table, path);
    } catch (const tables::AppError& error) {
      table.Reset(0, 0, 1, 1);
      ui::Dialogs().ShowError(error.Message());
      return 0;
    }
  };
  restore(SG[kMaster], store::MasterFilePath(ProgramFolder));
  const qint64 unevenReceiptLine = restore(SG[kReceipts], store::ReceiptFilePath(ProgramFolder));
  Grid(kMaster)->Sync();
  Grid(kReceipts)->Sync();
  restore(CommentMaster, store::CommentMasterPath(ProgramFolder));
  restore(CommentRelations, store::CommentRelationsPath(ProgramFolder));
  ShowCommentFiles();
  const QString memo = store::MemoFilePath(ProgramFolder);
  if (!QFileInfo::exists(memo))
    Report([&memo] { tables::CreateEmptyFile(memo, tables::FileMode::Private); });
  store::ProtectPatientFiles(ProgramFolder);

  const QString iniPath = store::IniFilePath(ProgramFolder);
  Report([&] {
    const store::IniFile ini(iniPath);
    const store::LoadedData loaded = store::ReadLoadedData(ini);
    Label1->setText(loaded.pharmacy);
    Label2->setText(loaded.month);
    Label3->setText(loaded.processed);
    L_REcnt->setText(loaded.count);
    Label35->setText(ini.ReadString(QStringLiteral("Check"), QStringLiteral("キーワード"), {}));
  });

  // A completed loading exists: nothing more can be read or completed until it is cleared.
  if (!Label1->text().isEmpty()) {
    Button3->setEnabled(false);
    Button5->setEnabled(false);
  }
  CheckReceiptFile(unevenReceiptLine);
  RestoreLoading();
  if (store::RemoveSpaces(SG[kMaster].Cell(0, 1)).isEmpty()) {
    // The message stands over the main window: it is shown once the window has been painted.
    firstRunPending_ = true;
    SelectPage(1);
  }
}

void TForm1::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!firstRunPending_) return;
  firstRunPending_ = false;
  QMetaObject::invokeMethod(
      this,
      [this] {
        ui::RunGuarded(this, [] {
          ui::Dialogs().ShowMessage(QStringLiteral(
              "初めてこのプログラムを起動します。「設定」で「m.csvの読込み」を行ってください。"
              "詳しくは説明をご覧ください。"));
        });
      },
      Qt::QueuedConnection);
}

void TForm1::Button1Click() { LeaveProgram(); }

bool TForm1::LeaveProgram() {
  // Settings changed and not saved: leaving would drop them, so ask as 戻る does; いいえ stays on
  // the settings page.
  if (SettingsUnsaved &&
      !ui::Dialogs().Confirm(QStringLiteral("設定が保存されていませんが、終了しますか？"))) {
    SelectPage(1);
    return false;
  }
  // The memo window's text is saved as メモを閉じる saves it; when that fails, both windows stay
  // open with everything typed, and the error is shown once.
  if (Form2 && Form2->isVisible()) Form2->Button1Click();
  leaving_ = true;
  QCoreApplication::exit(0);
  return true;
}

void TForm1::Button21Click() {
  // Without a program for PDF files on the desktop, say where the guide is, so that it can be
  // opened another way.
  const QString help = QDir::toNativeSeparators(HelpFile);
  if (!QFileInfo(help).isFile()) {
    ui::Dialogs().ShowMessage(QStringLiteral("説明書のファイルが見つかりません。\n") + help);
    return;
  }
  if (!ui::Dialogs().OpenUrl(QUrl::fromLocalFile(help)))
    ui::Dialogs().ShowMessage(
        QStringLiteral("説明書（PDF）を開くプログラムが見つかりません。\n"
                       "PDF を表示できるプログラムで、次のファイルを開いてください。\n") +
        help);
}

namespace {
void OpenLink(const QString& question, const QString& address) {
  if (!ui::Dialogs().Confirm(question)) return;
  if (!ui::Dialogs().OpenUrl(QUrl(address)))
    ui::Dialogs().ShowMessage(
        QStringLiteral("ページを開くプログラム（ブラウザー）が見つかりません。\n"
                       "次のアドレスをブラウザーに貼り付けて開いてください。\n") +
        address);
}
}  // namespace

void TForm1::Button23Click() {
  OpenLink(QStringLiteral("ネリモ薬局ホームページを開きますか？"), app::kPharmacySite);
}

void TForm1::Image1Click() {
  OpenLink(QStringLiteral("Varneloホームページを開きますか？"), app::kMakerSite);
}

void TForm1::Button17Click() {
  OpenLink(QStringLiteral("ダウンロードサイトを開きますか？"), app::kMasterDownloadSite);
}

ui::StringGrid* TForm1::Grid(int index) const {
  switch (index) {
    case 0: return StringGrid0;
    case 1: return StringGrid1;
    case 2: return StringGrid2;
    case 3: return StringGrid3;
    case 4: return StringGrid4;
    case 5: return StringGrid5;
    default: return StringGrid6;
  }
}

void TForm1::SelectPage(int index) { PageControl1->setCurrentIndex(index); }

void TForm1::SyncGrids() {
  for (int i = 0; i < static_cast<int>(SG.size()); ++i) Grid(i)->Sync();
  StringGrid7->Sync();
}

void TForm1::TableChanging(int index) {
  // The patient list shows rows of the receipt table: it goes first.
  if (index != kReceipts) return;
  Patients.Clear();
  StringGrid7->Sync();
}

void TForm1::ResetTable(int index, int firstCol, int firstRow, int cols, int rows) {
  TableChanging(index);
  SG[index].Reset(firstCol, firstRow, cols, rows);
  Grid(index)->Sync();
}

void TForm1::LoadTable(int index, const QString& path) {
  TableChanging(index);
  tables::LoadTable(SG[index], path);
  Grid(index)->Sync();
}

void TForm1::SaveTable(int index, int firstRow, int quoteFlag, const QString& path) {
  // The receipt table holds patient data.
  const tables::FileMode mode =
      index == kReceipts ? tables::FileMode::Private : tables::FileMode::Normal;
  tables::SaveTable(SG[index], firstRow, quoteFlag == 1, path, mode);
}

void TForm1::FitColumns(int index, int minimum) { Grid(index)->FitColumns(minimum); }
