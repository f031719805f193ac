#include "memo/Unit2.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <vector>

#include "memo/MemoFile.h"
#include "memo/PageRect.h"
#include "store/TextHelpers.h"
#include "tables/AppError.h"
#include "tables/TextFile.h"
#include "ui/Fonts.h"
#include "ui/Guard.h"
#include "ui/PlainText.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  ui::ApplyWindowFont(this, 11);
  setWindowIcon(QIcon(QStringLiteral(":/tremoa-256.png")));
  ui::ShowLabelsAsPlainText(this);
  PageControl1->setCurrentIndex(0);
  WireEvents();
}

TForm2::~TForm2() = default;

QPrinter& TForm2::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

QString TForm2::MemoPath() const { return Label1->text() + QStringLiteral("メモ.rtf"); }

void memo::KeepUnreadMemoAndTell(const QString& memoPath) {
  const QString kept = KeepUnreadMemo(memoPath);
  ui::Dialogs().ShowMessage(
      QStringLiteral("メモのファイルに読み取れない部分があったため、元のファイルを次の名前で残し"
                     "ました。\n%1\nメモは読み取れた内容から始まります。")
          .arg(tables::DisplayPath(kept)));
}

void TForm2::LoadMemo() {
  const QString path = MemoPath();
  if (!QFileInfo::exists(path)) {
    RichEdit1->ClearAll();
    memoWhole_ = true;
    return;
  }
  // Kept aside before the box takes what was read: if keeping fails, the box stays as it was.
  std::unique_ptr<QTextDocument> read = RichEdit1->NewDocument();
  const bool whole = ui::LoadDocument(path, *read);
  if (!whole) memo::KeepUnreadMemoAndTell(path);
  RichEdit1->ShowDocument(std::move(read));
  memoWhole_ = whole;
}

void TForm2::WireEvents() {
  ui::Connect(this, Button1, &QPushButton::clicked, &TForm2::Button1Click);
  ui::Connect(this, Button2, &QPushButton::clicked, &TForm2::Button2Click);
  ui::Connect(this, Button3, &QPushButton::clicked, &TForm2::Button3Click);
  ui::Connect(this, Button4, &QPushButton::clicked, &TForm2::Button4Click);
  ui::Connect(this, Button5, &QPushButton::clicked, &TForm2::Button5Click);
  ui::Connect(this, Button6, &QPushButton::clicked, &TForm2::Button6Click);
  ui::Connect(this, Button7, &QPushButton::clicked, &TForm2::Button7Click);
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window restored from the task bar is not shown anew.
  if (event->spontaneous()) return;
  ui::RunGuarded(this, [this] { FormShow(); });
}

void TForm2::closeEvent(QCloseEvent* event) {
  if (!isVisible()) {
    event->accept();
    return;
  }
  // The close box does what メモを閉じる does, so typed edits are never dropped; a failed save
  // keeps the window open.
  bool stored = false;
  ui::RunGuarded(this, [this, &stored] {
    StoreMemo();
    stored = true;
  });
  if (stored)
    event->accept();
  else
    event->ignore();
}

void TForm2::FormShow() {
  PageControl1->setCurrentIndex(0);
  // Without the program folder (shown other than through メモ表示) there is no memo file to
  // create: never one in the current folder.
  if (Label1->text().isEmpty()) return;
  const QString path = MemoPath();
  if (QFileInfo::exists(path)) return;
  RichEdit1->ClearAll();
  RichEdit1->SaveToFile(path);
  memoWhole_ = true;
}

void TForm2::StoreMemo() {
  if (Label1->text().isEmpty()) return;
  const QString path = MemoPath();
  if (!RichEdit1->PlainText().isEmpty()) {
    RichEdit1->SaveToFile(path);
    memoWhole_ = true;
  } else if (!memoWhole_) {
    // A memo file not read whole is never removed: the empty box leaves it as it is.
  } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
    throw tables::AppError(
        QStringLiteral("ファイル %1 を削除できません。").arg(tables::DisplayPath(path)));
  }
}

void TForm2::Button1Click() {
  StoreMemo();
  hide();
}

void TForm2::Button2Click() {
  if (RichEdit1->PlainText().isEmpty()) {
    ui::Dialogs().ShowMessage(QStringLiteral("印刷する内容がありません。"));
    return;
  }
  PrintMemo(MemoPath());
}

