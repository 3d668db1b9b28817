#include "toolkit/plugins/gtk_theme/gtk_theme.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

extern "C" void zevo_blank_theme_register_resource(void);

namespace zevo::kit {
namespace {

// GTK finds a named theme among the registered resources first
// (blank.gresource.xml), so the stand-in needs no file on disk.
constexpr char kBlankTheme[] = "ZevoBlank";
constexpr char kDeferredKey[] = "zevo-gtk-theme-deferred";

// GTK parses its theme again whenever one of these settings changes, and
// then it parses the real one.
void on_theme_setting_changed(GObject* settings, GParamSpec*, gpointer) {
  g_object_set_data(settings, kDeferredKey, nullptr);
}

}  // namespace

void start_on_blank_gtk_theme() {
  if (!gdk_display_get_default()) return;
  static bool registered = false;
  if (!registered) zevo_blank_theme_register_resource();
  registered = true;
  // GTK_THEME outranks the settings, and GTK reads it each time it parses
  // the theme: set only while the settings are made, so the next parse (and
  // every program we start) sees the user's own value.
  std::optional<std::string> own;
  if (const char* theme = g_getenv("GTK_THEME")) own = theme;
  g_setenv("GTK_THEME", kBlankTheme, TRUE);
  GtkSettings* settings = gtk_settings_get_default();
  if (own) {
    g_setenv("GTK_THEME", own->c_str(), TRUE);
  } else {
    g_unsetenv("GTK_THEME");
  }
  if (!settings || g_object_get_data(G_OBJECT(settings), kDeferredKey)) return;
  g_object_set_data(G_OBJECT(settings), kDeferredKey, GINT_TO_POINTER(1));
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting_changed),
                   nullptr);
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_theme_setting_changed), nullptr);
}

void ensure_gtk_theme() {
  if (!gtk_theme_deferred()) return;
  // The notification makes GTK parse its theme again, now without the
  // stand-in; the handler above marks it done.
  g_object_notify(G_OBJECT(gtk_settings_get_default()), "gtk-theme-name");
}

bool gtk_theme_deferred() {
  if (!gdk_display_get_default()) return false;
  GtkSettings* settings = gtk_settings_get_default();
  return settings && g_object_get_data(G_OBJECT(settings), kDeferredKey) != nullptr;
}

}  // namespace zevo::kit
