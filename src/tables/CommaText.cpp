#include "tables/CommaText.h"

namespace tables {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

// The line as far as its first U+0000: the line ends there, as it did for the null-terminated
// texts these dialects come from.
QStringView UpToNul(QStringView line) {
  const qsizetype nul = line.indexOf(QChar(u'\0'));
  return nul < 0 ? line : line.first(nul);
}

// Reads a quoted item starting at the opening quote at i; returns the position after the
// closing quote (or the end of the line when there is none). A pair of quotes inside stands
// for one quote.
qsizetype ReadQuoted(QStringView line, qsizetype i, QString& item) {
  const char16_t* s = line.utf16();
  const qsizetype n = line.size();
  ++i;
  qsizetype runStart = i;
  item = QString();
  bool copied = false;  // the item needed unescaping: built in item, not a plain slice
  while (i < n) {
    if (s[i] == kQuote) {
      if (i + 1 < n && s[i + 1] == kQuote) {
        if (!copied) {
          item.reserve(n - runStart);
          copied = true;
        }
        item.append(QStringView(s + runStart, i + 1 - runStart));  // keeps one quote
        i += 2;
        runStart = i;
        continue;
      }
      break;
    }
    ++i;
  }
  if (copied)
    item.append(QStringView(s + runStart, i - runStart));
  else
    item = QStringView(s + runStart, i - runStart).toString();
  return i < n ? i + 1 : n;
}

}  // namespace

void SplitCommaText(QStringView fullLine, QStringList& out) {
  out.clear();
  const QStringView line = UpToNul(fullLine);
  const char16_t* s = line.utf16();
  const qsizetype n = line.size();
  auto isBlank = [](char16_t c) { return c <= 32; };  // U+0000 no longer occurs
  qsizetype i = 0;
  while (i < n && isBlank(s[i])) ++i;
  while (i < n) {
    QString item;
    if (s[i] == kQuote) {
      i = ReadQuoted(line, i, item);
    } else {
      const qsizetype start = i;
      while (i < n && s[i] != kComma && !isBlank(s[i])) ++i;
      item = QStringView(s + start, i - start).toString();
    }
    out.append(std::move(item));
    while (i < n && isBlank(s[i])) ++i;
    if (i < n && s[i] == kComma) {
      if (i == n - 1) out.append(QString());
      ++i;
      while (i < n && isBlank(s[i])) ++i;
    }
  }
}

QStringList SplitCommaText(QStringView line) {
  QStringList out;
  SplitCommaText(line, out);
  return out;
}

namespace {

bool NeedsQuotes(QStringView item) {
  for (const QChar ch : item) {
    const char16_t c = ch.unicode();
    if (c == kQuote || c == kComma || (c >= 1 && c <= 32)) return true;
  }
  return false;
}

void AppendItem(QString& line, const QString& item) {
  if (!NeedsQuotes(item)) {
    line.append(item);
    return;
  }
  line.append(kQuote);
  for (const QChar ch : item) {
    if (ch == kQuote) line.append(kQuote);
    line.append(ch);
  }
  line.append(kQuote);
}

}  // namespace

QString QuoteCommaItem(const QString& item) {
  if (!NeedsQuotes(item)) return item;
  QString out;
  out.reserve(item.size() + 2);
  AppendItem(out, item);
  return out;
}

QString JoinCommaText(const QStringList& items) {
  if (items.size() == 1 && items.front().isEmpty()) return QStringLiteral("\"\"");
  qsizetype length = items.size();
  for (const QString& item : items) length += item.size() + 2;
  QString line;
  line.reserve(length);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i > 0) line.append(kComma);
    AppendItem(line, items[i]);
  }
  return line;
}

void SplitCsvFields(QStringView fullLine, QStringList& out, qsizetype maxFields) {
  out.clear();
  const QStringView line = UpToNul(fullLine);
  const char16_t* s = line.utf16();
  const qsizetype n = line.size();
  auto isControl = [](char16_t c) { return c < 32; };  // U+0000 no longer occurs
  qsizetype i = 0;
  while (i < n && isControl(s[i])) ++i;
  while (i < n) {
    if (maxFields >= 0 && out.size() >= maxFields) break;
    QString field;
    if (s[i] == kQuote) {
      i = ReadQuoted(line, i, field);
    } else {
      const qsizetype start = i;
      while (i < n && s[i] != kComma && !isControl(s[i])) ++i;
      field = QStringView(s + start, i - start).toString();
    }
    // An empty field fills its cell with a single space, as a row append stores it.
    if (field.isEmpty()) field = QStringLiteral(" ");
    out.append(std::move(field));
    while (i < n && isControl(s[i])) ++i;
    if (i < n && s[i] == kComma) {
      ++i;
      while (i < n && isControl(s[i])) ++i;
    }
  }
}

}  // namespace tables
