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
// underline, strike-out, colour, size). Fonts are not kept: the text shows in the box's font.
// Text in the box's own size (\fs20) gets no size of its own. Never throws; damaged RTF gives
// what could be read, and nothing after the document's closing brace is read.
// Returns true when the file was read whole: saving the document keeps every character the
// file shows. False when anything was skipped with loss: a picture, object, footnote, header or
// other content the memo cannot hold, an unknown {\* } destination holding text, hidden text,
// bytes that do not decode, a group still open at the end (a file or \bin cut short), or
// anything after the closing brace. Tables of fonts, colours and styles, document information
// and the like are skipped by design and lose nothing (the rule in full: Rtf.cpp).
bool Read(const QByteArray& bytes, QTextDocument& document);

// The document as RTF. Each line ends in \par, the last one too; the empty last block of a
// document whose text ends with a line break writes nothing. ASCII is written in the box's font
// (Tahoma), everything else in ＭＳ ゴシック (\fcharset128).
QByteArray Write(const QTextDocument& document);
// The same with text added after the document's content as AppendLines adds it (new lines
// without a format of their own), written without building them into the document: a long
// list added to the memo file costs no document edits.
QByteArray Write(const QTextDocument& document, QStringView appendedLines);

// A memo file that is not RTF: UTF-8 when the bytes are valid UTF-8 (a BOM dropped),
// otherwise code page 932. Nothing in it is interpreted.
QString DecodePlainText(const QByteArray& bytes);

}  // namespace ui::rtf
