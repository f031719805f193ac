#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "tables/AppError.h"
#include "tables/CellSource.h"
#include "tables/StringTable.h"

namespace checks {

// The patient list a query fills: a heading row "患者名", "生年月日" and a blank third cell, then
// one row per receipt found, in the order found: the name (receipt-table column 2), the birth
// date in letter form (FormatBirthDate of column 3) and the receipt-table row number. Before
// any query, and when emptied, it is blank: two rows by two columns.
// The list keeps the receipt rows alone and makes its texts from the receipt table when they
// are read, so a list of every receipt of a big month is a few hundred kilobytes and is written
// at the speed of the query. Whoever changes the receipt table empties the list first.
class PatientList final : public tables::CellSource {
 public:
  explicit PatientList(const tables::StringTable& receipts);

  int RowCount() const override;
  int ColCount() const override;
  QStringView CellView(int col, int row, QString& scratch) const override;
  // A cell's text; the empty text outside the list.
  QString Cell(int col, int row) const;
  // The receipt-table row a list row points at; 0 for the heading row, a blank row and a row
  // outside the list.
  int ReceiptRow(int row) const;

  // Back to the blank list; the room made for long lists stays.
  void Clear();

 private:
  friend class PatientListWriter;

  const tables::StringTable& receipts_;
  int count_ = 0;          // rows under the heading; 0 for the blank list
  std::vector<int> rows_;  // receipt rows of list rows 1 on, up to a failing one
  int failing_ = 0;        // the list row whose birth date has no letter form; 0 for none
};

// Writes a query's rows into the patient list as the query finds them. The list is emptied when
// the first row comes: a query that finds nothing leaves it as it was.
class PatientListWriter {
 public:
  explicit PatientListWriter(PatientList& list);
  void Add(int row);
  // Ends the list at the rows added. Throws the conversion error of FormatBirthDate for the
  // first row whose birth date has none: the rows before it stay, and its name; the rows after
  // it are blank.
  void Finish();

 private:
  PatientList& list_;
  bool started_ = false;
  std::optional<tables::AppError> error_;
};

}  // namespace checks
