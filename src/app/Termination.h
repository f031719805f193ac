#pragma once

namespace app {

// Ends the program normally when the system asks it to stop (SIGTERM, as at logout) or its
// terminal does (SIGINT, SIGHUP): every event loop returns, an open dialog as if cancelled,
// so main returns and the windows close as they do at the end of a run. Call once, after the
// application object exists.
void EndOnTermination();

}  // namespace app
