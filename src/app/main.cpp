#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "app/Termination.h"
#include "app/Unit1.h"
#include "memo/Unit2.h"
#include "platform/Desktop.h"
#include "store/Paths.h"
#include "tables/AppError.h"
#include "ui/Dialogs.h"

int main(int argc, char** argv) {
  // Without a display Qt would abort; say so in one line instead.
  if (!platform::HasDisplay()) {
    std::fputs("画面（ディスプレイ）がありません。デスクトップ上で実行してください。 / "
               "No display found: run トレモア on a desktop.\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Names the user's data folder, ~/.local/share/トレモア.
  QCoreApplication::setApplicationName(QStringLiteral("トレモア"));
  // Japanese texts on the standard buttons (はい / いいえ, キャンセル).
  QTranslator translator;
  if (translator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&translator);
  app::EndOnTermination();

  // The windows are made within the event loop, so that a request to end the program also
  // ends a message that start-up shows.
  std::unique_ptr<QLockFile> lock;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  QMetaObject::invokeMethod(
      &app,
      [&lock, &form1, &form2] {
        const QString programFolder = store::ProgramFolderOfExecutable();
        const QString files = store::FilesFolder(programFolder, store::UserDataFolder());
        // One copy at a time on the same files: a second would overwrite the first one's memo
        // and working files. (A folder that cannot be made is reported by the window.)
        try {
          store::EnsureFilesFolder(files);
          store::EnsureWorkFolder(files);
        } catch (const tables::AppError&) {
        }
        bool heldByAnother = false;
        lock = store::LockFilesFolder(files, heldByAnother);
        if (heldByAnother) {
          const QString running = QStringLiteral("トレモアは既に起動しています。");
          std::fprintf(stderr, "%s\n", running.toUtf8().constData());
          ui::Dialogs().ShowMessage(running);
          QCoreApplication::exit(0);
          return;
        }
        form1 = std::make_unique<TForm1>(files, store::HelpFilePath(programFolder));
        form2 = std::make_unique<TForm2>();
        form1->Form2 = form2.get();
        form1->show();
      },
      Qt::QueuedConnection);
  return app.exec();
}
