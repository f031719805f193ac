#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system's converters of Windows code pages: ICU (through Qt) on Linux, Win32 on Windows.
// Both follow Windows' own mapping.
namespace platform {

// Decodes bytes of a Windows code page (932, 1252, ...). A byte or pair the code page does not
// map becomes U+FFFD. False, out untouched, when the system has no converter for the code page.
bool DecodeCodePage(int codePage, QByteArrayView bytes, QString& out);

// The bytes of one character in a Windows code page: empty when the code page has none for it
// (no best fit: a character is written only as itself).
QByteArray EncodeCodePage(int codePage, char16_t character);

}  // namespace platform
