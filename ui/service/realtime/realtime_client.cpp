/*
 * Runs the link as a state machine: wanted_ says whether a link should exist, connecting_ and
 * connected_ where it stands, and generation_ which socket may still change any of it. connect()
 * brings the link up, closeSocket() and onSocketClosed() take it down, and scheduleReconnect()
 * leads back to connect() after a delay. Frames and a socket's end both arrive through inbox_ in
 * deliver(). A lost link sets catchUpPending_, and the catch-up waits for the next "hello".
 */
#include "ui/service/realtime/realtime_client.h"

#include <fmt/format.h>

#include <algorithm>

#include "toolkit/async/main_context.h"
#include "ui/service/api_client.h"
#include "ui/service/client_id.h"
#include "ui/service/realtime/realtime_socket.h"
#include "ui/service/service_context.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

}  // namespace

// Negative attempts count as 0 and those from 5 up share the last entry: attempt 2 gives 4 s,
// attempt 9 gives 30 s.
int realtimeBackoffSeconds(int attempt) {
  static constexpr int kTable[] = {1, 2, 4, 8, 15, 30};
  return kTable[std::clamp(attempt, 0, 5)];
}

RealtimeClient::RealtimeClient(ApiClient& api, std::string clientId)
    : api_(api),
      clientId_(std::move(clientId)),
      lastMessageAt_(kit::clock().now()),
      lastResumePingAt_(kit::clock().now()),
      inbox_([this](std::vector<RealtimeInbox::Message> batch) { deliver(std::move(batch)); }) {}

// Tasks hold a bare pointer to this object, so they are cancelled first; the raised generation
// then turns away a close callback that fires while the socket goes.
RealtimeClient::~RealtimeClient() {
  tasks_.cancel();
  ++generation_;
  socket_.reset();
}

bool RealtimeClient::hasToken() const {
  return api_.token() && !api_.token()->empty();
}
std::string RealtimeClient::token() const {
  return api_.token().value_or("");
}

void RealtimeClient::start() {
  if (started_) return;
  started_ = true;
  lifecycle_ = kit::Lifecycle::instance().observe(
      [this](kit::AppLifecycleState s) { onLifecycleChanged(s); });
  // The token is noted before listening, so a user change that keeps it is not taken for a new
  // sign-in by onSessionChanged().
  hadSession_ = hasToken();
  sessionToken_ = api_.token();
  user_ = api_.currentUser().listen([this] { onSessionChanged(); });
  if (hasToken()) connectSoon();
}

void RealtimeClient::connectSoon() {
  tasks_.spawn(connect());
}

kit::Task<void> RealtimeClient::connect() {
  if (!hasToken()) {
    reset();
    co_return;
  }
  if (connecting_ || connected_) co_return;
  wanted_ = true;
  connecting_ = true;
  reconnectTimer_.cancel();
  // closeSocket() may run while the open below is awaited. It raises generation_ and clears
  // connecting_, so a second connect can start and this one finds g outdated when it resumes.
  const int g = ++generation_;
  std::shared_ptr<RealtimeSocket> socket;
  std::exception_ptr failure;
  try {
    const auto url = realtimeSocketUrl(api_.config().base_url);
    if (!url) throw std::runtime_error("no realtime address");
    auto onClose = [this, g](std::optional<std::string> error) {
      // After the messages the socket delivered before its end.
      if (generation_ == g)
        inbox_.pushEvent(g, [this, g, error = std::move(error)] {
          if (generation_ == g) onSocketClosed(error);
        });
    };
    auto opened =
        co_await RealtimeSocket::open(*url, token(), std::move(onClose), inbox_.pusher(g));
    socket = std::move(opened);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // A server that closes right after its greeting may have been heard
    // while the socket was being made: onSocketClosed already ran for it
    // and a reconnect waits, so this socket is not kept as a live link.
    if (socket->closed() && generation_ == g) co_return;
    if (generation_ != g || !wanted_ || !hasToken()) {
      // The socket is a parameter, not a capture: a coroutine keeps its parameters until it ends,
      // while captures go with the lambda object at the end of this statement.
      tasks_.spawn([](std::shared_ptr<RealtimeSocket> s) -> kit::Task<void> {
        co_await s->close();
      }(std::move(socket)));
      co_return;
    }
    socket_ = std::move(socket);
    connecting_ = false;
    connected_ = true;
    lastMessageAt_ = kit::clock().now();
    awaitingPong_ = false;
    pingTimer_ = kit::Timer::periodic(kRealtimePingPeriod, [this](std::int64_t) { ping(); });
    // send() drops everything until connected_ and socket_ are set, so the replay has to come
    // after them.
    for (const auto& [topic, count] : topics_) {
      (void)count;
      send(Json{{"type", "sub"}, {"topic", topic}});
    }
    logLine("[ws] connected");
    co_return;
  }
  const std::string text = text::failureText(failure);
  logLine("[ws] connect error: " + text);
  if (generation_ != g) co_return;
  connecting_ = false;
  connected_ = false;
  socket_.reset();
  catchUpPending_ = true;
  // The status is looked for in the failure's text; a match starts an account read whose result
  // and errors are ignored.
  if (text.find("401") != std::string::npos) {
    tasks_.spawn([](ApiClient& api) -> kit::Task<void> {
      try {
        (void)co_await api.fetchMe();
      } catch (...) {
      }
    }(api_));
  }
  if (wanted_ && hasToken()) {
    scheduleReconnect();
  } else if (!hasToken()) {
    reset();
  }
}

