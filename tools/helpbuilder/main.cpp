// helpbuilder: turns the Markdown user guide into the PDF delivered beside the program.
//
//   helpbuilder <guide folder> <output.pdf>
//
// The guide folder holds the chapters (*.md, UTF-8), optionally an order file "index.txt"
// (one file name a line, "#" starts a comment) and the pictures under images/.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>
#include <QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <cmath>
#include <cstdio>
#include <memory>

namespace helpbuilder {

const QString kTitle = QStringLiteral("トレモア 説明書");
const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");

// The document is laid out in 1/96 inch units: picture pixels map one to one and the
// formats' lengths read as screen pixels.
constexpr int kDpi = 96;
constexpr qreal kBodyPointSize = 10.5;
constexpr qreal kFooterHeight = 36;
const QColor kHeadingColor(0x1F, 0x3A, 0x93);
const QColor kBandColor(0xE6, 0xE6, 0xFF);
const QColor kRuleColor(0x99, 0x99, 0x99);

void PrintError(const QString& message) {
  std::fprintf(stderr, "helpbuilder: %s\n", message.toLocal8Bit().constData());
}

// The chapters in reading order: the order file when there is one, else every *.md by name.
QStringList ReadChapterOrder(const QDir& folder) {
  QFile order(folder.filePath(QStringLiteral("index.txt")));
  if (!order.exists()) {
    return folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
  }
  QStringList names;
  if (!order.open(QIODevice::ReadOnly | QIODevice::Text)) {
    PrintError(QStringLiteral("cannot read %1").arg(order.fileName()));
    return names;
  }
  QTextStream in(&order);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty() && !line.startsWith(u'#')) names << line;
  }
  return names;
}

// The chapters joined into one Markdown text; empty when any chapter cannot be read.
QString ReadGuide(const QDir& folder, const QStringList& chapters) {
  QString markdown;
  for (const QString& name : chapters) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      PrintError(QStringLiteral("cannot read %1").arg(file.fileName()));
      return {};
    }
    markdown += QString::fromUtf8(file.readAll());
    markdown += QStringLiteral("\n\n");
  }
  return markdown;
}

// Pictures the guide names but the folder lacks; a missing one would print as an empty box.
QStringList FindMissingImages(const QTextDocument& doc, const QDir& folder) {
  QStringList missing;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QString name = format.toImageFormat().name();
      if (!QFileInfo::exists(folder.filePath(name)) && !missing.contains(name)) missing << name;
    }
  }
  return missing;
}

// Each picture at its own size, or shrunk to the text width when wider.
void FitImages(QTextDocument& doc, const QDir& folder, qreal maxWidth) {
  QList<QTextFragment> pictures;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().isImageFormat()) pictures << it.fragment();
    }
  }
  for (const QTextFragment& fragment : pictures) {
    QTextImageFormat format = fragment.charFormat().toImageFormat();
    const QSize size = QImageReader(folder.filePath(format.name())).size();
    if (!size.isValid()) continue;
    const qreal scale = size.width() > maxWidth ? maxWidth / size.width() : 1.0;
    format.setWidth(size.width() * scale);
    format.setHeight(size.height() * scale);
    QTextCursor cursor(&doc);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
}

void StyleHeading(QTextDocument& doc, QTextBlock block, int level, bool firstBlock) {
  QTextCursor cursor(block);
  QTextBlockFormat blockFormat = block.blockFormat();
  blockFormat.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
  qreal pointSize = kBodyPointSize;
  switch (level) {
    case 1:
      // Every chapter starts on a new page.
      if (!firstBlock) blockFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      blockFormat.setTopMargin(0);
      blockFormat.setBottomMargin(16);
      pointSize = 20;
      break;
    case 2:
      blockFormat.setTopMargin(20);
      blockFormat.setBottomMargin(8);
      blockFormat.setBackground(kBandColor);
      blockFormat.setTextIndent(6);
      pointSize = 14;
      break;
    default:
      blockFormat.setTopMargin(14);
      blockFormat.setBottomMargin(4);
      pointSize = 11.5;
      break;
  }
  cursor.setBlockFormat(blockFormat);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    QTextCharFormat format = fragment.charFormat();
    // The Markdown reader sizes headings relative to the body; give them fixed sizes.
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.setFontPointSize(pointSize);
    format.setFontWeight(QFont::Bold);
    format.setForeground(kHeadingColor);
    QTextCursor part(&doc);
    part.setPosition(fragment.position());
    part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    part.setCharFormat(format);
  }
}

