#include "host/process_setup.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <thread>

namespace zevo::host {

void open_display_without_gl() {
  // GTK 3 on X11 probes GLX when it opens the display, to pick its visuals.
  // That loads Mesa and its LLVM (about 50 MB resident) although every frame
  // here is drawn by Cairo in software. GDK reads GDK_GL once, when the
  // display opens; it is unset again at once so that the programs we start
  // (a browser, a file manager) get the environment we were given.
  if (g_getenv("GDK_GL")) return;
  g_setenv("GDK_GL", "disable", TRUE);
  gtk_init_check(nullptr, nullptr);
  g_unsetenv("GDK_GL");
}

void open_x_cursor_library() {
  // libX11 looks libXcursor up with dlopen once, the first time a bitmap
  // (a pixmap of depth 1) is made. At the window's realize (its icon's mask)
  // that waited 10-25 ms for the preload thread, which holds the loader's
  // lock while the core loads. A 1x1 bitmap made and freed now costs two
  // requests and no round trip.
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  XFreePixmap(x, XCreatePixmap(x, DefaultRootWindow(x), 1, 1, 1));
}

}  // namespace zevo::host

namespace zevo::host {

void prefer_dark_theme_from_the_start() {
  // The host wants the dark variant of GTK's theme (for GTK's own dialogs).
  // Set on the settings object, the preference makes GTK parse its whole
  // theme a second time (20-30 ms of start-up); as the setting's default,
  // in place before GTK makes its settings, the first parse is the dark one.
  // The class is kept referenced: the default lives in it.
  auto* settings = static_cast<GObjectClass*>(g_type_class_ref(GTK_TYPE_SETTINGS));
  GParamSpec* property =
      g_object_class_find_property(settings, "gtk-application-prefer-dark-theme");
  if (property && G_IS_PARAM_SPEC_BOOLEAN(property))
    G_PARAM_SPEC_BOOLEAN(property)->default_value = TRUE;
}

void start_font_setup() {
  // Pango loads fontconfig's configuration and caches on a thread of its own
  // when its font map is made; made now, that runs while GTK parses its theme
  // and the UI library loads, instead of when the UI first asks for a font.
  pango_cairo_font_map_get_default();
}

}  // namespace zevo::host

namespace zevo::host {
namespace {

bool name_has_owner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

}  // namespace

void ask_for_desktop_portal(GDBusConnection* bus) {
  // GTK's own order: a session manager answers its inhibit calls, else the
  // portal does.
  if (name_has_owner(bus, "org.gnome.SessionManager") ||
      name_has_owner(bus, "org.xfce.SessionManager"))
    return;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "StartServiceByName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

void start_desktop_portal() {
  // Without a session manager, GtkApplication's start-up has the bus start the
  // desktop portal and waits for it (60-110 ms where it is not running yet,
  // most of GTK's start-up). Asked now, the portal starts while GTK and the
  // UI library load, and GTK finds it running or nearly so.
  // The connection is made on the thread too: its handshake is round trips
  // the main thread need not wait for (GTK's own request shares it).
  std::thread([] {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    ask_for_desktop_portal(bus);
    g_object_unref(bus);
  }).detach();
}

}  // namespace zevo::host
