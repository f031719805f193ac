/*
 * Builds fonts from the platform's family list at a given pixel size, and fits windows and their
 * style sheets to them.
 */
#include "ui/Fonts.h"

#include <QFont>
#include <QWidget>

#include "platform/Fonts.h"

namespace ui {

QFont WindowFont(int pixelSize) {
  QFont font;
  font.setFamilies(platform::WindowFontFamilies());
  font.setPixelSize(pixelSize);
  return font;
}

void ApplyWindowFont(QWidget* window, int pixelSize) {
  // Starting from the window's own font keeps its other attributes, such as weight.
  QFont font = window->font();
  font.setFamilies(platform::WindowFontFamilies());
  font.setPixelSize(pixelSize);
  window->setFont(font);
  // The designed style sheets name the families of Linux.
  const QString designed = QStringLiteral("\"Tahoma\", \"Noto Sans CJK JP\"");
  QString sheet = window->styleSheet();
  // The match is on the exact text, so any other sheet stays untouched.
  if (!sheet.contains(designed)) return;
  QStringList quoted;
  for (const QString& family : platform::WindowFontFamilies()) quoted << u'"' + family + u'"';
  window->setStyleSheet(sheet.replace(designed, quoted.join(QStringLiteral(", "))));
}

}  // namespace ui
