/*
 * Presents receipts as a list that stores only their row numbers, and fills it during a query.
 * PatientListWriter appends receipt rows; the first birth date that cannot be converted stops the
 * storing but not the counting, and its error waits for Finish. CellView later makes the texts
 * from the receipt table, finding the row through ReceiptRow.
 */
#include "checks/PatientList.h"

#include <algorithm>

#include "claims/Assembly.h"
#include "store/TextHelpers.h"

namespace checks {

namespace {

constexpr int kNameCol = claims::kNameColumn;
constexpr int kBirthCol = claims::kBirthDateColumn;

// The copy is needed because text may point into a local buffer of the caller; the view returned
// holds only while scratch is unchanged.
QStringView Written(QString& scratch, QStringView text) {
  scratch.resize(text.size());
  std::copy(text.begin(), text.end(), scratch.begin());
  return scratch;
}

}  // namespace

PatientList::PatientList(const tables::StringTable& receipts) : receipts_(receipts) {}

// The blank list has no rows under its heading.
int PatientList::RowCount() const { return count_ == 0 ? 2 : count_ + 1; }

int PatientList::ColCount() const { return count_ == 0 ? 2 : 3; }

QStringView PatientList::CellView(int col, int row, QString& scratch) const {
  if (count_ == 0 || col < 0 || col > 2 || row < 0 || row > count_) return {};
  if (row == 0) {
    if (col == 0) return u"患者名";
    if (col == 1) return u"生年月日";
    return {};
  }
  const int receipt = ReceiptRow(row);
  if (receipt == 0) {
    // The failing row keeps its name; the rows after it are blank.
    if (row == failing_ && col == 0) return receipts_.Cell(kNameCol, rows_[size_t(row - 1)]);
    return {};
  }
  if (col == 0) return receipts_.Cell(kNameCol, receipt);
  if (col == 1) {
    store::BirthDateBuffer buffer;
    return Written(scratch, store::FormatBirthDate(receipts_.Cell(kBirthCol, receipt), buffer));
  }
  scratch.setNum(receipt);
  return scratch;
}

QString PatientList::Cell(int col, int row) const {
  QString scratch;
  return CellView(col, row, scratch).toString();
}

int PatientList::ReceiptRow(int row) const {
  if (row < 1 || row > count_) return 0;
  // rows_ ends at the failing row, so this also keeps the index below in range: with failing_ 3
  // and count_ 5, rows 3 to 5 give 0.
  if (failing_ > 0 && row >= failing_) return 0;
  return rows_[size_t(row - 1)];
}

void PatientList::Clear() {
  count_ = 0;
  rows_.clear();
  failing_ = 0;
}

PatientListWriter::PatientListWriter(PatientList& list) : list_(list) {}

void PatientListWriter::Add(int row) {
  PatientList& list = list_;
  if (!started_) {
    started_ = true;
    list.Clear();
    // Room for a list of every receipt from here on.
    list.rows_.reserve(size_t(std::max(0, list.receipts_.RowCount() - row)));
  }
  // Counted before the error check, so that blank rows still add to the list's length.
  const int k = ++list.count_;
  if (error_) return;  // the rows after a failing one stay blank
  list.rows_.push_back(row);
  const QStringView birthDate = list.receipts_.Cell(kBirthCol, row);
  if (store::HasLetterForm(birthDate)) return;
  try {
    // Called only to see whether it throws; CellView converts again when the cell is read.
    store::FormatBirthDate(birthDate);
  } catch (const tables::AppError& error) {
    error_ = error;
    list.failing_ = k;
  }
}

void PatientListWriter::Finish() {
  if (error_) throw *error_;
}

}  // namespace checks
