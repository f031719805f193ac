/*
 * Turns values into escaped ASCII, compares a result with the expected one and puts input bytes
 * into files. A comparison that holds does nothing; otherwise both sides reach Fail as printable
 * bytes and the process ends there. The file helpers end in Fail too when the disk refuses them.
 */
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

QByteArray Show(const QString& text) {
  QByteArray out = "\"";
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c >= 0x20 && c < 0x7F && c != u'\\')
      out.append(char(c));
    else
      out.append("\\u" + QByteArray::number(uint(c), 16).rightJustified(4, '0'));
  }
  return out + "\"";
}

QByteArray Show(const QByteArray& bytes) {
  QByteArray out = "b\"";
  for (const char b : bytes) {
    // Where char is signed, 0x82 would otherwise widen to ffffff82.
    const auto c = static_cast<unsigned char>(b);
    if (c >= 0x20 && c < 0x7F && c != '\\')
      out.append(b);
    else
      out.append("\\x" + QByteArray::number(uint(c), 16).rightJustified(2, '0'));
  }
  return out + "\"";
}

QByteArray Show(const QStringList& list) {
  // The count tells an empty list, [0]{}, from one empty string, [1]{""}.
  QByteArray out = "[" + QByteArray::number(list.size()) + "]{";
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(Show(list[i]));
  }
  return out + "}";
}

void Fail(const char* what, const QByteArray& got, const QByteArray& expected) {
  std::fprintf(stderr, "\n*** %s\n    got:      %s\n    expected: %s\n", what, got.constData(),
               expected.constData());
  std::fflush(stderr);
  std::abort();
}

void ExpectEqual(const char* what, const QString& got, const QString& expected) {
  if (got != expected) Fail(what, Show(got), Show(expected));
}

void ExpectEqual(const char* what, const QByteArray& got, const QByteArray& expected) {
  if (got != expected) Fail(what, Show(got), Show(expected));
}

void ExpectEqual(const char* what, const QStringList& got, const QStringList& expected) {
  if (got != expected) Fail(what, Show(got), Show(expected));
}

void ExpectEqual(const char* what, qint64 got, qint64 expected) {
  if (got != expected) Fail(what, QByteArray::number(got), QByteArray::number(expected));
}

void Expect(const char* what, bool condition) {
  if (!condition) Fail(what, "false", "true");
}

QString TempPath(const QString& name) {
  // Made on the first call and then shared, so the same name gives the same path for every input.
  // Abort skips the destructor, which leaves the folder behind after a failure.
  static const std::unique_ptr<QTemporaryDir> dir = [] {
    auto made = std::make_unique<QTemporaryDir>();
    if (!made->isValid()) Fail("temporary folder", "none", "a folder");
    return made;
  }();
  return dir->filePath(name);
}

void WriteFile(const QString& path, const char* data, size_t size) {
  QFile file(path);
  // A short write counts as a failure.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(data, qint64(size)) != qint64(size))
    Fail("writing the input file", path.toUtf8(), "written");
}

QString Utf16Units(const uint8_t* data, size_t size) {
  QString out;
  out.reserve(qsizetype(size / 2));
  // Low byte first: 42 30 gives U+3042. An odd last byte is dropped.
  for (size_t i = 0; i + 1 < size; i += 2) out.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
  return out;
}

}  // namespace fuzz
