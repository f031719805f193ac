// The RTF reader: no crash, no hang on any bytes, and
//  - what was read, written and read again gives the same text (as the writer writes it: see
//    AsWritten), and writing it again gives the same RTF when nothing was dropped;
//  - a plain-text memo (UTF-8 or code page 932) written as RTF and read back gives its text.
#include <QGuiApplication>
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

// The text that reading the written RTF gives: every line ends in \par, the last one too, so
// a text that does not end with a line break comes back with one; the writer drops control
// characters other than tab and line ends, and pictures.
bool Dropped(QChar ch) {
  const char16_t c = ch.unicode();
  return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F || c == QChar::ObjectReplacementCharacter;
}

QString AsWritten(QString text) {
  if (!text.isEmpty() && !text.endsWith(u'\n')) text.append(u'\n');
  text.removeIf(Dropped);
  return text;
}

void CheckRoundTrip(const char* what, const QTextDocument& document) {
  const QByteArray written = ui::rtf::Write(document);
  fuzz::Expect("written RTF is RTF", ui::rtf::IsRtf(written));
  QTextDocument again;
  ui::rtf::Read(written, again);
  const QString text = document.toPlainText();
  fuzz::ExpectEqual(what, again.toPlainText(), AsWritten(text));
  // A dropped character may leave a font change behind it; without one the RTF is stable.
  if (std::none_of(text.begin(), text.end(), Dropped))
    fuzz::ExpectEqual("RTF written twice", ui::rtf::Write(again), written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QTextDocument read;
  ui::rtf::Read(bytes, read);
  CheckRoundTrip("RTF read, written and read", read);

  QTextDocument plain;
  plain.setPlainText(ui::rtf::DecodePlainText(bytes));
  CheckRoundTrip("plain text written and read", plain);
  return 0;
}
