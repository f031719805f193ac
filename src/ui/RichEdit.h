#pragma once

#include <QTextEdit>

#include "tables/TextFile.h"

class QTextDocument;

namespace ui {

// The memo's file form on a document, for the box below and for the memo capture, which
// works on a document of its own.
// Replaces the document's content with the file's: RTF when it begins with "{\rtf", plain
// text otherwise; a zero-byte file gives an empty document. Throws FileOpenError /
// FileReadError.
void LoadDocument(const QString& path, QTextDocument& document);
// Writes the document as RTF, replacing the file through a temporary file. Throws
// FileWriteError.
void SaveDocument(const QTextDocument& document, const QString& path,
                  tables::FileMode mode = tables::FileMode::Private);
// The same with text added after the document's content as AppendLines would add it; the
// document itself stays as it is.
void SaveDocument(const QTextDocument& document, QStringView appendedLines, const QString& path,
                  tables::FileMode mode = tables::FileMode::Private);
// Adds text as new lines after all existing content; every CR LF (or LF, or CR) in it starts a
// further line, and the text ends with a line break. The lines take no format of their own. An
// empty text adds one empty line.
void AppendLines(QTextDocument& document, const QString& text);

// A rich-text box that loads and saves the memo's RTF. Its content is a list of lines: a text
// that ends with a line break has an empty last block, which is not a line of its own.
class RichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit RichEdit(QWidget* parent = nullptr);

  // Replaces the content with the file's: RTF when it begins with "{\rtf", plain text
  // otherwise; a zero-byte file gives an empty box. Throws FileOpenError / FileReadError.
  void LoadFromFile(const QString& path);
  // Writes the content as RTF, replacing the file through a temporary file.
  // Throws FileWriteError.
  void SaveToFile(const QString& path, tables::FileMode mode = tables::FileMode::Private);
  // The plain text, "\n" between lines (a text that ends with a line break ends with "\n");
  // empty exactly when the box holds nothing.
  QString PlainText() const;
  // Adds text as new lines after all existing content; every CR LF (or LF, or CR) in it starts
  // a further line, and the text ends with a line break. The lines take no format of their own.
  // An empty text adds one empty line.
  void AppendLines(const QString& text);
  // Empties the box.
  void ClearAll();
};

}  // namespace ui
