#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A fresh program folder for one test, removed afterwards.
class TempProgramFolder {
 public:
  TempProgramFolder();
  // The folder, ending with "/", as the program takes it.
  QString Path() const;
  QString PathOf(const QString& relative) const;
  void Write(const QString& relative, const QByteArray& bytes) const;
  QByteArray Read(const QString& relative) const;
  bool Exists(const QString& relative) const;
  // Removes a file (a link itself) when one stands there.
  void Remove(const QString& relative) const;
  // Unix permission bits of a file (for example 0600).
  int Mode(const QString& relative) const;

 private:
  QTemporaryDir dir_;
};

// Bytes of a text in code page 932.
QByteArray Sjis(const QString& text);
// A fixture file of tests/data.
QString DataPath(const QString& relative);
QByteArray ReadData(const QString& relative);

}  // namespace testing_support
