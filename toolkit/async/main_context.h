#pragma once
// The UI thread's GLib main context and the one way other threads reach it.

#include <functional>

typedef struct _GMainContext GMainContext;

namespace zevo::kit {

// The context UI work runs on: the one registered with set_main_context, else
// the global default context. Thread-safe.
GMainContext* main_context();

// Registers the context that post() targets (nullptr: back to the default).
// Takes a reference; call before any task is started.
void set_main_context(GMainContext* context);

// Queues `fn` to run on the main context in a later iteration. Callable from
// any thread; never runs `fn` inline, even on the main thread, so a caller's
// locks and stack are never re-entered. Exceptions escaping `fn` are logged.
void post(std::function<void()> fn);

// Runs everything already queued on the main context without blocking.
// Main thread only; returns the number of sources dispatched.
int drain_main_context();

// Runs one iteration of the main context, waiting for work. Main thread only.
void iterate_main_context();

}  // namespace zevo::kit
