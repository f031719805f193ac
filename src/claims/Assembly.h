#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

#include "tables/StringTable.h"

// Completion: the extract file of a loading becomes the receipt table, one row per receipt.
namespace claims {

// The receipt table's columns, and their header texts as comma text. A table of the columns
// before the comment codes (kReceiptColumns - 1) is a month completed before they were kept.
inline constexpr int kReceiptColumns = 14;
inline constexpr int kNameColumn = 2;
inline constexpr int kBirthDateColumn = 3;
// The fee columns, 調剤料 to 調剤基本料加算: the day groups of codes that the queries read.
inline constexpr int kFirstFeeColumn = 6;
inline constexpr int kLastFeeColumn = 11;
inline constexpr int kSummaryColumn = 12;
inline constexpr int kCommentCodeColumn = 13;
// The columns whose texts the window keeps apart, each column in a buffer of its own: the
// queries read the first fee column of every receipt (most codes are found there), and the
// name and birth date of each receipt they list.
inline constexpr int kFirstColumnApart = kNameColumn;
inline constexpr int kLastColumnApart = kFirstFeeColumn;
QString ReceiptTableHeader();

// The comment master's text of each comment code (nine ASCII digits beginning with 8).
using CommentTexts = QHash<QByteArray, QString>;
// The free-text comment: its text data alone is the comment.
inline constexpr char kFreeTextComment[] = "810000001";

// Reports progress: the number of receipts assembled so far.
using Progress = std::function<void(int)>;

// Builds the receipt table in one pass over the extract file. Row 0, the heading, stays; the
// rows after it are replaced by one row per receipt: per RE line, a line whose second field is
// exactly "RE". expected is the number of receipts the file is thought to hold, for the room
// made beforehand (any number will do).
//  - Each RE line fills the next row's cells 0 to 4: receipt number, dispensing year and month,
//    patient name, birth date, medical institution.
//  - The lines of one receipt (a run of lines whose receipt numbers, read as whole numbers, are
//    the same) are assembled into cells 5 to 13 of the first row whose column 0 equals the
//    number of the run's first line, as if every row had been filled first.
//  - Cell 5 is the day list: the days of the CZ lines and of the KI lines, in the list sort's
//    order. A KI line's day is the day of the first CZ line of its reception (処方箋受付回,
//    compared as whole numbers), else its 算定日 when not blank, else for a reception n from 1
//    to the number of CZ days the n-th of the sorted CZ days, else 受付 followed by the
//    reception as written. Cells 8 to 11 group the KI codes by these days.
//  - Cell 12 lists the comments of the TK and CO lines in line order (their kind in either
//    letter case), each as its display text: for a known comment code in position 2, the
//    master's text (texts) followed by the text data in position 3; otherwise the text data
//    alone. A CO line of fewer than four positions gives an empty entry. Cell 13 is the comma
//    text of the comment codes of those lines, each once, in order of first appearance.
// Throws AppError, naming the receipt, when a receipt number is not a whole number or a TK line
// has fewer than four fields. Every row is still filled then, one per RE line, and the
// receipts before the bad data keep their cells. Throws the file errors of the reader; the rows
// read until then stay.
void BuildReceiptTable(const QString& extractPath, tables::StringTable& table, int expected,
                       const Progress& progress, const CommentTexts& texts = {});

// What is wrong with the receipt file of a completed month of count receipts (the loaded-data
// header's 件数, ignored when not a number), as LoadTable read it into table (unevenLine: its
// first line of another number of fields): empty when it has the form the program writes (the
// header line, then one line of as many fields per receipt), else a short Japanese reason.
QString ReceiptTableProblem(const tables::StringTable& table, qint64 unevenLine,
                            const QString& count);

// True when a field is a comment code: nine ASCII digits beginning with 8.
bool IsCommentCode(QByteArrayView field);

}  // namespace claims
