/*
 * Reads and changes single values of an ini file by scanning its decoded lines, with no parsed
 * model in between. Reads share the lines cached by Lines(), which loads them again when the
 * file's size or time differs. A write bypasses that cache: it loads the file afresh, changes or
 * adds lines in memory, replaces the whole file and then drops the cache. Lines that are neither
 * section nor key pass through a write as text.
 */
#include "store/IniFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/Files.h"
#include "tables/AppError.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

namespace store {

namespace {

// Space and the controls from tab to carriage return; the full-width space U+3000 is not among
// them and stays in names and values.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

QStringView Trim(QStringView s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && IsSpace(s[b].unicode())) ++b;
  while (e > b && IsSpace(s[e - 1].unicode())) --e;
  return s.sliced(b, e - b);
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "[name]" opens a section; the name is what stands between the brackets, trimmed.
bool SectionOf(QStringView line, QStringView& name) {
  const QStringView t = Trim(line);
  if (!t.startsWith(u'[')) return false;
  // The last bracket closes the name: "[a]b] x" gives "a]b", and what follows is ignored. "[]"
  // gives an empty name.
  const qsizetype close = t.lastIndexOf(u']');
  if (close < 1) return false;
  name = Trim(t.sliced(1, close - 1));
  return true;
}

// "key=value": both sides trimmed. Comment lines (";") hold no key.
bool KeyOf(QStringView line, QStringView& key, QStringView& value) {
  const QStringView t = Trim(line);
  if (t.isEmpty() || t.front() == u';' || t.front() == u'[') return false;
  // The first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
  const qsizetype eq = t.indexOf(u'=');
  if (eq < 0) return false;
  key = Trim(t.first(eq));
  value = Trim(t.sliced(eq + 1));
  return true;
}

// The file's lines, without their line ends. Empty when the file is missing or cannot be read;
// throws NotAFileError when anything but a regular file stands there.
QStringList LoadLines(const QString& path) {
  QStringList lines;
  QFile file;
  const platform::Open opened = platform::OpenOwnFile(file, path, QIODevice::ReadOnly);
  if (opened == platform::Open::NotAFile) throw tables::NotAFileError(path);
  if (opened != platform::Open::Done) return lines;
  const QByteArray bytes = file.readAll();
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype lf = bytes.indexOf('\n', start);
    const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
    qsizetype stop = lf < 0 ? bytes.size() : lf;
    // The test against start keeps an empty line from looking at the byte before it.
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.append(tables::cp932::Decode(bytes.constData() + start, stop - start));
    start = next;
  }
  return lines;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

const QStringList& IniFile::Lines() const {
  const QFileInfo info(path_);
  // Taken before the load, so a change made between the two shows as a new version at the next
  // call. A missing file has the empty version, which no existing file can have because of the
  // "/".
  const QString version = info.exists() ? QString::number(info.size()) + u'/' +
                                              QString::number(info.lastModified().toMSecsSinceEpoch())
                                        : QString();
  if (!lines_ || version != version_) {
    lines_ = LoadLines(path_);
    version_ = version;
  }
  return *lines_;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const QStringView wantSection = Trim(section);
  const QStringView wantKey = Trim(key);
  bool inSection = false;
  for (const QString& line : Lines()) {
    QStringView name, k, v;
    if (SectionOf(line, name)) {
      // Each header sets this anew, so a later section of the same name is searched too; the first
      // matching key in the file wins.
      inSection = SameName(name, wantSection);
    } else if (inSection && KeyOf(line, k, v) && SameName(k, wantKey)) {
      return v.toString();
    }
  }
  return def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QStringView wantSection = Trim(section);
  const QStringView wantKey = Trim(key);
  QStringList lines;
  try {
    lines = LoadLines(path_);
  } catch (const tables::AppError&) {
    // Not a file: the write puts one in its place, or fails as any write does (a folder).
  }

  qsizetype sectionAt = -1;    // header line of the section
  qsizetype lastContent = -1;  // last non-blank line of the section
  qsizetype keyAt = -1;
  QString keyText;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QStringView name, k, v;
    if (SectionOf(lines[i], name)) {
      if (sectionAt >= 0) break;  // the section ended
      // The header counts as content, so the first key of an empty section goes right below it.
      // With the header at 4, keys at 5 and 6 and a blank line at 7, a new key is inserted at 7,
      // before the blank.
      if (SameName(name, wantSection)) sectionAt = lastContent = i;
      continue;
    }
    if (sectionAt < 0) continue;
    if (!Trim(lines[i]).isEmpty()) lastContent = i;
    if (KeyOf(lines[i], k, v) && SameName(k, wantKey)) {
      keyAt = i;
      keyText = k.toString();
      break;
    }
  }

  // An existing key keeps the spelling it has in the file; the value is written as passed,
  // untrimmed.
  const QString entry = (keyAt >= 0 ? keyText : wantKey.toString()) + u'=' + value;
  if (keyAt >= 0) {
    lines[keyAt] = entry;  // rewritten in place
  } else if (sectionAt >= 0) {
    lines.insert(lastContent + 1, entry);
  } else {
    lines.append(u'[' + wantSection.toString() + u']');
    lines.append(entry);
  }

  QByteArray bytes;
  qsizetype size = 0;
  // Room for two bytes per UTF-16 unit, the longest a code page 932 character gets, and for the
  // line end.
  for (const QString& line : lines) size += line.size() * 2 + 2;
  bytes.reserve(size);
  for (const QString& line : lines) {
    tables::cp932::EncodeAppend(line, bytes);
    bytes.append("\r\n", 2);
  }
  try {
    tables::WriteFileAtomically(path_, bytes, tables::FileMode::Normal);
  } catch (const tables::AppError&) {
    throw tables::AppError(QStringLiteral("%1 に書き込めません").arg(tables::DisplayPath(path_)));
  }
  // Replacing "1" by "2" leaves the size equal, and the time may be too coarse to differ, so the
  // cache is dropped outright.
  lines_.reset();
}

}  // namespace store
