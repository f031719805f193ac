#include "ui/StringGrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace ui {

namespace {
constexpr int kDefaultColWidth = 64;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString Pair(QChar a, QChar b) {
  QString pair(2, a);
  pair[1] = b;
  return pair;
}

// Pixel widths of texts in one font, for fitting columns of 100 000 rows: each distinct text is
// measured once, and texts that cannot be wider than a given width are not measured at all.
//  - A line's width is the sum of its characters' advances and their pair kernings. Texts that
//    differ only in their digits (row numbers, dates) therefore share one measurement when the
//    font gives the digits equal advances and equal kerning, with one another and with each
//    character met beside a digit; this is checked on the font itself.
//  - The sum of a text's advances, measured one character at a time, plus a sixteenth of the
//    line height per character for kerning, bounds its width from above: kerning pairs are a
//    few hundredths of an em, nearly all of them negative (names and dates in the window font
//    measure exactly as the sum of their advances). The advances are kept in 64ths of a pixel,
//    each rounded up, so that a bound is a sum of integers.
// The widths of a font are kept for the program's run (see WidthsOf): a list refilled by every
// query meets the same few hundred characters again, and each is measured only the first time.
class TextWidths {
 public:
  explicit TextWidths(const QFont& font) : metrics_(font), exact_(font) {
    allowance_ = exact_.height() / 16;
    const qreal zero = exact_.horizontalAdvance(QChar(u'0'));
    const qreal zeroPair = exact_.horizontalAdvance(QStringLiteral("00"));
    for (char16_t a = u'0'; a <= u'9' && digitsAlike_; ++a) {
      digitsAlike_ = exact_.horizontalAdvance(QChar(a)) == zero;
      for (char16_t b = u'0'; b <= u'9' && digitsAlike_; ++b)
        digitsAlike_ = exact_.horizontalAdvance(Pair(QChar(a), QChar(b))) == zeroPair;
    }
  }

  // The text with every digit written as 0, when its digits give its width: it has a digit,
  // and every neighbour of a digit kerns with all digits alike.
  bool ShapeOfDigits(QStringView text, QString& shape) {
    if (!digitsAlike_) return false;
    const qsizetype n = text.size();
    const QChar* chars = text.data();
    bool anyDigit = false;
    for (qsizetype i = 0; i < n; ++i) {
      if (!IsDigit(chars[i])) continue;
      anyDigit = true;
      if (i > 0 && !IsDigit(chars[i - 1]) && !KernsAlike(chars[i - 1])) return false;
      if (i + 1 < n && !IsDigit(chars[i + 1]) && !KernsAlike(chars[i + 1])) return false;
    }
    if (!anyDigit) return false;
    shape.resize(n);
    QChar* out = shape.data();
    for (qsizetype i = 0; i < n; ++i) out[i] = IsDigit(chars[i]) ? QChar(u'0') : chars[i];
    return true;
  }

  // A width the text cannot exceed, cheap to compute, or -1 when none holds for it.
  int Bound(QStringView text) {
    qint64 sum = 0;
    for (const QChar c : text) {
      const qint32* page = pages_[c.unicode() >> 8].get();
      qint32 units = page ? page[c.unicode() & 0xFF] : kUnmeasured;
      if (units < 0) {
        if (units == kUnmeasured) units = MeasureCharacter(c);
        if (units == kUnbounded) return -1;
      }
      sum += units;
    }
    return static_cast<int>((sum + kUnits - 1) / kUnits);
  }

  // The exact width, measured once per distinct text.
  int Measure(const QString& text) {
    const auto found = widths_.constFind(text);
    if (found != widths_.cend()) return found.value();
    const int width = metrics_.horizontalAdvance(text);
    // Texts met once in a while pile up over a long run: the store starts again when full.
    if (widths_.size() >= kKeptWidths) widths_.clear();
    widths_.insert(text, width);
    return width;
  }

 private:
  static constexpr qint64 kUnits = 64;       // to a pixel
  static constexpr qint32 kUnmeasured = -2;  // a character not met yet
  static constexpr qint32 kUnbounded = -1;   // a character no bound holds for
  static constexpr qsizetype kKeptWidths = 1 << 16;

