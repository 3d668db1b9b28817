/*
 * Routes each channel call by method name through a table to a handler, which reads its arguments,
 * acts on the shared AppState and GTK window, and answers through the result moved into it.
 * Arguments come through three typed getters that accept a bare value or a map entry. Handlers
 * that work on the window skip that work when s.window is null and still report success, so an
 * error answer means a bad argument rather than a missing window. Some handlers answer before they
 * act, and that order matters where the action can end the window or the application.
 */
#include "host/window_channel.h"

#include <fmt/format.h>

#include <functional>
#include <string_view>
#include <unordered_map>

#include "host/mpris.h"
#include "host/tray.h"

namespace zevo::host {

namespace {

// A map is searched for `key`; a value of another kind is taken as the argument itself, so `true`
// and `{enabled: true}` read alike. The pointer refers into `args` and must not outlive it; the
// getters below treat null as a missing entry.
const kit::EncodableValue* named_or_bare(const kit::EncodableValue& args, const char* key) {
  if (const kit::EncodableMap* map = args.as_map()) return map->find(key);
  return &args;
}

// Pointer position in root-window coordinates; false without a display,
// seat or pointer.
bool get_pointer_root_position(GtkWidget* window, int* x, int* y) {
  GdkDisplay* display = window ? gtk_widget_get_display(window) : nullptr;
  // A null window falls back to the default display, so a position can still be found without one.
  if (!display) display = gdk_display_get_default();
  if (!display) return false;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (!seat) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(seat);
  if (!pointer) return false;
  gdk_device_get_position(pointer, nullptr, x, y);
  return true;
}

// Maps codes 10 to 17 onto the table by offset: 13 gives index 3, the north-west edge, and 17
// gives index 7, the south-east one. The table order is therefore part of the channel's contract.
// On false `*edge` stays unwritten, so callers must test the result first.
bool edge_for_ht(int64_t ht, GdkWindowEdge* edge) {
  static constexpr GdkWindowEdge kEdges[] = {
      GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
      GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
      GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST,
  };
  if (ht < 10 || ht > 17) return false;
  *edge = kEdges[ht - 10];
  return true;
}

constexpr char kInvalidArgs[] = "invalid_args";
constexpr char kExpectedBool[] = "Expected boolean 'enabled'";
constexpr char kExpectedHt[] = "Expected int 'ht' in 10..17";

// Marks the UI ready, answers, then sends the deep links queued so far in their stored order. The
// queue is cleared after sending, so a second "initTray" does not repeat them; without a channel
// it is left as it is.
void on_init_tray(AppState& s, const kit::MethodCall& call, kit::MethodResult result) {
  init_tray(s, get_text_arg(call.arguments, "tooltip").value_or(""));
  s.ui_ready = true;
  result.success();
  if (s.ui_ready && s.channel && s.pending_links) {
    for (const std::string& link : *s.pending_links) {
      if (!link.empty()) send_to_ui(s, "onDeepLink", kit::EncodableValue(link));
    }
    s.pending_links->clear();
  }
}

// A missing or non-boolean argument is refused before the state is touched, so the former setting
// stays.
void on_set_close_to_tray(AppState& s, const kit::MethodCall& call, kit::MethodResult result) {
  auto enabled = get_bool_arg(call.arguments, "enabled");
  if (!enabled) return result.error(kInvalidArgs, kExpectedBool);
  s.close_to_tray = *enabled;
  result.success();
}

void on_register_hotkeys(AppState& s, const kit::MethodCall& call, kit::MethodResult result) {
  auto enabled = get_bool_arg(call.arguments, "enabled");
  if (!enabled) return result.error(kInvalidArgs, kExpectedBool);
  register_mpris(s, *enabled);
  result.success();
}

// The state is refreshed from GTK first, so the answer does not depend on what was last stored in
// AppState.
void on_get_window_state(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  refresh_window_state_from_gtk(s);
  result.success(window_state_value(s));
}

void on_is_window_maximized(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  result.success(s.window != nullptr && gtk_window_is_maximized(GTK_WINDOW(s.window)));
}

// Each call replaces the whole track state: a field left out becomes empty, or false for
// `playing`, rather than keeping its old value. The fields and tray_title are stored before
// set_tray_title and emit_mpris_properties_changed run, since both are given just the AppState to
// work from.
void on_update_tray_state(AppState& s, const kit::MethodCall& call, kit::MethodResult result) {
  s.track_title = get_text_arg(call.arguments, "title").value_or("");
  s.track_artist = get_text_arg(call.arguments, "artist").value_or("");
  s.playing = get_bool_arg(call.arguments, "playing").value_or(false);
  std::string title = window_title_for(s.track_title, s.track_artist);
  if (s.window) gtk_window_set_title(GTK_WINDOW(s.window), title.c_str());
  s.tray_title = title.empty() ? kDisplayName : title;
  set_tray_title(s);
  emit_mpris_properties_changed(s);
  result.success();
}

void on_show_window(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  show_and_focus_window(s);
  result.success();
}

void on_hide_to_tray(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  if (s.window) {
    // init_tray may leave tray_active false when the indicator library is unavailable, which is
    // why the flag is tested again afterwards.
    if (!s.tray_active) init_tray(s, s.tray_title);
    // Without a tray a hidden window could not be brought back.
    if (!s.tray_active) {
      // This path minimizes instead, and returns before the UI is told that the window went to the
      // tray.
      gtk_window_iconify(GTK_WINDOW(s.window));
      return result.success();
    }
    gtk_widget_hide(s.window);
    s.focused = false;
    emit_window_state_changed(s, false);
    send_to_ui(s, "onHiddenToTray");
  }
  result.success();
}

void on_quit_app(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  // Answering first lets the reply leave while the application is still running.
  result.success();
  quit_application(s);
}

// The window manager takes over the move from here, as if button 1 had been pressed at the
// pointer's root position. When that position can't be found no drag starts, yet the call still
// succeeds.
void on_start_window_drag(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  int x = 0, y = 0;
  if (s.window && get_pointer_root_position(s.window, &x, &y)) {
    gtk_window_begin_move_drag(GTK_WINDOW(s.window), 1, x, y, gtk_get_current_event_time());
  }
  result.success();
}

void on_start_window_resize(AppState& s, const kit::MethodCall& call, kit::MethodResult result) {
  auto ht = get_int_arg(call.arguments, "ht");
  GdkWindowEdge edge;
  // The code is checked before the window, so a bad `ht` is an error even when there is no window
  // to resize.
  if (!ht || !edge_for_ht(*ht, &edge)) return result.error(kInvalidArgs, kExpectedHt);
  int x = 0, y = 0;
  // A maximized window is left alone, and the call still succeeds.
  if (s.window && !gtk_window_is_maximized(GTK_WINDOW(s.window)) &&
      get_pointer_root_position(s.window, &x, &y)) {
    gtk_window_begin_resize_drag(GTK_WINDOW(s.window), edge, 1, x, y,
                                 gtk_get_current_event_time());
  }
  result.success();
}

void on_minimize_window(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  if (s.window) gtk_window_iconify(GTK_WINDOW(s.window));
  result.success();
}

void on_toggle_maximize_window(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  if (s.window) {
    GtkWindow* w = GTK_WINDOW(s.window);
    if (gtk_window_is_maximized(w)) {
      gtk_window_unmaximize(w);
    } else {
      gtk_window_maximize(w);
    }
  }
  result.success();
}

void on_close_window(AppState& s, const kit::MethodCall&, kit::MethodResult result) {
  // The answer goes out before the close request, which GTK handles like a click on the close
  // button and which may end the window.
  result.success();
  if (s.window) gtk_window_close(GTK_WINDOW(s.window));
}

using Handler = void (*)(AppState&, const kit::MethodCall&, kit::MethodResult);

// Built once, on first use. The keys are views of string literals, which live as long as the
// program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Handler>& handlers() {
  static const std::unordered_map<std::string_view, Handler> table{
      {"initTray", on_init_tray},
      {"setCloseToTray", on_set_close_to_tray},
      {"registerHotkeys", on_register_hotkeys},
      {"getWindowState", on_get_window_state},
      {"isWindowMaximized", on_is_window_maximized},
      {"updateTrayState", on_update_tray_state},
      {"showWindow", on_show_window},
      {"showMainWindow", on_show_window},
      {"hideToTray", on_hide_to_tray},
      {"quitApp", on_quit_app},
      {"startWindowDrag", on_start_window_drag},
      {"startWindowResize", on_start_window_resize},
      {"minimizeWindow", on_minimize_window},
      {"toggleMaximizeWindow", on_toggle_maximize_window},
      {"closeWindow", on_close_window},
  };
  return table;
}

}  // namespace