// A line of a fenced block: a sample of what the program writes, shown in a grey box in the
// body font (the Markdown reader picks a fixed-pitch font that lacks kana and kanji).
void StyleCodeLine(QTextDocument& doc, QTextBlock block) {
  QTextBlockFormat blockFormat = block.blockFormat();
  blockFormat.setBackground(QColor(0xF4, 0xF4, 0xF4));
  blockFormat.setTopMargin(0);
  blockFormat.setBottomMargin(0);
  blockFormat.setLeftMargin(12);
  blockFormat.setTextIndent(8);
  blockFormat.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
  QTextCursor cursor(block);
  cursor.setBlockFormat(blockFormat);
  QTextCharFormat charFormat;
  charFormat.setFontFamilies({kFontFamily});
  charFormat.setFontFixedPitch(false);
  QTextCursor text(&doc);
  text.setPosition(block.position());
  text.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  text.mergeCharFormat(charFormat);
}

void StyleTables(QTextDocument& doc) {
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    QTextTable* table = qobject_cast<QTextTable*>(frame);
    if (table == nullptr) continue;
    QTextTableFormat format = table->format();
    format.setBorder(1);
    format.setBorderBrush(kRuleColor);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setTopMargin(4);
    format.setBottomMargin(10);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table->setFormat(format);
    for (int column = 0; column < table->columns(); ++column) {
      QTextTableCell cell = table->cellAt(0, column);
      QTextCharFormat cellFormat = cell.format();
      cellFormat.setBackground(QColor(0xF2, 0xF2, 0xF2));
      cell.setFormat(cellFormat);
    }
  }
}

bool HoldsPicture(const QTextBlock& block) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().charFormat().isImageFormat()) return true;
  }
  return false;
}

// Spacing and colours for print: the Markdown reader gives only the structure.
void StyleDocument(QTextDocument& doc) {
  bool firstBlock = true;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level > 0) {
      StyleHeading(doc, block, level, firstBlock);
    } else if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
      StyleCodeLine(doc, block);
    } else {
      QTextCursor cursor(block);
      QTextBlockFormat format = block.blockFormat();
      // A picture's line is as high as the picture: the text's line spacing would add a gap.
      format.setLineHeight(HoldsPicture(block) ? 100 : 115, QTextBlockFormat::ProportionalHeight);
      // A paragraph after a sample box keeps a gap, as the box has none of its own.
      if (block.previous().blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
        format.setTopMargin(7);
      }
      if (cursor.currentTable() != nullptr) {
        format.setBottomMargin(0);
      } else {
        format.setBottomMargin(block.textList() != nullptr ? 3 : 7);
      }
      cursor.setBlockFormat(format);
    }
    firstBlock = false;
  }
  StyleTables(doc);
}

// The guide laid out for the page: `pageStarts` are the block numbers of headings moved to
// the top of a page. Layout is done afresh on a new document: Qt's layout does not reflow the
// blocks below a changed format reliably once pages have been laid out.
std::unique_ptr<QTextDocument> LayOutGuide(const QString& markdown, const QDir& folder,
                                           QPaintDevice& device, const QSizeF& bodySize,
                                           const QSet<int>& pageStarts) {
  auto doc = std::make_unique<QTextDocument>();
  QFont font;
  font.setFamilies({kFontFamily});
  font.setPointSizeF(kBodyPointSize);
  doc->setDefaultFont(font);
  doc->setUseDesignMetrics(true);
  doc->setBaseUrl(QUrl::fromLocalFile(folder.absolutePath() + u'/'));
  doc->setMarkdown(markdown);
  doc->setMetaInformation(QTextDocument::DocumentTitle, kTitle);
  StyleDocument(*doc);
  // Every format is final before the first layout: a picture resized after it would leave the
  // pages below laid out for its old size, and text would fall between pages.
  FitImages(*doc, folder, bodySize.width());
  for (const int number : pageStarts) {
    const QTextBlock block = doc->findBlockByNumber(number);
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
  }
  doc->documentLayout()->setPaintDevice(&device);
  doc->setDocumentMargin(0);
  doc->setPageSize(bodySize);
  return doc;
}

