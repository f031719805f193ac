#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

#include "tables/Cp932.h"

using namespace tables;

namespace {

QByteArray Canonical(const QByteArray& bytes, bool withoutSpaces) {
  QByteArray out = "x";  // appended to what is there
  cp932::CanonicalAppend(bytes, out, withoutSpaces);
  return out;
}

// What decoding and encoding again gives.
QByteArray RoundTrip(const QByteArray& bytes, bool withoutSpaces) {
  QString text = cp932::Decode(bytes);
  if (withoutSpaces) text.remove(u' ');
  return "x" + cp932::Encode(text);
}

}  // namespace

// Every byte and every pair of bytes, alone and between others (a lone lead byte before a
// space, a letter, a trail byte), with and without the spaces: the canonical form is the round
// trip through the text.
TEST(Cp932, CanonicalFormIsTheRoundTripThroughTheText) {
  int checked = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      QByteArray bytes(1, char(first));
      if (second >= 0) bytes += char(second);
      for (const QByteArray& around : {QByteArray(), QByteArray(" "), QByteArray("A\x81"),
                                       QByteArray("\x81 @")}) {
        const QByteArray line = around + bytes + around;
        for (bool withoutSpaces : {false, true}) {
          ASSERT_EQ(Canonical(line, withoutSpaces), RoundTrip(line, withoutSpaces))
              << line.toHex().toStdString() << " " << withoutSpaces;
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 256 * 257 * 8);
  // The NEC-selected and IBM forms of one character become Windows' preferred form.
  EXPECT_EQ(Canonical("\xED\x95\xFA\xB1", false), QByteArray("x\xFA\xB1\xFA\xB1"));
}
