// System.ini over any file: reads never crash, and for section and key names that an ini line
// can hold (no brackets, '=', ';', line ends, outer blanks or characters the code page lacks)
//  - a value written is read back (values without line ends, outer blanks or such characters);
//  - writing one key leaves the value of another key as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "store/IniFile.h"
#include "tables/Cp932.h"

namespace {

bool Sane(const QString& text, bool name) {
  if (text.isEmpty() && name) return false;
  if (!text.isEmpty() && (text.front().unicode() <= u' ' || text.back().unicode() <= u' '))
    return false;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c == 0 || c == u'\r' || c == u'\n' || c == 0xFFFD || !tables::cp932::CanEncode(c)) return false;
    if (name && (c == u'[' || c == u']' || c == u'=' || c == u';')) return false;
  }
  return true;
}

QString TakeText(FuzzedDataProvider& in, size_t maxLength) {
  const std::string bytes = in.ConsumeRandomLengthString(maxLength);
  return tables::cp932::Decode(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const QString section = TakeText(in, 16);
  const QString key = TakeText(in, 16);
  const QString value = TakeText(in, 40);
  const QString otherSection = TakeText(in, 16);
  const QString otherKey = TakeText(in, 16);
  const std::string file = in.ConsumeRemainingBytesAsString();

  const QString path = fuzz::TempPath(QStringLiteral("System.ini"));
  fuzz::WriteFile(path, file.data(), file.size());
  store::IniFile ini(path);
  const QString def = QStringLiteral("既定");
  ini.ReadString(section, key, def);
  const QString otherBefore = ini.ReadString(otherSection, otherKey, def);

  if (!Sane(section, true) || !Sane(key, true) || !Sane(value, false)) return 0;
  // Bytes that are not code page 932 are written back as '?': a name or value read from them
  // is no longer the same after the write.
  // Nor is any line holding them: a name such a line had may become a name holding '?', the
  // written key's or the other key's, and be found first.
  const QChar bad(0xFFFD);
  const bool fileClean =
      !tables::cp932::Decode(file.data(), qsizetype(file.size())).contains(bad);
  ini.WriteString(section, key, value);
  if (fileClean || (!section.contains(u'?') && !key.contains(u'?')))
    fuzz::ExpectEqual("value written then read", ini.ReadString(section, key, def), value);
  const bool sameKey = section.compare(otherSection.trimmed(), Qt::CaseInsensitive) == 0 &&
                       key.compare(otherKey.trimmed(), Qt::CaseInsensitive) == 0;
  if (!sameKey && fileClean && !otherBefore.contains(bad) && !otherSection.contains(bad) &&
      !otherKey.contains(bad))
    fuzz::ExpectEqual("another key after a write", ini.ReadString(otherSection, otherKey, def),
                      otherBefore);
  return 0;
}
