/*
 * Mirrors the host window's state and makes the UI do less work while the window is hidden,
 * unfocused or idle. Host calls enter through handleHostCall, which updates the notifiers, the
 * idle timer and the cache sizes or forwards to the player; commands leave through send, which
 * swallows failures. Tray updates and other work that no caller awaits run in tasks_. init
 * installs the host handler, so it must run before host calls can be served. A playlist or profile
 * link that comes before the navigator is ready waits in pendingDeepLink.
 */
#include "ui/base/window_controller.h"

#include <chrono>

#include "toolkit/async/combinators.h"
#include "ui/base/memory_profile.h"

namespace zevo::ui {

namespace {

WindowController* gInstalled = nullptr;

// A missing key and a value that is not a bool both give none, so callers can tell "not reported"
// from false and keep the old value.
std::optional<bool> boolAt(const kit::EncodableMap& m, const char* key) {
  if (const auto* v = m.find(key)) return v->as_bool();
  return std::nullopt;
}

// A text argument, or the first text under one of `keys` of a map argument.
std::optional<std::string> textArgument(const kit::EncodableValue& args,
                                        std::initializer_list<const char*> keys) {
  if (const auto* s = args.as_string()) return *s;
  if (const auto* m = args.as_map()) {
    // Earlier keys win, and a key whose value is not text is passed over for the next one.
    for (const char* k : keys) {
      if (const auto* v = m->find(k)) {
        if (const auto* s = v->as_string()) return *s;
      }
    }
  }
  return std::nullopt;
}

// Maps are built outside coroutines: g++ 12 rejects these braced
// initialisers inside a coroutine body.
kit::EncodableValue mapOf(const char* key, kit::EncodableValue value) {
  kit::EncodableMap m;
  m.set(kit::EncodableValue(key), std::move(value));
  return m;
}

kit::EncodableValue trayArguments(const TrayState& s) {
  kit::EncodableMap m;
  m.set(kit::EncodableValue("title"), kit::EncodableValue(s.title));
  m.set(kit::EncodableValue("artist"), kit::EncodableValue(s.artist));
  m.set(kit::EncodableValue("playing"), kit::EncodableValue(s.playing));
  return m;
}

}  // namespace

WindowController::WindowController(WindowChannel& channel, SettingsStore& settings, AppPorts& ports)
    : channel_(channel), settings_(settings), ports_(ports) {
  resolveTrack = [](std::string source, std::string id, std::string title, std::string artist,
                    std::optional<std::string> artwork) -> kit::Task<native::Track> {
    co_return co_await native::trackFromLink(std::move(source), std::move(id), std::move(title),
                                             std::move(artist), std::move(artwork));
  };
}

WindowController& WindowController::instance() {
  return *gInstalled;
}
WindowController* WindowController::installed() {
  return gInstalled;
}
// Keeps a bare pointer and takes no ownership, so the controller must stay alive while it is
// installed.
void WindowController::install(WindowController* controller) {
  gInstalled = controller;
}

std::int64_t WindowController::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(kit::clock().now()).count();
}

