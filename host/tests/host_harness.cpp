/*
 * Runs the application on the calling thread and puts a test UI at the other end of its method
 * channel. The entry callback set in run wires that channel and queues the test body as an idle
 * source, so the body runs inside g_application_run and waits by pumping the same main loop. Host
 * calls and the replies to the test's own calls land in one events list, which the counting and
 * waiting methods read.
 */
#include "host/tests/host_harness.h"

#include <gtest/gtest.h>

#include "toolkit/engine/ui_entry.h"
#include "toolkit/engine/view_host.h"

namespace zevo::host::test {

void pump_for(int ms) {
  gint64 end = g_get_monotonic_time() + gint64{ms} * 1000;
  while (g_get_monotonic_time() < end) {
    // The iteration does not block, so an idle loop sleeps 1 ms between looks at the deadline
    // instead of spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

bool wait_for_clean_exit(GSubprocess* child, int timeout_ms) {
  bool exited = false;
  g_subprocess_wait_async(
      child, nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &exited);
  const bool in_time = pump_until([&] { return exited; }, timeout_ms);
  if (!in_time) g_subprocess_force_exit(child);
  // A forced exit still completes the wait: the flag must not outlive it.
  pump_until([&] { return exited; }, 2000);
  // The exit status is defined only after a normal exit, so death by a signal is ruled out first.
  const bool clean = in_time && g_subprocess_get_if_exited(child) && g_subprocess_get_exit_status(child) == 0;
  g_object_unref(child);
  return clean;
}

kit::MethodResponse TestUi::call(const std::string& method, const kit::EncodableValue& args) {
  std::optional<kit::MethodResponse> response;
  channel_->invoke_method(method, args, [&, method](kit::MethodResponse r) {
    kit::EncodableValue v;
    // A reply that is not a success is recorded with a default value; the caller still gets the
    // full response.
    if (auto* ok = std::get_if<kit::MethodSuccess>(&r)) v = ok->result;
    events.push_back({"reply", method, v});
    response = std::move(r);
  });
  if (!pump_until([&] { return response.has_value(); })) {
    ADD_FAILURE() << "no reply to " << method;
    return kit::MethodNotImplemented{};
  }
  return std::move(*response);
}

size_t TestUi::count(const std::string& method) const {
  size_t n = 0;
  // Replies carry the method name too, so the kind is checked: one call and its reply count as 1.
  for (const auto& e : events) n += e.kind == "call" && e.method == method;
  return n;
}

std::vector<kit::EncodableValue> TestUi::calls(const std::string& method) const {
  std::vector<kit::EncodableValue> out;
  for (const auto& e : events) {
    if (e.kind == "call" && e.method == method) out.push_back(e.value);
  }
  return out;
}

bool TestUi::wait_for(const std::string& method, size_t n, int timeout_ms) {
  // Counts from the start of the run: with one call already recorded, n = 2 waits for just one
  // more.
  return pump_until([&] { return count(method) >= n; }, timeout_ms);
}

int HostHarness::run(std::vector<std::string> argv, std::function<void(TestUi&)> body) {
  MyApplication* app = my_application_new();
  TestUi ui;
  ui.app = app;
  ui.state = &my_application_state(app);
  struct Context {
    TestUi* ui;
    std::function<void(TestUi&)>* body;
  } ctx{&ui, &body};

  my_application_set_ui_entry(app, [&ctx](kit::UiEntry& entry) {
    TestUi& ui = *ctx.ui;
    ui.view = entry.view;
    ui.entry_arguments = *entry.entry_arguments;
    ui.window_visible_at_entry = ui.state->window && gtk_widget_get_visible(ui.state->window);
    ui.channel_ = std::make_unique<kit::MethodChannel>(*entry.messenger, "zevo/windows");
    ui.channel_->set_method_call_handler([&ui](const kit::MethodCall& call,
                                               kit::MethodResult result) {
      ui.events.push_back({"call", call.method, call.arguments});
      if (call.method != "onQuitRequested") return result.success();
      if (ui.quit_answer_delay_ms < 0) {
        // Never answered: keep the result alive so no empty reply goes out.
        static std::vector<kit::MethodResult> kept;
        kept.push_back(std::move(result));
        return;
      }
      // The timeout takes a plain pointer, so the result moves to the heap and the one-shot
      // callback deletes it. Even a delay of 0 answers from the loop, not inside this handler.
      auto* later = new kit::MethodResult(std::move(result));
      g_timeout_add(static_cast<guint>(ui.quit_answer_delay_ms), [](gpointer p) -> gboolean {
        auto* r = static_cast<kit::MethodResult*>(p);
        r->success();
        delete r;
        return G_SOURCE_REMOVE;
      }, later);
    });
    entry.view->schedule_frame();
    // Idle, so that this entry callback returns before the body starts to pump the loop.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* c = static_cast<Context*>(data);
          (*c->body)(*c->ui);
          AppState& s = *c->ui->state;
          if (!s.quitting) quit_application(s);
          return G_SOURCE_REMOVE;
        },
        &ctx);
    return 0;
  });

  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  // The count passed below leaves out this terminating null.
  args.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app), static_cast<int>(argv.size()), args.data());
  // Let queued deliveries of this run go before the next test.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ui.channel_.reset();
  g_object_unref(app);
  return status;
}

}  // namespace zevo::host::test