void TForm2::Button3Click() { ui::Dialogs().PrinterSetup(Printer()); }

void TForm2::Button4Click() {
  if (RichEdit1->PlainText().isEmpty()) {
    ui::Dialogs().ShowMessage(QStringLiteral("出力する内容がありません。"));
    return;
  }
  SaveDialog1.Filter = QStringLiteral("RTFファイル|*.rtf");
  // The dialog opens in the user's documents folder, then in the folder last written to.
  if (exportFolder_.isEmpty()) {
    exportFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(exportFolder_).isDir()) exportFolder_ = QDir::homePath();
  }
  SaveDialog1.FileName =
      QDir(exportFolder_)
          .filePath(QStringLiteral("レセチェックメモ_") + FileStamp() + QStringLiteral(".rtf"));
  if (!SaveDialog1.Execute()) return;
  // Exactly the name chosen: no extension is added. A file already there is replaced only when
  // the user says so.
  if (QFileInfo::exists(SaveDialog1.FileName) &&
      !ui::Dialogs().Confirm(QStringLiteral("ファイル %1 は既にあります。置き換えますか？")
                                 .arg(tables::DisplayPath(SaveDialog1.FileName)),
                             ui::DefaultAnswer::No))
    return;
  RichEdit1->SaveToFile(SaveDialog1.FileName);
  exportFolder_ = QFileInfo(SaveDialog1.FileName).absolutePath();
  ui::Dialogs().ShowMessage(
      QStringLiteral("ファイル(RTF形式)を出力しました。Wordなどで開くことができます。\n") +
      QDir::toNativeSeparators(SaveDialog1.FileName));
}

void TForm2::Button5Click() {
  // The last line: the empty block after a final line break is not a line of its own.
  QTextDocument* document = RichEdit1->document();
  QTextBlock block = document->lastBlock();
  if (block.length() == 1 && block.previous().isValid()) block = block.previous();
  document->documentLayout()->blockBoundingRect(block);  // lays the block out
  int position = block.position();
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
    position += layout->lineAt(layout->lineCount() - 1).textStart();

  QTextCursor cursor = RichEdit1->textCursor();
  cursor.setPosition(position);
  RichEdit1->setTextCursor(cursor);
  // The view goes as far down as it can: the last line shows at the bottom, not at the top.
  QScrollBar* bar = RichEdit1->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void TForm2::Button6Click() {
  QTextCursor cursor = RichEdit1->textCursor();
  cursor.setPosition(0);
  RichEdit1->setTextCursor(cursor);
  RichEdit1->verticalScrollBar()->setValue(0);
  RichEdit1->setFocus();
}

void TForm2::Button7Click() {
  if (!ui::Dialogs().Confirm(QStringLiteral("メモを全てクリアします。よろしいですか？"),
                             ui::DefaultAnswer::No))
    return;
  RichEdit1->ClearAll();
}

QString TForm2::FileStamp() const { return store::FileStamp(); }

namespace {

// True when the printer can take a job: a printer of the system, or a PDF file. Qt falls back
// to PDF without a file name when the system has no printer.
bool CanPrint(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
  return printer.isValid() && !printer.printerName().isEmpty();
}

// The box's fonts are sized in screen pixels (96 to the inch); on paper they become points.
constexpr double kPointsPerScreenPixel = 72.0 / 96.0;

void SizeInPoints(QTextCharFormat& format) {
  const int pixels = format.intProperty(QTextFormat::FontPixelSize);
  format.clearProperty(QTextFormat::FontPixelSize);
  if (pixels > 0) format.setFontPointSize(pixels * kPointsPerScreenPixel);
}

void SizeFontsInPoints(QTextDocument& document) {
  QFont font = document.defaultFont();
  if (font.pixelSize() > 0) font.setPointSizeF(font.pixelSize() * kPointsPerScreenPixel);
  document.setDefaultFont(font);

  struct Range {
    int from;
    int to;
    QTextCharFormat format;
  };
  std::vector<Range> ranges;
  std::vector<std::pair<int, QTextCharFormat>> blocks;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.charFormat().hasProperty(QTextFormat::FontPixelSize)) {
      QTextCharFormat format = block.charFormat();
      SizeInPoints(format);
      blocks.emplace_back(block.position(), format);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextCharFormat format = fragment.charFormat();
      if (!format.hasProperty(QTextFormat::FontPixelSize)) continue;
      SizeInPoints(format);
      ranges.push_back({fragment.position(), fragment.position() + fragment.length(), format});
    }
  }
  QTextCursor cursor(&document);
  for (const auto& [position, format] : blocks) {
    cursor.setPosition(position);
    cursor.setBlockCharFormat(format);
  }
  for (const Range& range : ranges) {
    cursor.setPosition(range.from);
    cursor.setPosition(range.to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(range.format);
  }
}

}  // namespace

