#pragma once

#include <QTextEdit>
#include <memory>

#include "tables/TextFile.h"

class QTextDocument;

namespace ui {

// The memo's file form on a document, for the box below and for the memo capture, which
// works on a document of its own.
// The largest memo file read. A memo shown in the box takes about 8 times its file's size in
// memory (a memo of 50 MB, about 400 MB): 256 MB keeps it within the 2 to 3 GB an office
// computer can give, and is years of entries (about 100 bytes a patient line). A larger file
// is refused by its size, before a byte of it is read.
inline constexpr qint64 kMaxMemoFileBytes = 256LL * 1024 * 1024;

// Replaces the document's content with the file's: RTF when it begins with "{\rtf", plain
// text otherwise; a zero-byte file gives an empty document. Returns true when the file was
// read whole (rtf::Read); a file that is not RTF is read whole only when it is empty.
// Throws FileOpenError / FileReadError, and AppError for a file larger than
// kMaxMemoFileBytes, which is not read.
bool LoadDocument(const QString& path, QTextDocument& document);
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

  // Replaces the content with the file's as LoadDocument does; true when read whole.
  bool LoadFromFile(const QString& path);
  // An empty document in the box's font, to be filled and then shown with ShowDocument.
  std::unique_ptr<QTextDocument> NewDocument() const;
  // Shows the document in place of the content, which it deletes; the caret at the start.
  void ShowDocument(std::unique_ptr<QTextDocument> document);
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
