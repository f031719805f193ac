#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <functional>
#include <vector>

#include "claims/ByteFields.h"
#include "tables/StringTable.h"

// Completion: the extract file of a loading becomes the receipt table, one row per receipt.
namespace claims {

// The header texts of the receipt table.
QString ReceiptTableHeader();

// The extract file, read once and held line by line.
class ExtractFile {
 public:
  // Throws the file errors of the reader.
  explicit ExtractFile(const QString& path);
  int LineCount() const { return static_cast<int>(lines_.size()); }
  QByteArrayView Line(int i) const {
    return QByteArrayView(bytes_.constData() + lines_[i].first, lines_[i].second);
  }

 private:
  QByteArray bytes_;
  std::vector<std::pair<qsizetype, qsizetype>> lines_;
};

// True when the second field of an extract line is exactly "RE" (fields is scratch space).
bool IsReceiptLine(QByteArrayView line, ByteFields& fields);

// Number of lines whose second field is exactly "RE".
int CountReceipts(const ExtractFile& file);
int CountReceipts(const QString& extractPath);

// Reports progress: the number of receipts done so far.
using Progress = std::function<void(int)>;

// Sets cells 0 to 4 of rows 1, 2, … from the RE lines, in order: receipt number, dispensing
// year and month, patient name, birth date, medical institution.
void FillReceiptRows(const ExtractFile& file, tables::StringTable& table, const Progress& progress);

// Groups the lines by receipt number (read as a whole number; a group runs while the number
// stays the same) and assembles each group into columns 5 to 12 of the first row whose
// column 0 equals the group's number. Throws AppError, naming the receipt, when a receipt
// number is not a whole number, a TK line has fewer than four fields, or a KI line that
// carries a code of the column being built has an ordinal that is not a whole number or has
// no day. Receipts assembled before the error keep their cells.
void AssembleReceipts(const ExtractFile& file, tables::StringTable& table,
                      const Progress& progress);

// The whole receipt table in one pass over the extract file, with the result of the three
// passes above (fill, then group and assemble): rows 1, 2, … from the RE lines, and each
// receipt's columns 5 to 12. The table has been reset to the receipt count + 1 rows. On bad
// data every row is still filled, the receipts before the bad one keep their cells, and the
// error is thrown at the end. A file whose receipt lines come before their RE line is handed
// to the three-pass reading. A file of twoHalvesFrom bytes or more is split where one receipt
// ends and the next begins, and both halves are assembled at once.
inline constexpr qint64 kTwoHalvesFrom = 4 << 20;
void BuildReceiptTable(const QString& extractPath, tables::StringTable& table,
                       const Progress& progress, qint64 twoHalvesFrom = kTwoHalvesFrom);

// The message of a receipt number that is not a whole number.
QString NotWholeNumber(QByteArrayView number);

// Columns 5 to 12 of one receipt, from its split extract lines (first line first).
struct ReceiptCells {
  QString cells[8];      // columns 5 … 12
  bool written[8] = {};  // columns 7 to 11 are written only when they have a group
};
class ReceiptAssembler {
 public:
  // Throws AppError naming receiptNo.
  void Assemble(const std::vector<const ByteFields*>& lines, QByteArrayView receiptNo,
                ReceiptCells& out);

 private:
  struct Section {
    QByteArrayView name;
    std::vector<QByteArrayView> keys;
  };
  // The grouping of one column: sections in order of first writing, each an ordered set of keys.
  struct Groups {
    std::vector<Section> sections;
    int used = 0;
    void Clear() { used = 0; }
    void Write(QByteArrayView section, QByteArrayView key);
  };
  void Keep(int cell, qsizetype skip = 1);
  Groups groups_;
  QByteArray buffer_;
  QByteArray rowBytes_;                             // the row's cells, each ended by NUL
  std::pair<qsizetype, qsizetype> spans_[8] = {};   // where each cell lies in rowBytes_
  std::vector<QByteArrayView> days_;   // the day list, sorted
  std::vector<char> kinds_;            // the kind of each line
  std::vector<int> order_;
  std::vector<QByteArrayView> kiNames_;       // section name of each KI line
  std::vector<std::array<char, 3>> kiPadded_;  // storage of short ordinals padded with zeros
  std::vector<QByteArray> kiOther_;            // storage of ordinals that are not ASCII
};

}  // namespace claims
