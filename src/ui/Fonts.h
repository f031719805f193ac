#pragma once

class QWidget;

namespace ui {

// Gives a window its font: Tahoma where it exists, with a Japanese font for kana and kanji
// (Tahoma alone would fall back to a font without them), at the given pixel size.
void ApplyWindowFont(QWidget* window, int pixelSize);

}  // namespace ui
