#include "tables/Cp932.h"

#include "platform/CodePages.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tables::cp932 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Lookup tables built once from the system's converter (platform/CodePages), which follows
// Windows' own mapping on both systems.
struct Tables {
  char16_t single[256];
  bool lead[256];
  char16_t pair[65536];      // (lead << 8) | trail -> character, 0 when not mapped
  quint16 encode[65536];     // character -> byte (< 0x100) or (lead << 8) | trail, 0 when none

  Tables() {
    std::fill(std::begin(single), std::end(single), kReplacement);
    std::fill(std::begin(pair), std::end(pair), 0);
    std::fill(std::begin(encode), std::end(encode), 0);
    // The one character the bytes decode to, or 0 when they do not make one.
    auto decode = [](const char* bytes, qsizetype n) -> char16_t {
      QString s;
      if (!platform::DecodeCodePage(932, QByteArrayView(bytes, n), s)) return 0;
      return s.size() == 1 && s[0] != QChar(kReplacement) && !s[0].isSurrogate() ? s[0].unicode()
                                                                                 : 0;
    };
    for (unsigned b = 0; b < 256; ++b) {
      lead[b] = IsLeadByte(b);
      if (lead[b]) continue;
      const char byte = static_cast<char>(b);
      if (const char16_t c = decode(&byte, 1); c != 0 || b == 0) single[b] = c;
    }
    for (unsigned l = 0x81; l <= 0xFC; ++l) {
      if (!lead[l]) continue;
      for (unsigned t = 0x40; t <= 0xFC; ++t) {
        if (!IsTrailByte(t)) continue;
        const char bytes[2] = {static_cast<char>(l), static_cast<char>(t)};
        pair[(l << 8) | t] = decode(bytes, 2);
      }
    }
    // The encoder side: the converter's bytes for every character the decoder gives, so
    // duplicates (NEC row 13 and IBM extensions) are written as Windows writes them.
    auto learn = [&](char16_t ch) {
      if (ch == 0 || encode[ch] != 0 || ch == kReplacement) return;
      const QByteArray bytes = platform::EncodeCodePage(932, ch);
      if (bytes.size() == 1) {
        encode[ch] = static_cast<unsigned char>(bytes[0]);
      } else if (bytes.size() == 2) {
        const unsigned l = static_cast<unsigned char>(bytes[0]);
        const unsigned t = static_cast<unsigned char>(bytes[1]);
        if (pair[(l << 8) | t] == ch) encode[ch] = static_cast<quint16>((l << 8) | t);
      }
    };
    for (unsigned b = 1; b < 256; ++b)
      if (!lead[b] && single[b] != kReplacement) learn(single[b]);
    for (unsigned i = 0; i < 65536; ++i)
      if (pair[i]) learn(pair[i]);
  }
};

const Tables& Get() {
  static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
  return *tables;
}

// The character at p, which is before end; p goes past its bytes.
inline char16_t ReadCharacter(const Tables& t, const unsigned char*& p,
                              const unsigned char* end) {
  const unsigned b = *p++;
  if (b < 0x80) return char16_t(b);
  if (!t.lead[b]) return t.single[b];
  if (p == end || !IsTrailByte(*p)) return kReplacement;  // a lead byte without a trail byte
  const char16_t c = t.pair[(b << 8) | *p++];
  return c ? c : kReplacement;  // an unmapped pair is one bad character
}

// Writes a character of U+0080 or more that is not a surrogate; returns the end of its bytes.
inline char* WriteCharacter(const Tables& t, char16_t c, char* dst) {
  const quint16 e = t.encode[c];
  if (e == 0) {
    *dst++ = '?';
  } else if (e < 0x100) {
    *dst++ = static_cast<char>(e);
  } else {
    *dst++ = static_cast<char>(e >> 8);
    *dst++ = static_cast<char>(e & 0xFF);
  }
  return dst;
}

}  // namespace

char16_t* DecodeTo(const char* data, qsizetype size, char16_t* dst) {
  const Tables& t = Get();
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const auto* end = p + size;
  while (p < end) *dst++ = ReadCharacter(t, p, end);
  return dst;
}

