#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "app/Unit1.h"
#include "memo/Unit2.h"
#include "store/Paths.h"

int main(int argc, char** argv) {
  // Without a display Qt would abort; say so in one line instead.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fputs("画面（ディスプレイ）がありません。デスクトップ上で実行してください。 / "
               "No display found: run トレモア on a desktop.\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Japanese texts on the standard buttons (はい / いいえ, キャンセル).
  QTranslator translator;
  if (translator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&translator);

  TForm1 form1(store::ProgramFolderOfExecutable());
  TForm2 form2;
  form1.Form2 = &form2;
  form1.show();
  return app.exec();
}
