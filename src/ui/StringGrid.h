#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

#include "tables/CellSource.h"

namespace ui {

// A grid shows at most this many characters of a cell, and fits its columns to them: the
// narrowest characters are a few pixels wide, so what lies beyond would stand past any screen.
// A cell of a megabyte is then shown, measured and painted as quickly as a short one.
inline constexpr qsizetype kShownChars = 2048;
// The part of a text that a grid shows (a pair of surrogates is not cut).
QStringView ShownPart(QStringView text);

// Reads a table of texts for a view: table row 0 is the fixed heading row (the view's header),
// rows 1 onward are the view's rows.
class StringTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StringTableModel(QObject* parent = nullptr);
  void SetTable(const tables::CellSource* table);
  // Brings the view up to date after the table changed.
  void Sync();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const tables::CellSource* table_ = nullptr;
  mutable QString scratch_;
  int rows_ = 0;
  int cols_ = 0;
};

// A grid bound to a table of texts (a string table, or a list that makes its texts from one): a
// view over the table, never a widget per cell. Not editable; the user selects cells and drags
// column widths. Row()/Col() are the current cell in table coordinates (row 1 is the first row
// under the heading).
class StringGrid : public QTableView {
  Q_OBJECT
 public:
  explicit StringGrid(QWidget* parent = nullptr);

  void SetTable(const tables::CellSource* table);

  int Row() const { return row_; }
  int Col() const { return col_; }
  void SetRow(int row);
  void SetCol(int col);
  // No cell is current or highlighted until the user picks one; Row() is then 0. Focus coming
  // by the keyboard picks none either.
  void ClearCurrent();

  // The view catches up with the table's size and texts; the current cell stays where it was,
  // kept inside the table.
  void Sync();

  // Every column as wide as its widest text (heading included, the part shown) plus 10, at
  // least minimum.
  // With a count, only the first so many columns are fitted; the others keep their widths.
  void FitColumns(int minimum, int count = -1);
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);   // 0 hides the column

 signals:
  // The user chose a cell, by mouse or keyboard.
  void CellClicked();
  void DoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void ApplyCurrent();
  void ApplyWidths();
  const tables::CellSource* table_ = nullptr;
  StringTableModel* model_;
  int row_ = 1;
  int col_ = 0;
  std::vector<int> widths_;
  bool settingCurrent_ = false;
  bool applyingWidths_ = false;
  bool emittedSincePress_ = false;   // CellClicked already sent for the current mouse press
  bool noCurrent_ = false;           // ClearCurrent: no cell until the user picks one
};

}  // namespace ui
