#pragma once

class QFont;
class QWidget;

namespace ui {

// The windows' font at a pixel size: Tahoma where it exists, with the system's Japanese font
// for kana and kanji (Tahoma alone would fall back to a font without them).
QFont WindowFont(int pixelSize);

// Gives a window its font at the given pixel size, and its style sheet the same families where
// the designed one names the Linux ones.
void ApplyWindowFont(QWidget* window, int pixelSize);

}  // namespace ui
