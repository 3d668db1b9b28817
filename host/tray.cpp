#include "host/tray.h"

// Types and class layout only: the library is opened at run time, so nothing
// here may call it except through IndicatorFunctions (its cast and type
// macros call app_indicator_get_type()).
#include <libayatana-appindicator/app-indicator-enum-types.h>
#include <libayatana-appindicator/app-indicator.h>
#include <malloc.h>

#include <atomic>
#include <mutex>

#include "host/app_icons.h"
#include "toolkit/async/opened_library.h"
#include "toolkit/engine/kit_view.h"
#include "toolkit/engine/view_host.h"
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

namespace zevo::host {

struct IndicatorFunctions {
  decltype(&app_indicator_get_type) get_type = nullptr;
  decltype(&app_indicator_category_get_type) category_get_type = nullptr;
  decltype(&app_indicator_set_icon_full) set_icon_full = nullptr;
  decltype(&app_indicator_set_menu) set_menu = nullptr;
  decltype(&app_indicator_set_status) set_status = nullptr;
  decltype(&app_indicator_set_title) set_title = nullptr;
};

TrayLibrary open_tray_library(const char* soname) {
  return {kit::open_library<IndicatorFunctions>(soname, [](auto& bind, IndicatorFunctions& f) {
    bind(f.get_type, "app_indicator_get_type");
    bind(f.category_get_type, "app_indicator_category_get_type");
    bind(f.set_icon_full, "app_indicator_set_icon_full");
    bind(f.set_menu, "app_indicator_set_menu");
    bind(f.set_status, "app_indicator_set_status");
    bind(f.set_title, "app_indicator_set_title");
  })};
}

namespace {
std::atomic<bool> tray_library_opened{false};
}  // namespace

const TrayLibrary& tray_library() {
  static std::once_flag once;
  static TrayLibrary library;
  std::call_once(once, [] {
    library = open_tray_library(ZEVO_APPINDICATOR_SONAME);
    if (!library.functions) g_message("No tray: %s", library.failure.c_str());
    tray_library_opened = true;
  });
  return library;
}

namespace {

// The indicator, with GTK's theme loaded before it falls back to an icon and
// a menu that GTK draws itself (when nothing on the bus shows indicators).
// Registered at run time, as its parent type comes from the opened library.
struct ZevoIndicator {
  AppIndicator parent_instance;
};
struct ZevoIndicatorClass {
  AppIndicatorClass parent_class;
};

AppIndicatorClass* indicator_parent_class = nullptr;

GtkStatusIcon* zevo_indicator_fallback(AppIndicator* indicator) {
  zevo::kit::ensure_gtk_theme();
  GtkStatusIcon* icon = indicator_parent_class->fallback(indicator);
  // Parsing the theme and indexing the icon theme free megabytes of
  // temporaries amid what the UI has allocated since start-up; they go back
  // to the system instead of staying resident.
  malloc_trim(0);
  return icon;
}

void zevo_indicator_class_init(gpointer klass, gpointer) {
  indicator_parent_class = static_cast<AppIndicatorClass*>(g_type_class_peek_parent(klass));
  static_cast<AppIndicatorClass*>(klass)->fallback = zevo_indicator_fallback;
}

GType zevo_indicator_type(const IndicatorFunctions& f) {
  static std::once_flag once;
  static GType type = 0;
  std::call_once(once, [&] {
    type = g_type_register_static_simple(f.get_type(), g_intern_static_string("ZevoIndicator"),
                                         sizeof(ZevoIndicatorClass), zevo_indicator_class_init,
                                         sizeof(ZevoIndicator), nullptr, GTypeFlags(0));
  });
  return type;
}

const TrayLibrary& library_of(const AppState& s) {
  return s.tray_library ? *s.tray_library : tray_library();
}

// The library once opened, else null: the process's own is opened by the
// first indicator, after the view's next frame (with the four libraries it
// brings, a few milliseconds the first frame does not wait for).
const TrayLibrary* opened_library(const AppState& s) {
  if (s.tray_library) return s.tray_library;
  return tray_library_opened ? &tray_library() : nullptr;
}

// Set for every indicator: one exists only where the library was complete.
const IndicatorFunctions& functions_of(const AppState& s) {
  return *library_of(s).functions;
}

// app_indicator_new_with_path() for our subclass; `theme_path` may be null.
AppIndicator* new_indicator(const IndicatorFunctions& f, const char* icon, const char* theme_path) {
  auto* categories = static_cast<GEnumClass*>(g_type_class_ref(f.category_get_type()));
  GEnumValue* category = g_enum_get_value(categories, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  const GType type = zevo_indicator_type(f);
  gpointer indicator = theme_path
                           ? g_object_new(type, "id", kAppId, "category", category->value_nick,
                                          "icon-name", icon, "icon-theme-path", theme_path, nullptr)
                           : g_object_new(type, "id", kAppId, "category", category->value_nick,
                                          "icon-name", icon, nullptr);
  g_type_class_unref(categories);
  return static_cast<AppIndicator*>(indicator);
}

void send_media_action(AppState& s, const char* action) {
  send_to_ui(s, "onMediaAction", kit::EncodableValue(action));
}

void on_tray_menu_show(GtkMenuItem*, gpointer data) {
  show_and_focus_window(*static_cast<AppState*>(data));
}
void on_tray_menu_play_pause(GtkMenuItem*, gpointer data) {
  send_media_action(*static_cast<AppState*>(data), "playPause");
}
void on_tray_menu_next(GtkMenuItem*, gpointer data) {
  send_media_action(*static_cast<AppState*>(data), "next");
}
void on_tray_menu_quit(GtkMenuItem*, gpointer data) {
  quit_application_after_save(*static_cast<AppState*>(data));
}

GtkWidget* build_menu(AppState& s) {
  GtkWidget* menu = gtk_menu_new();
  auto add_item = [&](const char* label, GCallback handler) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_signal_connect(item, "activate", handler, &s);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  };
  auto add_separator = [&] {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  };
  add_item("Открыть Zevo Music", G_CALLBACK(on_tray_menu_show));
  add_separator();
  add_item("Пуск / Пауза", G_CALLBACK(on_tray_menu_play_pause));
  add_item("Следующий трек", G_CALLBACK(on_tray_menu_next));
  add_separator();
  add_item("Выход", G_CALLBACK(on_tray_menu_quit));
  gtk_widget_show_all(menu);
  return GTK_WIDGET(g_object_ref_sink(menu));
}

void add_icon_theme_path(const char* dir) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (theme == nullptr) return;
  gchar** paths = nullptr;
  gint n = 0;
  gtk_icon_theme_get_search_path(theme, &paths, &n);
  bool listed = false;
  for (gint i = 0; i < n && !listed; ++i) listed = g_strcmp0(paths[i], dir) == 0;
  g_strfreev(paths);
  if (!listed) gtk_icon_theme_append_search_path(theme, dir);
}

AppIndicator* build_indicator(const IndicatorFunctions& f) {
  AppIndicator* indicator = nullptr;
  const char* icon = nullptr;
  if (auto dir = resolve_app_icons_dir()) {
    std::error_code ec;
    icon = std::filesystem::is_regular_file(*dir / kIconFile, ec) ? "zevo_app_icon" : "a_violet";
    // The indicator library checks from the main loop whether its folder is
    // in the default icon theme's search path, and that check reads past the
    // end of the path list when the folder is missing from it (a crash that
    // depends on heap contents). With the folder listed the check stops on it.
    add_icon_theme_path(dir->c_str());
    indicator = new_indicator(f, icon, dir->c_str());
  } else {
    std::error_code ec;
    icon = std::filesystem::is_regular_file(kSystemIconFile, ec) ? kAppId : "audio-x-generic";
    indicator = new_indicator(f, icon, nullptr);
  }
  f.set_icon_full(indicator, icon, kDisplayName);
  return indicator;
}

void show_indicator(AppState& s) {
  const IndicatorFunctions& f = functions_of(s);
  f.set_status(s.indicator, APP_INDICATOR_STATUS_ACTIVE);
  f.set_title(s.indicator, s.tray_title.c_str());
}

void create_indicator(AppState& s) {
  if (s.indicator || !s.tray_active) return;
  if (!library_of(s).functions) {
    // The tray was asked for before the library turned out unavailable: it
    // goes, and a window hidden to it meanwhile comes back, as nothing else
    // could bring it back.
    teardown_tray(s);
    if (s.window && !s.quitting && !gtk_widget_get_visible(s.window)) show_and_focus_window(s);
    return;
  }
  const IndicatorFunctions& f = functions_of(s);
  s.indicator = build_indicator(f);
  f.set_menu(s.indicator, GTK_MENU(s.tray_menu));
  show_indicator(s);
}

}  // namespace

