#pragma once

#include <functional>

// The end of the program's session, as the system asks for it.
namespace platform {

// Calls leave on the event loop when the system asks the program to stop: on Linux the signals
// SIGTERM (as at logout), SIGINT and SIGHUP (its terminal). Windows ends a session through the
// windows themselves (Qt closes them and asks the application to commit its data), so nothing
// is needed there. Call once, after the application object exists.
void OnTermination(std::function<void()> leave);

}  // namespace platform
