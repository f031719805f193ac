#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: a property that fails prints both sides and aborts, so that
// libFuzzer keeps the input as a crash.
namespace fuzz {

// Printable forms: non-ASCII and control characters as escapes.
QByteArray Show(const QString& text);
QByteArray Show(const QByteArray& bytes);
QByteArray Show(const QStringList& list);

[[noreturn]] void Fail(const char* what, const QByteArray& got, const QByteArray& expected);

void ExpectEqual(const char* what, const QString& got, const QString& expected);
void ExpectEqual(const char* what, const QByteArray& got, const QByteArray& expected);
void ExpectEqual(const char* what, const QStringList& got, const QStringList& expected);
void ExpectEqual(const char* what, qint64 got, qint64 expected);
void Expect(const char* what, bool condition);

// A path in a temporary folder made once per process (removed at exit).
QString TempPath(const QString& name);
// Writes the bytes to the path, replacing the file; aborts when it cannot.
void WriteFile(const QString& path, const char* data, size_t size);

// The bytes as UTF-16 code units, two bytes each (any unit, lone surrogates included).
QString Utf16Units(const uint8_t* data, size_t size);

}  // namespace fuzz