  // The character followed or preceded by any digit measures as with 0.
  bool KernsAlike(QChar c) {
    const auto known = neighbours_.constFind(c.unicode());
    if (known != neighbours_.cend()) return known.value();
    bool alike = !c.isSurrogate();
    if (alike) {
      const qreal before = exact_.horizontalAdvance(Pair(c, QChar(u'0')));
      const qreal after = exact_.horizontalAdvance(Pair(QChar(u'0'), c));
      for (char16_t d = u'1'; d <= u'9' && alike; ++d)
        alike = exact_.horizontalAdvance(Pair(c, QChar(d))) == before &&
                exact_.horizontalAdvance(Pair(QChar(d), c)) == after;
    }
    neighbours_.insert(c.unicode(), alike);
    return alike;
  }

  // The advance of a character met for the first time, with the kerning allowance, in units
  // rounded up; kept in pages of 256 characters, each made when a character of it is first met.
  Q_NEVER_INLINE qint32 MeasureCharacter(QChar c) {
    std::unique_ptr<qint32[]>& page = pages_[c.unicode() >> 8];
    if (!page) {
      page = std::make_unique<qint32[]>(256);
      std::fill_n(page.get(), 256, kUnmeasured);
    }
    qint32& units = page[c.unicode() & 0xFF];
    // A tab stretches to its stop; a surrogate is not measured alone.
    units =
        c.unicode() < 0x20 || c.isSurrogate()
            ? kUnbounded
            : static_cast<qint32>(std::ceil((exact_.horizontalAdvance(c) + allowance_) * kUnits));
    return units;
  }

  QFontMetrics metrics_;
  QFontMetricsF exact_;
  qreal allowance_ = 0;
  bool digitsAlike_ = true;
  std::array<std::unique_ptr<qint32[]>, 256> pages_;
  QHash<char16_t, bool> neighbours_;
  QHash<QString, int> widths_;
};

// The widths of the font, kept for the program's run, one store per font: its key names its
// family, size, weight and style, and its size in pixels on the screen is added, which a change
// of the screen's resolution changes. The store goes with the application, before the fonts it
// holds.
using FontWidths = QHash<QString, std::shared_ptr<TextWidths>>;
FontWidths* fontWidths = nullptr;

TextWidths& WidthsOf(const QFont& font) {
  if (!fontWidths) {
    fontWidths = new FontWidths;
    qAddPostRoutine([] { delete std::exchange(fontWidths, nullptr); });
  }
  const QString key = font.key() + u'/' + QString::number(QFontInfo(font).pixelSize());
  std::shared_ptr<TextWidths>& widths = (*fontWidths)[key];
  if (!widths) widths = std::make_shared<TextWidths>(font);
  return *widths;
}

// The widest text of one column, found as its texts come.
class ColumnFit {
 public:
  ColumnFit(TextWidths& measure, const tables::CellSource& table, int col)
      : measure_(measure), table_(table), col_(col) {}

  bool AnyText() const { return anyText_; }

  // A text counts by the part of it that a grid shows.
  void Add(QStringView whole, int row) {
    if (whole.isEmpty()) return;
    const QStringView text = ShownPart(whole);
    anyText_ = true;
    const int shaped = ShapeWidth(text);
    if (shaped >= 0) {
      Exact(shaped);
      return;
    }
    const int bound = measure_.Bound(text);
    if (bound < 0) {
      Exact(measure_.Measure(text.toString()));
    } else if (bound > widest_) {
      waiting_.emplace_back(bound, row);
      // A long wait list is settled at once: the widths found rule out most of what follows.
      if (waiting_.size() >= kWaiting) Settle();
    }
  }

  // The width of the widest text; measures whatever may still be it.
  int Widest() {
    Settle();
    return widest_;
  }

 private:
  static constexpr size_t kRecentShapes = 8;
  static constexpr size_t kWaiting = 4096;

  void Exact(int width) { widest_ = std::max(widest_, width); }

  // The text of the largest bound first: its width rules out most of the others.
  void Settle() {
    const auto top = std::max_element(waiting_.begin(), waiting_.end());
    if (top != waiting_.end()) Exact(measure_.Measure(Text(top->second)));
    for (const auto& [bound, row] : waiting_)
      if (bound > widest_) Exact(measure_.Measure(Text(row)));
    waiting_.clear();
  }

  QString Text(int row) const {
    QString scratch;
    return ShownPart(table_.CellView(col_, row, scratch)).toString();
  }