// Without a link the message is dropped, not queued; subscriptions survive that because connect()
// replays topics_. Invalid UTF-8 becomes replacement characters, where dump() would otherwise
// throw.
void RealtimeClient::send(const Json& message) {
  if (!connected_ || !socket_) return;
  try {
    (void)socket_->send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
  } catch (...) {
  }
}

// Counts holders per topic: two subscribes and two unsubscribes of one topic send one "sub" and
// one "unsub". Counts change offline too, ready for the replay.
void RealtimeClient::subscribe(const std::string& topic) {
  if (topic.empty()) return;
  auto it =
      std::find_if(topics_.begin(), topics_.end(), [&](const auto& e) { return e.first == topic; });
  if (it != topics_.end()) {
    ++it->second;
    return;
  }
  topics_.emplace_back(topic, 1);
  send(Json{{"type", "sub"}, {"topic", topic}});
}

void RealtimeClient::unsubscribe(const std::string& topic) {
  if (topic.empty()) return;
  auto it =
      std::find_if(topics_.begin(), topics_.end(), [&](const auto& e) { return e.first == topic; });
  if (it == topics_.end()) return;
  if (it->second > 1) {
    --it->second;
    return;
  }
  topics_.erase(it);
  send(Json{{"type", "unsub"}, {"topic", topic}});
}

// closeSocket() also cancels the reconnect timer, so with wanted_ down no new attempt follows
// until connect() is called again with a token.
void RealtimeClient::reset() {
  for (auto* refresh : {&account_, &notifications_, &wave_, &sync_, &profile_,
                        &notificationsChanged_, &waveStateApplied_, &follows_})
    refresh->reset();
  followsChanges_.clear();
  comments_.reset();
  playlistLikes_.reset();
  wanted_ = false;
  catchUpPending_ = false;
  forcedReconnect_ = false;
  attempt_ = 0;
  closeSocket();
  remotePlayback.set(std::nullopt);
  playbackHandoff.set(std::nullopt);
}

// Raising the generation silences the old socket, its close callback included. onSocketClosed()
// therefore does not run for it, and a caller that wants a new link schedules it itself, as
// forceReconnect() does.
void RealtimeClient::closeSocket() {
  ++generation_;
  connecting_ = false;
  connected_ = false;
  awaitingPong_ = false;
  reconnectTimer_.cancel();
  pingTimer_.cancel();
  pongTimer_.cancel();
  if (auto socket = std::move(socket_)) {
    tasks_.spawn([](std::shared_ptr<RealtimeSocket> s) -> kit::Task<void> {
      co_await s->close();
    }(std::move(socket)));
  }
}

