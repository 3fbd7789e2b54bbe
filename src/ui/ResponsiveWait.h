#pragma once

#include <functional>

// Runs blocking work on a thread of its own while the calling (user-interface) thread keeps
// serving its event loop: the window repaints, timers tick and posted work runs, but input
// from the user waits until the work is done, so no command of the operator starts in the
// middle. Returns what the work returned, as if it had run on the calling thread.
// If the application is told to quit meanwhile, the wait goes on without the event loop.
//
// Threading: called on a thread with a Qt event loop; work runs on a new std::thread.
int RunWhileResponsive(const std::function<int()>& work);
