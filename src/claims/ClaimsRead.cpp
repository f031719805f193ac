#include "claims/ClaimsRead.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstring>
#include <optional>

#include "tables/AppError.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

namespace claims {

namespace {

// Fields each handled record must have: the older layout's last fields in use, YK F6, RE F12,
// CZ F45 and KI F82. Today's layout adds fields further on, which a shorter record lacks.
int FieldsNeeded(int type) {
  switch (type) {
    case kYK: return 7;
    case kRE: return 13;
    case kCZ: return 46;
    case kKI: return 83;
    default: return 0;
  }
}

// Fields a record is split into: up to CZ F63 and KI F113 of today's layout.
int FieldsRead(int type) {
  switch (type) {
    case kCZ: return 64;
    case kKI: return 114;
    default: return FieldsNeeded(type);
  }
}

const char* TypeName(int type) {
  switch (type) {
    case kYK: return "YK";
    case kRE: return "RE";
    case kCZ: return "CZ";
    case kTK: return "TK";
    default: return "KI";
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Writes an extract line straight into the output buffer, sized beforehand for the longest
// line it can be: a field never grows in its canonical form, and the fields written, each
// with its comma, take no more room than they took in the claims line with its separators (a
// field beyond the end of a shorter record is a comma alone, and every record long enough has
// more separators than the extract line has fields).
class LineWriter {
 public:
  LineWriter(QByteArray& out, qsizetype bound) : out_(out), start_(out.size()) {
    out_.resize(start_ + bound);
    p_ = out_.data() + start_;
  }
  ~LineWriter() { out_.resize(p_ - out_.data()); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Put(QByteArrayView bytes) {
    // An empty view may have no data at all (the receipt number before the first RE record).
    if (bytes.isEmpty()) return;
    std::memcpy(p_, bytes.data(), static_cast<size_t>(bytes.size()));
    p_ += bytes.size();
  }
  // A comma, then the field in canonical form (spaces removed when asked).
  void Field(QByteArrayView field, bool withoutSpaces = false) {
    *p_++ = ',';
    char* const mark = p_;
    unsigned char high = 0;
    for (char c : field) {
      high |= static_cast<unsigned char>(c);
      if (!(withoutSpaces && c == ' ')) *p_++ = c;
    }
    if (high < 0x80) return;
    // Not ASCII: the decoded text, encoded again.
    p_ = mark;
    scratch_.resize(0);
    if (withoutSpaces) {
      AppendWithoutSpaces(field, scratch_);
    } else {
      AppendCanonical(field, scratch_);
    }
    Put(scratch_);
  }

 private:
  QByteArray& out_;
  qsizetype start_;
  char* p_;
  QByteArray scratch_;
};

}  // namespace

int RecordTypeOf(QByteArrayView line) {
  // Two ASCII letters: a first character that is not ASCII cannot match any type.
  if (line.size() < 2) return kOther;
  const char a = Upper(line[0]);
  const char b = Upper(line[1]);
  if (a == 'Y' && b == 'K') return kYK;
  if (a == 'R' && b == 'E') return kRE;
  if (a == 'C' && b == 'Z') return kCZ;
  if (a == 'T' && b == 'K') return kTK;
  if (a == 'C' && b == 'O') return kCO;
  if (a == 'K' && b == 'I') return kKI;
  return kOther;
}

Extracted ExtractRecord(QByteArrayView line, ReadState& state, ByteFields& fields,
                        QByteArray& out) {
  Extracted result;
  const int type = RecordTypeOf(line);
  if (type == kOther) return result;
  if (type != kTK && type != kCO) {
    // Fields beyond the last one used are never looked at.
    fields.Split(line, FieldsRead(type));
    if (fields.Count() < FieldsNeeded(type))
      throw ShortRecord{QString::fromLatin1(TypeName(type)), fields.Count(), FieldsNeeded(type)};
  }
  switch (type) {
    case kYK: {
      const QString pharmacy = DecodeField(fields.Field(5));
      const QString month = DecodeField(fields.Field(6));
      if (pharmacy != state.pharmacy && !state.pharmacy.isEmpty()) {
        result.mismatch = 1;
        return result;
      }
      if (month != state.month && !state.month.isEmpty()) {
        result.mismatch = 2;
        return result;
      }
      state.pharmacy = pharmacy;
      state.month = month;
      result.yk = true;
      const bool shaho = fields.Field(1) == QByteArrayView("1");
      result.fileEntry = (shaho ? QStringLiteral("社保") : QStringLiteral("国保")) + u' ' + month;
      return result;
    }
    case kTK:
    case kCO:
      // The whole line as read, its own commas and quotes included: a comment, in the summary
      // (TK) or on a prescription (CO), both "type,comment code,text data".
      out.append(state.receiptNo);
      out.append(',');
      AppendCanonical(line, out);
      return result;
    default:
      break;
  }
  if (type == kRE) {
    ++state.receiptCounter;
    state.receiptNo = QByteArray::number(state.receiptCounter);
  }
  LineWriter writer(out, state.receiptNo.size() + line.size() + 8);
  writer.Put(state.receiptNo);
  switch (type) {
    case kRE:
      writer.Put(",RE");
      for (int i : {3, 4, 6, 12}) writer.Field(fields.Field(i));
      break;
    case kCZ:
      writer.Put(",CZ");
      for (int i : {3, 4, 9, 45}) writer.Field(fields.Field(i));
      for (int i = 16; i <= 43; i += 3) writer.Field(fields.Field(i), true);
      // Today's layout: 外来服薬支援料２, 調剤管理料 and its 時間外等加算, then the code of a
      // dispensing split by the prescriber.
      for (int i : {55, 60, 63, 48}) writer.Field(fields.Field(i), true);
      break;
    default:   // KI
      writer.Put(",KI");
      writer.Field(fields.Field(2));
      writer.Field(fields.Field(4));
      for (int i = 8; i <= 52; i += 4) writer.Field(fields.Field(i), true);
      for (int i : {56, 60, 64}) writer.Field(fields.Field(i), true);
      // The 調剤基本料加算 slots: four in the older layout, ten in today's.
      for (int i = 70; i <= 106; i += 4) writer.Field(fields.Field(i), true);
      // Today's layout: the codes of a dispensing split by the prescriber (調剤基本料,
      // 薬学管理料, 摘要薬学管理料), then 算定日, the day the line is charged on, last.
      for (int i : {111, 112, 113, 1}) writer.Field(fields.Field(i), true);
      break;
  }
  return result;
}

bool IsClaimsRecord(QByteArrayView line) {
  if (line.size() < 2 || (line.size() > 2 && line[2] != ',')) return false;
  static constexpr char kTypes[][3] = {"YK", "RE", "HO", "KO", "SH", "CZ",
                                       "IY", "TO", "CO", "TK", "KI", "GO"};
  const char a = Upper(line[0]);
  const char b = Upper(line[1]);
  for (const auto& type : kTypes)
    if (a == type[0] && b == type[1]) return true;
  return false;
}

bool HoldsClaimsRecords(const QString& path) {
  tables::TextReader reader(path);
  while (!reader.AtEnd())
    if (IsClaimsRecord(reader.ReadLineBytes())) return true;
  return false;
}

void ContentPrint::Add(QByteArrayView line) {
  // Two 64-bit lanes over the line's bytes, sixteen at a time (each lane takes eight, so the two
  // run side by side); the line count and the byte count go in at the end. Not a guard against
  // a made-up collision, only a print of the content.
  constexpr quint64 kOdd[2] = {0x9E3779B97F4A7C15ULL, 0xFF51AFD7ED558CCDULL};
  const auto mix = [](quint64 lane, quint64 word, quint64 odd) {
    const quint64 h = (lane ^ word) * odd;
    return h ^ (h >> 29);
  };
  quint64 a = lanes_[0];
  quint64 b = lanes_[1];
  const char* p = line.data();
  qsizetype left = line.size();
  for (; left >= 16; p += 16, left -= 16) {
    quint64 words[2];
    std::memcpy(words, p, 16);
    a = mix(a, words[0], kOdd[0]);
    b = mix(b, words[1], kOdd[1]);
  }
  // The last bytes, with their count and the line end.
  quint64 tail[2] = {0, 0};
  if (left > 0) std::memcpy(tail, p, size_t(left));
  a = mix(a, tail[0] ^ 0x0A, kOdd[0]);
  b = mix(b, tail[1] ^ (quint64(left) << 56), kOdd[1]);
  lanes_[0] = a;
  lanes_[1] = b;
  ++lines_;
  bytes_ += line.size();
}

QString ContentPrint::Text() const {
  return QStringLiteral("%1%2-%3-%4")
      .arg(lanes_[0] ^ quint64(bytes_), 16, 16, QLatin1Char('0'))
      .arg(lanes_[1] ^ quint64(lines_), 16, 16, QLatin1Char('0'))
      .arg(lines_)
      .arg(bytes_);
}

ReadOutcome ReadClaimsFile(const QString& claimsPath, const QString& extractPath,
                           ReadState& state, const QStringList& readPrints, QString& print) {
  tables::TextReader claims(claimsPath);
  // A failure to read or write leaves the extract file and the state as before this file: a
  // cut line never stays in the extract file.
  const qint64 extractSize = QFileInfo(extractPath).size();
  const ReadState before = state;
  std::optional<tables::TextAppender> extract(std::in_place, extractPath);
  auto putBack = qScopeGuard([&] {
    extract.reset();
    QFile::resize(extractPath, extractSize);
    state = before;
  });
  ByteFields fields;
  ContentPrint content;
  int mismatch = 0;
  try {
    while (!claims.AtEnd()) {
      const QByteArrayView claimsLine = claims.ReadLineBytes();
      content.Add(claimsLine);
      // The extract line is written in place, after the lines before it.
      QByteArray& pending = extract->Pending();
      const qsizetype lineStart = pending.size();
      const Extracted result = ExtractRecord(claimsLine, state, fields, pending);
      mismatch = result.mismatch;
      if (mismatch > 0) break;
      if (result.yk) state.files.append(result.fileEntry);
      if (pending.size() > lineStart) extract->EndLine();
    }
  } catch (const ShortRecord& record) {
    // What the file gave before the record stays.
    extract->Close();
    putBack.dismiss();
    throw tables::AppError(QStringLiteral("ファイル %1 の %2 行目: %3 レコードの項目が足りません"
                                          "（%4 項目、必要 %5 項目）。読込みを中止しました。")
                               .arg(tables::DisplayPath(claimsPath))
                               .arg(claims.LineNumber())
                               .arg(record.type)
                               .arg(record.fields)
                               .arg(record.needed));
  }
  print = content.Text();
  // Read twice, every receipt would be counted twice: the file goes back out.
  if (mismatch == 0 && readPrints.contains(print)) return ReadOutcome::AlreadyRead;
  extract->Close();
  putBack.dismiss();
  if (mismatch == 1) return ReadOutcome::PharmacyDiffers;
  if (mismatch == 2) return ReadOutcome::MonthDiffers;
  return ReadOutcome::Read;
}

QStringList ReadPrints(const QString& listPath) {
  QStringList prints;
  if (!QFileInfo::exists(listPath)) return prints;
  tables::TextReader reader(listPath);
  while (!reader.AtEnd()) {
    const QString line = reader.ReadLine();
    const qsizetype comma = line.indexOf(u',');
    if (comma > 0) prints << line.left(comma);
  }
  return prints;
}

void AddReadFile(const QString& listPath, const QString& print, const QString& name) {
  if (!QFileInfo::exists(listPath)) tables::CreateEmptyFile(listPath, tables::FileMode::Normal);
  tables::TextAppender list(listPath);
  list.WriteRawLine(tables::cp932::Encode(QString(print + u',' + name)));
  list.Close();
}

int HighestReceiptNumber(const QString& extractPath) {
  tables::TextReader reader(extractPath);
  ByteFields fields;
  qint64 highest = 0;
  while (!reader.AtEnd()) {
    const QByteArrayView line = reader.ReadLineBytes();
    // Only RE lines carry a new number: "<number>,RE,..."
    const qsizetype comma = line.indexOf(',');
    if (comma < 0 || line.size() < comma + 3) continue;
    if (Upper(line[comma + 1]) != 'R' || Upper(line[comma + 2]) != 'E') continue;
    fields.Split(line, 2);
    qint64 number = 0;
    if (fields.Field(1) == QByteArrayView("RE") && ParseWholeNumber(fields.Field(0), number) &&
        number > highest)
      highest = number;
  }
  return static_cast<int>(std::min<qint64>(highest, 2147483647));
}

}  // namespace claims
