/*
 * Runs the application's life cycle around one window: the command-line handler activates the
 * application, activation builds the window, engine and channel, and the first drawn frame shows
 * the window. GTK signals update the window flags in AppState, and changes are reported to the UI
 * over the channel. A quit sets the quitting flag first, which silences the channel, then removes
 * the desktop services and destroys the window. Dispose and finalize release what is left, so
 * teardown steps are written to be repeatable.
 */
#include "host/my_application.h"

#include "host/app_icons.h"
#include "host/app_state.h"
#include "host/deep_links.h"
#include "host/generated_plugin_registrant.h"
#include "host/mpris.h"
#include "host/tray.h"
#include "host/window_channel.h"

using zevo::host::AppState;
namespace host = zevo::host;
namespace kit = zevo::kit;

struct _MyApplication {
  // Must stay the first member: GObject casts between this type and its parent by using the same
  // address.
  GtkApplication parent_instance;
  AppState* state;                // owned; deleted in finalize
  kit::UiEntryPoint* ui_entry;    // owned; optional
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace zevo::host {

void send_to_ui(AppState& s, const std::string& method, const kit::EncodableValue& args) {
  if (!s.channel || s.quitting) return;
  s.channel->invoke_method(method, args);
}

kit::EncodableValue window_state_value(const AppState& s) {
  return kit::EncodableMap{
      {"maximized", s.maximized}, {"minimized", s.minimized}, {"focused", s.focused}};
}

void emit_window_state_changed(AppState& s, bool force) {
  if (!s.channel || s.quitting) return;
  // One change can arrive through both the window-state event and the is-active notification;
  // comparing with the values last sent drops the second report. A forced call sends even when
  // nothing differs.
  bool same = s.state_sent && s.sent_maximized == s.maximized &&
              s.sent_minimized == s.minimized && s.sent_focused == s.focused;
  if (!force && same) return;
  s.state_sent = true;
  s.sent_maximized = s.maximized;
  s.sent_minimized = s.minimized;
  s.sent_focused = s.focused;
  send_to_ui(s, "onWindowStateChanged", window_state_value(s));
}

void refresh_window_state_from_gtk(AppState& s) {
  if (!s.window) return;
  GdkWindow* gdk = gtk_widget_get_window(s.window);
  if (gdk) {
    GdkWindowState st = gdk_window_get_state(gdk);
    s.maximized = (st & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    s.minimized = (st & GDK_WINDOW_STATE_ICONIFIED) != 0;
  } else {
    // Without a GDK window only the maximized flag can be asked of GTK; minimized keeps its last
    // value.
    s.maximized = gtk_window_is_maximized(GTK_WINDOW(s.window));
  }
  // A hidden or minimized window counts as unfocused whatever GTK says about it being active.
  s.focused = gtk_widget_get_visible(s.window) && !s.minimized &&
              gtk_window_is_active(GTK_WINDOW(s.window));
}

void show_and_focus_window(AppState& s) {
  if (!s.window) return;
  GtkWindow* w = GTK_WINDOW(s.window);
  if (!gtk_widget_get_visible(s.window)) gtk_widget_show(s.window);
  gtk_window_deiconify(w);
  gtk_window_present(w);
  if (s.view) gtk_widget_grab_focus(GTK_WIDGET(s.view));
  GdkWindow* gdk = gtk_widget_get_window(s.window);
  s.maximized = gdk ? (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_MAXIMIZED) != 0
                    : gtk_window_is_maximized(w);
  // Presenting is only a request to the window manager, so the expected result is recorded here
  // rather than read back; later window events correct it if it turns out otherwise.
  s.minimized = false;
  s.focused = true;
  emit_window_state_changed(s, true);
  send_to_ui(s, "onTrayShow");
}

void teardown(AppState& s) {
  teardown_mpris(s);
  teardown_tray(s);
}

void quit_application(AppState& s) {
  // Set first because the steps below trigger callbacks that test it: nothing more is sent to the
  // UI, a late bus callback registers nothing, and a close request is no longer turned into
  // hiding.
  s.quitting = true;
  if (s.quit_timeout_id) {
    g_source_remove(s.quit_timeout_id);
    s.quit_timeout_id = 0;
  }
  teardown(s);
  // Destroying the window runs on_window_destroy(), which drops the channel and clears s.window,
  // so a repeated call finds no window here.
  if (s.window) gtk_widget_destroy(s.window);
  g_application_quit(G_APPLICATION(s.app));
}

void quit_application_after_save(AppState& s) {
  // Further requests while the UI is saving are ignored, so the UI is asked once and one timer
  // runs.
  if (s.quitting || s.quit_pending) return;
  // With no channel there is nobody to ask for a save, so waiting would only delay the quit.
  if (!s.channel) {
    quit_application(s);
    return;
  }
  s.quit_pending = true;
  AppState* state = &s;
  // Any answer (success, error, not implemented) means the UI is done.
  s.channel->invoke_method("onQuitRequested", {}, [state](kit::MethodResponse) {
    if (!state->quitting) quit_application(*state);
  });
  s.quit_timeout_id = g_timeout_add(
      kQuitSaveTimeoutMs,
      [](gpointer data) -> gboolean {
        auto* st = static_cast<AppState*>(data);
        // Cleared before quitting so that quit_application() does not remove the source that is
        // running now; the return value removes it.
        st->quit_timeout_id = 0;
        if (!st->quitting) quit_application(*st);
        return G_SOURCE_REMOVE;
      },
      state);
}

}  // namespace zevo::host

namespace {

AppState& state_of(gpointer app) { return *MY_APPLICATION(app)->state; }

// Each change of the setting makes GTK parse its whole theme again (tens of
// milliseconds at start-up), so an unchanged one is not set again.
void set_prefer_dark_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  // There are no default settings without a display.
  if (!settings) return;
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (!dark) g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

void first_frame_cb(KitView* view, gpointer app) {
  AppState& s = state_of(app);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The window is first shown here rather than in activation, so it appears with its content
  // already drawn.
  if (GTK_IS_WINDOW(top)) gtk_widget_show(top);
  host::refresh_window_state_from_gtk(s);
  host::emit_window_state_changed(s, true);
}

gboolean on_window_delete_event(GtkWidget*, GdkEvent*, gpointer app) {
  AppState& s = state_of(app);
  // Hiding needs an active tray, since otherwise nothing on screen would bring the window back.
  // Returning TRUE stops GTK's default handling, which would destroy the window; FALSE lets that
  // happen.
  if (s.close_to_tray && !s.quitting && s.tray_active) {
    gtk_widget_hide(s.window);
    // Set by hand so the UI hears of the lost focus at once, without waiting for a window event.
    s.focused = false;
    host::emit_window_state_changed(s, false);
    host::send_to_ui(s, "onHiddenToTray");
    return TRUE;
  }
  return FALSE;
}

gboolean on_window_state_event(GtkWidget* widget, GdkEventWindowState* event, gpointer app) {
  AppState& s = state_of(app);
  s.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  s.minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  // Computed from this event's minimized flag, set just above, so the two always agree in one
  // report.
  s.focused = gtk_widget_get_visible(widget) && !s.minimized &&
              gtk_window_is_active(GTK_WINDOW(widget));
  host::emit_window_state_changed(s, false);
  return FALSE;
}

void on_window_active_changed(GObject*, GParamSpec*, gpointer app) {
  AppState& s = state_of(app);
  host::refresh_window_state_from_gtk(s);
  host::emit_window_state_changed(s, false);
}

void release_channel(AppState& s) {
  if (!s.channel) return;
  // The handler captures a plain pointer to the state, so it is detached before the channel goes.
  s.channel->set_method_call_handler({});
  s.channel.reset();
}

void on_window_destroy(GtkWidget*, gpointer app) {
  AppState& s = state_of(app);
  host::teardown(s);
  release_channel(s);
  // Both pointers are weak and the widgets are going away. Clearing them makes later calls skip
  // the window, and a later activation build a new one.
  s.window = nullptr;
  s.view = nullptr;
}

void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  AppState& s = *self->state;
  // A window already exists on a repeated activation, so it is brought forward instead of building
  // a second one.
  if (s.window) {
    host::show_and_focus_window(s);
    return;
  }
  set_prefer_dark_theme();

  GtkWidget* window = gtk_application_window_new(GTK_APPLICATION(application));
  s.window = window;
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, host::kDisplayName);
  gtk_window_set_icon_name(w, host::kAppId);
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_default_size(w, host::kDefaultWidth, host::kDefaultHeight);
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  GdkGeometry geometry{};
  geometry.min_width = host::kMinWidth;
  geometry.min_height = host::kMinHeight;
  gtk_window_set_geometry_hints(w, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  host::set_window_icons(w);

  g_signal_connect(window, "delete-event", G_CALLBACK(on_window_delete_event), self);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state_event), self);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_window_active_changed), self);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), self);

  kit::EngineProject project;
  project.apply_environment_switches();
  // Arguments and entry point must be in the project before the engine takes it over on
  // construction.
  if (s.entry_args) project.set_entry_arguments(*s.entry_args);
  if (self->ui_entry) project.set_entry_point(*self->ui_entry);
  s.engine = std::make_unique<kit::Engine>(std::move(project));

  s.view = s.engine->view();
  GdkRGBA background;
  gdk_rgba_parse(&background, host::kBackgroundColor);
  kit_view_set_background_color(s.view, &background);
  gtk_widget_show(GTK_WIDGET(s.view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(s.view));
  // Connected before the engine runs; missing the first frame would leave the window hidden.
  g_signal_connect(s.view, "first-frame", G_CALLBACK(first_frame_cb), self);
  // Realizing the view also realizes the window around it, which gives both their GDK windows
  // while nothing is shown yet.
  gtk_widget_realize(GTK_WIDGET(s.view));

  host::register_plugins(s.engine->plugins());

  s.channel = std::make_unique<kit::MethodChannel>(s.engine->messenger(), host::kWindowChannel);
  AppState* state = &s;
  // In place before run(), so that a call the UI makes while starting finds its handler.
  s.channel->set_method_call_handler([state](const kit::MethodCall& call, kit::MethodResult result) {
    host::handle_method_call(*state, call, std::move(result));
  });
  gtk_widget_grab_focus(GTK_WIDGET(s.view));

  // Comes last because the UI may use everything set up above as soon as it starts. On failure the
  // flag makes the command-line handler report status 1, and the quit removes the window that was
  // never shown.
  if (auto started = s.engine->run(); !started) {
    g_printerr("Zevo Music: cannot start the UI: %s\n", started.error().c_str());
    s.ui_failed = true;
    host::quit_application(s);
  }
}

