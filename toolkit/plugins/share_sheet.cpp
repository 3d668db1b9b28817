#include "toolkit/plugins/share_sheet.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "toolkit/async/combinators.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/gobject_ref.h"
#include "toolkit/async/main_context.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// One request to the portal: the call's reply, then the Response signal on
// the request's object. Lives until the signal (or the give-up) ends it.
struct Request : std::enable_shared_from_this<Request> {
  GRef<GDBusConnection> bus;
  Completer<PortalOpen> done;
  guint subscription = 0;
  std::string path;
  bool closed = false;  // the share has ended: nothing more is listened to

  void subscribe(const std::string& object) {
    unsubscribe();
    if (closed) return;
    path = object;
    g_main_context_push_thread_default(main_context());
    subscription = g_dbus_connection_signal_subscribe(
        bus.get(), kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, new std::shared_ptr<Request>(shared_from_this()),
        [](gpointer p) { delete static_cast<std::shared_ptr<Request>*>(p); });
    g_main_context_pop_thread_default(main_context());
  }
  void unsubscribe() {
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    subscription = 0;
  }
  void finish(PortalOpen outcome) {
    unsubscribe();
    done.complete(outcome);
  }

  static void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* params, gpointer data) {
    auto self = *static_cast<std::shared_ptr<Request>*>(data);
    guint32 response = 2;
    if (g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})")))
      g_variant_get(params, "(u@a{sv})", &response, nullptr);
    // 0: a program was chosen; 1: the user closed the chooser; other: the
    // portal could not do it.
    self->finish(response == 0   ? PortalOpen::opened
                 : response == 1 ? PortalOpen::cancelled
                                 : PortalOpen::unavailable);
  }
};

// The request object's path the portal will use for `token`: the caller's
// unique name without ":" and with "." as "_".
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender =
      g_dbus_connection_get_unique_name(bus) ? g_dbus_connection_get_unique_name(bus) : "";
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

std::string next_token() {
  static std::atomic<unsigned> n{0};
  return "zevo_share_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
}

struct CallDone {
  std::shared_ptr<Request> request;
};

void on_call(GObject* src, GAsyncResult* res, gpointer data) {
  std::unique_ptr<CallDone> call(static_cast<CallDone*>(data));
  GErrorOwner err;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(src), nullptr,
                                                                    res, err.out());
  if (!reply) {
    // No portal on the bus, no OpenURI in it, or a refusal: nothing opened.
    call->request->finish(PortalOpen::unavailable);
    return;
  }
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Older portals pick their own request path: follow theirs.
  if (handle && call->request->path != handle) call->request->subscribe(handle);
  g_variant_unref(reply);
}

}  // namespace

Task<PortalOpen> open_with_portal(const std::filesystem::path& file, Duration answer_limit) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw PluginError(file.string() + ": " + std::strerror(errno));
  GErrorOwner err;
  auto fds = GRef<GUnixFDList>::adopt(g_unix_fd_list_new());
  const int index = g_unix_fd_list_append(fds.get(), fd, err.out());  // dups it
  ::close(fd);
  if (index < 0) throw PluginError(err.message());
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, err.out()));
  if (!bus) co_return PortalOpen::unavailable;

  auto request = std::make_shared<Request>();
  request->bus = GRef<GDBusConnection>::share(bus.get());
  const std::string token = next_token();
  // Listen before asking, so a quick answer is not missed.
  request->subscribe(request_path(bus.get(), token));
  Future<PortalOpen> answer = request->done.future();

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "ask", g_variant_new_boolean(TRUE));
  g_main_context_push_thread_default(main_context());
  g_dbus_connection_call_with_unix_fd_list(
      bus.get(), kPortalName, kPortalPath, "org.freedesktop.portal.OpenURI", "OpenFile",
      g_variant_new("(sha{sv})", "", index, &options), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, fds.get(), nullptr, on_call, new CallDone{request});
  g_main_context_pop_thread_default(main_context());

  PortalOpen outcome = PortalOpen::opened;
  try {
    outcome = co_await timeout(std::move(answer), answer_limit);
  } catch (const TimeoutError&) {
    // The portal took the file and its chooser is still up: handed over.
    outcome = PortalOpen::opened;
  }
  request->closed = true;
  request->unsubscribe();
  co_return outcome;
}

}  // namespace zevo::kit
