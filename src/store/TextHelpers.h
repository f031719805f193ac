#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>

namespace store {

// Removes every U+0020; every other character stays, U+3000 included.
QString RemoveSpaces(QStringView text);
// The blank test: nothing but U+0020 spaces (or nothing at all).
bool IsBlank(QStringView text);

// Era-coded birth date -> letter form. Seven digits (era digit, year, month, day): 3450123 ->
// S45.01.23; era digits 1..5 are M, T, S, H, R, any other digit has no letter. An 8-digit
// Western date YYYYMMDD is shown in the letter form of its era (19491010 -> S24.10.10).
// Throws ConversionError when the text is empty or does not begin with a digit.
QString FormatBirthDate(QStringView date);
// The same into a buffer of the caller, no allocation (the form for long lists): the view
// returned lies in buffer. No shown form is longer than the buffer.
using BirthDateBuffer = std::array<char16_t, 12>;
QStringView FormatBirthDate(QStringView date, BirthDateBuffer& buffer);
// FormatBirthDate gives the date a letter form: it begins with a digit.
bool HasLetterForm(QStringView date);

// The clock of the program; tests replace it.
QDateTime Now();
void SetClock(std::function<QDateTime()> clock);   // an empty function restores the system clock

// "yyyy/MM/dd_hh:mm:ss" of Now().
QString TimeStamp();
// "yyyyMMdd_hhmmss" of Now(): the time stamp without separators, for file names.
QString FileStamp();

// Parses a whole decimal number (optional sign, digits only). Throws ConversionError.
int ToInt(QStringView text);

// The value of a text of one to nine ASCII digits; -1 for an empty or longer text, or one with
// any other character.
int DigitsValue(QStringView digits);

}  // namespace store
