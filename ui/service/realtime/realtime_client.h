#pragma once
// RealtimeClient keeps one WebSocket to the service open while a user is
// signed in: bearer-token handshake, a 25 s ping with a 6 s pong limit,
// reconnects after 1, 2, 4, 8, 15, 30, 30 … s, the screens' topics replayed
// on every connect, and a catch-up (sync pass, notification poll, wave
// state) once the server greets it after an interruption. Incoming messages
// are decoded off the main loop (RealtimeInbox), repeats merged, and go to
// handleMessage (realtime_dispatch.cpp); the refreshes they start are
// coalesced per kind (CoalescedRefresh), so a flood costs a few requests.
//
// A generation counter, raised by every connect attempt and every close,
// makes each transition final for the socket it concerns: callbacks of an
// older socket and a connect that opens late change nothing.
//
// The process-wide client is made on first use (realtimeClient()). Main
// thread only; timers run on kit::clock().

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/lifecycle.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/service/log_limiter.h"
#include "ui/service/realtime/coalesced_refresh.h"
#include "ui/service/realtime/realtime_inbox.h"

namespace zevo::ui {

class ApiClient;
class RealtimeSocket;

inline constexpr kit::Duration kRealtimePingPeriod = std::chrono::seconds(25);
inline constexpr kit::Duration kRealtimePongLimit = std::chrono::seconds(6);
inline constexpr std::size_t kFollowsChangesKept = 64;

// Seconds before reconnect attempt n (from 0): 1, 2, 4, 8, 15, then 30.
int realtimeBackoffSeconds(int attempt);

// What the messages and the resume paths do to the rest of the app. Each
// empty hook is skipped, so a message meant for a subsystem that is not
// built yet changes nothing.
struct RealtimeHooks {
  // An immediate pass without a dirty mark (scheduleSync(0, false)).
  std::function<void()> syncNow;
  // pollNotifications with the in-app announcement on.
  std::function<kit::Task<void>()> pollNotifications;
  std::function<kit::Task<void>()> fetchWaveState;
  std::function<void(const nlohmann::json&)> applyWaveState;
  std::function<void()> clearProfileCache;
  // Raise profileRevision / syncRevision without asking for a sync.
  std::function<void()> bumpProfileRevision;
  std::function<void()> bumpSyncRevision;
  // The follows reconciliation of the "follows_changed" messages heard since
  // the last one, oldest first; true when the local list changed.
  std::function<kit::Task<bool>(std::vector<nlohmann::json>)> applyFollowsChanged;
};

class RealtimeClient {
 public:
  explicit RealtimeClient(ApiClient& api, std::string clientId);
  ~RealtimeClient();
  RealtimeClient(const RealtimeClient&) = delete;
  RealtimeClient& operator=(const RealtimeClient&) = delete;

  RealtimeHooks hooks;

  // Once: observes the lifecycle and the current user, connects when a
  // token is held.
  void start();
  kit::Task<void> connect();
  void send(const nlohmann::json& message);
  void subscribe(const std::string& topic);
  void unsubscribe(const std::string& topic);
  // Sign-out: stops reconnecting and closes the socket; topics stay.
  void reset();
  void onAppResumed();
  void onLifecycleChanged(kit::AppLifecycleState state);
  // One decoded message from the server; failures inside are swallowed.
  kit::Task<void> handleMessage(nlohmann::json message);
  // For tests and the resume paths.
  void ping();
  // Forgets the last events (comments, likes, remote playback) of the user.
  void clearUserEvents();

  bool started() const { return started_; }
  bool connected() const { return connected_; }
  bool connecting() const { return connecting_; }
  bool wanted() const { return wanted_; }
  bool catchUpPending() const { return catchUpPending_; }
  bool forcedReconnect() const { return forcedReconnect_; }
  int attempt() const { return attempt_; }
  bool reconnectScheduled() const { return reconnectTimer_.active(); }
  // A refresh a message started still runs or waits to run.
  bool refreshing() const;
  const std::vector<std::pair<std::string, int>>& topics() const { return topics_; }
  const std::string& clientId() const { return clientId_; }

  kit::ValueNotifier<int> notificationsRevision{0};
  kit::ValueNotifier<int> commentsRevision{0};
  kit::ValueNotifier<std::optional<nlohmann::json>> commentsEvent;
  kit::ValueNotifier<std::optional<nlohmann::json>> playlistLikesEvent;
  kit::ValueNotifier<std::optional<nlohmann::json>> remotePlayback;
  kit::ValueNotifier<std::optional<nlohmann::json>> playbackHandoff;

  // Where the client's log lines go (stderr when empty); repeats are
  // counted, not written each time.
  std::function<void(const std::string&)> log;

 private:
  bool hasToken() const;
  std::string token() const;
  void onSessionChanged();
  void onSocketClosed(std::optional<std::string> error);
  void closeSocket();
  void forceReconnect();
  void scheduleReconnect();
  void connectSoon();
  void catchUp(bool withSync);
  void runQuietly(const std::function<kit::Task<void>()>& hook);
  void logLine(const std::string& line);
  void deliver(std::vector<RealtimeInbox::Message> batch);
  void pollNotificationsSoon();
  void fetchWaveStateSoon();
  void syncSoon();
  void bumpProfileSoon();
  void notificationsChangedSoon();
  void applyWaveStateSoon(nlohmann::json state);
  void followsChangedSoon(nlohmann::json message);
  // What a burst about more walls or playlists than are followed one by one
  // publishes: an event naming none of them, so every view looks again.
  kit::Task<void> anyCommentsChanged();
  kit::Task<void> anyPlaylistLikesChanged();
  // Sets a notifier holding a JSON map; a set always notifies (the same
  // event may arrive twice).
  static void publish(kit::ValueNotifier<std::optional<nlohmann::json>>& n, nlohmann::json v);

  ApiClient& api_;
  const std::string clientId_;
  bool started_ = false;
  bool hadSession_ = false;
  std::optional<std::string> sessionToken_;
  bool wanted_ = false;
  bool connecting_ = false;
  bool connected_ = false;
  bool catchUpPending_ = false;
  bool forcedReconnect_ = false;
  int generation_ = 0;
  int attempt_ = 0;
  std::shared_ptr<RealtimeSocket> socket_;
  kit::Timer reconnectTimer_, pingTimer_, pongTimer_;
  kit::Duration lastMessageAt_;
  kit::Duration lastResumePingAt_;
  bool awaitingPong_ = false;
  std::vector<std::pair<std::string, int>> topics_;  // insertion order
  kit::Subscription lifecycle_, user_;
  LogLimiter logLimiter_;
  // The refreshes messages start, one of each kind at a time.
  CoalescedRefresh account_{tasks_}, notifications_{tasks_}, wave_{tasks_}, sync_{tasks_},
      profile_{tasks_}, notificationsChanged_{tasks_}, waveStateApplied_{tasks_}, follows_{tasks_};
  KeyedRefresh comments_{tasks_, [this] { return anyCommentsChanged(); }};
  KeyedRefresh playlistLikes_{tasks_, [this] { return anyPlaylistLikesChanged(); }};
  // The "follows_changed" messages the next reconciliation is for, the
  // newest about each artist, at most kFollowsChangesKept, each beside the
  // artist it is about: a flood compares every message with all kept ones.
  std::vector<std::pair<std::string, nlohmann::json>> followsChanges_;
  RealtimeInbox inbox_;
  kit::TaskScope tasks_;  // last: chains die before the state they use
};

// The process-wide client over apiClient(), made on first use.
RealtimeClient& realtimeClient();

}  // namespace zevo::ui