int my_application_command_line(GApplication* application, GApplicationCommandLine* command_line) {
  AppState& s = state_of(application);
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  // A later launch's command line is delivered to this running process, so it brings the existing
  // window forward and its arguments are only searched for links.
  if (s.window) {
    host::show_and_focus_window(s);
  } else {
    s.entry_args.reset();
    // The program name is skipped: with argc 3 the two arguments after it are kept. With argc 1
    // the optional stays empty.
    if (argc > 1) s.entry_args.emplace(argv + 1, argv + argc);
    // Activation runs to its end within this call, so the channel and ui_failed are settled when
    // they are read below.
    g_application_activate(application);
  }
  const std::string web_host = host::service_web_host();
  const int web_port = host::service_web_port();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg || !*arg || !host::is_deep_link(arg, web_host, web_port)) continue;
    // Until the UI reports itself ready, links are kept in order in pending_links rather than sent
    // to a UI that may not be listening.
    if (s.ui_ready && s.channel) {
      host::send_to_ui(s, "onDeepLink", kit::EncodableValue(arg));
    } else {
      if (!s.pending_links) s.pending_links.emplace();
      s.pending_links->emplace_back(arg);
    }
  }
  g_strfreev(argv);
  int status = s.ui_failed ? 1 : 0;
  g_application_command_line_set_exit_status(command_line, status);
  return status;
}

