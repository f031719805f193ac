// Completion over an extract file: no crash, no hang, and
//  - both receipt counts (over the file, over the lines held in memory) agree;
//  - the table built in one pass, the table built in two halves at once and the table of the
//    three passes (fill, then group and assemble) are the same, and so is the error message.
#include "FuzzSupport.h"
#include "claims/Assembly.h"
#include "tables/AppError.h"
#include "tables/StringTable.h"

namespace {

using namespace claims;

struct Built {
  tables::StringTable table;
  QString error;
};

// The table as the window prepares it, filled by `fill`, or the message that stopped it.
template <typename Fill>
Built Build(int receipts, Fill fill) {
  Built built;
  built.table.Reset(0, 0, 13, receipts + 1);
  built.table.SetRowCommaText(0, ReceiptTableHeader());
  try {
    fill(built.table);
  } catch (const tables::AppError& error) {
    built.error = error.Message();
  }
  return built;
}

void ExpectSameTables(const char* what, const Built& got, const Built& expected) {
  fuzz::ExpectEqual(what, got.error, expected.error);
  fuzz::ExpectEqual(what, got.table.RowCount(), expected.table.RowCount());
  fuzz::ExpectEqual(what, got.table.ColCount(), expected.table.ColCount());
  for (int r = 0; r < expected.table.RowCount(); ++r)
    fuzz::ExpectEqual(what, got.table.Row(r), expected.table.Row(r));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::TempPath(QStringLiteral("RECEIPTY_read.dat"));
  fuzz::WriteFile(path, reinterpret_cast<const char*>(data), size);

  const ExtractFile file(path);
  const int receipts = CountReceipts(path);
  fuzz::ExpectEqual("receipt counts", CountReceipts(file), receipts);

  // The progress path runs as the window runs it.
  const Progress progress = [](int) {};
  const Built onePass = Build(receipts, [&](tables::StringTable& table) {
    BuildReceiptTable(path, table, progress);
  });
  // Two halves for any file of a byte or more.
  const Built halves = Build(receipts, [&](tables::StringTable& table) {
    BuildReceiptTable(path, table, progress, 1);
  });
  ExpectSameTables("two halves against one pass", halves, onePass);

  const Built threePasses = Build(receipts, [&](tables::StringTable& table) {
    FillReceiptRows(file, table, {});
    AssembleReceipts(file, table, {});
  });
  ExpectSameTables("one pass against three passes", onePass, threePasses);
  return 0;
}
