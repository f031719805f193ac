#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "tables/StringTable.h"

// The comment files that claims software is published with: the comment master (c_*.csv:
// every comment code with its pattern, text and dates) and the comment relation table
// (ck_*.csv: for each act, the comment codes the rules of recording require). Both are code
// page 932, one line per entry, every value in double quotes. The program keeps what it needs
// of them in the work folder, as tables with a heading row.
namespace master {

// What a file is, by its content.
enum class CommentFileKind { Neither, Master, Relations };

// Columns of the kept comment master (作業用/ccsv.txt).
namespace comment {
enum Column { kCode, kPattern, kText, kFrom, kUntil, kColumns };
}
// Columns of the kept relation lines of dispensing (作業用/ckcsv.txt).
namespace relation {
enum Column {
  kItem,        // 項番: the item of the rules
  kBranch,      // 枝番: "00", or one number per condition of the item
  kAct,         // the dispensing-act code
  kActName,
  kCode,        // the comment code
  kText,        // the comment's text
  kFrom,        // 変更年月日 YYYYMMDD
  kUntil,       // 廃止年月日 YYYYMMDD (99999999 while in force)
  kCondition,   // 条件区分: 01 always needed, 00 under worded conditions, 20 長期収載品
  kNotClaimed,  // 1: a comment recorded when the act was not claimed
  kColumns
};
}

// Comma texts of the heading rows.
QString CommentMasterHeader();
QString CommentRelationsHeader();

// One comment file as read.
struct CommentFile {
  CommentFileKind kind = CommentFileKind::Neither;
  // The heading row, then one row per entry kept: comment codes once each (the first line of
  // a code wins); relation lines of dispensing only, in the order of the file.
  tables::StringTable table;
  // Numbers (from 1) of the lines that could not be read: not code page 932, cut short, or a
  // value of another form than the file's.
  std::vector<qint64> unreadable;
  // Relation lines of another table than dispensing's (医科, 歯科, ...), left out.
  int leftOut = 0;
};

// Reads a comment file and tells which it is by its lines: a comment master line has "C" in
// column 2 and a nine-digit code in column 23; a relation line has 15 or more columns and a
// nine-digit act code in column 6 (columns counted from 1). The first line of either kind
// decides the file's kind; blank lines are passed over. Throws the reader's file errors.
CommentFile ReadCommentFile(const QString& path);

// The message naming the lines of a file that could not be read (at most the first twenty
// numbers, then "…"), with their count. Empty when every line was read.
QString UnreadableLinesMessage(const QString& fileName, const std::vector<qint64>& lines);

// The master's text of each comment code, for the summary's display texts.
QHash<QByteArray, QString> CommentTexts(const tables::StringTable& comments);

// True when the text is a comment code as claims carry it: nine ASCII digits beginning with 8.
bool IsCommentCode(QStringView text);

}  // namespace master
