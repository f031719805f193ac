#include "ui/Fonts.h"

#include <QFont>
#include <QWidget>

namespace ui {

void ApplyWindowFont(QWidget* window, int pixelSize) {
  QFont font = window->font();
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(pixelSize);
  window->setFont(font);
}

}  // namespace ui