qsizetype ValidPrefix(QByteArrayView bytes, bool noNul) {
  const Tables& t = Get();
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = begin + bytes.size();
  for (const unsigned char* p = begin; p < end;) {
    // ASCII is valid as it is (most bytes of the files the program reads): eight bytes at a
    // time while none has its high bit set (nor is NUL, when NUL is not valid).
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    while (end - p >= 8) {
      quint64 word;
      std::memcpy(&word, p, 8);
      const quint64 zeroBytes = noNul ? (word - kOnes) & ~word & kHigh : 0;
      if ((word & kHigh) | zeroBytes) break;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      if (*p == 0 && noNul) return p - begin;
      ++p;
      continue;
    }
    const unsigned char* at = p;
    if (ReadCharacter(t, p, end) == kReplacement) return at - begin;
  }
  return bytes.size();
}

bool IsUtf8Text(QByteArrayView bytes) {
  bool threeBytes = false;
  for (qsizetype i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const int length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                    : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    threeBytes = threeBytes || length == 3;
    i += length;
  }
  return threeBytes;
}

bool IsCp932Text(QByteArrayView bytes) {
  if (ValidPrefix(bytes, true) != bytes.size()) return false;
  // Only a line with bytes of 0x80 or more can be anything but ASCII.
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return !IsUtf8Text(bytes);
  return true;
}

void DecodeAppend(const char* data, qsizetype size, QString& out) {
  const qsizetype start = out.size();
  out.resize(start + size);
  char16_t* begin = reinterpret_cast<char16_t*>(out.data());
  out.resize(DecodeTo(data, size, begin + start) - begin);
}

QString Decode(const char* data, qsizetype size) {
  QString out;
  DecodeAppend(data, size, out);
  return out;
}

QByteArrayView LastCharacters(QByteArrayView bytes, int n, int& count) {
  // Where the last n characters began, as decoding steps through the bytes.
  qsizetype starts[8] = {};
  qsizetype i = 0;
  qsizetype chars = 0;
  while (i < bytes.size()) {
    starts[chars++ % n] = i;
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool pair = IsLeadByte(b) && i + 1 < bytes.size() &&
                      IsTrailByte(static_cast<unsigned char>(bytes[i + 1]));
    i += pair ? 2 : 1;
  }
  count = int(std::min<qsizetype>(chars, n));
  return chars <= n ? bytes : bytes.sliced(starts[chars % n]);
}

char* EncodeTo(QStringView text, char* dst, bool doubleQuotes) {
  const Tables& t = Get();
  const char16_t* p = text.utf16();
  const char16_t* end = p + text.size();
  while (p < end) {
    // Runs of ASCII other than the quote are the most of every text written.
    while (p < end && *p < 0x80 && *p != u'"') *dst++ = static_cast<char>(*p++);
    if (p == end) break;
    const char16_t c = *p++;
    if (c < 0x80) {
      *dst++ = static_cast<char>(c);
      if (c == u'"' && doubleQuotes) *dst++ = '"';
      continue;
    }
    if (QChar::isSurrogate(c)) {
      if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) ++p;  // one '?'
      *dst++ = '?';
      continue;
    }
    dst = WriteCharacter(t, c, dst);
  }
  return dst;
}

void EncodeAppend(QStringView text, QByteArray& out) {
  const qsizetype start = out.size();
  out.resize(start + text.size() * 2);
  char* const end = EncodeTo(text, out.data() + start);
  out.resize(end - out.constData());
}

QByteArray Encode(QStringView text) {
  QByteArray out;
  EncodeAppend(text, out);
  return out;
}

void CanonicalAppend(QByteArrayView bytes, QByteArray& out, bool withoutSpaces) {
  const Tables& t = Get();
  const qsizetype start = out.size();
  out.resize(start + 2 * bytes.size());  // two bytes a character at the most
  char* dst = out.data() + start;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    // One character as DecodeTo reads it, then written as EncodeTo writes it (no character
    // decoded is a surrogate).
    const char16_t c = ReadCharacter(t, p, end);
    if (c >= 0x80)
      dst = WriteCharacter(t, c, dst);
    else if (!(withoutSpaces && c == u' '))
      *dst++ = static_cast<char>(c);
  }
  out.resize(dst - out.constData());
}

bool CanEncode(char16_t ch) { return ch < 0x80 || Get().encode[ch] != 0; }

}  // namespace tables::cp932
