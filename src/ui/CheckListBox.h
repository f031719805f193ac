#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <vector>

namespace ui {

class CheckListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  struct Item {
    QString text;
    bool checked = false;
  };
  std::vector<Item> items;
  void Reset(std::vector<Item> newItems);
  void SetAllChecked(bool checked);
  void SetChecked(int index, bool checked);

 signals:
  // The user ticked or unticked an item.
  void UserChecked(int index);
};

// A list of texts, each with a tick box.
class CheckListBox : public QListView {
  Q_OBJECT
 public:
  explicit CheckListBox(QWidget* parent = nullptr);

  int Count() const;
  QString Item(int index) const;
  QStringList Items() const;
  bool Checked(int index) const;
  // Programmatic ticks do not count as the user's: ClickCheck is not emitted.
  void SetChecked(int index, bool checked);
  void SetAllChecked(bool checked);
  void Clear();
  void SetItems(const QStringList& items);   // all unticked
  // Texts of the ticked items, in list order.
  QStringList CheckedItems() const;

 signals:
  void ClickCheck(int index);

 private:
  CheckListModel* model_;
};

}  // namespace ui