// Messages of a socket that has been replaced or closed since are dropped,
// as its own callbacks are. Any message proves the link alive.
void RealtimeClient::deliver(std::vector<RealtimeInbox::Message> batch) {
  for (auto& m : batch) {
    if (m.generation != generation_) continue;
    if (m.event) {
      m.event();
      continue;
    }
    lastMessageAt_ = kit::clock().now();
    awaitingPong_ = false;
    pongTimer_.cancel();
    tasks_.spawn([](RealtimeClient* self, Json body) -> kit::Task<void> {
      co_await self->handleMessage(std::move(body));
    }(this, std::move(m.body)));
  }
}

void RealtimeClient::logLine(const std::string& line) {
  logLimiter_.line(line, [this](const std::string& l) {
    if (log)
      log(l);
    else
      fmt::print(stderr, "{}\n", l);
  });
}

// Leaves generation_ as it is: connect() compares it to recognise a socket that ended while being
// opened.
void RealtimeClient::onSocketClosed(std::optional<std::string> error) {
  logLine("[ws] closed: " + error.value_or("null"));
  connected_ = false;
  connecting_ = false;
  awaitingPong_ = false;
  pingTimer_.cancel();
  pongTimer_.cancel();
  // The socket calls us from inside itself: it dies once this returns.
  if (auto socket = std::move(socket_)) kit::post([socket] {});
  catchUpPending_ = true;
  remotePlayback.set(std::nullopt);
  playbackHandoff.set(std::nullopt);
  if (!wanted_) return;
  if (hasToken()) scheduleReconnect();
}

void RealtimeClient::ping() {
  if (!connected_ || !socket_ || !hasToken()) return;
  // A resume can ping before pongTimer_ fires. With the last message at 80 s and an unanswered
  // ping at 100 s, a ping at 105 s finds 25 s of silence and reconnects at once; at 103 s it just
  // asks again.
  if (awaitingPong_ && kit::clock().now() - lastMessageAt_ >= kRealtimePingPeriod) {
    forceReconnect();
    return;
  }
  awaitingPong_ = true;
  bool sent = false;
  try {
    sent = socket_->send(R"({"type":"ping"})");
  } catch (...) {
  }
  if (!sent) {
    forceReconnect();
    return;
  }
  pongTimer_ = kit::Timer::once(kRealtimePongLimit, [this] {
    if (connected_ && awaitingPong_) forceReconnect();
  });
}

// closeSocket() comes first because it cancels the timer scheduleReconnect() sets. attempt_ is
// kept, and forcedReconnect_ stops "hello" from clearing it, so a service that greets but leaves
// pings unanswered is retried at growing intervals.
void RealtimeClient::forceReconnect() {
  if (!wanted_ || !hasToken()) return;
  closeSocket();
  catchUpPending_ = true;
  forcedReconnect_ = true;
  scheduleReconnect();
}

// A timer already running is left alone and costs no further attempt. The delay is read before
// attempt_ rises: 0 waits 1 s and leaves 1, which next waits 2 s.
void RealtimeClient::scheduleReconnect() {
  if (!wanted_ || !hasToken() || reconnectTimer_.active()) return;
  const int seconds = realtimeBackoffSeconds(attempt_);
  ++attempt_;
  reconnectTimer_ = kit::Timer::once(std::chrono::seconds(seconds), [this] {
    if (wanted_ && hasToken()) connectSoon();
  });
}

void RealtimeClient::runQuietly(const std::function<kit::Task<void>()>& hook) {
  if (!hook) return;
  tasks_.spawn([](std::function<kit::Task<void>()> fn) -> kit::Task<void> {
    try {
      co_await fn();
    } catch (...) {
    }
  }(hook));
}

void RealtimeClient::catchUp(bool withSync) {
  if (withSync) syncSoon();
  pollNotificationsSoon();
  fetchWaveStateSoon();
}

void RealtimeClient::pollNotificationsSoon() {
  if (hooks.pollNotifications) notifications_.trigger(hooks.pollNotifications);
}

void RealtimeClient::fetchWaveStateSoon() {
  if (hooks.fetchWaveState) wave_.trigger(hooks.fetchWaveState);
}

