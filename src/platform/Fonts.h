#pragma once

#include <QStringList>

namespace platform {

// The font families of the windows, in order: Tahoma for Latin letters, then the system's
// Japanese font for kana and kanji (Noto Sans CJK JP on Linux; Yu Gothic UI, Meiryo UI or
// MS UI Gothic on Windows, where a system without them may still have Noto).
QStringList WindowFontFamilies();

}  // namespace platform
