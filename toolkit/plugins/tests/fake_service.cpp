/*
 * Runs a D-Bus service on a thread with its own GMainContext. The constructor starts that thread
 * and blocks until run() has set the service up or reported an error. From then on calls reach
 * on_call on that thread, where they are logged under the mutex and answered by the handler, while
 * other threads may read the log or send signals. The destructor quits the loop and joins the
 * thread before freeing anything the thread used.
 */
#include "toolkit/plugins/tests/fake_service.h"

#include <stdexcept>

namespace zevo::kit::test {

// Wraps the two-argument handler in a CallHandler that drops the invocation, so on_call deals with
// one handler type.
FakeService::FakeService(std::string address, std::string bus_name, std::string object_path,
                         std::string introspection, Handler handler)
    : FakeService(std::move(address), std::move(bus_name), std::move(object_path), std::move(introspection),
                  CallHandler([handler = std::move(handler)](const std::string& method, GVariant* params,
                                                             GDBusMethodInvocation*) {
                    return handler(method, params);
                  })) {}

FakeService::FakeService(std::string address, std::string bus_name, std::string object_path,
                         std::string introspection, CallHandler handler)
    : address_(std::move(address)),
      bus_name_(std::move(bus_name)),
      path_(std::move(object_path)),
      xml_(std::move(introspection)),
      handler_(std::move(handler)) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([this] { run(); });
  // Waiting on ready_ also covers a thread that finished before this line. Once it is seen under
  // the mutex, connection_ and interface_, written earlier in run(), can be read here.
  std::unique_lock lock(mutex_);
  ready_cv_.wait(lock, [this] { return ready_; });
  if (!error_.empty()) {
    // A constructor that throws runs no destructor, and destroying a joinable std::thread
    // terminates the process, so the join comes first.
    lock.unlock();
    thread_.join();
    throw std::runtime_error("fake service: " + error_);
  }
}

FakeService::~FakeService() {
  g_main_loop_quit(loop_);
  thread_.join();
  // Drops the references taken in on_call. No lock is needed, as the joined thread can add no
  // more.
  for (auto& c : calls_) g_variant_unref(c.params);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void FakeService::run() {
  // GDBus delivers calls in the context that is thread-default at registration, so this must come
  // before the object is registered.
  g_main_context_push_thread_default(context_);
  GError* err = nullptr;
  GDBusNodeInfo* node = nullptr;
  // Sets ready_ on failure too, or the constructor would wait forever; a non-empty error_ is what
  // tells the two apart.
  auto fail = [&](const std::string& what) {
    std::lock_guard lock(mutex_);
    error_ = what + (err ? std::string(": ") + err->message : "");
    g_clear_error(&err);
    ready_ = true;
    ready_cv_.notify_all();
  };
  // A connection of its own, not GLib's shared session one, makes the service a separate peer from
  // the code under test.
  connection_ = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (!connection_) return fail("connect");
  node = g_dbus_node_info_new_for_xml(xml_.c_str(), &err);
  if (!node) return fail("introspection");
  interface_ = node->interfaces[0]->name;
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  if (!g_dbus_connection_register_object(connection_, path_.c_str(), node->interfaces[0], &vtable, this, nullptr,
                                         &err))
    return fail("register");
  // The name is requested after the object is registered, so a client that finds the name also
  // finds the object.
  GVariant* r = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "RequestName",
                                            g_variant_new("(su)", bus_name_.c_str(), 4u /* do not queue */),
                                            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
  if (!r) return fail("request name");
  g_variant_unref(r);
  {
    std::lock_guard lock(mutex_);
    ready_ = true;
    ready_cv_.notify_all();
  }
  g_main_loop_run(loop_);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  g_dbus_node_info_unref(node);
  g_main_context_pop_thread_default(context_);
}

void FakeService::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<FakeService*>(data);
  {
    // The lock covers the log entry only, so a handler may itself use calls(). The extra reference
    // keeps the parameters alive after the call.
    std::lock_guard lock(self->mutex_);
    self->calls_.push_back({method, g_variant_ref(params)});
  }
  GVariant* reply = self->handler_(method, params, invocation);
  if (reply)
    g_dbus_method_invocation_return_value(invocation, reply);
  else
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
}

// The copy is shallow: its params pointers are valid only while the service lives.
std::vector<RecordedCall> FakeService::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeService::emit(const std::string& signal, GVariant* params) {
  g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), interface_.c_str(), signal.c_str(), params,
                                nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

void FakeService::emit_later(std::string destination, std::string object_path, std::string interface,
                             std::string signal, GVariant* params, unsigned delay_ms) {
  struct Signal {
    GDBusConnection* connection;
    std::string destination, path, interface, name;
    GVariant* params;
  };
  // Sinking a floating value gives the pending signal a reference of its own, which the emission
  // doesn't consume and the destroy callback drops.
  auto* pending = new Signal{connection_, std::move(destination), std::move(object_path), std::move(interface),
                             std::move(signal), g_variant_ref_sink(params)};
  GSource* later = g_timeout_source_new(delay_ms);
  g_source_set_callback(
      later,
      [](gpointer p) -> gboolean {
        auto* s = static_cast<Signal*>(p);
        g_dbus_connection_emit_signal(s->connection, s->destination.c_str(), s->path.c_str(), s->interface.c_str(),
                                      s->name.c_str(), s->params, nullptr);
        g_dbus_connection_flush_sync(s->connection, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer p) {
        auto* s = static_cast<Signal*>(p);
        g_variant_unref(s->params);
        delete s;
      });
  // Attaching to context_ is what makes the callback run on the service's thread.
  g_source_attach(later, context_);
  g_source_unref(later);
}

}  // namespace zevo::kit::test