// The first heading that stands at the foot of a page, cut off from its text; -1 when none.
int FindStrandedHeading(const QTextDocument& doc, qreal pageHeight) {
  const qreal textReserve = 80;  // about three lines of body text
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() == 0 ||
        format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
      continue;
    }
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    const qreal top = std::fmod(rect.top(), pageHeight);
    if (top + rect.height() + textReserve > pageHeight) return block.blockNumber();
  }
  return -1;
}

void DrawFooter(QPainter& painter, const QRectF& area, int page, int pageCount) {
  painter.save();
  QFont font;
  font.setFamilies({kFontFamily});
  font.setPointSizeF(8);
  painter.setFont(font);
  painter.setPen(QPen(kRuleColor, 0.5));
  const qreal ruleY = area.top() + 10;
  painter.drawLine(QPointF(area.left(), ruleY), QPointF(area.right(), ruleY));
  painter.setPen(QColor(0x55, 0x55, 0x55));
  const QRectF textArea(area.left(), ruleY + 4, area.width(), area.bottom() - ruleY - 4);
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop, kTitle);
  painter.drawText(textArea, Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("%1 / %2").arg(page).arg(pageCount));
  painter.restore();
}

// Qt names each glyph in the PDF's text map after the lowest code point that the font draws
// with it. CJK fonts share glyphs between characters: 文 with the radical U+2F42, ・ with
// U+2027. Text copied or searched in the PDF would then read the wrong character. For every
// such pair where the guide uses only the higher one, the lower is renamed to it.
QHash<uint, uint> FindTextMapRenames(const QRawFont& rawFont, const QString& text) {
  QSet<uint> used;
  QHash<quint32, uint> usedByGlyph;
  for (const QChar c : text) {
    if (c.isSurrogate() || used.contains(c.unicode())) continue;
    used.insert(c.unicode());
    quint32 glyph = 0;
    int glyphCount = 1;
    if (rawFont.glyphIndexesForChars(&c, 1, &glyph, &glyphCount) && glyph != 0) {
      if (!usedByGlyph.contains(glyph)) usedByGlyph.insert(glyph, c.unicode());
    }
  }
  QString all;
  for (uint code = 0x20; code < 0x10000; ++code) {
    if (!QChar::isSurrogate(code)) all.append(QChar(char16_t(code)));
  }
  QList<quint32> glyphs(all.size());
  int glyphCount = int(glyphs.size());
  rawFont.glyphIndexesForChars(all.constData(), int(all.size()), glyphs.data(), &glyphCount);
  QHash<uint, uint> renames;
  for (qsizetype i = 0; i < all.size() && i < glyphCount; ++i) {
    const uint code = all.at(i).unicode();
    const auto it = usedByGlyph.constFind(glyphs.at(i));
    if (it != usedByGlyph.constEnd() && !used.contains(code)) renames.insert(code, it.value());
  }
  return renames;
}

// The renames for both weights of the body font.
QHash<uint, uint> FindTextMapRenames(const QString& text) {
  QHash<uint, uint> renames;
  for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
    QFont font;
    font.setFamilies({kFontFamily});
    font.setWeight(weight);
    renames.insert(FindTextMapRenames(QRawFont::fromFont(font), text));
  }
  return renames;
}

// Renames the Unicode names on one line of a text map. The first `sourceCodes` codes of the
// line are glyph numbers and stay.
void RepairTextMapLine(QByteArray& pdf, qsizetype begin, qsizetype end, int sourceCodes,
                       const QHash<uint, uint>& renames) {
  QList<qsizetype> codes;  // positions of the four-digit codes <XXXX>
  for (qsizetype i = begin; i + 5 < end; ++i) {
    if (pdf.at(i) == '<' && pdf.at(i + 5) == '>') codes << i + 1;
  }
  // "<first> <last> <name>" spreads one name over a run of glyphs: renaming would shift the
  // whole run, so only a run of one glyph is renamed.
  const bool array = pdf.mid(begin, end - begin).contains('[');
  if (sourceCodes == 2 && !array && codes.size() == 3 &&
      pdf.mid(codes[0], 4) != pdf.mid(codes[1], 4)) {
    return;
  }
  for (qsizetype k = sourceCodes; k < codes.size(); ++k) {
    bool ok = false;
    const uint code = pdf.mid(codes[k], 4).toUInt(&ok, 16);
    const auto it = renames.constFind(code);
    if (!ok || it == renames.constEnd()) continue;
    pdf.replace(codes[k], 4, QByteArray::number(it.value(), 16).toUpper().rightJustified(4, '0'));
  }
}

