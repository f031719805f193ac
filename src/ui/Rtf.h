#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// The memo's file form. The reader takes RTF as the Windows rich-text control, Word and
// LibreOffice write it; the writer writes RTF that all three open with the same text:
// 7-bit ASCII, code page 932 characters as \'hh pairs, others as \uN?, a \par after each line.
namespace ui::rtf {

// True when the bytes begin with "{\rtf" (after nothing else).
bool IsRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF's text and character formats (bold, italic,
// underline, colour, size, font). Never throws; damaged RTF gives what could be read.
void Read(const QByteArray& bytes, QTextDocument& document);

// The document as RTF. Each line ends in \par; the empty last line of a document whose text
// ends with a line break writes nothing.
QByteArray Write(const QTextDocument& document);

// A memo file that is not RTF: UTF-8 when the bytes are valid UTF-8 (a BOM dropped),
// otherwise code page 932. Nothing in it is interpreted.
QString DecodePlainText(const QByteArray& bytes);

}  // namespace ui::rtf
