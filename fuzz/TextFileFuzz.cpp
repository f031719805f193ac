// The code page 932 line reader, the codec and the table file form: no crash, and
//  - the reader gives the lines the line rules give (LF or CR LF ends a line, any other CR is
//    dropped, 0x1A ends the file, a last line without a line end counts);
//  - decoding gives U+FFFD or an encodable character for every input; encoding then decoding
//    gives the text back with '?' for what the code page lacks;
//  - a table saved with quotes loads back the same, an empty cell as a single space (cells hold
//    decoded text without U+0000, CR, LF or U+001A, which no line file can carry);
//  - LoadTable of any file gives the rows of the plain line and field rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>

#include "FuzzSupport.h"
#include "PlainRules.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
#include "tables/Cp932.h"
#include "tables/StringTable.h"
#include "tables/TextFile.h"

namespace {

using namespace tables;

// The reader's chunk (small in the fuzz build): a padding line puts the fuzz bytes across
// that boundary.
constexpr qsizetype kChunk = TREMOA_FILE_BLOCK;

QList<QByteArray> ExpectedLines(QByteArray content) {
  const qsizetype sub = content.indexOf('\x1a');
  if (sub >= 0) content.truncate(sub);
  QList<QByteArray> lines;
  if (content.isEmpty()) return lines;
  lines = content.split('\n');
  if (content.endsWith('\n')) lines.removeLast();
  for (QByteArray& line : lines) line.replace("\r", "");
  return lines;
}

void CheckReader(const QByteArray& content) {
  const QString path = fuzz::TempPath(QStringLiteral("lines.txt"));
  fuzz::WriteFile(path, content.constData(), size_t(content.size()));
  const QList<QByteArray> expected = ExpectedLines(content);
  TextReader reader(path);
  QString text;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    fuzz::Expect("a line before the end", !reader.AtEnd());
    if (i % 2 == 0) {
      fuzz::ExpectEqual("line bytes", reader.ReadLineBytes().toByteArray(), expected[i]);
    } else {
      reader.ReadLine(text);
      fuzz::ExpectEqual("decoded line", text, cp932::Decode(expected[i]));
    }
    fuzz::ExpectEqual("line number", reader.LineNumber(), i + 1);
  }
  fuzz::Expect("the end after the last line", reader.AtEnd());
  fuzz::ExpectEqual("reading at the end", reader.ReadLine(), QString());
}

void CheckCodec(const QByteArray& bytes, const QString& units) {
  const QString text = cp932::Decode(bytes);
  QString questioned = text;
  for (QChar& ch : questioned) {
    if (ch.unicode() == 0xFFFD) {
      ch = u'?';
      continue;
    }
    if (!cp932::CanEncode(ch.unicode()))
      fuzz::Fail("a decoded character that cannot be encoded", fuzz::Show(QString(ch)), "encodable");
  }
  const QByteArray encoded = cp932::Encode(text);
  fuzz::ExpectEqual("decode(encode(decode(bytes)))", cp932::Decode(encoded), questioned);
  fuzz::ExpectEqual("encoded canonical bytes are stable", cp932::Encode(cp932::Decode(encoded)),
                    encoded);
  QString appended = QStringLiteral("前置き");
  cp932::DecodeAppend(bytes.constData(), bytes.size(), appended);
  fuzz::ExpectEqual("decode appended", appended, QStringLiteral("前置き") + text);

  // Any UTF-16 text: each character back, or one '?' for a character (or surrogate pair) the
  // code page lacks.
  QString model;
  for (qsizetype i = 0; i < units.size(); ++i) {
    const char16_t c = units[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
      model.append(u'?');
      ++i;
    } else {
      model.append(!QChar::isSurrogate(c) && cp932::CanEncode(c) ? QChar(c) : QChar(u'?'));
    }
  }
  fuzz::ExpectEqual("decode(encode(text))", cp932::Decode(cp932::Encode(units)), model);
}

// Text that a line file can carry: decoded, without what does not round-trip.
QString TakeCell(FuzzedDataProvider& in) {
  const std::string bytes = in.ConsumeRandomLengthString(12);
  QString cell = cp932::Decode(bytes.data(), qsizetype(bytes.size()));
  cell.removeIf([](QChar ch) {
    const char16_t c = ch.unicode();
    return c == 0 || c == u'\r' || c == u'\n' || c == 0x1A || c == 0xFFFD;
  });
  return cell;
}

void CheckTableRoundTrip(FuzzedDataProvider& in) {
  StringTable table;
  const int cols = in.ConsumeIntegralInRange<int>(1, 5);
  const int rows = in.ConsumeIntegralInRange<int>(1, 6);
  table.Reset(0, 0, cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) table.SetCell(c, r, TakeCell(in));
  const QString path = fuzz::TempPath(QStringLiteral("table.txt"));
  SaveTable(table, 0, true, path);

  StringTable loaded;
  loaded.Reset(0, 0, 7, 9);
  loaded.SetCell(6, 8, QStringLiteral("old"));
  LoadTable(loaded, path);
  fuzz::ExpectEqual("loaded columns", loaded.ColCount(), cols);
  fuzz::ExpectEqual("loaded rows", loaded.RowCount(), rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const QString cell = table.Cell(c, r).toString();
      fuzz::ExpectEqual("loaded cell", loaded.Cell(c, r).toString(),
                        cell.isEmpty() ? QStringLiteral(" ") : cell);
    }
  }
}

void CheckLoadAnyFile(const QByteArray& content) {
  const QString path = fuzz::TempPath(QStringLiteral("any.txt"));
  fuzz::WriteFile(path, content.constData(), size_t(content.size()));
  const QList<QByteArray> lines = ExpectedLines(content);
  StringTable table;
  LoadTable(table, path);
  const QString first = lines.isEmpty() ? QString() : cp932::Decode(lines.front());
  fuzz::ExpectEqual("columns of any file", table.ColCount(),
                    std::max<qint64>(1, SplitCommaText(first).size()));
  fuzz::ExpectEqual("rows of any file", table.RowCount(), std::max<qint64>(1, lines.size()));
  const std::vector<QStringList> rows = oracle::TableRows(content);
  for (int r = 0; r < table.RowCount(); ++r)
    fuzz::ExpectEqual("row of any file", table.Row(r), rows[size_t(r)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the check.
  const unsigned mode = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  switch (mode & 3) {
    case 0:
      // One input in four is read behind a padding line that ends near the reader's chunk
      // boundary (with its LF, or without it so that its line runs across the boundary).
      if ((mode & 12) == 0) {
        QByteArray padded(kChunk - qsizetype(mode >> 5) - 1, 'x');
        padded.append((mode & 16) ? '\n' : 'y');
        CheckReader(padded + bytes);
      } else {
        CheckReader(bytes);
      }
      break;
    case 1:
      CheckCodec(bytes, fuzz::Utf16Units(data + 1, size - 1));
      break;
    case 2:
      CheckLoadAnyFile(bytes);
      break;
    default: {
      FuzzedDataProvider in(data + 1, size - 1);
      CheckTableRoundTrip(in);
      break;
    }
  }
  return 0;
}