kit::Task<std::optional<kit::EncodableValue>> WindowController::send(std::string method,
                                                                     kit::EncodableValue args) {
  try {
    co_return co_await channel_.invoke(std::move(method), std::move(args));
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<void> WindowController::init() {
  if (initialised_) co_return;
  // Set before the first wait, so a second call made while the first is still running returns at
  // once, without waiting for the set-up to finish.
  initialised_ = true;
  // Installed ahead of the first wait, so host calls that arrive during the rest of init are
  // handled.
  channel_.setHostCallHandler(
      [this](kit::MethodCall call) { return handleHostCall(std::move(call)); });
  try {
    // Only a stored "0" turns this off; a failed read keeps the default of true.
    closeToTray.set(co_await settings_.get("win_close_to_tray") != "0");
  } catch (...) {
  }
  try {
    globalHotkeys.set(co_await settings_.get("win_global_hotkeys") != "0");
  } catch (...) {
  }
  co_await send("initTray", mapOf("tooltip", "Zevo Music"));
  co_await send("setCloseToTray", mapOf("enabled", closeToTray.value()));
  co_await send("registerHotkeys", mapOf("enabled", globalHotkeys.value()));
  auto state = co_await send("getWindowState");
  if (state && state->as_map()) {
    applyHostWindowState(*state->as_map());
  } else {
    auto max = co_await send("isWindowMaximized");
    if (max) {
      if (auto b = max->as_bool()) maximized.set(*b);
    }
    // applyHostWindowState marks activity itself; this fallback path has to start the idle timer
    // on its own.
    if (isActive()) markActivity();
  }
  try {
    attachPlayer();
  } catch (...) {
  }
}

void WindowController::attachPlayer() {
  if (playerAttached_ || !ports_.player) return;
  // Set only once a player exists, so a call that came too early can be repeated.
  playerAttached_ = true;
  playerSub_ = ports_.player->onTrayStateChanged([this] { updateTrayState(); });
  updateTrayState(true);
}

void WindowController::markActivity() {
  lastActivityMs_ = nowMs();
  idle.set(false);
  // A running timer is left alone: only the time stamp moves, and onIdleTimer works out what
  // remains.
  if (idleTimer_.active() || hiddenToTray.value()) return;
  if (!minimized.value() && focused.value() && !isTestBinding()) {
    idleTimer_ = kit::Timer::once(kIdleAfter, [this] { onIdleTimer(); });
  }
}

void WindowController::onIdleTimer() {
  // Reset first, since markActivity starts a new timer only when this one is not active.
  idleTimer_ = kit::Timer();
  if (hiddenToTray.value() || minimized.value() || !focused.value()) return;
  // If activity came 7 s after the timer started, 3000 ms have elapsed when it fires at 10 s; it
  // is set again for 10000 - 3000 = 7000 ms, and idle begins at 17 s.
  const std::int64_t elapsed = nowMs() - lastActivityMs_;
  const std::int64_t limit =
      std::chrono::duration_cast<std::chrono::milliseconds>(kIdleAfter).count();
  if (elapsed < limit) {
    idleTimer_ =
        kit::Timer::once(std::chrono::milliseconds(limit - elapsed), [this] { onIdleTimer(); });
  } else {
    idle.set(true);
  }
}

void WindowController::cancelIdleTimer() {
  idleTimer_.cancel();
}

void WindowController::applyHostWindowState(const kit::EncodableMap& state) {
  // Taken before the notifiers change, so that the step from inactive to active can be seen below.
  const bool wasActive = isActive();
  if (auto v = boolAt(state, "maximized")) maximized.set(*v);
  // Only a change touches the caches; a repeated report of the same state costs nothing.
  if (auto v = boolAt(state, "minimized"); v && *v != minimized.value()) {
    minimized.set(*v);
    if (*v) {
      setGraphicsCacheBytes(kHiddenGraphicsCacheBytes);
    } else if (!isTestBinding()) {
      applyMemoryProfile();
    }
  }
  if (auto v = boolAt(state, "focused")) focused.set(*v);
  if (hiddenToTray.value()) {
    const bool visible = boolAt(state, "visible") == true;
    // An absent key equals neither true nor false, so {"focused": true} alone does not bring the
    // window out of the tray state; "minimized" must be reported as false too.
    const bool restored = boolAt(state, "minimized") == false && boolAt(state, "focused") == true;
    if (visible || restored) {
      hiddenToTray.set(false);
      if (!minimized.value() && !isTestBinding()) applyMemoryProfile();
    }
  }
  if (isActive()) {
    markActivity();
    if (!wasActive && !isTestBinding() && ports_.session) ports_.session->onAppResumed();
  } else {
    // idle keeps its last value here; the next markActivity clears it.
    cancelIdleTimer();
  }
}

int WindowController::tickInterval(int defaultMs, bool urgent, bool lowQuality) const {
  // The order decides: an urgent display still gets 1000 ms when unfocused and 500 ms when idle.
  if (!focused.value()) return 1000;
  if (lowQuality || idle.value()) return 500;
  if (urgent) return 50;
  return defaultMs;
}

kit::Duration WindowController::playerPollInterval(kit::AnimationQuality quality) const {
  using std::chrono::milliseconds;
  if (hiddenToTray.value() || minimized.value()) return milliseconds(400);
  if (!focused.value()) return milliseconds(250);
  return quality == kit::AnimationQuality::smooth ? milliseconds(200) : milliseconds(250);
}

void WindowController::updateTrayState(bool force) {
  if (!ports_.player) return;
  TrayState now;
  try {
    now = ports_.player->trayState();
  } catch (...) {
    return;
  }
  if (!force && lastTray_ == now) return;
  // Stored before the send finishes, so a change that comes meanwhile is compared with the newest
  // state.
  lastTray_ = now;
  tasks_.spawn([](WindowController* self, TrayState s) -> kit::Task<void> {
    co_await self->send("updateTrayState", trayArguments(s));
  }(this, now));
}

void WindowController::onTrayShow() {
  const bool wasActive = isVisible() && focused.value();
  hiddenToTray.set(false);
  minimized.set(false);
  focused.set(true);
  // Must follow the three notifiers: markActivity starts no timer while the window counts as
  // hidden, minimized or unfocused.
  markActivity();
  // Forced, so the host gets the track again even if it has not changed.
  updateTrayState(true);
  if (!isTestBinding()) {
    applyMemoryProfile();
    if (!wasActive && isActive() && ports_.session) ports_.session->onAppResumed();
  }
  if (restoreKeyboardFocus) {
    try {
      restoreKeyboardFocus();
    } catch (...) {
    }
  }
}

void WindowController::onHiddenToTray() {
  hiddenToTray.set(true);
  focused.set(false);
  cancelIdleTimer();
  setGraphicsCacheBytes(kHiddenGraphicsCacheBytes);
  if (ports_.player) {
    // Not awaited, so the host's call is answered without waiting for the save.
    tasks_.spawn([](PlayerPort* player) -> kit::Task<void> {
      try {
        co_await player->persistSnapshot();
      } catch (...) {
      }
    }(ports_.player));
  }
}

kit::Task<void> WindowController::handleHostCall(kit::MethodCall call) {
  // The reference stays valid across the waits because call is a parameter held in the coroutine
  // frame.
  const std::string& m = call.method;
  if (m == "onMediaAction") {
    auto action = textArgument(call.arguments, {"action"});
    if (action && ports_.player) {
      try {
        co_await ports_.player->handleMediaAction(*action);
      } catch (...) {
      }
    }
  } else if (m == "onTrayShow") {
    onTrayShow();
  } else if (m == "onHiddenToTray") {
    onHiddenToTray();
  } else if (m == "onWindowStateChanged") {
    if (const auto* map = call.arguments.as_map()) applyHostWindowState(*map);
  } else if (m == "onDeepLink") {
    auto text = textArgument(call.arguments, {"url", "link", "uri"});
    if (text && !text->empty()) co_await handleDeepLink(*text);
  } else if (m == "onQuitRequested") {
    // Awaited, so the host gets its answer only after the save has ended or run out of time.
    co_await saveSnapshotBeforeQuit();
  }
}

kit::Task<void> WindowController::handleDeepLink(std::string text) {
  if (auto link = parseShareLink(text)) co_await openDeepLink(std::move(*link));
}

kit::Task<void> WindowController::openDeepLink(WinDeepLink link) {
  try {
    switch (link.kind) {
      case WinDeepLinkKind::track: {
        if (!link.provider || !link.trackRef || !ports_.player || !resolveTrack) co_return;
        auto track = co_await resolveTrack(*link.provider, *link.trackRef, link.title, link.artist,
                                           link.artwork);
        co_await ports_.player->playSingle(std::move(track));
        break;
      }
      case WinDeepLinkKind::shortTrack: {
        if (!link.id || link.id->empty() || !ports_.session || !ports_.player || !resolveTrack)
          co_return;
        auto share = co_await ports_.session->getShare(encodePathSegment(*link.id));
        // A share without a source or id cannot be turned into a track, so nothing is played.
        if (share.source.empty() || share.id.empty()) co_return;
        auto track =
            co_await resolveTrack(share.source, share.id, share.title, share.artist, share.artwork);
        co_await ports_.player->playSingle(std::move(track));
        break;
      }
      case WinDeepLinkKind::playlist:
        if (!link.id || link.id->empty()) co_return;
        if (!ports_.navigator || !ports_.navigator->ready()) {
          // There is a single slot: a later link replaces one that is still waiting.
          pendingDeepLink.set(link);
          co_return;
        }
        ports_.navigator->openSharedPlaylist(*link.id);
        break;
      case WinDeepLinkKind::profile:
        if (!link.handle || link.handle->empty()) co_return;
        if (!ports_.navigator || !ports_.navigator->ready()) {
          pendingDeepLink.set(link);
          co_return;
        }
        ports_.navigator->openProfileByHandle(*link.handle);
        break;
    }
  } catch (...) {
    // A failed lookup or play leaves everything as it was.
  }
}

bool WindowController::consumePendingDeepLink() {
  auto link = pendingDeepLink.value();
  if (!link || !ports_.navigator || !ports_.navigator->ready()) return false;
  // Emptied before the link is opened, so a second call cannot open it again. If the navigator is
  // no longer ready when the task runs, openDeepLink stores the link anew.
  pendingDeepLink.set(std::nullopt);
  tasks_.spawn(openDeepLink(std::move(*link)));
  return true;
}

void WindowController::setNavigator(NavigatorPort* navigator) {
  ports_.navigator = navigator;
  // Needs the new pointer in place; with null, or a navigator that is not ready, the link goes on
  // waiting.
  consumePendingDeepLink();
}

kit::Task<void> WindowController::showWindow() {
  hiddenToTray.set(false);
  co_await send("showWindow");
}
kit::Task<void> WindowController::toggleMaximizeWindow() {
  co_await send("toggleMaximizeWindow");
}
kit::Task<void> WindowController::startWindowDrag() {
  co_await send("startWindowDrag");
}
kit::Task<void> WindowController::minimizeWindow() {
  co_await send("minimizeWindow");
}
kit::Task<void> WindowController::closeWindow() {
  co_await send("closeWindow");
}
kit::Task<void> WindowController::startWindowResize(ResizeEdge edge) {
  // The enum value is sent as it is, so topLeft becomes {"ht": 13}.
  co_await send("startWindowResize",
                mapOf("ht", kit::EncodableValue::integer(static_cast<int>(edge))));
}

kit::Task<void> WindowController::saveSnapshotBeforeQuit() {
  bool saved = false;
  if (ports_.player) {
    try {
      co_await kit::timeout(ports_.player->persistSnapshot(), kQuitSnapshotLimit);
      // Reached only if the save neither threw nor ran past the limit.
      saved = true;
    } catch (...) {
      // A failed or hanging save must not keep the app from quitting.
    }
  }
  if (onQuitSaved) onQuitSaved(saved);
}

kit::Task<void> WindowController::quitApp() {
  // Must finish before the quit command goes out, as the host may end the process on it.
  co_await saveSnapshotBeforeQuit();
  co_await send("quitApp");
}

}  // namespace zevo::ui
