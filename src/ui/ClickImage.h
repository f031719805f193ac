#pragma once

#include <QLabel>

namespace ui {

// A picture that reacts to a click.
class ClickImage : public QLabel {
  Q_OBJECT
 public:
  explicit ClickImage(QWidget* parent = nullptr);

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ui
