#pragma once
// The XDG desktop portal's "open with" part on a test's session bus: owns
// org.freedesktop.portal.Desktop, answers
// org.freedesktop.portal.OpenURI.OpenFile(parent, fd, options) with the
// request's object path, reads the file behind the descriptor it was
// given, and sends the request's Response signal as a real portal does
// once the user has chosen. Runs on a thread of its own.

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zevo::test {

class FakePortal {
 public:
  struct Opened {
    std::string parentWindow;
    std::string fdTarget;  // what the descriptor names (readlink of it)
    std::vector<std::uint8_t> bytes;
    std::optional<bool> ask, writable;
    std::string handleToken;
    std::string requestPath;  // the path answered
  };
  // What the user does in the chooser: 0 picks a program, 1 closes it, 2 the
  // portal fails; none never answers.
  struct Options {
    std::optional<std::uint32_t> response = 0;
  };

  // Throws std::runtime_error when the name can't be had on `address`.
  FakePortal(std::string address, Options options);
  explicit FakePortal(std::string address) : FakePortal(std::move(address), Options{}) {}
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  std::vector<Opened> opened() const;

 private:
  void run();
  static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                      const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                      gpointer data);

  std::string address_;
  Options options_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  std::string error_;
  std::vector<Opened> opened_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace zevo::test
