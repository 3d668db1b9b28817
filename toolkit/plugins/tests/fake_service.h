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
  // The same, seeing the call itself (its sender, the descriptors it carries).
  using CallHandler =
      std::function<GVariant*(const std::string& method, GVariant* params, GDBusMethodInvocation* call)>;

  FakeService(std::string address, std::string bus_name, std::string object_path, std::string introspection,
              Handler handler);
  FakeService(std::string address, std::string bus_name, std::string object_path, std::string introspection,
              CallHandler handler);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // A copy of the log; the caller unrefs nothing (values stay owned here).
  std::vector<RecordedCall> calls() const;
  // Sends a signal of the exported interface from the service's connection.
  void emit(const std::string& signal, GVariant* params);
  // Sends any signal to one connection, `delay_ms` later, from the service's
  // thread (a call's answer is on its way by then).
  void emit_later(std::string destination, std::string object_path, std::string interface,
                  std::string signal, GVariant* params, unsigned delay_ms);

 private:
  void run();
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer data);

  std::string address_, bus_name_, path_, xml_;
  std::string interface_;
  CallHandler handler_;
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