  // The width of a text that its digits give the shape of (measured once per shape), or -1.
  // A column holds few shapes: the ones met last are tried first.
  int ShapeWidth(QStringView text) {
    for (size_t k = 0; k < recent_.size(); ++k) {
      if (!HasShape(text, recent_[k].first)) continue;
      const int width = recent_[k].second;
      std::rotate(recent_.begin(), recent_.begin() + k, recent_.begin() + k + 1);
      return width;
    }
    if (!measure_.ShapeOfDigits(text, shape_)) return -1;
    const int width = measure_.Measure(shape_);
    if (recent_.size() == kRecentShapes) recent_.pop_back();
    recent_.insert(recent_.begin(), {shape_, width});
    return width;
  }

  // The text is the shape with digits for its zeros. A shape's other characters passed the
  // check of ShapeOfDigits, so such a text would pass it too.
  static bool HasShape(QStringView text, const QString& shape) {
    const qsizetype n = text.size();
    if (shape.size() != n) return false;
    const char16_t* t = text.utf16();
    const char16_t* s = QStringView(shape).utf16();
    // Compared whole, without a branch per character: a column's texts mostly share a shape.
    bool differ = false;
    for (qsizetype i = 0; i < n; ++i) differ |= IsDigit(t[i]) ? s[i] != u'0' : s[i] != t[i];
    return !differ;
  }

  TextWidths& measure_;
  const tables::CellSource& table_;
  const int col_;
  bool anyText_ = false;
  int widest_ = 0;
  std::vector<std::pair<int, int>> waiting_;     // bound, row
  std::vector<std::pair<QString, int>> recent_;  // shapes and widths, the last met first
  QString shape_;
};

}  // namespace

QStringView ShownPart(QStringView text) {
  if (text.size() <= kShownChars) return text;
  return text.first(text[kShownChars - 1].isHighSurrogate() ? kShownChars - 1 : kShownChars);
}

StringTableModel::StringTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringTableModel::SetTable(const tables::CellSource* table) {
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
  return ShownPart(table_->CellView(index.column(), index.row() + 1, scratch_)).toString();
}

QVariant StringTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!table_ || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ShownPart(table_->CellView(section, 0, scratch_)).toString();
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

void StringGrid::SetTable(const tables::CellSource* table) {
  table_ = table;
  model_->SetTable(table);
  widths_.assign(table ? table->ColCount() : 0, kDefaultColWidth);
  ApplyWidths();
  ApplyCurrent();
}

void StringGrid::SetRow(int row) {
  row_ = row;
  noCurrent_ = false;
  ApplyCurrent();
}

void StringGrid::SetCol(int col) {
  col_ = col;
  noCurrent_ = false;
  ApplyCurrent();
}

void StringGrid::ClearCurrent() {
  noCurrent_ = true;
  row_ = 0;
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
  if (noCurrent_) {
    settingCurrent_ = true;
    clearSelection();
    selectionModel()->clearCurrentIndex();
    settingCurrent_ = false;
    return;
  }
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

void StringGrid::FitColumns(int minimum, int count) {
  if (!table_) return;
  TextWidths& measure = WidthsOf(font());
  const int cols = count < 0 ? table_->ColCount() : std::min(count, table_->ColCount());
  const int rows = table_->RowCount();
  std::vector<ColumnFit> fits;
  fits.reserve(size_t(cols));
  for (int c = 0; c < cols; ++c) fits.emplace_back(measure, *table_, c);
  // Row after row, the way the cells lie in memory.
  QString scratch;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) fits[size_t(c)].Add(table_->CellView(c, r, scratch), r);
  widths_.resize(table_->ColCount(), kDefaultColWidth);
  for (int c = 0; c < cols; ++c)
    widths_[c] =
        fits[size_t(c)].AnyText() ? std::max(minimum, fits[size_t(c)].Widest() + 10) : minimum;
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
  // A handler may have said that the click picks nothing: the view selects after it ran.
  if (noCurrent_) ApplyCurrent();
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  QTableView::keyPressEvent(event);
  if (noCurrent_) ApplyCurrent();
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

void StringGrid::focusInEvent(QFocusEvent* event) {
  // The view makes its first cell current when focus comes by the keyboard: not while no cell
  // is to be current.
  if (!noCurrent_) {
    QTableView::focusInEvent(event);
    return;
  }
  settingCurrent_ = true;
  QTableView::focusInEvent(event);
  selectionModel()->clearCurrentIndex();
  settingCurrent_ = false;
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick)
    emit DoubleClicked();
  return QTableView::eventFilter(watched, event);
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (settingCurrent_ || !current.isValid()) return;
  noCurrent_ = false;
  row_ = current.row() + 1;
  col_ = current.column();
  emittedSincePress_ = true;
  emit CellClicked();
}

}  // namespace ui
