#include "ui/RichEdit.h"

#include <QFile>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "tables/AppError.h"
#include "ui/Rtf.h"

namespace ui {

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(13);
  setFont(font);
  document()->setDefaultFont(font);
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void LoadDocument(const QString& path, QTextDocument& document) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw tables::FileOpenError(path);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw tables::FileReadError(path);
  file.close();

  if (rtf::IsRtf(bytes)) {
    rtf::Read(bytes, document);
  } else {
    QString text = rtf::DecodePlainText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    document.clear();
    QTextCursor(&document).insertText(text, QTextCharFormat());
  }
  document.clearUndoRedoStacks();
  document.setModified(false);
}

void SaveDocument(const QTextDocument& document, const QString& path, tables::FileMode mode) {
  tables::WriteFileAtomically(path, rtf::Write(document), mode);
}

void AppendLines(QTextDocument& document, const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');

  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  // The empty block after a final line break is where the next line goes; a last line
  // without a line break gets one first.
  if (cursor.block().length() > 1) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertText(lines, QTextCharFormat());
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.endEditBlock();
}

void RichEdit::LoadFromFile(const QString& path) {
  LoadDocument(path, *document());
  moveCursor(QTextCursor::Start);
  setCurrentCharFormat(QTextCharFormat());
}

void RichEdit::SaveToFile(const QString& path, tables::FileMode mode) {
  SaveDocument(*document(), path, mode);
  document()->setModified(false);
}

QString RichEdit::PlainText() const {
  QString text = document()->toRawText();
  for (QChar& ch : text) {
    if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) ch = u'\n';
  }
  return text;
}

void RichEdit::AppendLines(const QString& text) { ui::AppendLines(*document(), text); }

void RichEdit::ClearAll() {
  clear();
  setCurrentCharFormat(QTextCharFormat());
}

}  // namespace ui