void TForm2::PrintMemo(const QString& title) {
  QPrinter& printer = Printer();
  if (!CanPrint(printer)) {
    ui::Dialogs().ShowMessage(QStringLiteral(
        "プリンターが見つかりません。プリンターを接続・設定してから、もう一度印刷してください。"));
    return;
  }

  // Device metrics, in printer pixels.
  const int resolution = printer.resolution();
  QPageLayout unprintable = printer.pageLayout();
  unprintable.setMode(QPageLayout::FullPageMode);
  unprintable.setMargins(printer.pageLayout().minimumMargins());
  const QMargins offsets = unprintable.marginsPixels(resolution);
  const QRect paper = printer.pageLayout().fullRectPixels(resolution);
  memo::DeviceMetrics metrics;
  metrics.dpiX = printer.logicalDpiX();
  metrics.dpiY = printer.logicalDpiY();
  metrics.offX = offsets.left();
  metrics.offY = offsets.top();
  metrics.physW = paper.width();
  metrics.physH = paper.height();
  metrics.pageW = paper.width() - offsets.left() - offsets.right();
  metrics.pageH = paper.height() - offsets.top() - offsets.bottom();
  const memo::PageRect rect = memo::MemoPageRect(metrics);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0)
    throw tables::AppError(QStringLiteral("用紙の印刷できる範囲が狭すぎるため、印刷できません。"));

  // A PDF file holds patient names: it is readable by its owner only, from its first byte.
  const QString pdf =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  if (!pdf.isEmpty()) {
    if (QFileInfo::exists(pdf))
      tables::ApplyFileMode(pdf, tables::FileMode::Private);
    else
      tables::CreateEmptyFile(pdf, tables::FileMode::Private);
  }
  printer.setDocName(title);
  // Paint from the paper's corner; the rectangle is placed from the printable area's origin.
  const bool fullPage = printer.fullPage();
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    printer.setFullPage(fullPage);
    throw tables::AppError(QStringLiteral("印刷を開始できませんでした。"));
  }

  // The box's document, laid out in printer pixels inside the rectangle, page by page.
  std::unique_ptr<QTextDocument> document(RichEdit1->document()->clone());
  document->documentLayout()->setPaintDevice(&printer);
  document->setDefaultFont(RichEdit1->document()->defaultFont());
  SizeFontsInPoints(*document);
  document->setDocumentMargin(0);
  document->setPageSize(QSizeF(width, height));

  // Each line goes on the page its top lies on; the layout has already moved a line that
  // would cross the foot of a page to the top of the next.
  struct PrintedLine {
    QTextLine line;
    QPointF origin;  // of its block
  };
  std::vector<std::vector<PrintedLine>> pages;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    document->documentLayout()->blockBoundingRect(block);  // lays the block out
    const QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const double top = lines->position().y() + line.y();
      const size_t page = static_cast<size_t>(std::max(0.0, std::floor(top / height)));
      if (pages.size() <= page) pages.resize(page + 1);
      pages[page].push_back({line, lines->position()});
    }
  }
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) printer.newPage();
    painter.save();
    painter.translate(offsets.left() + rect.left, offsets.top() + rect.top);
    painter.setClipRect(QRectF(0, 0, width, height));
    painter.setPen(Qt::black);
    const QPointF pageTop(0, double(page) * height);
    for (const PrintedLine& printed : pages[page])
      printed.line.draw(&painter, printed.origin - pageTop);
    painter.restore();
  }
  const bool ended = painter.end();
  printer.setFullPage(fullPage);
  if (!ended) throw tables::AppError(QStringLiteral("印刷できませんでした。"));
  if (!pdf.isEmpty()) {
    tables::ApplyFileMode(pdf, tables::FileMode::Private);
    ui::Dialogs().ShowMessage(QStringLiteral("PDFファイルに印刷しました。\n") +
                              QDir::toNativeSeparators(pdf));
  }
}
