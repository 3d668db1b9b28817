#include "host/tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include "host/app_icons.h"

namespace zevo::host {

namespace {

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

AppIndicator* build_indicator() {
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
    indicator = app_indicator_new_with_path(kAppId, icon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                            dir->c_str());
  } else {
    std::error_code ec;
    icon = std::filesystem::is_regular_file(kSystemIconFile, ec) ? kAppId : "audio-x-generic";
    indicator = app_indicator_new(kAppId, icon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  }
  app_indicator_set_icon_full(indicator, icon, kDisplayName);
  return indicator;
}

}  // namespace

void init_tray(AppState& s, const std::string& tooltip) {
  s.tray_title = tooltip.empty() ? kDisplayName : tooltip;
  if (!s.tray_menu) s.tray_menu = build_menu(s);
  if (!s.indicator) {
    s.indicator = build_indicator();
    app_indicator_set_menu(s.indicator, GTK_MENU(s.tray_menu));
  }
  app_indicator_set_status(s.indicator, APP_INDICATOR_STATUS_ACTIVE);
  app_indicator_set_title(s.indicator, s.tray_title.c_str());
  s.tray_active = true;
}

void set_tray_title(AppState& s) {
  if (s.tray_active && s.indicator) app_indicator_set_title(s.indicator, s.tray_title.c_str());
}

void teardown_tray(AppState& s) {
  if (s.indicator) {
    app_indicator_set_status(s.indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_clear_object(&s.indicator);
  }
  if (s.tray_menu) {
    gtk_widget_destroy(s.tray_menu);
    g_clear_object(&s.tray_menu);
  }
  s.tray_active = false;
}

}  // namespace zevo::host
