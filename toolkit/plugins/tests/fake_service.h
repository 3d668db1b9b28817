#pragma once
// A D-Bus service run by the test on a thread of its own: owns one name,
// exports one interface, answers calls through a handler and logs them.

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zevo::kit::test {

struct RecordedCall {
  std::string method;
  GVariant* params;  // owned by the log
};

class FakeService {
 public:
  // Returns the reply (floating is fine) or nullptr for an error reply.
  using Handler = std::function<GVariant*(const std::string& method, GVariant* params)>;

  FakeService(std::string address, std::string bus_name, std::string object_path, std::string introspection,
              Handler handler);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // A copy of the log; the caller unrefs nothing (values stay owned here).
  std::vector<RecordedCall> calls() const;
  // Sends a signal of the exported interface from the service's connection.
  void emit(const std::string& signal, GVariant* params);

 private:
  void run();
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer data);

  std::string address_, bus_name_, path_, xml_;
  std::string interface_;
  Handler handler_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  std::string error_;
  std::vector<RecordedCall> calls_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace zevo::kit::test
