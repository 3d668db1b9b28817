#include "toolkit/plugins/gtk_theme/gtk_theme.h"

#include <gtk/gtk.h>

#include <cstring>

extern "C" void zevo_blank_theme_register_resource(void);

namespace zevo::kit {
namespace {

// GTK finds a named theme among the registered resources first
// (blank.gresource.xml), so the stand-in needs no file on disk.
constexpr char kBlankTheme[] = "ZevoBlank";
constexpr char kDeferredKey[] = "zevo-gtk-theme-deferred";
constexpr char kThemeName[] = "gtk-theme-name";

using Constructed = void (*)(GObject*);
Constructed gtk_settings_constructed = nullptr;
GObject* made_on_stand_in = nullptr;

// Runs when GTK makes its settings, after they read the settings files and
// before GTK parses its theme for them. A name the application sets outranks
// the settings files and the desktop's (XSETTINGS), and unlike GTK_THEME it
// needs no write to the environment, which nothing may write once the first
// parse ran: loading the theme's file starts GIO's default VFS, and on a
// desktop GVfs's D-Bus threads with it.
void constructed_on_stand_in(GObject* settings) {
  gtk_settings_constructed(settings);
  g_object_set(settings, kThemeName, kBlankTheme, nullptr);
  g_object_set_data(settings, kDeferredKey, GINT_TO_POINTER(1));
  made_on_stand_in = settings;
}

bool on_stand_in(GObject* settings) {
  gchar* name = nullptr;
  g_object_get(settings, kThemeName, &name, nullptr);
  const bool blank = name && std::strcmp(name, kBlankTheme) == 0;
  g_free(name);
  return blank;
}

// GTK parses its theme again whenever one of these settings changes; once
// the name is another than the stand-in's, that parse is the real theme's.
void on_theme_setting_changed(GObject* settings, GParamSpec*, gpointer) {
  if (!on_stand_in(settings)) g_object_set_data(settings, kDeferredKey, nullptr);
}

void free_value(gpointer value) {
  g_value_unset(static_cast<GValue*>(value));
  g_free(value);
}

// gtk_settings_reset_property() gives back the name GTK read from the
// settings files, kept on the setting's GParamSpec, through a converted copy
// it never frees (GTK 3.24: the name's bytes, each reset). Given as the
// setting's default for the reset, the same name comes back by the way that
// frees what it copies, and the setting still follows the desktop's.
void reset_theme_name(GtkSettings* settings) {
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(settings), kThemeName);
  const GQuark from_files = g_quark_from_string(kThemeName);
  auto* value = static_cast<GValue*>(g_param_spec_steal_qdata(pspec, from_files));
  const char* named = nullptr;
  if (value && G_VALUE_HOLDS(value, G_TYPE_GSTRING)) {
    if (auto* text = static_cast<GString*>(g_value_get_boxed(value))) named = text->str;
  } else if (value && G_VALUE_HOLDS_STRING(value)) {
    named = g_value_get_string(value);
  }
  GParamSpecString* name_spec =
      G_IS_PARAM_SPEC_STRING(pspec) ? G_PARAM_SPEC_STRING(pspec) : nullptr;
  if (!named || !name_spec) {
    if (value) g_param_spec_set_qdata_full(pspec, from_files, value, free_value);
    gtk_settings_reset_property(settings, kThemeName);
    return;
  }
  gchar* own_default = name_spec->default_value;
  name_spec->default_value = const_cast<gchar*>(named);
  gtk_settings_reset_property(settings, kThemeName);
  name_spec->default_value = own_default;
  g_param_spec_set_qdata_full(pspec, from_files, value, free_value);
}

}  // namespace

void start_on_blank_gtk_theme() {
  if (!gdk_display_get_default()) return;
  static bool registered = false;
  if (!registered) zevo_blank_theme_register_resource();
  registered = true;
  // GTK_THEME outranks every setting, at each parse: the user's own value
  // is parsed from the start.
  const char* own = g_getenv("GTK_THEME");
  const bool stand_in = !own || !*own;
  auto* klass = static_cast<GObjectClass*>(g_type_class_ref(GTK_TYPE_SETTINGS));
  if (stand_in) {
    gtk_settings_constructed = klass->constructed;
    klass->constructed = constructed_on_stand_in;
  }
  // Made here unless something made them before (then on the real theme).
  GtkSettings* settings = gtk_settings_get_default();
  if (stand_in) klass->constructed = gtk_settings_constructed;
  g_type_class_unref(klass);
  const bool made = settings && G_OBJECT(settings) == made_on_stand_in;
  made_on_stand_in = nullptr;
  if (!made) return;
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting_changed),
                   nullptr);
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_theme_setting_changed), nullptr);
}

void ensure_gtk_theme() {
  if (!gtk_theme_deferred()) return;
  // The name the settings files and the desktop give comes back, and GTK
  // parses that theme; the handler above marks it done.
  reset_theme_name(gtk_settings_get_default());
}

bool gtk_theme_deferred() {
  if (!gdk_display_get_default()) return false;
  GtkSettings* settings = gtk_settings_get_default();
  return settings && g_object_get_data(G_OBJECT(settings), kDeferredKey) != nullptr;
}

}  // namespace zevo::kit
