// The list of files read and the recovery of a reading cut off by a crash, over any files: no
// crash, and
//  - the list reads back what was written to it (each entry's print, name, place, pharmacy,
//    month and entries), after whatever lines the input put before;
//  - the recovery never makes the extract file longer, cuts it to the place the mark names
//    when the list does not hold that reading (never below it), leaves it whole otherwise, and
//    always removes the mark.
// The input: the list, the mark and the extract file, parted by the byte 0xFF.
#include <QFile>
#include <QFileInfo>

#include "FuzzSupport.h"
#include "claims/ClaimsRead.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
#include "tables/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<QByteArray> parts = input.split('\xFF');
  const claims::LoadingFiles files = {fuzz::TempPath(QStringLiteral("RECEIPTY_read.dat")),
                                      fuzz::TempPath(QStringLiteral("RECEIPTY_files.txt")),
                                      fuzz::TempPath(QStringLiteral("RECEIPTY_reading.txt"))};
  const QByteArray list = parts.value(0);
  const QByteArray mark = parts.value(1);
  const QByteArray extract = parts.value(2);
  fuzz::WriteFile(files.list, list.constData(), size_t(list.size()));
  fuzz::WriteFile(files.extract, extract.constData(), size_t(extract.size()));
  if (parts.size() > 1)
    fuzz::WriteFile(files.reading, mark.constData(), size_t(mark.size()));
  else
    QFile::remove(files.reading);

  QList<claims::FileRead> read;
  try {
    read = claims::ReadFilesRead(files.list);
  } catch (const tables::AppError&) {
    fuzz::Expect("only a file error stops the list", false);
  }
  // An entry added reads back after the others.
  claims::FileRead added;
  added.print = QStringLiteral("p") + QString::fromLatin1(extract.left(8).toHex());
  added.name = QString::fromLatin1(mark.left(12).toHex()) + QStringLiteral("、名 ,\"x\"");
  added.start = extract.size() / 2;
  added.end = extract.size();
  added.pharmacy = QStringLiteral("ネリモ 薬局");
  added.month = QStringLiteral("50610");
  added.entries = {QStringLiteral("社保 50610"), QString()};
  claims::AddFileRead(files.list, added);
  const QList<claims::FileRead> after = claims::ReadFilesRead(files.list);
  // The byte 0x1A ends a text file: what follows it is not read, nor is an entry added there.
  if (list.contains('\x1A')) return 0;
  fuzz::ExpectEqual("entries after one more", after.size(), read.size() + 1);
  const claims::FileRead& last = after.last();
  fuzz::ExpectEqual("print", last.print, added.print);
  fuzz::ExpectEqual("name", last.name, added.name);
  fuzz::ExpectEqual("start", last.start, added.start);
  fuzz::ExpectEqual("end", last.end, added.end);
  fuzz::ExpectEqual("pharmacy", last.pharmacy, added.pharmacy);
  fuzz::ExpectEqual("month", last.month, added.month);
  fuzz::ExpectEqual("file entries", last.entries, added.entries);

  // The place the mark names: its first line as comma text, a whole number first.
  qint64 start = -1;
  {
    QByteArray first = mark.left(mark.indexOf('\x1A') < 0 ? mark.size() : mark.indexOf('\x1A'));
    first = first.split('\n').value(0);
    first.replace('\r', "");
    bool ok = false;
    const qint64 value = tables::SplitCommaText(tables::cp932::Decode(first)).value(0).toLongLong(&ok);
    if (ok && value >= 0) start = value;
  }
  bool finished = false;
  for (const claims::FileRead& file : after) finished = finished || (start >= 0 && file.start == start);
  QString cut;
  try {
    cut = claims::RecoverLoading(files);
  } catch (const tables::AppError&) {
    fuzz::Expect("only a file error stops the recovery", false);
  }
  const qint64 now = QFileInfo(files.extract).size();
  fuzz::Expect("the mark is gone", !QFileInfo::exists(files.reading));
  fuzz::Expect("never longer", now <= extract.size());
  if (parts.size() > 1 && start >= 0 && !finished && start < extract.size()) {
    fuzz::ExpectEqual("cut back to the mark", now, start);
    fuzz::Expect("the cut is said", !cut.isEmpty());
  } else {
    fuzz::ExpectEqual("left whole", now, extract.size());
    fuzz::Expect("no cut is said", cut.isEmpty());
  }
  return 0;
}
