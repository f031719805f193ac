/*
 * Turns a comment CSV into a table under a heading row. ReadCommentFile splits each line, lets the
 * first recognisable one fix the file's kind, and passes the fields to the line reader of that
 * kind, which checks them and picks out the values to keep. A bad line is noted by its number and
 * reading goes on; the table is sized and filled once all rows are gathered. The picked values,
 * the heading texts and the column enums must keep the same order.
 */
#include "master/CommentFiles.h"

#include <QSet>
#include <vector>

#include "store/TextHelpers.h"
#include "tables/CommaText.h"
#include "tables/TextFile.h"

namespace master {

namespace {

// Positions (from 0) of the values read from a comment master line.
constexpr int kMasterKind = 1;      // "C"
constexpr int kMasterPattern = 3;
constexpr int kMasterText = 6;
constexpr int kMasterFrom = 20;
constexpr int kMasterUntil = 21;
constexpr int kMasterCode = 22;
constexpr int kMasterValues = kMasterCode + 1;
// ... and from a relation line.
constexpr int kRelationTable = 1;   // 4: dispensing (別表Ⅰ（調剤）)
constexpr int kRelationItem = 2;
constexpr int kRelationBranch = 4;
constexpr int kRelationAct = 5;
constexpr int kRelationActName = 7;
constexpr int kRelationCode = 8;
constexpr int kRelationText = 10;
constexpr int kRelationFrom = 11;
constexpr int kRelationUntil = 12;
constexpr int kRelationCondition = 13;
constexpr int kRelationNotClaimed = 14;
constexpr int kRelationValues = kRelationNotClaimed + 1;

// The size is compared exactly, so "1" fails where two digits are asked for.
bool Digits(QStringView text, qsizetype count) {
  return text.size() == count && store::DigitsValue(text) >= 0;
}

// An empty value comes out of the field split as one space.
QString Value(const QStringList& fields, int i) {
  // The caller must have checked that the position exists. Two or more spaces are kept as they
  // stand.
  const QString& value = fields[i];
  return value == u" " ? QString() : value;
}

// Looser than the line readers: a nine-digit code that does not begin with 8 still makes the file
// a comment master, and that line is then reported as unreadable. The size tests come first
// because they guard the indexing.
CommentFileKind KindOfLine(const QStringList& fields) {
  if (fields.size() > kMasterCode && fields[kMasterKind] == u"C" &&
      Digits(fields[kMasterCode], 9))
    return CommentFileKind::Master;
  if (fields.size() >= kRelationValues && Digits(fields[kRelationAct], 9))
    return CommentFileKind::Relations;
  return CommentFileKind::Neither;
}

bool ReadMasterLine(const QStringList& fields, QStringList& row) {
  if (fields.size() < kMasterValues || fields[kMasterKind] != u"C" ||
      !IsCommentCode(fields[kMasterCode]) || !Digits(fields[kMasterPattern], 2) ||
      !Digits(fields[kMasterFrom], 8) || !Digits(fields[kMasterUntil], 8))
    return false;
  // In the order of comment::Column: the code comes first here although it stands at position 22
  // of the line.
  row = {fields[kMasterCode], fields[kMasterPattern], Value(fields, kMasterText),
         fields[kMasterFrom], fields[kMasterUntil]};
  return true;
}

enum class RelationLine { Unreadable, OtherTable, Dispensing };

RelationLine ReadRelationLine(const QStringList& fields, QStringList& row) {
  if (fields.size() < kRelationValues || !Digits(fields[kRelationTable], 1))
    return RelationLine::Unreadable;
  // Decided before the other values are checked, so a faulty line of another table counts as left
  // out, not as unreadable.
  if (fields[kRelationTable] != u"4") return RelationLine::OtherTable;
  const QString& notClaimed = fields[kRelationNotClaimed];
  if (store::IsBlank(fields[kRelationItem]) || !Digits(fields[kRelationBranch], 2) ||
      !Digits(fields[kRelationAct], 9) || !IsCommentCode(fields[kRelationCode]) ||
      !Digits(fields[kRelationFrom], 8) || !Digits(fields[kRelationUntil], 8) ||
      !Digits(fields[kRelationCondition], 2) || (notClaimed != u"0" && notClaimed != u"1"))
    return RelationLine::Unreadable;
  row = {fields[kRelationItem],     fields[kRelationBranch],    fields[kRelationAct],
         Value(fields, kRelationActName), fields[kRelationCode], Value(fields, kRelationText),
         fields[kRelationFrom],     fields[kRelationUntil],     fields[kRelationCondition],
         notClaimed};
  return RelationLine::Dispensing;
}

}  // namespace

QString CommentMasterHeader() {
  return QStringLiteral("コメントコード,パターン,漢字名称,変更年月日,廃止年月日");
}

QString CommentRelationsHeader() {
  return QStringLiteral(
      "項番,枝番,調剤行為コード,調剤行為名,コメントコード,コメント文,変更年月日,廃止年月日,"
      "条件区分,非算定理由");
}

// Digits tests the size first, so front() is not reached for an empty text.
bool IsCommentCode(QStringView text) { return Digits(text, 9) && text.front() == u'8'; }

CommentFile ReadCommentFile(const QString& path) {
  CommentFile file;
  std::vector<QStringList> rows;
  QSet<QString> codes;
  tables::TextReader reader(path, tables::FileOwner::User);
  QString line;
  QStringList fields;
  QStringList row;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (store::IsBlank(line)) continue;
    tables::SplitCsvFields(line, fields);
    // Until a line settles the kind, lines of neither form, a heading for instance, end up among
    // the unreadable ones. The line that settles it may itself be refused below.
    if (file.kind == CommentFileKind::Neither) file.kind = KindOfLine(fields);
    // A byte that is not code page 932 spoils the whole line, whichever value it stands in.
    bool readable = !line.contains(QChar::ReplacementCharacter);
    if (readable && file.kind == CommentFileKind::Master) {
      readable = ReadMasterLine(fields, row);
      // A repeated code is dropped without being reported, as the line itself is readable.
      if (readable && !codes.contains(row[comment::kCode])) {
        codes.insert(row[comment::kCode]);
        rows.push_back(row);
      }
    } else if (readable && file.kind == CommentFileKind::Relations) {
      const RelationLine kind = ReadRelationLine(fields, row);
      readable = kind != RelationLine::Unreadable;
      if (kind == RelationLine::OtherTable) ++file.leftOut;
      if (kind == RelationLine::Dispensing) rows.push_back(row);
    } else {
      readable = false;
    }
    if (!readable) file.unreadable.push_back(reader.LineNumber());
  }
  // The heading is written even without entries, so a table of one row means nothing was kept. A
  // file of neither kind gets the relation heading, so callers must look at the kind first.
  const bool master = file.kind == CommentFileKind::Master;
  file.table.Reset(0, 0, master ? int(comment::kColumns) : int(relation::kColumns),
                   int(rows.size()) + 1);
  file.table.SetRowCommaText(0, master ? CommentMasterHeader() : CommentRelationsHeader());
  for (size_t i = 0; i < rows.size(); ++i) file.table.SetRow(int(i) + 1, rows[i]);
  return file;
}

QString UnreadableLinesMessage(const QString& fileName, const std::vector<qint64>& lines) {
  if (lines.empty()) return {};
  constexpr size_t kNamed = 20;
  QStringList numbers;
  // With 25 lines the first 20 numbers are listed and "…" follows, while the count in the message
  // stays 25.
  for (size_t i = 0; i < lines.size() && i < kNamed; ++i) numbers << QString::number(lines[i]);
  if (lines.size() > kNamed) numbers << QStringLiteral("…");
  return QStringLiteral("ファイル %1 の %2 行を読めませんでした（%3 行目）。")
      .arg(fileName)
      .arg(lines.size())
      .arg(numbers.join(QStringLiteral("、")));
}

QHash<QByteArray, QString> CommentTexts(const tables::StringTable& comments) {
  QHash<QByteArray, QString> texts;
  texts.reserve(comments.RowCount());
  // Starts below the heading row; for a repeated code the first text stays.
  for (int row = 1; row < comments.RowCount(); ++row) {
    const QByteArray code = comments.Cell(comment::kCode, row).toLatin1();
    if (!texts.contains(code)) texts.insert(code, comments.Cell(comment::kText, row).toString());
  }
  return texts;
}

}  // namespace master
