#pragma once
// Runs the real host application in the test process with a test UI on the
// engine's UI messenger, on a private session bus and the test's X display.
//
//   HostHarness h;
//   h.run({"zevo_music", "redadarur://p/1"}, [&](TestUi& ui) {
//     auto reply = ui.call("initTray", EncodableMap{{"tooltip", "x"}});
//     ASSERT_TRUE(ui.wait_for("onDeepLink"));
//   });
//
// The body runs on the main loop once the UI has started; waits pump the
// loop. When the body returns, the application is quit unless it already is.

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/my_application.h"
#include "tests/support/main_loop.h"
#include "toolkit/channel/method_channel.h"
#include "toolkit/engine/view_host.h"

namespace zevo::host::test {

// Runs the default main context until `done` or `timeout_ms`.
using zevo::test::pump_until;
void pump_for(int ms);
// Pumps the loop until `child` exits (at most `timeout_ms`); true when it
// exited on its own with status 0. Takes the reference to `child`.
bool wait_for_clean_exit(GSubprocess* child, int timeout_ms = 10000);

class TestUi {
 public:
  struct Event {
    std::string kind;  // "call" for a host call, "reply" for a reply the UI got
    std::string method;
    kit::EncodableValue value;
  };

  // Sends a call and waits for its reply.
  kit::MethodResponse call(const std::string& method, const kit::EncodableValue& args = {});
  // Waits until `count` host calls named `method` arrived.
  bool wait_for(const std::string& method, size_t count = 1, int timeout_ms = 5000);
  size_t count(const std::string& method) const;
  // Host calls named `method`, in arrival order.
  std::vector<kit::EncodableValue> calls(const std::string& method) const;

  std::vector<Event> events;
  // How the UI answers "onQuitRequested": after this many ms, or never (< 0).
  int quit_answer_delay_ms = 0;
  std::vector<std::string> entry_arguments;
  bool window_visible_at_entry = true;
  kit::ViewHost* view = nullptr;
  AppState* state = nullptr;
  MyApplication* app = nullptr;

 private:
  friend class HostHarness;
  std::unique_ptr<kit::MethodChannel> channel_;
};

class HostHarness {
 public:
  // The exit status of the application run.
  int run(std::vector<std::string> argv, std::function<void(TestUi&)> body);
};

}  // namespace zevo::host::test
