#pragma once
// The end of the host process, once its main loop has ended and the UI has
// saved what it keeps. Main thread.

namespace zevo::host {

// Lets the UI stop what works for it on other threads (the core's bodies,
// within a bound), flushes the standard streams and ends the process with
// `status` without exit's handlers and destructors: a body still answering
// would otherwise read the core's statics while they are freed. In the
// sanitizer build the leak check that exit would run runs first, and a
// report another thread is writing is waited for.
[[noreturn]] void end_process(int status);

}  // namespace zevo::host
