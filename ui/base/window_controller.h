#pragma once
// The UI side of the host window: sets the host up (tray, close-to-tray,
// media keys), mirrors the window state in notifiers that screens read to
// slow down, keeps the tray's track current, handles host calls and sends
// the window commands of the UI's own chrome. One per process; main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "toolkit/channel/encodable_value.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "ui/base/app_ports.h"
#include "ui/base/deep_link.h"
#include "ui/base/settings_store.h"
#include "ui/base/window_channel.h"

namespace zevo::ui {

inline constexpr kit::Duration kIdleAfter = std::chrono::seconds(10);
inline constexpr kit::Duration kQuitSnapshotLimit = std::chrono::seconds(1);

// Resize codes of "startWindowResize" (14, the top-right corner under the
// caption buttons, is never sent).
enum class ResizeEdge : int {
  left = 10,
  right = 11,
  top = 12,
  topLeft = 13,
  bottom = 15,
  bottomLeft = 16,
  bottomRight = 17
};

class WindowController {
 public:
  WindowController(WindowChannel& channel, SettingsStore& settings, AppPorts& ports);
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // The process-wide controller; install() must have run.
  static WindowController& instance();
  static WindowController* installed();
  static void install(WindowController* controller);

  kit::ValueNotifier<bool> closeToTray{true};
  kit::ValueNotifier<bool> globalHotkeys{true};
  kit::ValueNotifier<bool> hiddenToTray{false};
  kit::ValueNotifier<bool> maximized{false};
  kit::ValueNotifier<bool> minimized{false};
  kit::ValueNotifier<bool> focused{true};
  kit::ValueNotifier<bool> idle{false};
  kit::ValueNotifier<std::optional<WinDeepLink>> pendingDeepLink;

  bool initialised() const { return initialised_; }
  bool isVisible() const { return !hiddenToTray.value() && !minimized.value(); }
  bool isActive() const { return isVisible() && focused.value(); }

  // Runs once: handler, stored choices, tray, window state, player
  // subscription. Failures are swallowed.
  kit::Task<void> init();
  // Subscribes to the player once it exists (init does it when it can).
  void attachPlayer();

  void markActivity();
  void cancelIdleTimer();
  bool idleTimerPending() const { return idleTimer_.active(); }
  void applyHostWindowState(const kit::EncodableMap& state);

  // The refresh step of a running display: 1000 ms unfocused, 500 ms when
  // idle or in low quality, 50 ms when urgent, else the caller's default.
  int tickInterval(int defaultMs, bool urgent, bool lowQuality) const;
  // How often a playing deck's status is read: 400 ms hidden to the tray or
  // minimized, 250 ms unfocused, 200 ms focused in smooth quality, else
  // 250 ms. Read again after every poll, so changes apply at the next one.
  kit::Duration playerPollInterval(kit::AnimationQuality quality) const;

  void updateTrayState(bool force = false);
  kit::Task<void> handleHostCall(kit::MethodCall call);
  kit::Task<void> handleDeepLink(std::string text);
  kit::Task<void> openDeepLink(WinDeepLink link);
  // Opens a stored link once the navigator exists; true when one was opened.
  bool consumePendingDeepLink();
  // The root view hands its navigator over (null on teardown); a link that
  // arrived before it is opened now.
  void setNavigator(NavigatorPort* navigator);

  kit::Task<void> showWindow();
  kit::Task<void> toggleMaximizeWindow();
  kit::Task<void> startWindowDrag();
  kit::Task<void> minimizeWindow();
  kit::Task<void> closeWindow();
  kit::Task<void> startWindowResize(ResizeEdge edge);
  // Saves the playback snapshot (waiting at most 1 s), then asks the host
  // to quit.
  kit::Task<void> quitApp();
  // The same snapshot save, for the host's own quit request (tray "Выход",
  // MPRIS2 Quit), which waits for this answer.
  kit::Task<void> saveSnapshotBeforeQuit();
  // Told after each save before a quit: whether the player saved in time
  // (false without a player, after a failure or past the limit).
  std::function<void(bool saved)> onQuitSaved;

  // Gives keyboard focus back to the focused view of the UI's root when the
  // window comes back from the tray ("onTrayShow"); the root view's host
  // installs it. A failure is ignored.
  std::function<void()> restoreKeyboardFocus;

  std::optional<TrayState> lastTrayState() const { return lastTray_; }

  // Turns a link's provider reference into a playable track (the core's
  // track_from_link); replaceable in tests.
  std::function<kit::Task<native::Track>(std::string source, std::string id, std::string title,
                                         std::string artist, std::optional<std::string> artwork)>
      resolveTrack;

 private:
  kit::Task<std::optional<kit::EncodableValue>> send(std::string method,
                                                     kit::EncodableValue args = {});
  void onIdleTimer();
  void onTrayShow();
  void onHiddenToTray();
  std::int64_t nowMs() const;

  WindowChannel& channel_;
  SettingsStore& settings_;
  AppPorts& ports_;
  bool initialised_ = false;
  bool playerAttached_ = false;
  std::optional<TrayState> lastTray_;
  std::int64_t lastActivityMs_ = 0;
  kit::Timer idleTimer_;
  kit::Subscription playerSub_;
  kit::TaskScope tasks_;  // last: its chains die before the state they use
};

}  // namespace zevo::ui