// Applies the renames to every text map of the file. A name keeps its four hex digits, so no
// offset in the file moves.
void RepairTextMaps(QByteArray& pdf, const QHash<uint, uint>& renames) {
  struct Section {
    QByteArray begin, end;
    int sourceCodes;
  };
  const Section sections[] = {{"beginbfrange", "endbfrange", 2}, {"beginbfchar", "endbfchar", 1}};
  for (const Section& section : sections) {
    qsizetype from = 0;
    while ((from = pdf.indexOf(section.begin, from)) >= 0) {
      const qsizetype end = pdf.indexOf(section.end, from);
      if (end < 0) break;
      qsizetype lineStart = from + section.begin.size();
      while (lineStart < end) {
        qsizetype lineEnd = pdf.indexOf('\n', lineStart);
        if (lineEnd < 0 || lineEnd > end) lineEnd = end;
        RepairTextMapLine(pdf, lineStart, lineEnd, section.sourceCodes, renames);
        lineStart = lineEnd + 1;
      }
      from = end;
    }
  }
}

bool RepairTextMapsInFile(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray pdf = file.readAll();
  RepairTextMaps(pdf, FindTextMapRenames(text));
  return file.seek(0) && file.write(pdf) == pdf.size();
}

// Lays the guide out on A4 and paints it page by page, with a footer, into `path`.
bool PaintGuide(const QString& markdown, const QDir& folder, const QString& path,
                QString& paintedText) {
  QPdfWriter writer(path);
  writer.setResolution(kDpi);
  writer.setTitle(kTitle);
  writer.setCreator(QStringLiteral("トレモア"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(20, 18, 20, 12), QPageLayout::Millimeter));
  const QSizeF body(writer.width(), writer.height() - kFooterHeight);

  QSet<int> pageStarts;
  auto doc = LayOutGuide(markdown, folder, writer, body, pageStarts);
  for (int heading; (heading = FindStrandedHeading(*doc, body.height())) >= 0;) {
    pageStarts.insert(heading);
    doc = LayOutGuide(markdown, folder, writer, body, pageStarts);
  }

  QPainter painter;
  if (!painter.begin(&writer)) return false;
  const int pageCount = doc->pageCount();
  for (int page = 0; page < pageCount; ++page) {
    if (page > 0) writer.newPage();
    const QRectF area(0, page * body.height(), body.width(), body.height());
    painter.save();
    painter.translate(0, -area.top());
    painter.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, context);
    painter.restore();
    DrawFooter(painter, QRectF(0, body.height(), body.width(), kFooterHeight), page + 1, pageCount);
  }
  paintedText = doc->toPlainText() + kTitle + QStringLiteral("0123456789 /.");
  return painter.end();
}

int Run(const QString& sourceFolder, const QString& outputPath) {
  const QDir folder(sourceFolder);
  const QStringList chapters = ReadChapterOrder(folder);
  if (chapters.isEmpty()) {
    PrintError(QStringLiteral("no chapters in %1").arg(sourceFolder));
    return 1;
  }
  const QString markdown = ReadGuide(folder, chapters);
  if (markdown.isEmpty()) return 1;

  QTextDocument parsed;
  parsed.setMarkdown(markdown);
  const QStringList missing = FindMissingImages(parsed, folder);
  if (!missing.isEmpty()) {
    PrintError(QStringLiteral("missing image: %1").arg(missing.join(QStringLiteral(", "))));
    return 1;
  }

  // Written beside the target and renamed over it, so an old guide is replaced only whole.
  const QString partPath = outputPath + QStringLiteral(".part");
  QString paintedText;
  if (!PaintGuide(markdown, folder, partPath, paintedText) ||
      !RepairTextMapsInFile(partPath, paintedText)) {
    PrintError(QStringLiteral("cannot write %1").arg(partPath));
    QFile::remove(partPath);
    return 1;
  }
  QFile::remove(outputPath);
  if (!QFile::rename(partPath, outputPath)) {
    PrintError(QStringLiteral("cannot write %1").arg(outputPath));
    return 1;
  }
  return 0;
}

}  // namespace helpbuilder

int main(int argc, char** argv) {
  // No window is ever shown: the builder runs during the build, without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) {
    helpbuilder::PrintError(QStringLiteral("usage: helpbuilder <guide folder> <output.pdf>"));
    return 2;
  }
  return helpbuilder::Run(args.at(1), args.at(2));
}
