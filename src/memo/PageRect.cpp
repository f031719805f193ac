/*
 * Turns printer metrics into the memo's text rectangle: each margin is converted to pixels, less
 * the strip outside the printable area on that side, and the resulting edge is rounded.
 */
#include "memo/PageRect.h"

#include <cmath>

namespace memo {

namespace {
// The divisor the margins are defined with, not 25.4; now and then it moves a margin by a pixel.
constexpr double kMillimetresPerInch = 25.39999;

double Pixels(double millimetres, int dpi) { return millimetres / kMillimetresPerInch * dpi; }
}  // namespace

int RoundHalfEven(double value) {
  const double down = std::floor(value);
  // Because floor rounds down, this also holds below zero: -2.5 gives down -3, which is odd, so
  // the result is -2.
  const double fraction = value - down;
  double result = down;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(down, 2.0) != 0.0)) result = down + 1;
  return static_cast<int>(result);
}

PageRect MemoPageRect(const DeviceMetrics& m) {
  const int rightGap = m.physW - (m.offX + m.pageW);
  const int bottomGap = m.physH - (m.offY + m.pageH);

  PageRect rect;
  rect.left = RoundHalfEven(Pixels(15, m.dpiX) - m.offX);
  if (rect.left < 0) rect.left = 0;
  rect.top = RoundHalfEven(Pixels(10, m.dpiY) - m.offY);
  if (rect.top < 0) rect.top = 0;
  // At 600 dpi, 10 mm is about 236.2 pixels; with rightGap 100 and pageW 4760 the edge is 4760 -
  // 136.2, rounded to 4624.
  rect.right = RoundHalfEven(m.pageW - (Pixels(10, m.dpiX) - rightGap));
  if (rect.right < 0) rect.right = m.pageW;
  rect.bottom = RoundHalfEven(m.pageH - (Pixels(10, m.dpiY) - bottomGap));
  if (rect.bottom < 0) rect.bottom = m.pageH;
  return rect;
}

}  // namespace memo
