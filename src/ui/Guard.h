#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace ui {

// Runs a handler of a window. An AppError (or any other exception) stops it: its message is
// shown through the dialog seam, and what the handler had done stays. after() runs in every
// case, so the window can bring its views up to date. The dialogs the handler shows, and the
// error, have the window as their parent.
void RunGuarded(QWidget* window, const std::function<void()>& handler,
                const std::function<void()>& after = {});

// Connects a control's signal to a handler of the window, run under the guard.
template <class Window, class Sender, class Signal>
void Connect(Window* window, Sender* sender, Signal signal, void (Window::*handler)(),
             std::function<void()> after = {}) {
  QObject::connect(sender, signal, window, [window, handler, after] {
    RunGuarded(window, [window, handler] { (window->*handler)(); }, after);
  });
}

}  // namespace ui