void init_tray(AppState& s, const std::string& tooltip) {
  s.tray_title = tooltip.empty() ? kDisplayName : tooltip;
  // Once the library is known to be unavailable there is no tray, as where
  // nothing could show one: closing the window then ends the program.
  if (const TrayLibrary* library = opened_library(s); library && !library->functions) return;
  if (!s.tray_menu) s.tray_menu = build_menu(s);
  s.tray_active = true;
  if (s.indicator) {
    show_indicator(s);
    return;
  }
  if (!s.view) {
    create_indicator(s);
    return;
  }
  if (s.indicator_pending) return;
  // The indicator waits for the view's next frame, at start-up the first one
  // with content: registering it, or GTK's fallback icon where nothing on the
  // bus shows indicators (which needs GTK's theme parsed), is main-thread
  // work the window does not wait for. A hidden window still draws that
  // frame, off screen.
  s.indicator_pending = true;
  AppState* state = &s;
  kit_view_host(s.view)->add_post_frame_callback([state] {
    if (!state->indicator_pending) return;
    state->indicator_idle_id = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* st = static_cast<AppState*>(data);
          st->indicator_idle_id = 0;
          st->indicator_pending = false;
          create_indicator(*st);
          return G_SOURCE_REMOVE;
        },
        state);
  });
}

void set_tray_title(AppState& s) {
  if (s.tray_active && s.indicator) functions_of(s).set_title(s.indicator, s.tray_title.c_str());
}

void teardown_tray(AppState& s) {
  s.indicator_pending = false;
  if (s.indicator_idle_id) {
    g_source_remove(s.indicator_idle_id);
    s.indicator_idle_id = 0;
  }
  if (s.indicator) {
    functions_of(s).set_status(s.indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_clear_object(&s.indicator);
  }
  if (s.tray_menu) {
    gtk_widget_destroy(s.tray_menu);
    g_clear_object(&s.tray_menu);
  }
  s.tray_active = false;
}

}  // namespace zevo::host
