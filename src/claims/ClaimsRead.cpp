#include "claims/ClaimsRead.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstring>
#include <optional>

#include "platform/Files.h"
#include "tables/AppError.h"
#include "tables/CommaText.h"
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

// True when comma text must quote the field: it holds a double quote, a comma or a byte from
// 1 to 32 (the bytes that end or trim an unquoted item).
bool NeedsQuotes(QByteArrayView field) {
  for (char c : field)
    if (c == '"' || c == ',' || (c >= 1 && c <= ' ')) return true;
  return false;
}

// True when the field is ASCII that comma text writes as it is (and no space to remove).
bool PlainAscii(QByteArrayView field) {
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || b == '"' || b == ',' || (b >= 1 && b <= ' ')) return false;
  }
  return true;
}

// Appends a comma and the field as an item of comma text, in its canonical code page 932
// form; with withoutSpaces, every U+0020 removed first.
void AppendField(QByteArrayView field, QByteArray& out, QByteArray& scratch,
                 bool withoutSpaces = false) {
  out.append(',');
  if (PlainAscii(field)) {
    // Most fields: ASCII as it is, nothing to remove or quote.
    out.append(field);
    return;
  }
  scratch.resize(0);
  if (withoutSpaces)
    AppendWithoutSpaces(field, scratch);
  else
    AppendCanonical(field, scratch);
  if (!NeedsQuotes(scratch)) {
    out.append(scratch);
    return;
  }
  out.append('"');
  for (char c : scratch) {
    out.append(c);
    if (c == '"') out.append('"');
  }
  out.append('"');
}

QString LineError(const QString& path, qint64 line, const QString& what) {
  return QStringLiteral("ファイル %1 の %2 行目%3").arg(tables::DisplayPath(path)).arg(line).arg(what);
}

// What to do after a refusal: the same for every claims file the claims software wrote wrong.
const QString kExportAgain =
    QStringLiteral("読み込みませんでした。レセコンから出力し直したファイルを読み込んでください。");

// The mark of a reading under way: the extract file's size before it, and the file's name.
void WriteReadingMark(const QString& path, qint64 start, const QString& name) {
  tables::WriteFileAtomically(
      path, tables::cp932::Encode(tables::JoinCommaText({QString::number(start), name})) + "\r\n",
      tables::FileMode::Normal);
}

// Where the extract file stood before the marked reading (-1 when the mark cannot be read),
// and the name of the file read.
qint64 ReadingMarkStart(const QString& path, QString& name) {
  tables::TextReader reader(path);
  const QStringList items = tables::SplitCommaText(reader.ReadLine());
  bool ok = false;
  const qint64 start = items.value(0).toLongLong(&ok);
  name = items.value(1);
  return ok && start >= 0 ? start : -1;
}

// Cuts the extract file back to its size before a reading (the file itself, never a link).
void CutExtract(const QString& path, qint64 size) {
  QFile file;
  const platform::Open opened = platform::OpenOwnFile(file, path, QIODevice::ReadWrite);
  if (opened == platform::Open::Missing) return;
  if (opened == platform::Open::NotAFile) throw tables::NotAFileError(path);
  if (opened != platform::Open::Done) throw tables::FileOpenError(path);
  if (file.size() > size && !file.resize(size)) throw tables::FileWriteError(path);
}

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
  if (a == 'G' && b == 'O') return kGO;
  return kOther;
}

