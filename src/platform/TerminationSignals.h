#pragma once

#include <functional>

namespace platform {

// Turns SIGTERM and SIGINT into a call of handler on the thread that installed it
// (through a self-pipe read by the event loop), so the program closes as on a normal
// close: settings saved, temporary files deleted. Install once, from the user-interface
// thread, after the application object exists. A second signal while the first is
// being handled is ignored.
void installTerminationHandler(std::function<void()> handler);

} // namespace platform
