#pragma once
// The program's end for the core the binding opened.

namespace zevo::ui::native {

// Main thread, once the main loop has ended: the core's shutdown callback
// runs (replies vanish from then on), then the core stops taking work and
// lets what was queued finish within a bound (toolkit/bridge/bridge_end.h).
// The process must end right after without its destructors: a body still
// running is left to that end. Nothing when no core was opened; once.
void end_core();

}  // namespace zevo::ui::native