void RealtimeClient::syncSoon() {
  if (hooks.syncNow) sync_.triggerNow(hooks.syncNow);
}

bool RealtimeClient::refreshing() const {
  for (const auto* r : {&account_, &notifications_, &wave_, &sync_, &profile_,
                        &notificationsChanged_, &waveStateApplied_, &follows_})
    if (r->running() || r->pending()) return true;
  return comments_.busy() || playlistLikes_.busy();
}

// The newest state of a burst is the one applied.
void RealtimeClient::applyWaveStateSoon(nlohmann::json state) {
  if (!hooks.applyWaveState) return;
  waveStateApplied_.triggerNow([this, state = std::move(state)] {
    if (hooks.applyWaveState) hooks.applyWaveState(state);
  });
}

// The notifications page loads again on every raise.
void RealtimeClient::notificationsChangedSoon() {
  notificationsChanged_.triggerNow(
      [this] { notificationsRevision.set(notificationsRevision.value() + 1); });
}

void RealtimeClient::bumpProfileSoon() {
  if (hooks.bumpProfileRevision) profile_.triggerNow(hooks.bumpProfileRevision);
}

// Without a link the backoff is skipped and starts over. With one, 25 s of silence and a resume
// ping 12 s ago lead to a ping and a full catch-up; 15 s of silence leads to nothing.
void RealtimeClient::onAppResumed() {
  if (!hasToken()) return;
  const auto now = kit::clock().now();
  if (!connected_ && !connecting_) {
    catchUpPending_ = true;
    attempt_ = 0;
    forcedReconnect_ = false;
    reconnectTimer_.cancel();
    connectSoon();
  } else if (connected_) {
    if (now - lastMessageAt_ > std::chrono::seconds(20) &&
        now - lastResumePingAt_ > std::chrono::seconds(10)) {
      lastResumePingAt_ = now;
      ping();
      catchUp(true);
    }
  }
}

// catchUpPending_ is set even with a link up and stays until the next "hello"; during a connect
// that mark is enough. The hooks are called directly here, past the coalescing of syncSoon() and
// fetchWaveStateSoon().
void RealtimeClient::onLifecycleChanged(kit::AppLifecycleState state) {
  if (state != kit::AppLifecycleState::resumed || !hasToken()) return;
  catchUpPending_ = true;
  if (connected_) {
    ping();
    if (hooks.syncNow) hooks.syncNow();
    runQuietly(hooks.fetchWaveState);
  } else if (!connecting_) {
    attempt_ = 0;
    forcedReconnect_ = false;
    reconnectTimer_.cancel();
    connectSoon();
  }
}

void RealtimeClient::onSessionChanged() {
  const auto t = api_.token();
  if (t && !t->empty() && (!hadSession_ || t != sessionToken_)) {
    hadSession_ = true;
    sessionToken_ = t;
    catchUpPending_ = false;
    forcedReconnect_ = false;
    attempt_ = 0;
    remotePlayback.set(std::nullopt);
    playbackHandoff.set(std::nullopt);
    // connect() returns early while a link is up or being made, so without this close the old
    // token's socket would stay in use.
    if (connected_ || connecting_) closeSocket();
    connectSoon();
  } else if ((!t || t->empty()) && hadSession_) {
    hadSession_ = false;
    sessionToken_.reset();
    reset();
  }
}

void RealtimeClient::clearUserEvents() {
  commentsEvent.set(std::nullopt);
  playlistLikesEvent.set(std::nullopt);
  remotePlayback.set(std::nullopt);
  playbackHandoff.set(std::nullopt);
}

void RealtimeClient::publish(kit::ValueNotifier<std::optional<Json>>& n, Json v) {
  n.update([&](std::optional<Json>& value) { value = std::move(v); });
}

// Never deleted, so its destructor does not run at process exit, when statics it relies on may be
// gone already.
RealtimeClient& realtimeClient() {
  static auto* client = new RealtimeClient(apiClient(), ui::clientId());
  return *client;
}

}  // namespace zevo::ui
