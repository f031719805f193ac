/*
 * Checks where the program keeps its files and how it prepares those places: the paths, the folder
 * for its data, access rights and the lock that admits one copy at a time. The tests build small
 * folder trees in a temporary folder and look at the resulting modes and entries. The work folder
 * has to exist before a lock can be taken in it. Folders that cannot be made are reported as
 * AppError, while a lock that cannot be made is not treated as an error.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <memory>
#include <vector>

#include "store/Paths.h"
#include "support/TempFolder.h"
#include "support/Texts.h"
#include "tables/AppError.h"

using namespace store;
using testing_support::TempProgramFolder;

TEST(Paths, FilesOfTheProgramFolder) {
  const QString folder = U("/opt/トレモア/");
  EXPECT_EQ(WorkFolder(folder), U("/opt/トレモア/作業用/"));
  EXPECT_EQ(MasterFilePath(folder), U("/opt/トレモア/作業用/mcsv.txt"));
  EXPECT_EQ(ExtractFilePath(folder), U("/opt/トレモア/作業用/RECEIPTY_read.dat"));
  EXPECT_EQ(ReceiptFilePath(folder), U("/opt/トレモア/作業用/RECEIPTY.dat"));
  EXPECT_EQ(IniFilePath(folder), U("/opt/トレモア/作業用/System.ini"));
  EXPECT_EQ(MemoFilePath(folder), U("/opt/トレモア/メモ.rtf"));
  EXPECT_EQ(HelpFilePath(folder), U("/opt/トレモア/Tremoa_Help.pdf"));
  EXPECT_EQ(WithTrailingSeparator(U("/opt/x")), U("/opt/x/"));
  EXPECT_EQ(WithTrailingSeparator(U("/opt/x/")), U("/opt/x/"));
  // The location of the test program is not fixed, so only the separator that the other functions
  // build on is checked.
  EXPECT_TRUE(ProgramFolderOfExecutable().endsWith(u'/'));
}

TEST(Paths, WorkFolderIsCreatedPrivateAndAnExistingOneNarrowed) {
  TempProgramFolder folder;
  EnsureWorkFolder(folder.Path());
  EXPECT_EQ(folder.Mode(U("作業用")), 0700);
  // Qt's permission flags use one hex digit each for owner, user, group and others, so 0x7755 is
  // mode 0755.
  QFile::setPermissions(folder.PathOf(U("作業用")), QFileDevice::Permissions(0x7755));
  // Makes sure that the wide mode was really set; otherwise the narrowing below would prove
  // nothing.
  ASSERT_EQ(folder.Mode(U("作業用")), 0755);
  folder.Write(U("作業用/mcsv.txt"), "kept");
  EnsureWorkFolder(folder.Path());
  EXPECT_EQ(folder.Mode(U("作業用")), 0700);
  EXPECT_EQ(folder.Read(U("作業用/mcsv.txt")), QByteArray("kept"));
}

TEST(Paths, WorkFolderThatCannotBeCreated) {
  TempProgramFolder folder;
  folder.Write(U("file"), "x");
  // Only the work folder itself is made, never its parent, so a missing program folder is an
  // error. In the second case the parent is a plain file.
  const QString programFolders[] = {folder.PathOf(U("missing/")),  // one level only
                                    folder.PathOf(U("file/"))};
  for (const QString& programFolder : programFolders) {
    try {
      EnsureWorkFolder(programFolder);
      ADD_FAILURE() << "no error for " << programFolder.toStdString();
    } catch (const tables::AppError& e) {
      EXPECT_EQ(e.Message(), U("ファイル %1 を作成できません。").arg(programFolder + U("作業用/")));
    }
  }
  // A plain file with the folder's name must not pass for an existing work folder.
  folder.Write(U("作業用"), "a file in the way");
  EXPECT_THROW(EnsureWorkFolder(folder.Path()), tables::AppError);
}

TEST(Paths, PatientFilesAreMadePrivateWhereTheyExist) {
  TempProgramFolder folder;
  EnsureWorkFolder(folder.Path());
  const QString files[] = {U("メモ.rtf"), U("作業用/RECEIPTY_read.dat"), U("作業用/RECEIPTY.dat"),
                           U("作業用/mcsv.txt")};
  for (const QString& file : files) {
    folder.Write(file, "x");
    // 0x6644 is mode 0644, readable by everyone.
    QFile::setPermissions(folder.PathOf(file), QFileDevice::Permissions(0x6644));
  }
  ProtectPatientFiles(folder.Path());
  EXPECT_EQ(folder.Mode(files[0]), 0600);
  EXPECT_EQ(folder.Mode(files[1]), 0600);
  EXPECT_EQ(folder.Mode(files[2]), 0600);
  EXPECT_EQ(folder.Mode(files[3]), 0644);  // the master holds no patient data
  EXPECT_EQ(folder.Read(files[1]), QByteArray("x"));
  // Missing files stay missing.
  QFile::remove(folder.PathOf(files[2]));
  // The second run must pass over the removed file and not create it.
  ProtectPatientFiles(folder.Path());
  EXPECT_FALSE(folder.Exists(files[2]));
}

namespace {

// Every file and folder under a folder.
QStringList Entries(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << it.next();
  // The order of a directory listing is not fixed, so the list is sorted to make two of them
  // comparable.
  entries.sort();
  return entries;
}

// Where the program keeps its files, by the layout around the program file.
struct Layout {
  const char* what;
  std::vector<const char*> folders;  // made in a scratch folder
  std::vector<const char*> files;
  const char* program;  // the program folder
  bool inDataFolder;    // else beside the program
  const char* help;     // the user guide
};

}  // namespace

// The layouts differ in one condition at a time. The data folder is used only if the program is in
// a bin folder, share/tremoa next to it is a folder, and no work folder lies beside the program.
// The guide follows share/tremoa alone, so an install with a work folder in usr/bin keeps its
// files there but still takes the guide from usr/share/tremoa.
TEST(Paths, FilesStayBesideTheProgramUnlessItIsInstalled) {
  // Every folder here can be written, as root can write /usr/bin: the location alone decides.
  const Layout layouts[] = {
      {"the package's layout",
       {"usr/bin", "usr/share/tremoa"},
       {},
       "usr/bin/",
       true,
       "usr/share/tremoa/Tremoa_Help.pdf"},
      {"an install whose program folder holds a work folder",
       {"usr/bin/作業用", "usr/share/tremoa"},
       {},
       "usr/bin/",
       false,
       "usr/share/tremoa/Tremoa_Help.pdf"},
      {"the build folder",
       {"build/CMakeFiles"},
       {"build/CMakeCache.txt"},
       "build/",
       false,
       "build/Tremoa_Help.pdf"},
      {"an older install that kept its files beside the program",
       {"home/.local/tremoa/作業用", "home/.local/share/tremoa"},
       {},
       "home/.local/tremoa/",
       false,
       "home/.local/tremoa/Tremoa_Help.pdf"},
      {"a copy in a bin folder of a prefix without トレモア's shared files",
       {"home/bin", "home/share/other"},
       {},
       "home/bin/",
       false,
       "home/bin/Tremoa_Help.pdf"},
      {"a bin folder whose share/tremoa is a file",
       {"opt/bin"},
       {"opt/share/tremoa"},
       "opt/bin/",
       false,
       "opt/bin/Tremoa_Help.pdf"},
      {"a portable copy",
       {"USB/トレモア"},
       {},
       "USB/トレモア/",
       false,
       "USB/トレモア/Tremoa_Help.pdf"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    TempProgramFolder root;
    for (const char* folder : layout.folders) QDir().mkpath(root.PathOf(U(folder)));
    for (const char* file : layout.files) root.Write(U(file), "x");
    // Taken before the first question, to compare with the tree after the answers.
    const QStringList before = Entries(root.Path());
    const QString data = root.PathOf(U("home/.local/share/トレモア/"));
    // The chopped form tests that a path without its last separator gives the same answer, and
    // that the folder returned still ends in one.
    const QString program = root.PathOf(U(layout.program));
    // With or without the trailing separator.
    for (const QString& given : {program, program.chopped(1)}) {
      EXPECT_EQ(FilesFolder(given, data), layout.inDataFolder ? data : program);
      EXPECT_EQ(HelpFilePath(given), root.PathOf(U(layout.help)));
    }
    // Deciding creates nothing.
    EXPECT_EQ(Entries(root.Path()), before);
  }
}

TEST(Paths, FilesFolderIsCreatedWithItsParentsForTheOwnerOnly) {
  TempProgramFolder root;
  // The mode of the folder that already existed, to show later that only newly made levels become
  // private.
  const int rootMode = root.Mode(U(""));
  const QString data = root.PathOf(U("home/.local/share/トレモア/"));
  EnsureFilesFolder(data);
  for (const char* level :
       {"home", "home/.local", "home/.local/share", "home/.local/share/トレモア"})
    EXPECT_EQ(root.Mode(U(level)), 0700) << level;
  EXPECT_EQ(root.Mode(U("")), rootMode);

  // An existing folder is left as it is.
  QFile::setPermissions(data, QFileDevice::Permissions(0x7755));
  // Gives the folder some content, so that the second call could be seen to replace it.
  root.Write(U("home/.local/share/トレモア/メモ.rtf"), "kept");
  EnsureFilesFolder(data);
  EXPECT_EQ(root.Mode(U("home/.local/share/トレモア")), 0755);
  EXPECT_EQ(root.Read(U("home/.local/share/トレモア/メモ.rtf")), QByteArray("kept"));
}

TEST(Paths, FilesFolderThatCannotBeCreatedIsNamed) {
  TempProgramFolder root;
  root.Write(U("home-a/.local/share/トレモア"), "a file where the folder should be");
  root.Write(U("home-b/.local"), "a file where a parent should be");
  const QString folders[] = {
      root.PathOf(U("home-a/.local/share/トレモア/")),
      root.PathOf(U("home-b/.local/share/トレモア/")),
      // A folder the system refuses to hold anything in, whoever asks (root too).
      U("/proc/トレモア-home/.local/share/トレモア/"),
  };
  for (const QString& folder : folders) {
    try {
      EnsureFilesFolder(folder);
      ADD_FAILURE() << "no error for " << folder.toStdString();
    } catch (const tables::AppError& e) {
      // The message names the full folder that was asked for, even where a parent such as
      // home-b/.local is what stands in the way.
      EXPECT_EQ(e.Message(), tables::FileCreateError(folder).Message());
      EXPECT_TRUE(e.Message().contains(folder)) << e.Message().toStdString();
    }
  }
  // The file in the way has not been replaced or emptied.
  EXPECT_EQ(root.Read(U("home-a/.local/share/トレモア")),
            QByteArray("a file where the folder should be"));
}

TEST(Paths, OneCopyAtATimeHoldsTheFilesFolder) {
  TempProgramFolder folder;
  EnsureWorkFolder(folder.Path());
  // Starts with the opposite of the expected answer, so the check fails if the function does not
  // set it.
  bool another = true;
  std::unique_ptr<QLockFile> first = LockFilesFolder(folder.Path(), another);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(another);
  EXPECT_TRUE(folder.Exists(U("作業用/tremoa.lock")));
  // A second copy on the same files finds it held.
  EXPECT_EQ(LockFilesFolder(folder.Path(), another), nullptr);
  EXPECT_TRUE(another);
  // Released when the first copy ends.
  first.reset();
  // Releasing the lock also removes its file.
  EXPECT_FALSE(folder.Exists(U("作業用/tremoa.lock")));
  EXPECT_NE(LockFilesFolder(folder.Path(), another), nullptr);
}

TEST(Paths, ALockLeftByACopyThatCrashedIsTakenOver) {
  TempProgramFolder folder;
  EnsureWorkFolder(folder.Path());
  // A copy that takes the lock and ends without releasing it.
  const pid_t child = fork();
  // A failed fork returns -1, which waitpid would take to mean any child.
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool held = false;
    const std::unique_ptr<QLockFile> lock = LockFilesFolder(folder.Path(), held);
    // _exit runs no destructors, so the lock is not released and its file stays behind. It also
    // keeps the child from going on with the tests. The exit code tells the parent whether the
    // lock was obtained.
    _exit(lock ? 0 : 1);
  }
  int status = 0;
  // Waiting also removes the ended child from the process table. Until then its process number
  // would still look alive, and the lock would count as held.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(folder.Exists(U("作業用/tremoa.lock")));
  bool another = true;
  EXPECT_NE(LockFilesFolder(folder.Path(), another), nullptr);
  EXPECT_FALSE(another);
}

TEST(Paths, AFolderThatCannotHoldALockIsNoOtherCopy) {
  TempProgramFolder folder;
  // No work folder: no lock, and no other copy either; the program goes on.
  bool another = true;
  // Null alone does not mean that a second copy is running; the caller has to look at another,
  // which is false here.
  EXPECT_EQ(LockFilesFolder(folder.PathOf(U("gone/")), another), nullptr);
  EXPECT_FALSE(another);
}