void my_application_startup(GApplication* application) {
  // The parent's startup initialises GTK, so it has to run before the GDK and GTK calls below.
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  gdk_set_program_class(host::kAppId);
  gtk_window_set_default_icon_name(host::kAppId);
  set_prefer_dark_theme();
}

void my_application_shutdown(GApplication* application) {
  host::teardown(state_of(application));
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

// GObject may dispose an object more than once, so each step here leaves its field empty and is
// skipped next time. The state itself lives until finalize, because callbacks may still look it
// up.
void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  if (AppState* s = self->state) {
    host::teardown(*s);
    // The channel was built on the engine's messenger, so it goes before the engine.
    release_channel(*s);
    if (s->quit_timeout_id) {
      g_source_remove(s->quit_timeout_id);
      s->quit_timeout_id = 0;
    }
    s->engine.reset();
    s->entry_args.reset();
    s->pending_links.reset();
    g_clear_pointer(&s->mpris_node_info, g_dbus_node_info_unref);
  }
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

void my_application_finalize(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  delete self->state;
  self->state = nullptr;
  delete self->ui_entry;
  self->ui_entry = nullptr;
  G_OBJECT_CLASS(my_application_parent_class)->finalize(object);
}

}  // namespace

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->command_line = my_application_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
  G_OBJECT_CLASS(klass)->finalize = my_application_finalize;
}

static void my_application_init(MyApplication* self) {
  self->state = new AppState();
  // A plain pointer, not a reference: the state is owned by this object, and a reference back
  // would keep it alive forever.
  self->state->app = self;
  self->ui_entry = nullptr;
}

MyApplication* my_application_new() {
  g_set_prgname(host::kAppId);
  // GLib allows one call per process (tests build several applications).
  static bool named = false;
  if (!named) g_set_application_name(host::kDisplayName);
  named = true;
  // With this flag GLib passes the arguments of each launch to the command-line handler of the
  // first instance; without it that handler would not be called.
  auto* app = MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", host::kAppId,
                                          "flags", G_APPLICATION_HANDLES_COMMAND_LINE, nullptr));
  // No resources to load automatically (menus, help overlay, icons): the
  // automatic load builds GTK's icon theme on start-up, scanning every icon
  // folder, for icons the UI never takes from it.
  g_application_set_resource_base_path(G_APPLICATION(app), nullptr);
  return app;
}

void my_application_set_ui_entry(MyApplication* self, kit::UiEntryPoint entry) {
  // A second call replaces the earlier entry point. It takes effect only if set before the
  // activation that builds the engine, which reads it once.
  delete self->ui_entry;
  self->ui_entry = new kit::UiEntryPoint(std::move(entry));
}

// The reference stays valid until the application is finalized.
AppState& my_application_state(MyApplication* self) { return *self->state; }
