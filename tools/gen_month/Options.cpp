/*
 * Turns the command line into an Options value and checks it, reporting through a returned string
 * that is empty on success. ParseArguments fills the caller's struct argument by argument, then
 * hands it to CheckOptions, which tests required values and rules that a single number range
 * cannot express. CheckOptions reads only the struct, so it can also check options filled in by
 * other means. The first problem ends the work, leaving in the struct whatever was already stored.
 */
#include "Options.h"

#include "Catalogue.h"
#include "tables/Cp932.h"

namespace gen_month {

namespace {

// The value is overwritten even on failure: text that is no number leaves 0, and an out-of-range
// number stays in it. Use it only after a true result. Both bounds are inclusive.
bool ReadInt(const QString& text, qint64 low, qint64 high, qint64& value) {
  bool ok = false;
  value = text.toLongLong(&ok);
  return ok && value >= low && value <= high;
}

}  // namespace

QString UsageText() {
  return QStringLiteral(
      "usage: gen_month --out DIR --receipts N [--files K] [--seed S] [--pharmacy NAME]\n"
      "                 [--month GYYMM] [--master-rows M] [--codes-file] [--older-layout]\n"
      "Writes a synthetic month into DIR: m.csv (the dispensing-act master) and K claims\n"
      "files RECEIPTY1.CYO ... (RECEIPTY.CYO when K = 1) holding N receipts in all, and\n"
      "at the end of the last file one receipt of KI records alone per 10 000 (at least one).\n"
      "  --files K        claims files, 1 to 99 (default 2)\n"
      "  --seed S         random seed, 0 to 4294967295 (default 1)\n"
      "  --pharmacy NAME  pharmacy name of the YK records\n"
      "  --month GYYMM    billing month, era-coded (default 50610)\n"
      "  --master-rows M  rows of m.csv (default 400)\n"
      "  --codes-file     also write codes.txt: the checked additions, code/keyword\n"
      "  --older-layout   claims records of the layout before 令和4 (CZ 48 fields, KI 88)\n");
}

// A repeated option overwrites the earlier one. Help comes back through the same string as errors,
// so a non-empty result does not always mean a mistake.
QString ParseArguments(const QStringList& arguments, Options& options) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& name = arguments[i];
    if (name == u"--help" || name == u"-h") return UsageText();
    if (name == u"--codes-file") {
      options.codesFile = true;
      continue;
    }
    if (name == u"--older-layout") {
      options.olderLayout = true;
      continue;
    }
    // This runs before the name is looked up, so an unknown option in last place is reported as
    // missing its value.
    if (i + 1 >= arguments.size()) return QStringLiteral("missing value after ") + name;
    // The next argument is taken whatever it looks like: "--out --seed" sets the directory to
    // "--seed".
    const QString& value = arguments[++i];
    qint64 number = 0;
    if (name == u"--out") {
      options.outDir = value;
    } else if (name == u"--receipts") {
      if (!ReadInt(value, 0, 10'000'000, number))
        return QStringLiteral("--receipts: a whole number from 0 to 10000000");
      options.receipts = static_cast<int>(number);
    } else if (name == u"--files") {
      if (!ReadInt(value, 1, 99, number)) return QStringLiteral("--files: 1 to 99");
      options.files = static_cast<int>(number);
    } else if (name == u"--seed") {
      if (!ReadInt(value, 0, 0xFFFFFFFFLL, number))
        return QStringLiteral("--seed: a whole number from 0 to 4294967295");
      options.seed = static_cast<quint32>(number);
    } else if (name == u"--pharmacy") {
      options.pharmacy = value;
    } else if (name == u"--month") {
      options.month = value;
    } else if (name == u"--master-rows") {
      // This range only keeps the number within an int; CheckOptions applies the real limits.
      if (!ReadInt(value, 0, 1'000'000, number))
        return QStringLiteral("--master-rows: a whole number");
      options.masterRows = static_cast<int>(number);
    } else {
      return QStringLiteral("unknown option ") + name;
    }
  }
  return CheckOptions(options);
}

QString CheckOptions(const Options& options) {
  if (options.outDir.isEmpty()) return QStringLiteral("--out is required");
  // ReadInt rejects negative counts, so a negative one here was not set by --receipts. Zero is
  // accepted.
  if (options.receipts < 0) return QStringLiteral("--receipts is required");
  if (options.files < 1 || options.files > 99) return QStringLiteral("--files: 1 to 99");
  if (options.masterRows < MinimumMasterRows() || options.masterRows > MaximumMasterRows())
    return QStringLiteral("--master-rows: %1 to %2")
        .arg(MinimumMasterRows())
        .arg(MaximumMasterRows());
  // Era-coded GYYMM: era 1 明治 to 5 令和, year 01-99, month 01-12.
  const QString& m = options.month;
  // The length and digit test must come first, since the indexing and slicing below rely on five
  // characters. 50610 splits into era 5, year 06, month 10.
  bool digits = m.size() == 5;
  for (QChar c : m) digits = digits && c >= u'0' && c <= u'9';
  if (!digits || m[0] < u'1' || m[0] > u'5' || m.mid(1, 2).toInt() < 1 || m.mid(3, 2).toInt() < 1 ||
      m.mid(3, 2).toInt() > 12)
    return QStringLiteral("--month: era-coded GYYMM such as 50610 (令和6年10月)");
  // The name is one claims field: a comma or a half-width space would split it.
  if (options.pharmacy.isEmpty()) return QStringLiteral("--pharmacy: a name is required");
  // The 0x20 bound also rejects tabs and line breaks, while a full-width space (U+3000) gets past
  // it.
  for (QChar c : options.pharmacy) {
    if (c == u',' || c == u'"' || c.unicode() <= 0x20)
      return QStringLiteral("--pharmacy: no comma, double quote or half-width space");
    if (!tables::cp932::CanEncode(c.unicode()))
      return QStringLiteral("--pharmacy: a character outside code page 932");
  }
  return {};
}

// The index counts from 0 and is ignored when count is 1. Numbers are not zero-padded: index 9 of
// 12 gives RECEIPTY10.CYO, which sorts by name before RECEIPTY2.CYO.
QString ClaimsFileName(int index, int count) {
  if (count == 1) return QStringLiteral("RECEIPTY.CYO");
  return QStringLiteral("RECEIPTY%1.CYO").arg(index + 1);
}

}  // namespace gen_month
