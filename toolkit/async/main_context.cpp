#include "toolkit/async/main_context.h"

#include <glib.h>

#include <atomic>
#include <exception>

namespace zevo::kit {
namespace {

std::atomic<GMainContext*> g_registered{nullptr};

gboolean run_posted(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  try {
    (*fn)();
  } catch (const std::exception& e) {
    g_warning("kit: posted callback threw: %s", e.what());
  } catch (...) {
    g_warning("kit: posted callback threw a non-standard exception");
  }
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

GMainContext* main_context() {
  GMainContext* c = g_registered.load(std::memory_order_acquire);
  return c ? c : g_main_context_default();
}

void set_main_context(GMainContext* context) {
  if (context) g_main_context_ref(context);
  GMainContext* old = g_registered.exchange(context, std::memory_order_acq_rel);
  if (old) g_main_context_unref(old);
}

void post(std::function<void()> fn) {
  // An idle source rather than g_main_context_invoke: invoke runs the function
  // inline when the calling thread can acquire the context, which would resume
  // a coroutine on a worker thread whenever the loop is momentarily idle.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(fn)), free_posted);
  g_source_attach(source, main_context());
  g_source_unref(source);
}

int drain_main_context() {
  int n = 0;
  GMainContext* c = main_context();
  while (g_main_context_iteration(c, FALSE)) ++n;
  return n;
}

void iterate_main_context() { g_main_context_iteration(main_context(), TRUE); }

}  // namespace zevo::kit
