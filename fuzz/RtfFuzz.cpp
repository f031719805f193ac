// The RTF reader: no crash, no hang on any bytes, and
//  - what was read, written and read again gives the same text (as the writer writes it: see
//    AsWritten), and writing it again gives the same RTF when nothing was dropped;
//  - a file the reader says it read whole round-trips: saving what was read drops nothing, and
//    reading the saved file gives the same text, read whole;
//  - a plain-text memo (UTF-8 or code page 932) written as RTF and read back gives its text.
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>

#include "FuzzSupport.h"
#include "ui/Rtf.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Text documents lay out with fonts: they need a GUI application, and no screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

namespace {

bool Dropped(QChar ch) {
  const char16_t c = ch.unicode();
  return (c < 0x20 && c != u'\t') || c == 0x7F || c == QChar::ObjectReplacementCharacter;
}

// The raw text (paragraphs ended by U+2029) that reading the written RTF gives: every block
// ends in \par, the last one too, but the empty block after a final line break writes nothing;
// soft line breaks (U+2028) stay inside their block; the writer drops control characters other
// than tab, and pictures.
QString AsWritten(const QTextDocument& document) {
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!block.next().isValid() && block.length() <= 1) break;
    text += block.text();
    text += QChar(QChar::ParagraphSeparator);
  }
  text.removeIf(Dropped);
  // A document of one empty paragraph is written as that paragraph mark alone, which reads
  // back as an empty document (the form the Windows control gives an empty memo).
  if (text == QString(QChar(QChar::ParagraphSeparator))) text.clear();
  return text;
}

// The raw text of a document as lines: the empty block after a final line break is no line.
QString Lines(const QTextDocument& document) {
  QString text = document.toRawText();
  if (text.endsWith(QChar(QChar::ParagraphSeparator))) text.chop(1);
  return text;
}

void CheckRoundTrip(const char* what, const QTextDocument& document, bool readWhole) {
  const QByteArray written = ui::rtf::Write(document);
  fuzz::Expect("written RTF is RTF", ui::rtf::IsRtf(written));
  QTextDocument again;
  // The program's own file is always read whole.
  fuzz::Expect("written RTF is read whole", ui::rtf::Read(written, again));
  const QString expected = AsWritten(document);
  fuzz::ExpectEqual(what, again.toRawText(), expected);
  // Read whole: saving drops nothing, so the saved file holds the very text that was read.
  if (readWhole)
    fuzz::ExpectEqual("a file read whole, saved and read", Lines(again), Lines(document));
  // A dropped character may leave a font change behind it, and a lone paragraph mark reads
  // back as nothing; otherwise the RTF is stable.
  const QString raw = document.toRawText();
  if (std::none_of(raw.begin(), raw.end(), Dropped) && !(expected.isEmpty() && !raw.isEmpty()))
    fuzz::ExpectEqual("RTF written twice", ui::rtf::Write(again), written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QTextDocument read;
  const bool whole = ui::rtf::Read(bytes, read);
  CheckRoundTrip("RTF read, written and read", read, whole);

  QTextDocument plain;
  plain.setPlainText(ui::rtf::DecodePlainText(bytes));
  CheckRoundTrip("plain text written and read", plain, false);
  return 0;
}
