#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace testing_support {

// A claims record of the given type with the given fields (by position, field 0 being the
// type) and at least `fields` fields in all, in code page 932.
QByteArray Record(const char* type, const std::map<int, QString>& values, int fields);

// The claims file of the lines: a GO record added at the end when the lines are claims
// records (the first line is one) and the last is not GO already.
QByteArray EndedWithGo(const QByteArray& lines);

// The claims lines of the worked example receipt (one pharmacy, billing month 50610):
// YK, RE, three CZ, two TK, two KI, GO.
QByteArray WorkedExampleClaims(const QString& pharmacy = QStringLiteral("ネリモ薬局"),
                               const QString& month = QStringLiteral("50610"),
                               const QString& payer = QStringLiteral("1"));

}  // namespace testing_support
