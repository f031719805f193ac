/*
 * Keeps a list of items, a column count and a selected index, and builds the radio buttons anew
 * when items or columns change. A button's id in the group is its item's index. User clicks and
 * valid SetItemIndex calls both end in Choose, which emits Click only when the index changes.
 */
#include "ui/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

namespace ui {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  // Rebuild casts layout() to a grid, so this layout must stay the box's own.
  new QGridLayout(this);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Choose(id); });
}

void RadioGroup::SetItems(const QStringList& items) {
  items_ = items;
  index_ = -1;
  Rebuild();
}

void RadioGroup::SetColumns(int columns) {
  columns_ = std::max(1, columns);
  Rebuild();
}

QAbstractButton* RadioGroup::Button(int index) const { return group_->button(index); }

void RadioGroup::Rebuild() {
  auto* grid = static_cast<QGridLayout*>(layout());
  for (QAbstractButton* button : group_->buttons()) {
    group_->removeButton(button);
    delete button;
  }
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setVerticalSpacing(0);
  // Items fill the first column top to bottom, then the next.
  const int count = static_cast<int>(items_.size());
  // Rounds up: 5 items in 2 columns give 3 rows, so item 3 lands in row 0 of column 1.
  const int rows = (count + columns_ - 1) / columns_;
  for (int i = 0; i < count; ++i) {
    auto* button = new QRadioButton(items_[i], this);
    button->setObjectName(objectName() + QStringLiteral("_Item") + QString::number(i));
    group_->addButton(button, i);
    grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
  }
  // The old buttons are gone, so the selection is restored from index_, without a Click.
  if (index_ >= 0 && index_ < count) group_->button(index_)->setChecked(true);
}

void RadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) {
    // No selection: an exclusive group cannot uncheck its last button by itself.
    group_->setExclusive(false);
    for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
    group_->setExclusive(true);
    index_ = -1;
    return;
  }
  // setChecked does not trigger idClicked, so Choose has to be called directly.
  group_->button(index)->setChecked(true);
  Choose(index);
}

void RadioGroup::Choose(int index) {
  if (index == index_) return;
  index_ = index;
  emit Click();
}

}  // namespace ui
