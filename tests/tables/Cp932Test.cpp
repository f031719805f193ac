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

// The valid prefix ends at the first byte or pair that does not decode: a lone trail byte, a
// lead byte at the end or before a byte that cannot follow it, an unmapped pair. UTF-8 text
// can look like code page 932 for a while: 患者 reads as three characters first.
TEST(Cp932, ValidPrefixEndsAtTheFirstCharacterThatDoesNotDecode) {
  struct Case {
    QByteArray bytes;
    qsizetype valid;
  } cases[] = {
      {"", 0},
      {"RE,1,\x8a\xb3\x8e\xd2,\xb1", 11},           // 患者 and a half-width katakana
      {QByteArray("ab\x82", 3), 2},                  // a lead byte at the end
      {"ab\x82\x0d\x0a", 2},                         // before a line end
      {"ab\x85\x40", 2},                             // an unmapped pair
      {"\xe6\x82\xa3\xe8\x80\x85", 5},               // 患者 in UTF-8
      {"a\x85\x40", 1},                             // an unmapped pair
      // Windows keeps 0x80 as U+0080; 0xA0 and 0xFD to 0xFF make no character.
      {"a\x80\xa0", 2},
      {"\xfd", 0},
      {"\xff", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp932::ValidPrefix(c.bytes), c.valid) << c.bytes.toHex().toStdString();
  }
  EXPECT_EQ(cp932::ValidPrefix(QByteArray("ab\0c", 4), true), 2);
}

// Text in UTF-8 can be valid code page 932 throughout (Windows maps nearly every byte): it is
// told apart by being valid UTF-8 with characters of three bytes.
TEST(Cp932, Utf8TextIsNotCodePage932Text) {
  const QString japanese = QStringLiteral("RE,1,患者　太郎,ｺﾊﾞﾔｼ ﾖｳｺ,医療機関①,髙﨑");
  EXPECT_TRUE(cp932::IsCp932Text(cp932::Encode(japanese)));
  EXPECT_FALSE(cp932::IsCp932Text(japanese.toUtf8()));
  EXPECT_TRUE(cp932::IsUtf8Text(japanese.toUtf8()));
  EXPECT_FALSE(cp932::IsUtf8Text("RE,1,abc"));           // ASCII alone
  EXPECT_FALSE(cp932::IsUtf8Text("caf\xc3\xa9"));        // no character of three bytes
  EXPECT_TRUE(cp932::IsCp932Text("caf\xc3\xa9"));        // which code page 932 reads (ﾃ ©)
  EXPECT_FALSE(cp932::IsCp932Text(QByteArray("a\0b", 3)));
}
