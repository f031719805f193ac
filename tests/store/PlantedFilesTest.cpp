// Links and FIFOs planted among the program's files: nothing is written or read through a link
// out of its folder, a link or a FIFO where a work file should be is refused naming it, and no
// FIFO stops the program. As root and as an ordinary user.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "claims/ClaimsRead.h"
#include "platform/Files.h"
#include "store/IniFile.h"
#include "store/Paths.h"
#include "support/TempFolder.h"
#include "tables/AppError.h"
#include "tables/StringTable.h"
#include "tables/TextFile.h"

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#if !defined(Q_OS_WIN)

// The permission bits of what stands at a path, the link itself for a link.
int ModeOf(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Runs the checks in folder (a program folder) and returns what failed, one line each: the
// checks run in a child process too, under another user, where no gtest assertion may stand.
QStringList CheckPlantedFiles(const QString& folder) {
  QStringList failed;
  auto check = [&failed](bool ok, const char* what) {
    if (!ok) failed << QString::fromUtf8(what);
  };
  // A file outside the program's folders, which a link points to.
  const QString outside = folder + QStringLiteral("outside/patients.txt");
  QDir().mkpath(folder + QStringLiteral("outside"));
  Write(outside, "outside");
  ::chmod(QFile::encodeName(outside).constData(), 0644);
  auto outsideWhole = [&] { return Read(outside) == "outside" && ModeOf(outside) == 0644; };
  auto plantLink = [&](const QString& path) {
    QFile::remove(path);
    return QFile::link(outside, path);
  };
  auto refusedNaming = [](const tables::AppError& error, const QString& path) {
    return error.Message().contains(tables::DisplayPath(path)) &&
           error.Message().contains(QStringLiteral("通常のファイルではない"));
  };

  store::EnsureWorkFolder(folder);
  const QString extract = store::ExtractFilePath(folder);
  const claims::LoadingFiles loading = {extract, store::FilesReadPath(folder),
                                        store::ReadingMarkPath(folder)};
  const QString claimsFile = folder + QStringLiteral("RECEIPTY.CYO");
  Write(claimsFile, "YK,1,13,1,1234567,\x83\x6c\x83\x8a\x83\x82,50610\r\nGO,0\r\n");

  // The extract file a link: the reading is refused and the outside file untouched.
  check(plantLink(extract), "link planted");
  try {
    claims::ReadState state;
    claims::FileRead read;
    claims::ReadClaimsFile(claimsFile, loading, state, read);
    failed << QStringLiteral("a linked extract file was read into");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, extract), "the extract file is named as no file");
  }
  check(outsideWhole(), "the outside file is untouched by reading");
  QFile::remove(extract);

  // The list of files read a link: refused.
  check(plantLink(loading.list), "link planted");
  try {
    claims::ReadFilesRead(loading.list);
    failed << QStringLiteral("a linked list of files read was read");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, loading.list), "the list is named as no file");
  }
  QFile::remove(loading.list);

  // RECEIPTY.dat a link: a save replaces the folder entry, never what it points to.
  const QString receipts = store::ReceiptFilePath(folder);
  check(plantLink(receipts), "link planted");
  tables::StringTable table;
  table.Reset(0, 0, 2, 2);
  table.SetRow(1, {QStringLiteral("1"), QStringLiteral("患者")});
  try {
    tables::SaveTable(table, 0, true, receipts, tables::FileMode::Private);
  } catch (const tables::AppError&) {
    failed << QStringLiteral("a save over a link failed");
  }
  check(platform::IsRegularFile(receipts) && ModeOf(receipts) == 0600,
        "the saved file stands in the link's place, private");
  check(outsideWhole(), "the outside file is untouched by a save");

  // System.ini a link: a read is refused, a write replaces the entry.
  const QString ini = store::IniFilePath(folder);
  check(plantLink(ini), "link planted");
  try {
    store::IniFile(ini).ReadString(QStringLiteral("DATA"), QStringLiteral("薬局"), {});
    failed << QStringLiteral("a linked System.ini was read");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, ini), "System.ini is named as no file");
  }
  try {
    store::IniFile(ini).WriteString(QStringLiteral("DATA"), QStringLiteral("薬局"), QStringLiteral("x"));
  } catch (const tables::AppError&) {
    failed << QStringLiteral("a write over a linked System.ini failed");
  }
  check(platform::IsRegularFile(ini), "System.ini is a file of its own");
  check(outsideWhole(), "the outside file is untouched by the ini store");

  // The memo a link: making the patient files private leaves the outside file's mode alone.
  const QString memo = store::MemoFilePath(folder);
  check(plantLink(memo), "link planted");
  store::ProtectPatientFiles(folder);
  check(outsideWhole(), "the outside file keeps its mode");
  try {
    tables::CreateEmptyFile(memo, tables::FileMode::Private);
    failed << QStringLiteral("a linked memo counted as a file");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, memo), "the memo is named as no file");
  }
  try {
    QFile file;
    tables::OpenProgramFile(file, memo);
    failed << QStringLiteral("a linked memo was opened");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, memo), "the memo is named as no file when read");
  }
  QFile::remove(memo);

  // The work folder a link to a folder outside: refused, the outside folder's mode unchanged.
  const QString other = folder + QStringLiteral("other/");
  QTemporaryDir scratch(folder + QStringLiteral("sub-XXXXXX"));
  const QString subProgram = scratch.path() + u'/';
  QDir().mkpath(other);
  ::chmod(QFile::encodeName(other).constData(), 0755);
  check(QFile::link(other.chopped(1), subProgram + QStringLiteral("作業用")), "folder link planted");
  try {
    store::EnsureWorkFolder(subProgram);
    failed << QStringLiteral("a linked work folder was taken");
  } catch (const tables::AppError&) {
  }
  check(ModeOf(other.chopped(1)) == 0755, "the outside folder keeps its mode");

  // FIFOs: as the claims file the user chose, and as a work file. Neither open blocks.
  const QString fifo = folder + QStringLiteral("fifo.CYO");
  check(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0, "FIFO made");
  try {
    claims::HoldsClaimsRecords(fifo);
    failed << QStringLiteral("a FIFO was read as a claims file");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, fifo), "the FIFO is named as no file");
  }
  const QString master = store::MasterFilePath(folder);
  check(::mkfifo(QFile::encodeName(master).constData(), 0600) == 0, "FIFO made");
  try {
    tables::StringTable loaded;
    tables::LoadTable(loaded, master);
    failed << QStringLiteral("a FIFO was loaded as mcsv.txt");
  } catch (const tables::AppError& error) {
    check(refusedNaming(error, master), "mcsv.txt is named as no file");
  }
  try {
    tables::TextAppender appender(master);
    failed << QStringLiteral("a FIFO was appended to");
  } catch (const tables::AppError&) {
  }

  // A claims file the user reaches through a link is read: the link is the user's own.
  const QString chosen = folder + QStringLiteral("chosen.CYO");
  check(QFile::link(claimsFile, chosen), "link to the claims file made");
  try {
    check(claims::HoldsClaimsRecords(chosen), "a linked claims file holds its records");
  } catch (const tables::AppError&) {
    failed << QStringLiteral("a claims file chosen through a link was refused");
  }
  return failed;
}

TEST(PlantedFiles, AreNeverFollowedAndNeverBlock) {
  testing_support::TempProgramFolder folder;
  const QStringList failed = CheckPlantedFiles(folder.Path());
  EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
}

// The same under an ordinary user, whose run a link planted by another could otherwise turn
// against a file of the user's own.
TEST(PlantedFiles, AreNeverFollowedAndNeverBlockForAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "the run above is already an ordinary user's";
  const uid_t nobody = 65534;
  QTemporaryDir base(QStringLiteral("/tmp/planted-XXXXXX"));
  ASSERT_TRUE(base.isValid());
  const QByteArray path = QFile::encodeName(base.path());
  ASSERT_EQ(::chown(path.constData(), nobody, nobody), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) _exit(2);
    const QByteArray report =
        CheckPlantedFiles(base.path() + QStringLiteral("/")).join(u'\n').toUtf8();
    if (::write(pipeFds[1], report.constData(), size_t(report.size())) < 0) _exit(3);
    _exit(0);
  }
  ::close(pipeFds[1]);
  QByteArray report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

#else
TEST(PlantedFiles, AreNeverFollowedAndNeverBlock) { GTEST_SKIP() << "links and FIFOs of Linux"; }
#endif

}  // namespace
