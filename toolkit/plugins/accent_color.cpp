/*
 * Asks the desktop portal over the session bus for its accent colour and turns the answer into
 * 8-bit channels. The coroutine sends the call and waits on a future that on_reply completes; a
 * failed call, an unexpected type and an out-of-range value all end as none.
 */
#include "toolkit/plugins/accent_color.h"

#include <gio/gio.h>

#include <cmath>

#include "toolkit/async/gobject_ref.h"

namespace zevo::kit {

std::optional<AccentColor> accent_from_unit_rgb(double r, double g, double b) {
  auto ok = [](double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; };
  if (!ok(r) || !ok(g) || !ok(b)) return std::nullopt;
  // The check above keeps the product within 0..255, so the cast cannot overflow. lround takes
  // halves away from zero: 0.5 gives 127.5, stored as 128.
  auto to8 = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255.0)); };
  return AccentColor{to8(r), to8(g), to8(b)};
}

namespace {
struct Call {
  Completer<std::optional<AccentColor>> done;
};

void on_reply(GObject* src, GAsyncResult* res, gpointer data) {
  auto* call = static_cast<Call*>(data);
  GErrorOwner err;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, err.out());
  std::optional<AccentColor> color;
  if (reply) {
    // ReadOne answers (v); the value is (ddd).
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    if (boxed && g_variant_is_of_type(boxed, G_VARIANT_TYPE("(ddd)"))) {
      double r, g, b;
      g_variant_get(boxed, "(ddd)", &r, &g, &b);
      color = accent_from_unit_rgb(r, g, b);
    }
    if (boxed) g_variant_unref(boxed);
    g_variant_unref(reply);
  }
  // Reached on a failed call too, with color still empty, so the waiting coroutine resumes either
  // way.
  call->done.complete(color);
  delete call;
}
}  // namespace

Task<std::optional<AccentColor>> system_accent_color() {
  GErrorOwner err;
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, err.out()));
  if (!bus) co_return std::nullopt;
  auto* call = new Call;
  Future<std::optional<AccentColor>> answer = call->done.future();
  // GDBus delivers the reply on the context that is thread-default when the call is made, so the
  // push must enclose the call.
  g_main_context_push_thread_default(main_context());
  g_dbus_connection_call(bus.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                         "org.freedesktop.portal.Settings", "ReadOne",
                         g_variant_new("(ss)", "org.freedesktop.appearance", "accent-color"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, on_reply, call);
  g_main_context_pop_thread_default(main_context());
  co_return co_await std::move(answer);
}

}  // namespace zevo::kit
