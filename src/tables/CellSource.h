#pragma once

#include <QString>
#include <QStringView>

namespace tables {

// Texts in rows and columns, as a grid shows them: row 0 is the heading row. A source either
// holds its texts (a string table) or makes them from other data when asked (the patient list,
// from the receipt table); a text it makes is written into scratch, and the view returned is
// valid until the source changes or scratch is used again. A cell outside the counts reads as
// the empty text.
class CellSource {
 public:
  virtual ~CellSource() = default;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  virtual QStringView CellView(int col, int row, QString& scratch) const = 0;
};

}  // namespace tables
