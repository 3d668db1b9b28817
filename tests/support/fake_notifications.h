#pragma once
// The desktop's notification server (org.freedesktop.Notifications) on a
// test's session bus: it records what is shown and can click a
// notification, as a desktop's bubble would.
//
//   zevo::test::DbusSession bus;
//   zevo::test::FakeNotifications desktop(bus.address());
//   ... the program shows a notification ...
//   if (auto n = desktop.find("Анна зовёт слушать вместе")) desktop.click(n->id);
//
// Thread safety: the bus is served on a thread of its own; every method
// may be called from any thread.

#include <glib.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/plugins/tests/fake_service.h"

namespace zevo::test {

class FakeNotifications {
 public:
  struct Shown {
    std::string summary, body;
    std::vector<std::string> actions;
    guint32 replaces = 0;  // the id the program asked to replace, 0: none
    guint32 id = 0;        // the id answered
  };

  explicit FakeNotifications(const std::string& bus_address);
  FakeNotifications(const FakeNotifications&) = delete;
  FakeNotifications& operator=(const FakeNotifications&) = delete;

  // What the server answers to GetCapabilities (default body, body-markup, actions).
  void set_caps(std::vector<std::string> caps);
  std::vector<Shown> shown() const;
  // The last notification shown with this summary.
  std::optional<Shown> find(const std::string& summary) const;
  guint32 last_id() const { return next_id_ - 1; }
  // The user's click on a notification's body.
  void click(guint32 id);

 private:
  GVariant* answer(const std::string& method, GVariant* params);

  mutable std::mutex mutex_;
  std::vector<std::string> caps_{"body", "body-markup", "actions"};  // guarded by mutex_
  std::vector<Shown> shown_;                                         // guarded
  std::atomic<guint32> next_id_{41};
  kit::test::FakeService service_;  // last: it answers on its thread until it goes
};

}  // namespace zevo::test
