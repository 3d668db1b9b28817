#include "tests/support/fake_portal.h"

#include <gio/gunixfdlist.h>
#include <limits.h>
#include <unistd.h>

#include <stdexcept>

namespace zevo::test {
namespace {

constexpr const char* kXml = R"(<node>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="h" name="fd" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

std::vector<std::uint8_t> readAll(int fd) {
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

std::string fdTarget(int fd) {
  char link[PATH_MAX] = {};
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
  return n > 0 ? std::string(link, std::size_t(n)) : "";
}

// The path a portal gives a request: the sender's unique name without ":"
// and with "_" for ".", and the caller's token.
std::string requestPath(std::string sender, const std::string& token) {
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

struct Pending {
  GDBusConnection* connection;
  std::string sender, path;
  std::uint32_t response;
};

}  // namespace

FakePortal::FakePortal(std::string address, Options options)
    : address_(std::move(address)), options_(options) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([this] { run(); });
  std::unique_lock lock(mutex_);
  ready_cv_.wait(lock, [this] { return ready_; });
  if (!error_.empty()) {
    lock.unlock();
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    throw std::runtime_error("fake portal: " + error_);
  }
}

FakePortal::~FakePortal() {
  g_main_loop_quit(loop_);
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void FakePortal::run() {
  g_main_context_push_thread_default(context_);
  GError* err = nullptr;
  GDBusNodeInfo* node = nullptr;
  auto fail = [&](const std::string& what) {
    std::lock_guard lock(mutex_);
    error_ = what + (err ? std::string(": ") + err->message : "");
    g_clear_error(&err);
    ready_ = true;
    ready_cv_.notify_all();
    if (node) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
  };
  connection_ = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (!connection_) return fail("connect");
  node = g_dbus_node_info_new_for_xml(kXml, &err);
  if (!node) return fail("introspection");
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  if (!g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                         node->interfaces[0], &vtable, this, nullptr, &err))
    return fail("register");
  GVariant* r = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* no queue */),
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

void FakePortal::on_call(GDBusConnection* connection, const gchar* sender, const gchar*,
                         const gchar*, const gchar* method, GVariant* params,
                         GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<FakePortal*>(data);
  if (std::string(method) != "OpenFile") {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    return;
  }
  Opened o;
  const gchar* parent = nullptr;
  gint32 handle = -1;
  GVariant* options = nullptr;
  g_variant_get(params, "(&sh@a{sv})", &parent, &handle, &options);
  o.parentWindow = parent ? parent : "";
  gboolean flag = FALSE;
  if (g_variant_lookup(options, "ask", "b", &flag)) o.ask = flag != FALSE;
  if (g_variant_lookup(options, "writable", "b", &flag)) o.writable = flag != FALSE;
  const gchar* token = nullptr;
  if (g_variant_lookup(options, "handle_token", "&s", &token)) o.handleToken = token;
  g_variant_unref(options);
  GUnixFDList* fds =
      g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation));
  if (!fds || handle < 0 || handle >= g_unix_fd_list_get_length(fds)) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                               "no descriptor");
    return;
  }
  const int fd = g_unix_fd_list_get(fds, handle, nullptr);  // a duplicate of ours
  if (fd >= 0) {
    o.fdTarget = fdTarget(fd);
    o.bytes = readAll(fd);
    ::close(fd);
  }
  o.requestPath = requestPath(sender ? sender : "", o.handleToken.empty() ? "t" : o.handleToken);
  const std::string path = o.requestPath;
  {
    std::lock_guard lock(self->mutex_);
    self->opened_.push_back(std::move(o));
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  if (!self->options_.response) return;
  // The user's choice comes after the call has been answered.
  auto* pending = new Pending{connection, sender ? sender : "", path, *self->options_.response};
  GSource* later = g_timeout_source_new(20);
  g_source_set_callback(
      later,
      [](gpointer p) -> gboolean {
        auto* d = static_cast<Pending*>(p);
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        g_dbus_connection_emit_signal(d->connection, d->sender.c_str(), d->path.c_str(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", d->response, &results), nullptr);
        g_dbus_connection_flush_sync(d->connection, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer p) { delete static_cast<Pending*>(p); });
  g_source_attach(later, self->context_);
  g_source_unref(later);
}

std::vector<FakePortal::Opened> FakePortal::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace zevo::test
