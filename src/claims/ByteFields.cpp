#include "claims/ByteFields.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "tables/Cp932.h"

namespace claims {

namespace {
bool IsBlankByte(char c) { return c >= 1 && c <= ' '; }

// Bytes that end an unquoted item: the comma and every byte up to the space (U+0000 included).
struct Stops {
  bool stop[256] = {};
  constexpr Stops() {
    for (int b = 0; b <= ' '; ++b) stop[b] = true;
    stop[static_cast<unsigned char>(',')] = true;
  }
};
constexpr Stops kStops;

// The first byte from p that ends an unquoted item, or end.
const char* NextStop(const char* p, const char* end) {
  while (p < end && !kStops.stop[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Eight bytes in a word, each marked by its high bit: the bytes equal to b, the bytes below b
// (b up to 0x80). Both are exact for every byte; no carry crosses from one byte to the next.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHigh = 0x8080808080808080u;
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
uint64_t BytesEqual(uint64_t x, unsigned char b) {
  const uint64_t y = x ^ (kOnes * b);
  return ~(((y & kLow7) + kLow7) | y) & kHigh;
}
uint64_t BytesBelow(uint64_t x, unsigned char b) {
  return ~(((x & kLow7) + kOnes * (0x80u - b)) | x) & kHigh;
}
}  // namespace

bool ByteFields::SplitPlain(const char* p, const char* end, size_t limit) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    Span* out = fields_.get();
    size_t n = 0;
    const char* start = p;
    // The commas among the 8 bytes x, read from `at`, end fields, up to the limit; false at a
    // byte that is blank, a quote or NUL (the line is not plain).
    auto word = [&](const char* at, uint64_t x) {
      uint64_t commas = BytesEqual(x, ',');
      // No byte below 0x23 ('#'): no blank, quote or NUL, and commas alone end fields (the
      // usual word; '!', the one other byte below it, takes the exact way).
      if (!BytesBelow(x, '"' + 1)) {
        for (; commas && n < limit; commas &= commas - 1) {
          const char* comma = at + (std::countr_zero(commas) >> 3);
          out[n++] = {start, comma - start};
          start = comma + 1;
        }
        return true;
      }
      uint64_t stops = commas | BytesBelow(x, ' ' + 1) | BytesEqual(x, '"');
      for (; stops && n < limit; stops &= stops - 1) {
        const uint64_t first = stops & (~stops + 1);
        if (!(first & commas)) return false;
        const char* comma = at + (std::countr_zero(first) >> 3);
        out[n++] = {start, comma - start};
        start = comma + 1;
      }
      return true;
    };
    for (; end - p >= 8 && n < limit; p += 8) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      if (!word(p, x)) return false;
    }
    if (n < limit && p < end) {
      // The last bytes, filled out with a letter.
      uint64_t x = kOnes * 'A';
      std::memcpy(&x, p, size_t(end - p));
      if (!word(p, x)) return false;
    }
    if (n < limit) out[n++] = {start, end - start};
    count_ = n;
    return true;
  }
}

size_t ByteFields::Room(QByteArrayView line, int maxFields) {
  count_ = 0;
  if (!unquoted_.empty()) unquoted_.clear();
  // A line of n bytes has at most n + 1 fields.
  const size_t limit = maxFields < 0 ? static_cast<size_t>(line.size()) + 1
                                     : std::min(static_cast<size_t>(maxFields),
                                                static_cast<size_t>(line.size()) + 1);
  if (capacity_ < limit) {
    capacity_ = std::max(limit, capacity_ * 2);
    fields_ = std::make_unique_for_overwrite<Span[]>(capacity_);
  }
  return limit;
}

void ByteFields::SplitAtCommas(QByteArrayView line, int maxFields) {
  const size_t limit = Room(line, maxFields);
  const char* start = line.data();
  const char* const end = start + line.size();
  size_t n = 0;
  // Claims fields are short: a plain look at each byte finds their commas.
  for (const char* p = start; n < limit; ++p) {
    if (p != end && *p != ',') continue;
    fields_[n++] = {start, p - start};
    if (p == end) break;
    start = p + 1;
  }
  count_ = n;
}

void ByteFields::Split(QByteArrayView line, int maxFields) {
  const size_t limit = Room(line, maxFields);
  const char* p = line.data();
  const char* end = p + line.size();
  // Most claims lines hold no blank, quote or NUL byte: their fields lie between the commas.
  if (limit > 0 && line.size() > 0 && SplitPlain(p, end, limit)) return;
  Span* out = fields_.get();
  size_t n = 0;
  // A NUL byte ends the line. Every scan below stops at it (it is neither blank nor a quote);
  // the line is then done.
  auto skipBlanks = [&] {
    while (p < end && IsBlankByte(*p)) ++p;
  };
  skipBlanks();
  while (p < end && n < limit) {
    const char c = *p;
    if (c == '\0') break;
    if (c == ',') {
      // An empty item, the commonest field of a claims record.
      out[n++] = {p, 0};
    } else if (c == '"') {
      // A quoted item runs to the next quote that is not doubled (or to the end of the line).
      const char* start = ++p;
      bool doubled = false;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            doubled = true;
            p += 2;
            continue;
          }
          break;
        }
        if (*p == '\0') {
          end = p;
          break;
        }
        ++p;
      }
      if (doubled) {
        // A QByteArray keeps its buffer when the vector moves it, so the span stays valid.
        QByteArray plain(start, p - start);
        plain.replace("\"\"", "\"");
        unquoted_.push_back(std::move(plain));
        out[n++] = {unquoted_.back().constData(), unquoted_.back().size()};
      } else {
        out[n++] = {start, p - start};
      }
      if (p < end) ++p;   // the closing quote
      skipBlanks();
    } else {
      const char* start = p;
      p = NextStop(p, end);
      out[n++] = {start, p - start};
      skipBlanks();
    }
    if (p < end && *p == ',') {
      if ((p + 1 == end || p[1] == '\0') && n < limit) out[n++] = {p + 1, 0};
      ++p;
      skipBlanks();
    }
  }
  count_ = n;
}

