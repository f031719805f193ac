// Claims lines: no crash, and
//  - the byte splitter gives the fields that the comma-text split of the decoded line gives
//    (with and without a field limit), and its claims form those of a split at every comma:
//    the reader's correctness rests on this;
//  - ExtractRecord gives, line after line, what a plain model built on the decoded line gives:
//    the same extract bytes (fields quoted as comma text quotes them), the same short-record
//    errors, the same pharmacy and month checks.
#include <QList>

#include "FuzzSupport.h"
#include "claims/ByteFields.h"
#include "claims/ClaimsRead.h"
#include "store/TextHelpers.h"
#include "tables/CommaText.h"
#include "tables/Cp932.h"

namespace {

using namespace claims;
using tables::cp932::Decode;
using tables::cp932::Encode;

// The fields of the byte splitter, in its comma-text form or its claims form (at every comma),
// against the fields of the decoded line.
void CheckFields(QByteArrayView line, const QStringList& items, int limit, bool atCommas) {
  ByteFields fields;
  if (atCommas)
    fields.SplitAtCommas(line, limit);
  else
    fields.Split(line, limit);
  const QStringList expected = limit < 0 ? items : items.mid(0, limit);
  QStringList got;
  for (int i = 0; i < fields.Count(); ++i) got.append(DecodeField(fields.Field(i)));
  fuzz::ExpectEqual(atCommas ? "comma fields" : "byte fields", got, expected);
}

// The model of one line. Returns false when the line is a short record (needed set).
struct ModelResult {
  Extracted result;
  bool shortRecord = false;
  int fields = 0;
  int needed = 0;
};

ModelResult Model(QByteArrayView line, ReadState& state, QByteArray& out) {
  ModelResult m;
  if (line.size() < 2) return m;
  const QByteArray type = line.first(2).toByteArray().toUpper();
  const QString decoded = Decode(line.data(), line.size());
  // Claims records are split at their commas alone.
  const QStringList items = decoded.split(u',');
  auto item = [&](int i) { return i < items.size() ? items[i] : QString(); };
  int needed = -1;
  if (type == "YK") needed = 7;
  if (type == "RE") needed = 13;
  if (type == "CZ") needed = 46;
  if (type == "KI") needed = 83;
  if (type == "TK" || type == "CO") needed = 0;
  if (needed < 0) return m;
  if (items.size() < needed) {
    m.shortRecord = true;
    m.fields = int(items.size());
    m.needed = needed;
    return m;
  }
  if (type == "YK") {
    const QString pharmacy = item(5);
    const QString month = item(6);
    if (!state.pharmacy.isEmpty() && pharmacy != state.pharmacy) {
      m.result.mismatch = 1;
    } else if (!state.month.isEmpty() && month != state.month) {
      m.result.mismatch = 2;
    } else {
      state.pharmacy = pharmacy;
      state.month = month;
      m.result.yk = true;
      m.result.fileEntry =
          (item(1) == QStringLiteral("1") ? QStringLiteral("社保 ") : QStringLiteral("国保 ")) + month;
    }
    return m;
  }
  auto field = [](const QString& text) -> QByteArray {
    return ',' + Encode(tables::QuoteCommaItem(text));
  };
  if (type == "TK" || type == "CO") {
    out += state.receiptNo;
    for (const QString& text : items) out += field(text);
    return m;
  }
  if (type == "RE") state.receiptNo = QByteArray::number(++state.receiptCounter);
  out += state.receiptNo + ',' + type;
  auto put = [&](int i) { out += field(item(i)); };
  auto putWithoutSpaces = [&](int i) { out += field(store::RemoveSpaces(item(i))); };
  if (type == "RE") {
    for (int i : {3, 4, 6, 12}) put(i);
  } else if (type == "CZ") {
    for (int i : {3, 4, 9, 45}) put(i);
    for (int i = 16; i <= 43; i += 3) putWithoutSpaces(i);
    for (int i : {55, 60, 63, 48}) putWithoutSpaces(i);
  } else {
    put(2);
    put(4);
    for (int i = 8; i <= 52; i += 4) putWithoutSpaces(i);
    for (int i : {56, 60, 64}) putWithoutSpaces(i);
    for (int i = 70; i <= 106; i += 4) putWithoutSpaces(i);
    for (int i : {111, 112, 113, 1}) putWithoutSpaces(i);
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<QByteArray> lines = input.split('\n');
  ReadState state;
  ReadState modelState;
  ByteFields fields;   // reused from line to line, as the reader does
  QByteArray out;
  QByteArray modelOut;
  int limit = 0;
  for (const QByteArray& line : lines) {
    const QStringList items = tables::SplitCommaText(Decode(line));
    const QStringList commaItems = Decode(line).split(u',');
    for (int fieldLimit : {-1, limit}) {
      CheckFields(line, items, fieldLimit, false);
      CheckFields(line, commaItems, fieldLimit, true);
    }
    limit = (limit + 1) % 90;

    const ModelResult expected = Model(line, modelState, modelOut);
    Extracted got;
    try {
      got = ExtractRecord(line, state, fields, out);
      fuzz::Expect("a short record is refused", !expected.shortRecord);
    } catch (const ShortRecord& shortRecord) {
      fuzz::Expect("a record of enough fields is taken", expected.shortRecord);
      fuzz::ExpectEqual("short record fields", shortRecord.fields, expected.fields);
      fuzz::ExpectEqual("short record needs", shortRecord.needed, expected.needed);
      fuzz::ExpectEqual("short record type", shortRecord.type,
                        QString::fromLatin1(line.first(2).toUpper()));
    }
    fuzz::ExpectEqual("extract bytes", out, modelOut);
    fuzz::ExpectEqual("mismatch", got.mismatch, expected.result.mismatch);
    fuzz::ExpectEqual("YK accepted", got.yk, expected.result.yk);
    fuzz::ExpectEqual("file entry", got.fileEntry, expected.result.fileEntry);
    fuzz::ExpectEqual("pharmacy", state.pharmacy, modelState.pharmacy);
    fuzz::ExpectEqual("month", state.month, modelState.month);
    fuzz::ExpectEqual("receipt number", state.receiptNo, modelState.receiptNo);
  }
  return 0;
}
