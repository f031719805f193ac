/*
 * A checkable list of texts: a flat item model and the list view that owns and fronts it. The
 * model's vector holds the texts and ticks; the view keeps no copy, so its getters read that
 * vector and its setters go through the model, which tells the view what to repaint. A tick made
 * in the view arrives at setData and leaves the box as ClickCheck, while ticks set by code only
 * raise dataChanged.
 */
#include "ui/CheckListBox.h"

namespace ui {

// A valid parent is a row of this flat list, which has no children, hence 0.
int CheckListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items.size());
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(items.size())) return {};
  const Item& item = items[index.row()];
  if (role == Qt::DisplayRole) return item.text;
  if (role == Qt::CheckStateRole) return item.checked ? Qt::Checked : Qt::Unchecked;
  return {};
}

// Only the view calls setData, and only for a tick by the user.
bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole ||
      index.row() >= static_cast<int>(items.size()))
    return false;
  // Only Qt::Checked (2) ticks the row; 0 and the partial state 1 both untick it.
  items[index.row()].checked = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  // Sent after the item is stored, so a slot that asks Checked() sees the new state.
  emit UserChecked(index.row());
  return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
         Qt::ItemNeverHasChildren;
}

void CheckListModel::Reset(std::vector<Item> newItems) {
  // The vector may change length, so the swap stays between the begin and end calls; the view then
  // drops its selection and old indexes.
  beginResetModel();
  items = std::move(newItems);
  endResetModel();
}

void CheckListModel::SetAllChecked(bool checked) {
  for (Item& item : items) item.checked = checked;
  // One signal spans the whole list, rows 0 to 2 for three items; an empty list has no valid index
  // to send.
  if (!items.empty())
    emit dataChanged(index(0), index(static_cast<int>(items.size()) - 1), {Qt::CheckStateRole});
}

void CheckListModel::SetChecked(int row, bool checked) {
  if (row < 0 || row >= static_cast<int>(items.size())) return;
  items[row].checked = checked;
  emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
}

// The box is the model's parent, so the model is deleted with it.
CheckListBox::CheckListBox(QWidget* parent) : QListView(parent), model_(new CheckListModel(this)) {
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(model_, &CheckListModel::UserChecked, this, &CheckListBox::ClickCheck);
}

int CheckListBox::Count() const { return static_cast<int>(model_->items.size()); }

QString CheckListBox::Item(int index) const {
  if (index < 0 || index >= Count()) return {};
  return model_->items[index].text;
}

QStringList CheckListBox::Items() const {
  QStringList out;
  out.reserve(Count());
  for (const auto& item : model_->items) out << item.text;
  return out;
}

bool CheckListBox::Checked(int index) const {
  return index >= 0 && index < Count() && model_->items[index].checked;
}

void CheckListBox::SetChecked(int index, bool checked) { model_->SetChecked(index, checked); }

void CheckListBox::SetAllChecked(bool checked) { model_->SetAllChecked(checked); }

void CheckListBox::Clear() { model_->Reset({}); }

void CheckListBox::SetItems(const QStringList& items) {
  std::vector<CheckListModel::Item> fresh;
  fresh.reserve(items.size());
  for (const QString& text : items) fresh.push_back({text, false});
  model_->Reset(std::move(fresh));
}

QStringList CheckListBox::CheckedItems() const {
  QStringList out;
  for (const auto& item : model_->items)
    if (item.checked) out << item.text;
  return out;
}

}  // namespace ui
