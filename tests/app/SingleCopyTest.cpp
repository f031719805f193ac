// Two copies of the real program on the same files: the second says so and ends, the first goes
// on with its files untouched.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include "support/TempFolder.h"
#include "support/Wait.h"

namespace {

using testing_support::WaitUntil;

// The program file copied into a folder of its own (not installed): its files go beside it.
QString CopyProgram(const testing_support::TempProgramFolder& folder) {
  const QString program = folder.PathOf(QStringLiteral("tremoa"));
  EXPECT_TRUE(QFile::copy(QStringLiteral(TREMOA_PROGRAM), program));
  QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return program;
}

void Start(QProcess& process, const QString& program) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));
}

void End(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  ::kill(pid_t(process.processId()), SIGTERM);
  if (!process.waitForFinished(20000)) process.kill();
}

TEST(SingleCopy, ASecondCopyOnTheSameFilesSaysSoAndEnds) {
  testing_support::TempProgramFolder folder;
  const QString program = CopyProgram(folder);
  QProcess first;
  Start(first, program);
  // The first copy holds its files once its work folder, lock and memo are there.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return folder.Exists(QStringLiteral("作業用/tremoa.lock")) &&
               folder.Exists(QStringLiteral("メモ.rtf"));
      },
      20000));
  const QByteArray memo = "{\\rtf1 the first copy's memo\\par}";
  folder.Write(QStringLiteral("メモ.rtf"), memo);

  QProcess second;
  Start(second, program);
  QString said;
  EXPECT_TRUE(WaitUntil(
      [&] {
        said += QString::fromUtf8(second.readAllStandardError());
        return said.contains(QStringLiteral("トレモアは既に起動しています。"));
      },
      20000))
      << said.toStdString();
  // Its message waits for a click; asked to end, it ends at once.
  End(second);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(folder.Read(QStringLiteral("メモ.rtf")), memo);
  EXPECT_TRUE(folder.Exists(QStringLiteral("作業用/tremoa.lock")));

  End(first);
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_FALSE(folder.Exists(QStringLiteral("作業用/tremoa.lock")));
}

// The program runs as it was started: it does not start itself again with settings of its own
// in its environment, which the help viewer and the browser it opens would inherit.
TEST(SingleCopy, TheProgramRunsWithTheEnvironmentItWasGiven) {
  testing_support::TempProgramFolder folder;
  const QString program = CopyProgram(folder);
  QProcess process;
  Start(process, program);
  ASSERT_TRUE(WaitUntil([&] { return folder.Exists(QStringLiteral("作業用/tremoa.lock")); }, 20000));
  QFile environ(QStringLiteral("/proc/%1/environ").arg(process.processId()));
  ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
  QStringList running;
  for (const QByteArray& entry : environ.readAll().split('\0'))
    if (!entry.isEmpty()) running << QString::fromLocal8Bit(entry);
  QStringList given = process.processEnvironment().toStringList();
  running.sort();
  given.sort();
  EXPECT_EQ(running, given);
  EXPECT_FALSE(running.join(u'\n').contains(QStringLiteral("GLIBC_TUNABLES")));
  End(process);
}

}  // namespace
