// The comment files' reader over any file: no crash, and
//  - every line is accounted for: kept, left out (a relation line of another table), a code
//    met again (comment master), named unreadable, or blank;
//  - the unreadable lines are named once each, in order, within the file;
//  - every row kept has the forms the checks rely on (comment codes of nine digits from 8, act
//    codes of nine digits, dates of eight, relation lines of dispensing only);
//  - the kept table, saved as the work folder keeps it, loads back as the same rows (an empty
//    cell as one space): what a restart restores is what was imported.
#include <QRegularExpression>
#include <QSet>

#include "FuzzSupport.h"
#include "master/CommentFiles.h"
#include "store/TextHelpers.h"
#include "tables/StringTable.h"
#include "tables/TextFile.h"

namespace {

bool Matches(const char* pattern, QStringView text) {
  return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::TempPath(QStringLiteral("c_fuzz.csv"));
  fuzz::WriteFile(path, reinterpret_cast<const char*>(data), size);
  const master::CommentFile file = master::ReadCommentFile(path);

  // The lines of the file as the reader counts them, and the blank ones.
  qint64 lines = 0;
  qint64 blank = 0;
  {
    tables::TextReader reader(path);
    while (!reader.AtEnd()) {
      ++lines;
      blank += store::IsBlank(reader.ReadLine());
    }
  }
  qint64 previous = 0;
  for (qint64 line : file.unreadable) {
    fuzz::Expect("unreadable lines in order, once each", line > previous);
    fuzz::Expect("unreadable lines within the file", line <= lines);
    previous = line;
  }

  const tables::StringTable& table = file.table;
  const bool isMaster = file.kind == master::CommentFileKind::Master;
  const qint64 kept = table.RowCount() - 1;
  if (file.kind == master::CommentFileKind::Neither) {
    fuzz::ExpectEqual("nothing kept of a file of neither kind", kept, 0);
    fuzz::ExpectEqual("every line of it unreadable or blank",
                      qint64(file.unreadable.size()) + blank, lines);
    return 0;
  }
  fuzz::ExpectEqual("the heading", table.Row(0).join(u','),
                    isMaster ? master::CommentMasterHeader() : master::CommentRelationsHeader());
  QSet<QString> codes;
  for (int row = 1; row < table.RowCount(); ++row) {
    if (isMaster) {
      const QString code = table.Cell(master::comment::kCode, row).toString();
      fuzz::Expect("a comment code", Matches("^8[0-9]{8}$", code));
      fuzz::Expect("each code once", !codes.contains(code));
      codes.insert(code);
      fuzz::Expect("a pattern", Matches("^[0-9]{2}$", table.Cell(master::comment::kPattern, row)));
      fuzz::Expect("dates", Matches("^[0-9]{8}$", table.Cell(master::comment::kFrom, row)) &&
                                Matches("^[0-9]{8}$", table.Cell(master::comment::kUntil, row)));
    } else {
      using namespace master::relation;
      fuzz::Expect("an act code", Matches("^[0-9]{9}$", table.Cell(kAct, row)));
      fuzz::Expect("a comment code", Matches("^8[0-9]{8}$", table.Cell(kCode, row)));
      fuzz::Expect("a branch", Matches("^[0-9]{2}$", table.Cell(kBranch, row)));
      fuzz::Expect("a condition", Matches("^[0-9]{2}$", table.Cell(kCondition, row)));
      fuzz::Expect("dates", Matches("^[0-9]{8}$", table.Cell(kFrom, row)) &&
                                Matches("^[0-9]{8}$", table.Cell(kUntil, row)));
      fuzz::Expect("claimed or not", Matches("^[01]$", table.Cell(kNotClaimed, row)));
    }
  }
  // A comment master's lines beyond those kept and named are codes met again.
  const qint64 accounted = kept + file.leftOut + qint64(file.unreadable.size()) + blank;
  fuzz::Expect("every line accounted for", isMaster ? accounted <= lines : accounted == lines);

  const QString keptPath = fuzz::TempPath(QStringLiteral("ccsv.txt"));
  tables::SaveTable(table, 0, true, keptPath);
  tables::StringTable restored;
  tables::LoadTable(restored, keptPath);
  fuzz::ExpectEqual("rows restored", restored.RowCount(), table.RowCount());
  for (int row = 0; row < table.RowCount(); ++row) {
    QStringList cells = table.Row(row);
    for (QString& cell : cells)
      if (cell.isEmpty()) cell = QStringLiteral(" ");
    fuzz::ExpectEqual("a row restored", restored.Row(row), cells);
  }
  return 0;
}
