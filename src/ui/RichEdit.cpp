#include "ui/RichEdit.h"

#include <QFile>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "tables/AppError.h"
#include "tables/TextFile.h"
#include "ui/Fonts.h"
#include "ui/Rtf.h"

namespace ui {

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
  const QFont font = WindowFont(13);
  setFont(font);
  // The box owns its documents: each one it is given replaces and deletes the one before.
  setDocument(new QTextDocument(this));
  document()->setDefaultFont(font);
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool LoadDocument(const QString& path, QTextDocument& document) {
  // The memo is a file of the program's own: a link or a FIFO in its place is refused.
  QFile file;
  tables::OpenProgramFile(file, path);
  // Refused by its size before a byte is read.
  if (file.size() > kMaxMemoFileBytes)
    throw tables::AppError(
        QStringLiteral("ファイル %1 は大きすぎるため読み込めません（%2 MB まで）。")
            .arg(tables::DisplayPath(path))
            .arg(kMaxMemoFileBytes / (1024 * 1024)));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw tables::FileReadError(path);
  file.close();

  bool whole = true;
  if (rtf::IsRtf(bytes)) {
    whole = rtf::Read(bytes, document);
  } else {
    // Not RTF: shown as text, but saving it would write it as RTF, so it is not read whole
    // unless there is nothing in it.
    whole = bytes.isEmpty();
    QString text = rtf::DecodePlainText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    document.clear();
    QTextCursor(&document).insertText(text, QTextCharFormat());
  }
  document.clearUndoRedoStacks();
  document.setModified(false);
  return whole;
}

void SaveDocument(const QTextDocument& document, const QString& path, tables::FileMode mode) {
  tables::WriteFileAtomically(path, rtf::Write(document), mode);
}

void SaveDocument(const QTextDocument& document, QStringView appendedLines, const QString& path,
                  tables::FileMode mode) {
  tables::WriteFileAtomically(path, rtf::Write(document, appendedLines), mode);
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

bool RichEdit::LoadFromFile(const QString& path) {
  std::unique_ptr<QTextDocument> fresh = NewDocument();
  const bool whole = LoadDocument(path, *fresh);
  ShowDocument(std::move(fresh));
  return whole;
}

std::unique_ptr<QTextDocument> RichEdit::NewDocument() const {
  auto fresh = std::make_unique<QTextDocument>();
  fresh->setDefaultFont(document()->defaultFont());
  return fresh;
}

void RichEdit::ShowDocument(std::unique_ptr<QTextDocument> fresh) {
  // A fresh document: the box lays a new document out a part at a time while the user goes
  // on, where refilling the shown one would lay a long memo out in one go.
  QTextDocument* old = document();
  fresh->setParent(this);
  setDocument(fresh.release());
  // The box deletes a document it made itself, not one of its own children: that is ours.
  if (old->parent() == this) delete old;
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