std::optional<bool> get_bool_arg(const kit::EncodableValue& args, const char* key) {
  const kit::EncodableValue* v = named_or_bare(args, key);
  return v ? v->as_bool() : std::nullopt;
}

std::optional<int64_t> get_int_arg(const kit::EncodableValue& args, const char* key) {
  const kit::EncodableValue* v = named_or_bare(args, key);
  return v ? v->as_integer() : std::nullopt;
}

// Returns a copy, so the text stays valid after the call's arguments are gone.
std::optional<std::string> get_text_arg(const kit::EncodableValue& args, const char* key) {
  const kit::EncodableValue* v = named_or_bare(args, key);
  const std::string* text = v ? v->as_string() : nullptr;
  if (!text) return std::nullopt;
  return *text;
}

// The title decides first: with an empty title the artist is ignored and the bare display name
// comes back, so the result has no dangling separator.
std::string window_title_for(const std::string& title, const std::string& artist) {
  if (title.empty()) return kDisplayName;
  if (!artist.empty()) return fmt::format("{} — {} - {}", kDisplayName, artist, title);
  return fmt::format("{} — {}", kDisplayName, title);
}

// Names must match exactly, letter case included. The result is moved into the handler, which then
// owes the answer.
void handle_method_call(AppState& s, const kit::MethodCall& call, kit::MethodResult result) {
  auto it = handlers().find(call.method);
  if (it == handlers().end()) return result.not_implemented();
  it->second(s, call, std::move(result));
}

}  // namespace zevo::host
