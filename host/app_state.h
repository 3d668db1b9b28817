#pragma once
// All state of the host process, owned by the one MyApplication object.
// GTK main thread only: every field is touched from the main loop, so there
// are no locks.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/channel/encodable_value.h"
#include "toolkit/channel/method_channel.h"
#include "toolkit/engine/engine.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _MyApplication MyApplication;

namespace zevo::host {

struct TrayLibrary;

inline constexpr const char kAppId[] = "com.quorvan.zevo_music";
inline constexpr const char kDisplayName[] = "Zevo Music";
inline constexpr const char kWindowChannel[] = "zevo/windows";
inline constexpr const char kBackgroundColor[] = "#141318";
inline constexpr int kDefaultWidth = 1280;
inline constexpr int kDefaultHeight = 820;
inline constexpr int kMinWidth = 920;
inline constexpr int kMinHeight = 600;
// How long a quit from the tray or MPRIS2 waits for the UI to save playback
// before it goes ahead anyway. The UI itself waits at most 1 s for its save.
inline constexpr unsigned kQuitSaveTimeoutMs = 1500;

struct AppState {
  MyApplication* app = nullptr;  // not owned: the object this state belongs to

  std::optional<std::vector<std::string>> entry_args;
  GtkWidget* window = nullptr;  // weak: cleared in the window's "destroy"
  KitView* view = nullptr;      // weak: child of the window
  std::unique_ptr<kit::Engine> engine;
  std::unique_ptr<kit::MethodChannel> channel;
  // Set when the UI could not be started; the launch then ends with status 1.
  bool ui_failed = false;

  bool close_to_tray = true;
  bool tray_active = false;
  bool ui_ready = false;
  bool mpris_enabled = false;
  bool quitting = false;
  // A quit from the tray or MPRIS2 is waiting for the UI's save.
  bool quit_pending = false;
  guint quit_timeout_id = 0;

  bool maximized = false;
  bool minimized = false;
  bool focused = true;
  bool state_sent = false;
  bool sent_maximized = false;
  bool sent_minimized = false;
  bool sent_focused = false;

  std::string tray_title = kDisplayName;
  std::string track_title;
  std::string track_artist;
  bool playing = false;

  std::optional<std::vector<std::string>> pending_links;

  AppIndicator* indicator = nullptr;  // owned reference
  // initTray came and the indicator waits for the view's next frame (tray.h).
  bool indicator_pending = false;
  guint indicator_idle_id = 0;
  GtkWidget* tray_menu = nullptr;     // owned reference
  // The indicator library the tray uses; null for tray_library().
  const TrayLibrary* tray_library = nullptr;

  guint mpris_owner_id = 0;
  guint mpris_root_id = 0;
  guint mpris_player_id = 0;
  GDBusConnection* mpris_connection = nullptr;  // owned reference
  GDBusNodeInfo* mpris_node_info = nullptr;     // owned reference; kept until dispose
};

// Sends a call to the UI, fire-and-forget; nothing is sent without a channel
// or once quitting has begun.
void send_to_ui(AppState& s, const std::string& method, const kit::EncodableValue& args = {});

void show_and_focus_window(AppState& s);
void refresh_window_state_from_gtk(AppState& s);
void emit_window_state_changed(AppState& s, bool force);
// The window-state map {"maximized", "minimized", "focused"}, in this order.
kit::EncodableValue window_state_value(const AppState& s);
// Ends the program: quitting first, then MPRIS2 and the tray, then the window.
void quit_application(AppState& s);
// Quit for the tray's "Выход" and MPRIS2 Quit: lets the UI save playback
// ("onQuitRequested", answered after the save) and quits on its answer or
// after kQuitSaveTimeoutMs, whichever comes first.
void quit_application_after_save(AppState& s);
// Removes MPRIS2 and the tray; each step is skipped when already done.
void teardown(AppState& s);

}  // namespace zevo::host
