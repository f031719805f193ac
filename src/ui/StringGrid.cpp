#include "ui/StringGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace ui {

namespace {
constexpr int kDefaultColWidth = 64;
}

StringTableModel::StringTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringTableModel::SetTable(const tables::StringTable* table) {
  beginResetModel();
  table_ = table;
  rows_ = table_ ? table_->RowCount() - 1 : 0;
  cols_ = table_ ? table_->ColCount() : 0;
  endResetModel();
}

void StringTableModel::Sync() {
  if (!table_) return;
  const int rows = table_->RowCount() - 1;
  const int cols = table_->ColCount();
  if (rows != rows_ || cols != cols_) {
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    endResetModel();
    return;
  }
  if (cols_ > 0) {
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
  }
}

// The counts are the ones last synchronised: a view never asks beyond what it was told.
int StringTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int StringTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant StringTableModel::data(const QModelIndex& index, int role) const {
  if (!table_ || !index.isValid() || role != Qt::DisplayRole) return {};
  return table_->Cell(index.column(), index.row() + 1);
}

QVariant StringTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!table_ || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return table_->Cell(section, 0);
}

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), model_(new StringTableModel(this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
  // A double click on the heading row counts as a double click on the grid.
  horizontalHeader()->viewport()->installEventFilter(this);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
    if (!emittedSincePress_) emit CellClicked();
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int newSize) {
            if (!applyingWidths_ && logical >= 0 && logical < static_cast<int>(widths_.size()))
              widths_[logical] = newSize;
          });
}

void StringGrid::SetTable(tables::StringTable* table) {
  table_ = table;
  model_->SetTable(table);
  widths_.assign(table ? table->ColCount() : 0, kDefaultColWidth);
  ApplyWidths();
  ApplyCurrent();
}

void StringGrid::SetRow(int row) {
  row_ = row;
  ApplyCurrent();
}

void StringGrid::SetCol(int col) {
  col_ = col;
  ApplyCurrent();
}

void StringGrid::Sync() {
  if (!table_) return;
  model_->Sync();
  if (static_cast<int>(widths_.size()) != table_->ColCount())
    widths_.resize(table_->ColCount(), kDefaultColWidth);
  ApplyWidths();
  ApplyCurrent();
}

void StringGrid::ApplyCurrent() {
  if (!table_) return;
  // Rows under the heading start at 1; with no such row the current row stays at 1.
  const int lastRow = table_->RowCount() - 1;
  row_ = std::clamp(row_, 1, std::max(1, lastRow));
  col_ = std::clamp(col_, 0, table_->ColCount() - 1);
  if (lastRow < 1 || model_->rowCount() < row_ || model_->columnCount() <= col_) return;
  const QModelIndex wanted = model_->index(row_ - 1, col_);
  if (currentIndex() == wanted) return;
  settingCurrent_ = true;
  setCurrentIndex(wanted);
  settingCurrent_ = false;
}

void StringGrid::ApplyWidths() {
  applyingWidths_ = true;
  QHeaderView* header = horizontalHeader();
  for (int c = 0; c < static_cast<int>(widths_.size()) && c < header->count(); ++c) {
    if (widths_[c] <= 0) {
      header->setSectionHidden(c, true);
    } else {
      header->setSectionHidden(c, false);
      header->resizeSection(c, widths_[c]);
    }
  }
  applyingWidths_ = false;
}

void StringGrid::FitColumns(int minimum) {
  if (!table_) return;
  const QFontMetrics metrics(font());
  widths_.assign(table_->ColCount(), minimum);
  for (int c = 0; c < table_->ColCount(); ++c) {
    int width = minimum;
    // Texts that are equal to the widest one seen so far need no measuring again.
    QString widest;
    for (int r = 0; r < table_->RowCount(); ++r) {
      const QString& text = table_->Cell(c, r);
      if (text.isEmpty() || text == widest) continue;
      const int w = metrics.horizontalAdvance(text) + 10;
      if (w > width) {
        width = w;
        widest = text;
      }
    }
    widths_[c] = width;
  }
  Sync();
}

int StringGrid::ColWidth(int col) const {
  if (col < 0 || col >= static_cast<int>(widths_.size())) return kDefaultColWidth;
  return widths_[col];
}

void StringGrid::SetColWidth(int col, int width) {
  if (col < 0) return;
  if (col >= static_cast<int>(widths_.size())) widths_.resize(col + 1, kDefaultColWidth);
  widths_[col] = std::max(0, width);
  ApplyWidths();
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  emittedSincePress_ = false;
  QTableView::mousePressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick)
    emit DoubleClicked();
  return QTableView::eventFilter(watched, event);
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (settingCurrent_ || !current.isValid()) return;
  row_ = current.row() + 1;
  col_ = current.column();
  emittedSincePress_ = true;
  emit CellClicked();
}

}  // namespace ui