Extracted ExtractRecord(QByteArrayView line, ReadState& state, ByteFields& fields,
                        QByteArray& out) {
  Extracted result;
  const int type = RecordTypeOf(line);
  if (type == kOther || type == kGO) return result;
  // Fields beyond the last one used are never looked at (TK and CO lines are kept whole).
  fields.SplitAtCommas(line, type == kTK || type == kCO ? -1 : FieldsRead(type));
  if (fields.Count() < FieldsNeeded(type))
    throw ShortRecord{QString::fromLatin1(TypeName(type)), fields.Count(), FieldsNeeded(type)};
  // The canonical form of a field being written (kept from line to line).
  static thread_local QByteArray scratch;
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
      // The whole record, field by field: a comment, in the summary (TK) or on a prescription
      // (CO), both "type,comment code,text data". The type stays as written.
      out.append(state.receiptNo);
      for (int i = 0; i < fields.Count(); ++i) AppendField(fields.Field(i), out, scratch);
      return result;
    default:
      break;
  }
  if (type == kRE) {
    ++state.receiptCounter;
    state.receiptNo = QByteArray::number(state.receiptCounter);
  }
  out.append(state.receiptNo);
  auto put = [&](int i) { AppendField(fields.Field(i), out, scratch); };
  auto putCode = [&](int i) { AppendField(fields.Field(i), out, scratch, true); };
  switch (type) {
    case kRE:
      out.append(",RE");
      for (int i : {3, 4, 6, 12}) put(i);
      break;
    case kCZ:
      out.append(",CZ");
      for (int i : {3, 4, 9, 45}) put(i);
      for (int i = 16; i <= 43; i += 3) putCode(i);
      // Today's layout: 外来服薬支援料２, 調剤管理料 and its 時間外等加算, then the code of a
      // dispensing split by the prescriber.
      for (int i : {55, 60, 63, 48}) putCode(i);
      break;
    default:   // KI
      out.append(",KI");
      put(2);
      put(4);
      for (int i = 8; i <= 52; i += 4) putCode(i);
      for (int i : {56, 60, 64}) putCode(i);
      // The 調剤基本料加算 slots: four in the older layout, ten in today's.
      for (int i = 70; i <= 106; i += 4) putCode(i);
      // Today's layout: the codes of a dispensing split by the prescriber (調剤基本料,
      // 薬学管理料, 摘要薬学管理料), then 算定日, the day the line is charged on, last.
      for (int i : {111, 112, 113, 1}) putCode(i);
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
  tables::TextReader reader(path, tables::FileOwner::User);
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

ReadOutcome ReadClaimsFile(const QString& claimsPath, const LoadingFiles& files, ReadState& state,
                           FileRead& read) {
  const QString name = QFileInfo(claimsPath).fileName();
  const qint64 claimsBytes = QFileInfo(claimsPath).size();
  if (claimsBytes > kMaxClaimsBytes)
    throw tables::AppError(
        QStringLiteral("ファイル %1 は大きすぎます（%2 MB）。レセ電算データとして読み込めるのは "
                       "%3 MB までです。")
            .arg(tables::DisplayPath(claimsPath))
            .arg(claimsBytes >> 20)
            .arg(kMaxClaimsBytes >> 20));
  tables::TextReader claims(claimsPath, tables::FileOwner::User);
  const QList<FileRead> readBefore = ReadFilesRead(files.list);

  // Whatever ends the reading but its end puts the extract file and the state back as they
  // were: a cut line or half a file never stays in the extract file.
  std::optional<tables::TextAppender> extract(std::in_place, files.extract);
  const qint64 start = QFileInfo(files.extract).size();
  const ReadState before = state;
  WriteReadingMark(files.reading, start, name);
  auto putBack = qScopeGuard([&] {
    extract.reset();
    state = before;
    try {
      CutExtract(files.extract, start);
      platform::RemoveEntry(files.reading);
    } catch (const tables::AppError&) {
      // The mark stays: the next start takes the lines out.
    }
  });
  auto refuse = [&](const QString& what) -> tables::AppError {
    return tables::AppError(LineError(claimsPath, claims.LineNumber(), what) + kExportAgain);
  };

  ByteFields fields;
  ContentPrint content;
  QStringList entries;
  QByteArray line;
  int mismatch = 0;
  int lastType = kOther;
  while (!claims.AtEnd()) {
    const QByteArrayView claimsLine = claims.ReadLineBytes();
    if (claims.DroppedLoneCr())
      throw refuse(QStringLiteral("の終わりが、CR LF でも LF でもありません（CR だけの改行です）。"));
    if (!tables::cp932::IsCp932Text(claimsLine))
      throw refuse(QStringLiteral("に、シフトJIS（コードページ932）の文字ではないバイトがあります。"));
    content.Add(claimsLine);
    line.resize(0);
    Extracted result;
    try {
      result = ExtractRecord(claimsLine, state, fields, line);
    } catch (const ShortRecord& record) {
      throw refuse(QStringLiteral(": %1 レコードの項目が足りません（%2 項目、必要 %3 項目）。")
                       .arg(record.type)
                       .arg(record.fields)
                       .arg(record.needed));
    }
    mismatch = result.mismatch;
    if (mismatch > 0) break;
    if (result.yk) {
      state.files.append(result.fileEntry);
      entries.append(result.fileEntry);
    }
    if (!line.isEmpty()) extract->WriteRawLine(line);
    if (!claimsLine.isEmpty()) lastType = RecordTypeOf(claimsLine);
  }
  if (mismatch == 1) return ReadOutcome::PharmacyDiffers;
  if (mismatch == 2) return ReadOutcome::MonthDiffers;
  if (claims.EndedBeforeTheFileEnd())
    throw tables::AppError(
        QStringLiteral("ファイル %1 には、終わりの印（0x1A）の後にもデータがあります。")
            .arg(tables::DisplayPath(claimsPath)) +
        kExportAgain);
  if (lastType != kGO)
    throw tables::AppError(
        QStringLiteral("ファイル %1 の最後に GO レコードがありません（ファイルが途中で切れています）。")
            .arg(tables::DisplayPath(claimsPath)) +
        kExportAgain);

  read.print = content.Text();
  // Read twice, every receipt would be counted twice: the file goes back out.
  for (const FileRead& earlier : readBefore)
    if (earlier.print == read.print) return ReadOutcome::AlreadyRead;
  extract->Close();
  read.name = name;
  read.start = start;
  read.end = QFileInfo(files.extract).size();
  read.pharmacy = state.pharmacy;
  read.month = state.month;
  read.entries = entries;
  AddFileRead(files.list, read);
  putBack.dismiss();
  platform::RemoveEntry(files.reading);
  return ReadOutcome::Read;
}

QList<FileRead> ReadFilesRead(const QString& listPath) {
  QList<FileRead> list;
  if (!QFileInfo::exists(listPath) && !QFileInfo(listPath).isSymLink()) return list;
  tables::TextReader reader(listPath);
  while (!reader.AtEnd()) {
    const QStringList items = tables::SplitCommaText(reader.ReadLine());
    if (items.size() < 2 || items[0].isEmpty()) continue;
    FileRead read;
    read.print = items[0];
    read.name = items[1];
    // The list's own form: print, name, start, end, pharmacy, month, entries. An older list
    // kept the print and the name alone.
    bool startOk = false, endOk = false;
    const qint64 start = items.value(2).toLongLong(&startOk);
    const qint64 end = items.value(3).toLongLong(&endOk);
    if (items.size() >= 6 && startOk && endOk && start >= 0 && end >= start) {
      read.start = start;
      read.end = end;
      read.pharmacy = items[4];
      read.month = items[5];
      read.entries = items.mid(6);
    }
    list.append(read);
  }
  return list;
}

void AddFileRead(const QString& listPath, const FileRead& read) {
  tables::CreateEmptyFile(listPath, tables::FileMode::Normal);
  tables::TextAppender list(listPath);
  list.EndOpenLine();
  QStringList items = {read.print,          read.name,    QString::number(read.start),
                       QString::number(read.end), read.pharmacy, read.month};
  items += read.entries;
  list.WriteRawLine(tables::cp932::Encode(tables::JoinCommaText(items)));
  list.Close();
}

QString RecoverLoading(const LoadingFiles& files) {
  if (!QFileInfo::exists(files.reading) && !QFileInfo(files.reading).isSymLink()) return {};
  QString name;
  const qint64 start = ReadingMarkStart(files.reading, name);
  QString cut;
  if (start >= 0) {
    // The reading finished when the list holds it: its lines stay.
    bool finished = false;
    for (const FileRead& read : ReadFilesRead(files.list))
      finished = finished || read.start == start;
    if (!finished && QFileInfo(files.extract).size() > start) {
      CutExtract(files.extract, start);
      cut = name.isEmpty() ? QStringLiteral("（名前不明）") : name;
    }
  }
  platform::RemoveEntry(files.reading);
  return cut;
}

ReadState LoadingOf(const QList<FileRead>& read) {
  ReadState state;
  for (const FileRead& file : read) {
    if (!file.pharmacy.isEmpty()) state.pharmacy = file.pharmacy;
    if (!file.month.isEmpty()) state.month = file.month;
    state.files += file.entries;
  }
  return state;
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
