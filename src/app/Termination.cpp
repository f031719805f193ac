#include "app/Termination.h"

#include <QApplication>
#include <QSessionManager>

#include "app/Unit1.h"
#include "platform/Session.h"

namespace app {

namespace {

// The main window's way out, as when it is closed (the memo window is saved first); before the
// main window exists, the program just ends.
void Leave() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* form1 = qobject_cast<TForm1*>(window)) {
      form1->close();
      return;
    }
  QCoreApplication::exit(0);
}

}  // namespace

void EndOnTermination() {
  platform::OnTermination(Leave);
  // The desktop session ending (a logout, a shutdown of Windows): the program leaves the same
  // way, its memo saved.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                   [](QSessionManager&) { Leave(); });
}

}  // namespace app
