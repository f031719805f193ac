// The sample month of samples/ is what the generator writes with the command that
// samples/README.md gives: the files can be made again, byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

TEST(SampleMonth, IsTheGeneratorsOutputForTheDocumentedCommand) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  QProcess generator;
  generator.start(QStringLiteral(TREMOA_GEN_MONTH),
                  {QStringLiteral("--out"), out.path(), QStringLiteral("--receipts"),
                   QStringLiteral("60"), QStringLiteral("--master-rows"), QStringLiteral("200"),
                   QStringLiteral("--seed"), QStringLiteral("52"), QStringLiteral("--codes-file")});
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

  for (const char* name :
       {"m.csv", "RECEIPTY1.CYO", "RECEIPTY2.CYO", "codes.txt", "c_sample.csv", "ck_sample.csv"}) {
    SCOPED_TRACE(name);
    const QByteArray committed = ReadAll(QStringLiteral(TREMOA_SAMPLES "/") + QLatin1String(name));
    ASSERT_FALSE(committed.isEmpty());
    EXPECT_TRUE(committed == ReadAll(out.filePath(QLatin1String(name))))
        << "samples/" << name << " differs from the generator's output";
  }
  // One pharmacy: the first file is 社保 (payer 1), the second 国保 (payer 2).
  EXPECT_TRUE(ReadAll(QStringLiteral(TREMOA_SAMPLES "/RECEIPTY1.CYO")).startsWith("YK,1,"));
  EXPECT_TRUE(ReadAll(QStringLiteral(TREMOA_SAMPLES "/RECEIPTY2.CYO")).startsWith("YK,2,"));
}

}  // namespace
