#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 932 (Windows-31J, Shift_JIS as Windows writes it), with Windows' mapping:
// 0x8160 is U+FF5E, 0x817C is U+FF0D; NEC and IBM extensions such as 髙 﨑 ① ㈱ round-trip.
// The tables are built once from the system's converter (Windows' own mapping on Linux and
// Windows alike) and then used directly.
namespace tables::cp932 {

// Decodes bytes. A byte or pair that is not valid code page 932 becomes U+FFFD.
QString Decode(const char* data, qsizetype size);
inline QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }

// How many bytes come before the first byte or pair that is not valid code page 932: the
// size of the bytes when every character is valid. With noNul, a NUL byte counts as not
// valid (it is no character of a text file).
qsizetype ValidPrefix(QByteArrayView bytes, bool noNul = false);

// True when bytes that may also read as code page 932 are text in UTF-8: they are valid UTF-8
// and hold a character of three bytes, as kana and kanji take. (Text in code page 932 is
// almost never so: its kanji begin with bytes that cannot begin a UTF-8 character.)
bool IsUtf8Text(QByteArrayView bytes);
// True when the bytes are text in code page 932: ValidPrefix(bytes, true) is their size and
// they are not UTF-8 text.
bool IsCp932Text(QByteArrayView bytes);

// Appends the decoded bytes to out (no reallocation when out has room).
void DecodeAppend(const char* data, qsizetype size, QString& out);
// Decodes to dst, which has room for one character a byte. Returns the end of the characters.
char16_t* DecodeTo(const char* data, qsizetype size, char16_t* dst);

// The bytes of the last n characters (n at most 8) that the bytes decode to, all of them when
// they give fewer; count is how many characters that is.
QByteArrayView LastCharacters(QByteArrayView bytes, int n, int& count);

// Encodes text. A character the code page cannot represent is written as '?' (0x3F).
QByteArray Encode(QStringView text);
void EncodeAppend(QStringView text, QByteArray& out);
// Encodes text to dst, which has room for two bytes a character; with doubleQuotes every
// double quote is written twice (so four bytes a character). Returns the end of the bytes.
char* EncodeTo(QStringView text, char* dst, bool doubleQuotes = false);

// Appends the bytes in their canonical form, as encoding their decoded text gives (a byte or
// pair that is not valid becomes '?', a character of two codes takes Windows' preferred one),
// without making the text; with withoutSpaces, every U+0020 of the text is left out.
void CanonicalAppend(QByteArrayView bytes, QByteArray& out, bool withoutSpaces = false);

// True when the character has a code page 932 form.
bool CanEncode(char16_t ch);

}  // namespace tables::cp932
