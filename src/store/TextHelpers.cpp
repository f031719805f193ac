#include "store/TextHelpers.h"

#include <limits>

#include "tables/AppError.h"

namespace store {

QString RemoveSpaces(QStringView text) {
  if (!text.contains(u' ')) return text.toString();
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (c != u' ') out.append(c);
  return out;
}

bool IsBlank(QStringView text) {
  for (const QChar c : text)
    if (c != u' ') return false;
  return true;
}

int DigitsValue(QStringView digits) {
  if (digits.isEmpty() || digits.size() > 9) return -1;
  int value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

namespace {

struct Era {
  int firstDay;   // yyyymmdd of the era's first day
  int firstYear;  // the Western year of its year 1
  char16_t letter;
};

// Newest first.
constexpr Era kEras[] = {
    {20190501, 2019, u'R'},  // 令和
    {19890108, 1989, u'H'},  // 平成
    {19261225, 1926, u'S'},  // 昭和
    {19120730, 1912, u'T'},  // 大正
    {18680101, 1868, u'M'},  // 明治
};

}  // namespace

bool HasLetterForm(QStringView date) {
  return !date.isEmpty() && date.front() >= u'0' && date.front() <= u'9';
}

QStringView FormatBirthDate(QStringView date, BirthDateBuffer& buffer) {
  if (!HasLetterForm(date))
    throw tables::ConversionError(date.isEmpty() ? QString() : QString(date.front()));
  const QChar first = date.front();
  char16_t* out = buffer.data();
  auto append = [&out](QStringView piece) {
    for (const QChar c : piece) *out++ = c.unicode();
  };

  // A Western date YYYYMMDD is shown in the letter form of its era: a year of two digits at
  // least, four at most (the date has eight digits).
  if (const int day = date.size() == 8 ? DigitsValue(date) : -1; day >= 0) {
    for (const Era& era : kEras) {
      if (day < era.firstDay) continue;
      const int year = day / 10000 - era.firstYear + 1;
      *out++ = era.letter;
      if (year >= 1000) *out++ = char16_t(u'0' + year / 1000);
      if (year >= 100) *out++ = char16_t(u'0' + year / 100 % 10);
      *out++ = char16_t(u'0' + year / 10 % 10);
      *out++ = char16_t(u'0' + year % 10);
      *out++ = u'.';
      append(date.sliced(4, 2));
      *out++ = u'.';
      append(date.sliced(6, 2));
      return QStringView(buffer.data(), out);
    }
  }

  // Era digit, then year, month and day of two digits each. Pieces beyond the end of a shorter
  // text are empty or shorter; the day is always the last two characters.
  static constexpr char16_t kLetters[] = {0, u'M', u'T', u'S', u'H', u'R', 0, 0, 0, 0};
  if (const char16_t letter = kLetters[first.unicode() - u'0']) *out++ = letter;
  append(date.mid(1, 2));
  *out++ = u'.';
  append(date.mid(3, 2));
  *out++ = u'.';
  append(date.size() >= 2 ? date.last(2) : date);
  return QStringView(buffer.data(), out);
}

QString FormatBirthDate(QStringView date) {
  BirthDateBuffer buffer;
  return FormatBirthDate(date, buffer).toString();
}

namespace {
std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}
}  // namespace

QDateTime Now() {
  const auto& clock = Clock();
  return clock ? clock() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

QString TimeStamp() { return Now().toString(QStringLiteral("yyyy/MM/dd_HH:mm:ss")); }

QString FileStamp() { return Now().toString(QStringLiteral("yyyyMMdd_HHmmss")); }

int ToInt(QStringView text) {
  // Spaces around the number are allowed; anything else that is not a digit is an error.
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  bool negative = false;
  if (b < e && (text[b] == u'+' || text[b] == u'-')) {
    negative = text[b] == u'-';
    ++b;
  }
  if (b == e) throw tables::ConversionError(text.toString());
  qint64 value = 0;
  for (qsizetype i = b; i < e; ++i) {
    const QChar c = text[i];
    if (c < u'0' || c > u'9') throw tables::ConversionError(text.toString());
    value = value * 10 + (c.unicode() - u'0');
    if (value > qint64(std::numeric_limits<int>::max()) + 1)
      throw tables::ConversionError(text.toString());
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) throw tables::ConversionError(text.toString());
  return int(value);
}

}  // namespace store
