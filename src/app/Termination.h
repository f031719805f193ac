#pragma once

namespace app {

// Ends the program normally when the system asks it to stop (on Linux SIGTERM, as at logout, or
// its terminal's SIGINT or SIGHUP; the desktop session ending, on Windows too): the main window
// is closed, the same way out as プログラム終了 (the open memo window is saved first), and every
// event loop returns, an open dialog as if cancelled. Before the main window exists the program
// just ends. Call once, after the application object exists.
void EndOnTermination();

}  // namespace app
