#pragma once

#include <QString>
#include <QStringList>

#include "Options.h"

namespace gen_month {

struct GenerateResult {
  QStringList files;  // paths written, m.csv first
  qint64 bytes = 0;   // bytes of all files
  qint64 claimsBytes = 0;
  int receipts = 0;   // receipts written, those of KI records alone included
};

// Writes m.csv, the claims files and, when asked, codes.txt into options.outDir (created
// when missing). Returns an error text, empty on success. The same options give the same bytes.
QString GenerateMonth(const Options& options, GenerateResult& result);

}  // namespace gen_month
