/*
 * Makes a label clickable: releasing the left button emits Click only while the pointer is still
 * inside the label.
 */
#include "ui/ClickImage.h"

#include <QMouseEvent>

namespace ui {

ClickImage::ClickImage(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void ClickImage::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Click();
}

}  // namespace ui
