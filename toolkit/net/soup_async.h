#pragma once
// Glue between GIO async calls and Completer: the callback data owns a
// Completer and settles it; GLib failures travel as GFailure.

#include <gio/gio.h>

#include <stdexcept>
#include <string>

#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"

namespace zevo::kit::net::detail {

struct GFailure : std::runtime_error {
  GFailure(const GError* e)
      : std::runtime_error(e && e->message ? e->message : "unknown error"),
        domain(e ? e->domain : 0),
        code(e ? e->code : 0) {}
  GQuark domain;
  int code;
  bool is(GQuark d, int c) const { return domain == d && code == c; }
};

// Starts GIO async calls with the main context as their thread default, so
// their callbacks run there.
class OnMainContext {
 public:
  OnMainContext() { g_main_context_push_thread_default(main_context()); }
  ~OnMainContext() { g_main_context_pop_thread_default(main_context()); }
  OnMainContext(const OnMainContext&) = delete;
  OnMainContext& operator=(const OnMainContext&) = delete;
};

// Cancels on destruction: a destroyed awaiting frame stops its I/O.
class CancelOnExit {
 public:
  CancelOnExit() : c_(g_cancellable_new()) {}
  ~CancelOnExit() {
    g_cancellable_cancel(c_);
    g_object_unref(c_);
  }
  CancelOnExit(const CancelOnExit&) = delete;
  CancelOnExit& operator=(const CancelOnExit&) = delete;
  GCancellable* get() const { return c_; }

 private:
  GCancellable* c_;
};

}  // namespace zevo::kit::net::detail
