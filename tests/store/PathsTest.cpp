#include <gtest/gtest.h>

#include "support/Texts.h"
#include "store/Paths.h"
#include "support/TempFolder.h"
#include "tables/AppError.h"

using namespace store;
using testing_support::TempProgramFolder;

namespace {
}  // namespace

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
  EXPECT_TRUE(ProgramFolderOfExecutable().endsWith(u'/'));
}

TEST(Paths, WorkFolderIsCreatedPrivateAndAnExistingOneNarrowed) {
  TempProgramFolder folder;
  EnsureWorkFolder(folder.Path());
  EXPECT_EQ(folder.Mode(U("作業用")), 0700);
  QFile::setPermissions(folder.PathOf(U("作業用")), QFileDevice::Permissions(0x7755));
  ASSERT_EQ(folder.Mode(U("作業用")), 0755);
  folder.Write(U("作業用/mcsv.txt"), "kept");
  EnsureWorkFolder(folder.Path());
  EXPECT_EQ(folder.Mode(U("作業用")), 0700);
  EXPECT_EQ(folder.Read(U("作業用/mcsv.txt")), QByteArray("kept"));
}

TEST(Paths, WorkFolderThatCannotBeCreated) {
  TempProgramFolder folder;
  folder.Write(U("file"), "x");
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
  ProtectPatientFiles(folder.Path());
  EXPECT_FALSE(folder.Exists(files[2]));
}
