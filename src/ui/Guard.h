#pragma once

#include <functional>

namespace ui {

// Runs a handler. An AppError (or any other exception) stops it: its message is shown
// through the dialog seam, and what the handler had done stays. after() runs in every case,
// so the windows can bring their views up to date.
void RunGuarded(const std::function<void()>& handler, const std::function<void()>& after = {});

}  // namespace ui
