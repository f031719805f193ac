/*
 * Runs the generator from the command line: parses the arguments into options, generates the month
 * and prints each file with its size, then the totals. The exit code is 0 for success or help, 1
 * when generation fails and 2 when the command line is not understood.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "Generator.h"
#include "Options.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  // The first argument is the program name, which ParseArguments does not expect.
  arguments.removeFirst();
  gen_month::Options options;
  const QString problem = gen_month::ParseArguments(arguments, options);
  if (!problem.isEmpty()) {
    const bool help =
        arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
    std::fprintf(help ? stdout : stderr, "%s\n", problem.toUtf8().constData());
    // For help the problem text already is the usage, so it is added only after a real error.
    if (!help) std::fprintf(stderr, "%s", gen_month::UsageText().toUtf8().constData());
    return help ? 0 : 2;
  }
  QElapsedTimer timer;
  timer.start();
  gen_month::GenerateResult result;
  const QString error = gen_month::GenerateMonth(options, result);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "gen_month: %s\n", error.toUtf8().constData());
    return 1;
  }
  for (const QString& path : result.files)
    std::printf("%12lld  %s\n", static_cast<long long>(QFileInfo(path).size()),
                path.toUtf8().constData());
  std::printf("%d receipts, %lld bytes of claims, %lld ms\n", result.receipts,
              static_cast<long long>(result.claimsBytes), static_cast<long long>(timer.elapsed()));
  return 0;
}
