#include "host/process_setup.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <thread>

#include "host/plain_bus.h"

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
  // when its font map is made; made now, that runs while the application
  // registers and the UI library loads, instead of when the UI first asks
  // for a font.
  pango_cairo_font_map_get_default();
}

}  // namespace zevo::host

namespace zevo::host {

void register_start_up_thread_types() {
  // GLib deadlocks when a thread registers a type (or initialises a class)
  // that the main thread's running class_init asks for: the thread holds the
  // type's once-guard and waits for GType's class-init lock, which the main
  // thread holds while it waits on that once-guard. GTK's class_inits ask for
  // GdkPixbuf, Pango's and GIO's types while gtk_init runs, so each public
  // type a start-up thread touches is registered, its class initialised,
  // here first. Types private to a library (Pango's fontset and coverage)
  // are registered where that library makes them: no other library's
  // class_init can ask for them.
  for (GType t : {
           // The window icons' thread (app_icons.cpp): decoding and scaling.
           GDK_TYPE_PIXBUF,
           // The preload thread and the text styles it prepares
           // (toolkit/ui/text): a font map's context, layouts, their fonts
           // and the renderer that draws them.
           PANGO_TYPE_CONTEXT, PANGO_TYPE_LAYOUT, PANGO_TYPE_FONT, PANGO_TYPE_FONTSET,
           pango_coverage_get_type(), PANGO_TYPE_RENDERER,
           // The preload's check of the service address (ui/service).
           G_TYPE_INET_ADDRESS})
    g_type_class_ref(t);  // kept: a class whose last reference goes is finalised
  g_type_ensure(PANGO_TYPE_CAIRO_FONT);
  // Pango's fontconfig fonts and its Cairo renderer: exported, but declared
  // only in Pango's private headers, so looked up.
  for (const char* get_type : {"pango_fc_font_get_type", "pango_cairo_fc_font_get_type",
                               "pango_cairo_renderer_get_type"}) {
    if (auto* f = reinterpret_cast<GType (*)()>(dlsym(RTLD_DEFAULT, get_type)))
      g_type_class_ref(f());
  }
}

void ask_for_desktop_portal(PlainBus& bus) {
  // GTK's own order: a session manager answers its inhibit calls, else the
  // portal does. No answer counts as no owner, as GTK would count it.
  constexpr std::chrono::seconds kWait{25};  // GDBus's default call timeout
  if (bus.name_has_owner("org.gnome.SessionManager", kWait).value_or(false) ||
      bus.name_has_owner("org.xfce.SessionManager", kWait).value_or(false))
    return;
  bus.call_bus("StartServiceByName", {std::string("org.freedesktop.portal.Desktop"), 0u}, kWait);
}

void start_desktop_portal(std::function<void()> done) {
  // Without a session manager, GtkApplication's start-up has the bus start the
  // desktop portal and waits for it (60-110 ms where it is not running yet,
  // most of GTK's start-up). Asked now, the portal starts while GTK and the
  // UI library load, and GTK finds it running or nearly so.
  // Over a plain socket, not GDBus: see plain_bus.h. The address is read
  // here, on the main thread.
  std::optional<BusSocket> socket =
      session_bus_socket(g_getenv("DBUS_SESSION_BUS_ADDRESS"), g_getenv("XDG_RUNTIME_DIR"));
  std::thread([socket = std::move(socket), done = std::move(done)] {
    if (socket) {
      if (auto bus = PlainBus::connect(*socket, std::chrono::seconds(25)))
        ask_for_desktop_portal(*bus);
    }
    if (done) done();
  }).detach();
}

}  // namespace zevo::host
