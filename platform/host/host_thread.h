// A second thread of the program that takes no asynchronous signal: SIGINT, SIGTERM, SIGHUP,
// SIGWINCH and the like all reach the program's own thread, whose handlers expect them there (as
// before there was a second one). The signals that the thread's own actions raise stay open: a
// write past a size limit (SIGXFSZ) ends the program as it always did, and a fault is a crash.
//
// A fork copies only the calling thread: a caller whose thread holds a lock or work across a fork
// settles that itself (pthread_atfork).
#pragma once

#include <functional>
#include <thread>

namespace kavix {

// Starts `body` on a new thread whose signal mask blocks every asynchronous signal; the caller's
// own mask is left as it was. Returns a thread that is not joinable when none can be made (the
// caller then does the work itself).
std::thread startSignalFreeThread(std::function<void()> body);

}  // namespace kavix
