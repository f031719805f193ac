// A window with one button; --quit closes it as soon as the event loop runs.
#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QPushButton button(QStringLiteral("閉じる"));
  QObject::connect(&button, &QPushButton::clicked, &app, &QApplication::quit);
  button.show();

  // Loads Qt6PrintSupport.dll too.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);

  if (app.arguments().contains(QStringLiteral("--quit")))
    QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}
