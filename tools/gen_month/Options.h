#pragma once

#include <QString>
#include <QStringList>

namespace gen_month {

// What one run of the generator writes.
struct Options {
  QString outDir;
  int receipts = -1;  // required
  int files = 2;
  quint32 seed = 1;
  QString pharmacy = QStringLiteral("さくら調剤薬局");
  QString month = QStringLiteral("50610");  // billing month, era-coded GYYMM
  int masterRows = 400;
  bool codesFile = false;
  // The record layout before 令和4: CZ of 48 fields, KI of 88. Today's layout otherwise.
  bool olderLayout = false;
};

// Reads the command line (without the program name) into options. Returns an error text,
// empty when the line was understood; "--help" gives the usage text as its error.
QString ParseArguments(const QStringList& arguments, Options& options);

// Returns an error text for options that cannot be generated, empty when they can.
QString CheckOptions(const Options& options);

QString UsageText();

// Name of claims file index (from 0) when count files are written.
QString ClaimsFileName(int index, int count);

}  // namespace gen_month
