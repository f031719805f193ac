#include "platform/CodePages.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace platform {

#if defined(Q_OS_WIN)

bool DecodeCodePage(int codePage, QByteArrayView bytes, QString& out) {
  if (!IsValidCodePage(UINT(codePage))) return false;
  if (bytes.isEmpty()) return true;
  // Each piece the converter refuses whole is decoded a character at a time: an invalid byte or
  // pair alone becomes U+FFFD, as on Linux.
  const auto convert = [codePage](const char* p, int n, wchar_t* to, int room) {
    return MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, p, n, to, room);
  };
  const qsizetype start = out.size();
  out.resize(start + bytes.size());
  auto* to = reinterpret_cast<wchar_t*>(out.data()) + start;
  const int whole = convert(bytes.data(), int(bytes.size()), to, int(bytes.size()));
  if (whole > 0) {
    out.resize(start + whole);
    return true;
  }
  qsizetype written = 0;
  for (qsizetype i = 0; i < bytes.size();) {
    const bool lead = IsDBCSLeadByteEx(UINT(codePage), BYTE(bytes[i])) && i + 1 < bytes.size();
    int n = 0;
    if (lead) n = convert(bytes.data() + i, 2, to + written, 2);
    if (n > 0) {
      i += 2;
    } else {
      n = convert(bytes.data() + i, 1, to + written, 2);
      i += 1;
      if (n <= 0) {
        to[written] = 0xFFFD;
        n = 1;
      }
    }
    written += n;
  }
  out.resize(start + written);
  return true;
}

QByteArray EncodeCodePage(int codePage, char16_t character) {
  const wchar_t wide = wchar_t(character);
  char bytes[4];
  BOOL usedDefault = FALSE;
  // UTF-8 and UTF-7 take no default character; every code page this program asks for does.
  const int n = WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                    int(sizeof bytes), nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return {};
  return QByteArray(bytes, n);
}

#else

namespace {

// The name ICU knows a Windows code page by.
QByteArray IcuName(int codePage) {
  switch (codePage) {
    case 932: return "windows-31j";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    default: return "windows-" + QByteArray::number(codePage);
  }
}

bool IsLeadByte932(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

bool DecodeCodePage(int codePage, QByteArrayView bytes, QString& out) {
  QStringDecoder decoder(IcuName(codePage).constData(), QStringConverter::Flag::Stateless);
  if (!decoder.isValid()) return false;
  if (codePage != 932) {
    out += QString(decoder.decode(bytes));
    return true;
  }
  // ICU's windows-31j differs from Windows in four single bytes: Windows keeps 0x1A, 0x1C, 0x7F
  // and 0x80 as themselves, as it keeps all of ASCII. ICU marks a byte it does not map with
  // U+001A. So: ASCII and 0x80 as they are, every other character through ICU.
  for (qsizetype i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b <= 0x80) {
      out += QChar(char16_t(b));
      ++i;
      continue;
    }
    const qsizetype n = IsLeadByte932(b) && i + 1 < bytes.size() ? 2 : 1;
    const QString c = decoder.decode(bytes.sliced(i, n));
    if (c.size() == 1 && c[0] != u'\x1A' && !c[0].isSurrogate()) {
      out += c;
      i += n;
    } else {
      // A lead byte whose second byte does not make a character is one bad byte.
      out += QChar(0xFFFD);
      i += 1;
    }
  }
  return true;
}

QByteArray EncodeCodePage(int codePage, char16_t character) {
  if (codePage == 932 && character <= 0x80) return QByteArray(1, char(character));
  QStringEncoder encoder(IcuName(codePage).constData(), QStringConverter::Flag::Stateless);
  if (!encoder.isValid()) return {};
  const QChar c(character);
  const QByteArray bytes = encoder.encode(QStringView(&c, 1));
  // ICU writes its substitute (FC FC in code page 932, '?' elsewhere) and sets an error for a
  // character it lacks.
  if (encoder.hasError()) return {};
  return bytes;
}

#endif

}  // namespace platform
