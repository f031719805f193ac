/*
 * Picks the ordered list of families at compile time: five on Windows, two elsewhere, with Tahoma
 * first in both.
 */
#include "platform/Fonts.h"

namespace platform {

QStringList WindowFontFamilies() {
#if defined(Q_OS_WIN)
  return {QStringLiteral("Tahoma"), QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
          QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP")};
#else
  return {QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP")};
#endif
}

}  // namespace platform
