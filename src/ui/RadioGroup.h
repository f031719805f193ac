#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace ui {

// A captioned group of radio buttons laid out in columns. ItemIndex is -1 until an item is
// selected. Selecting an item that was not selected, by the user or by SetItemIndex, emits
// Click.
class RadioGroup : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QStringList items READ Items WRITE SetItems)
  Q_PROPERTY(int columns READ Columns WRITE SetColumns)
 public:
  explicit RadioGroup(QWidget* parent = nullptr);

  QStringList Items() const { return items_; }
  void SetItems(const QStringList& items);
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);
  // The radio button of an item (tests click it).
  QAbstractButton* Button(int index) const;

 signals:
  void Click();

 private:
  void Rebuild();
  void Choose(int index);
  QStringList items_;
  int columns_ = 1;
  int index_ = -1;
  QButtonGroup* group_;
};

}  // namespace ui
