/*
 * Turns an exception from a window's handler into one error message, shown after the follow-up
 * step has run.
 */
#include "ui/Guard.h"

#include <QString>
#include <exception>

#include "tables/AppError.h"
#include "ui/Dialogs.h"

namespace ui {

void RunGuarded(QWidget* window, const std::function<void()>& handler,
                const std::function<void()>& after) {
  // Declared outside the try so that it still gives the error box below its parent.
  const DialogOwner owner(window);
  QString message;
  try {
    handler();
  } catch (const tables::AppError& error) {
    message = error.Message();
  } catch (const std::bad_alloc&) {
    message = QStringLiteral("メモリが不足しています。");
  } catch (const std::exception& error) {
    message = QString::fromUtf8(error.what());
  } catch (...) {
    message = QStringLiteral("予期しないエラーが発生しました。");
  }
  if (after) after();
  if (!message.isEmpty()) Dialogs().ShowError(message);
}

}  // namespace ui