bool IsAscii(QByteArrayView bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void AppendCanonical(QByteArrayView field, QByteArray& out) {
  if (IsAscii(field)) {
    out.append(field);
  } else {
    tables::cp932::CanonicalAppend(field, out);
  }
}

void AppendWithoutSpaces(QByteArrayView field, QByteArray& out) {
  if (IsAscii(field)) {
    for (char c : field)
      if (c != ' ') out.append(c);
  } else {
    // Spaces are left out of the decoded text: removing them from the bytes could join a stray
    // lead byte to the next character.
    tables::cp932::CanonicalAppend(field, out, true);
  }
}

QString DecodeField(QByteArrayView field) {
  return tables::cp932::Decode(field.data(), field.size());
}

bool FieldEquals(QByteArrayView a, QByteArrayView b) {
  // The common start of ASCII bytes.
  const qsizetype n = std::min(a.size(), b.size());
  qsizetype i = 0;
  while (i < n && a[i] == b[i] && static_cast<unsigned char>(a[i]) < 0x80) ++i;
  if (i == n) {
    // The shorter is all ASCII and begins the longer, which has characters more.
    return a.size() == b.size();
  }
  auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
  const auto x = static_cast<unsigned char>(a[i]);
  const auto y = static_cast<unsigned char>(b[i]);
  // Two ASCII characters at the same place that differ, letter case aside.
  if (x < 0x80 && y < 0x80 && upper(x) != upper(y)) return false;
  if (a.size() == b.size() && std::memcmp(a.data() + i, b.data() + i, size_t(a.size() - i)) == 0)
    return true;   // the same bytes are the same text
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (; i < a.size(); ++i)
      if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  return DecodeField(a).compare(DecodeField(b), Qt::CaseInsensitive) == 0;
}

bool ParseWholeNumber(QByteArrayView field, qint64& value) {
  qsizetype i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  if (i >= field.size()) return false;
  qint64 v = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483647LL + (negative ? 1 : 0)) return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace claims
