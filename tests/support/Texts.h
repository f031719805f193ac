#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <ostream>

// Failure messages show texts as text, not as arrays of code units.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(QStringView text, std::ostream* os) {
  *os << '"' << text.toString().toStdString() << '"';
}

// Texts of test cases, written as UTF-8 literals.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
inline QStringList L(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* item : items) out.append(U(item));
  return out;
}
