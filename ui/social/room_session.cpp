/*
 * Keeps one listen-together room in step with the local player. Each state the service returns,
 * whether from a join, a poll or an action, goes through applyState, which drops older versions,
 * counts unread chat and queues a sync job when the player is out of step. Sync jobs run one at a
 * time, resolve the room's items into playable tracks and then move the player. In the other
 * direction, player controls arrive through the port methods and leave as room actions on their
 * own chain. Code that resumes after a wait checks alive, the poll generation or the held state
 * first, because the session or room may have changed meanwhile.
 */
#include "ui/social/room_session.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "toolkit/async/combinators.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/base/deep_link.h"
#include "ui/player/player_controller.h"
#include "ui/service/json_text.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using std::chrono::milliseconds;

// Reads a number leniently: a missing key, a non-number or a non-object gives the fallback. A
// fraction is cut towards zero (3.7 gives 3), and the 9e18 bound keeps the cast within the range
// of long long, outside which it would be undefined.
long long integerOr(const Json& o, const char* key, long long fallback = 0) {
  if (!o.is_object()) return fallback;
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return fallback;
  if (it->is_number_integer()) return it->get<long long>();
  const double d = it->get<double>();
  return std::isfinite(d) && std::fabs(d) < 9e18 ? (long long)std::trunc(d) : fallback;
}

// The pointer leads into o, so it is good only while o lives and is not changed.
const Json* listAt(const Json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it != o.end() && it->is_array() ? &*it : nullptr;
}

long long ms(kit::Duration d) {
  return std::chrono::duration_cast<milliseconds>(d).count();
}

kit::Duration now() {
  return kit::clock().now();
}

// Fills in just what is needed to look the track up; the result is a reference for trackFromLink,
// not a playable track.
core::Track referenceOf(const Json& item) {
  core::Track t;
  t.source = jsonText(item, "source");
  t.id = jsonText(item, "id");
  t.title = jsonText(item, "title");
  t.artist = jsonText(item, "artist");
  if (auto a = item.find("artwork"); a != item.end() && a->is_string())
    t.artwork = a->get<std::string>();
  return t;
}

// Must give the same form as core::Track::key(): applyJoin fills the cache by key() while the
// lookups use this, and publishQueue stores key() values that are later compared with
// roomQueueKeysOf.
std::string keyOf(const Json& item) {
  return jsonText(item, "source") + ":" + jsonText(item, "id");
}

}  // namespace

long long roomVersionOf(const Json& state) {
  return integerOr(state, "version");
}
// The clamp comes before the narrowing, so a huge index from the service cannot wrap in an int. A
// missing index reads as 0 and anything negative as -1; syncPlayer clamps again to the real queue
// length.
int roomStateIndex(const Json& state) {
  return int(std::clamp<long long>(integerOr(state, "index"), -1, 1 << 30));
}
bool roomPlayingOf(const Json& state) {
  if (!state.is_object()) return false;
  auto it = state.find("playing");
  return it != state.end() && it->is_boolean() && it->get<bool>();
}

std::vector<std::string> roomQueueKeysOf(const Json& state) {
  std::vector<std::string> keys;
  if (const Json* q = listAt(state, "queue"))
    for (const Json& item : *q)
      if (item.is_object()) keys.push_back(keyOf(item));
  return keys;
}

// Gives 0 when there is no state or no message, which lets a first message with id 1 count as new.
long long maxRoomMessageId(const std::optional<Json>& state) {
  long long best = 0;
  if (!state) return 0;
  if (const Json* m = listAt(*state, "messages"))
    for (const Json& msg : *m)
      if (msg.is_object()) best = std::max(best, integerOr(msg, "id"));
  return best;
}

std::vector<RoomChatMessage> roomChatMessages(const Json& state) {
  std::vector<RoomChatMessage> out;
  const Json* m = listAt(state, "messages");
  if (!m) return out;
  const auto wallNow = std::chrono::system_clock::now();
  for (const Json& msg : *m) {
    if (!msg.is_object()) continue;
    RoomChatMessage c;
    c.id = integerOr(msg, "id");
    c.userId = integerOr(msg, "user_id");
    if (auto n = msg.find("name"); n != msg.end() && n->is_string())
      c.name = n->get<std::string>();
    else if (auto u = msg.find("username"); u != msg.end() && u->is_string())
      c.name = u->get<std::string>();
    else
      c.name = "Zevo Music";
    if (auto a = msg.find("avatar_url"); a != msg.end()) c.avatarUrl = resolveImageUrl(*a);
    c.text = jsonText(msg, "text");
    long long at = integerOr(msg, "created_at");
    // Values below 100000000000 are taken as seconds and scaled: 1700000000 becomes 1700000000000
    // ms. Larger ones are taken as milliseconds already, and zero, negative or missing ones leave
    // the time unset.
    if (at > 0 && at < 100000000000LL) at *= 1000;
    if (at > 0) {
      auto t = std::chrono::system_clock::time_point(milliseconds(at));
      c.time = std::min(t, wallNow);  // a clock ahead of ours reads as "just now"
    }
    out.push_back(std::move(c));
  }
  return out;
}

Json roomTrackJson(const core::Track& t) {
  Json j = Json::object();
  j["source"] = t.source;
  j["id"] = t.id;
  j["title"] = t.title;
  j["artist"] = t.artist;
  j["artwork"] = t.artwork ? Json(*t.artwork) : Json(nullptr);
  j["duration"] = t.duration_sec;
  return j;
}

std::chrono::seconds roomRetryDelay(int failures) {
  return std::chrono::seconds(std::min(10, 2 * (failures + 1)));
}

// Cuts the window around the current track. With 600 shared tracks and the current one at 200,
// start is 150, the end is min(600, 650) = 600 and index is 50. With the current one at 20, start
// stays 0 and index is 20.
RoomQueueWindow roomQueueWindow(const std::vector<core::Track>& tracks, int index) {
  std::vector<core::Track> list;
  for (const auto& t : tracks)
    if (t.source != "local") list.push_back(t);
  RoomQueueWindow w;
  if (list.empty()) return w;
  int d = -1;
  if (index >= 0 && index < int(tracks.size())) {
    // The index counts the full list, local tracks included, so the track is found again by key in
    // the filtered list. A local current track is not there: d stays -1 and the window starts at 0
    // with index 0.
    const std::string key = tracks[index].key();
    for (int i = 0; i < int(list.size()); ++i)
      if (list[i].key() == key) {
        d = i;
        break;
      }
  }
  w.start = std::max(0, std::max(d, 0) - 50);
  const int end = std::min<int>(int(list.size()), w.start + kRoomQueueLimit);
  w.tracks.assign(list.begin() + w.start, list.begin() + end);
  w.index = d < 0 ? 0 : std::max(0, d - w.start);
  return w;
}

RoomSession::RoomSession(Deps deps) : deps_(std::move(deps)) {}

RoomSession::~RoomSession() {
  *alive_ = false;
  // The player holds a raw pointer to this session, which must not outlive it.
  attach(false);
}

// Returns 0 without a service client; callers treat anything below 1 as "not known".
long long RoomSession::myId() const {
  return deps_.api ? deps_.api->currentUserId() : 0;
}

std::optional<std::string> RoomSession::myUsername() const {
  if (!deps_.api) return std::nullopt;
  const auto& u = deps_.api->currentUser().value();
  if (!u) return std::nullopt;
  auto name = u->username();
  // An empty name counts as none, otherwise it would equal the empty text read from a host without
  // a username and make this user the host.
  if (name && name->empty()) return std::nullopt;
  return name;
}

// Only the code is encoded. The tail is appended as given, so callers bring their own slash or
// query and encode any user text in it.
std::string RoomSession::roomPath(const std::string& code, const std::string& tail) const {
  return "/api/rooms/" + encodePathSegment(code) + tail;
}

std::optional<std::string> RoomSession::roomCode() const {
  if (!state.value()) return std::nullopt;
  const std::string c = jsonText(*state.value(), "code");
  if (c.empty()) return std::nullopt;
  return c;
}

bool RoomSession::isHost() const {
  if (!deps_.api || !deps_.api->token() || !state.value()) return false;
  auto h = state.value()->find("host");
  if (h == state.value()->end() || !h->is_object()) return false;
  if (myId() > 0 && integerOr(*h, "id") == myId()) return true;
  // An id that differs (or none) still leaves the username to decide.
  const auto me = myUsername();
  return me && jsonText(*h, "username") == *me;
}

// Measures from the arrival of the state held last, so s has to be that state. With position_ms
// 30000, playing, and 4 s since arrival, the result is 34 s; a paused room stays at 30 s.
kit::Duration RoomSession::roomPosition(const Json& s) const {
  kit::Duration p = milliseconds(integerOr(s, "position_ms"));
  if (roomPlayingOf(s)) p += now() - stateReceivedAt_;
  return std::max(p, kit::Duration::zero());
}

// Detaching takes effect only while this session is the attached one, so another room set on the
// player stays in place.
void RoomSession::attach(bool on) {
  PlayerController* p = player();
  if (!p) return;
  if (on) {
    p->room = this;
  } else if (p->room == this) {
    p->room = nullptr;
  }
}

kit::Task<void> RoomSession::create() {
  std::vector<core::Track> queue;
  int index = 0;
  long long position = 0;
  bool playing = false;
  if (PlayerController* p = player()) {
    // Only what the room takes is copied; the rest is counted.
    const int abs = p->absoluteIndex();
    // before becomes the current track's index among the shared ones. For A, local, B, C with B
    // playing (absolute index 2) it is 1. shared keeps counting past the limit, since the clamp
    // below needs the full number.
    int before = 0, shared = 0;
    for (int i = 0; i < int(p->queueLength()); ++i) {
      const core::Track& t = p->queueAt(i);
      if (t.source == "local") continue;
      if (i < abs) ++before;
      if (++shared <= kRoomQueueLimit) queue.push_back(t);
    }
    index = before;
    if (shared > 0) {
      // When the current track is local and no shared one follows, before equals shared, one past
      // the end; the clamp brings it back to the last shared track.
      index = std::clamp(index, 0, shared - 1);
      // The player counts in microseconds, the room in milliseconds.
      position = p->position().count() / 1000;
      playing = p->activePlayerView().playing();
    }
  }
  Json tracks = Json::array();
  for (int i = 0; i < int(queue.size()) && i < kRoomQueueLimit; ++i)
    tracks.push_back(roomTrackJson(queue[i]));
  // Only the first 500 shared tracks are sent, so an index past them would point at nothing.
  if (index >= kRoomQueueLimit) index = 0;
  ApiRequestOptions o;
  o.body = OrderedJson{
      {"queue", tracks}, {"index", index}, {"position_ms", position}, {"playing", playing}};
  Json answer = co_await deps_.api->request("POST", "/api/rooms", std::move(o));
  // The room's queue is the user's own: its tracks play already.
  applyJoin(std::move(answer), queue);
}

// A failed request throws to the caller and leaves any current room as it was, because the old
// room is cleared only in applyJoin, after the answer.
kit::Task<void> RoomSession::join(std::string code) {
  Json answer = co_await deps_.api->request("POST", roomPath(code, "/join"));
  applyJoin(std::move(answer));
}

kit::Task<void> RoomSession::invite(std::string handle) {
  auto code = roomCode();
  if (!code) co_return;
  (void)co_await deps_.api->request("POST",
                                    roomPath(*code, "/invite/" + encodePathSegment(handle)));
}

kit::Task<void> RoomSession::leave() {
  // The code has to be read before clear(), which empties the state it comes from.
  auto code = roomCode();
  clear();
  if (!code) co_return;
  try {
    (void)co_await deps_.api->request("POST", roomPath(*code, "/leave"));
  } catch (...) {
  }
}

// Touches only this client. Raising the generation makes a poll that is still waiting drop its
// answer when it resumes. version_ is left alone here; applyJoin resets it for the next room.
void RoomSession::clear() {
  ++pollGeneration_;
  driftTimer_.cancel();
  attach(false);
  chatOpen_ = false;
  lastSeenMessageId_ = 0;
  queueKeys_.clear();
  localToRoom_.clear();
  trackCache_.clear();
  unresolvable_.clear();
  partial_ = false;
  unreadCount.set(0);
  state.set(std::nullopt);
}

// The order matters. clear() empties the cache, so known tracks go in after it; syncPlayer gives
// up unless the player is attached; and pollLoop ends at once without a room code, so the state
// has to be applied before the loop starts.
void RoomSession::applyJoin(Json s, const std::vector<core::Track>& known) {
  clear();
  attach(true);
  for (const core::Track& t : known)
    if (t.source != "local") trackCache_.emplace(t.key(), t);
  queueKeys_.clear();
  // Versions belong to one room. Without the reset, a new room at version 3 would be ignored after
  // an old one at version 90.
  version_ = 0;
  // Marks the history that came with the join as seen, so applyState right below does not count it
  // as unread.
  lastSeenMessageId_ = maxRoomMessageId(s);
  unreadCount.set(0);
  applyState(std::move(s));
  driftTimer_ = kit::Timer::periodic(kRoomDriftPeriod, [this](std::int64_t) { checkDrift(); });
  const int g = ++pollGeneration_;
  scope_.spawn(pollLoop(g));
}

void RoomSession::applyState(Json s) {
  if (!s.is_object()) return;
  const long long v = roomVersionOf(s);
  // Poll answers and action answers can arrive out of order; one older than the state held must
  // not undo it.
  if (v < version_) return;
  // An equal version still refreshes the held state and its arrival time but starts no sync. The
  // has_value test lets the first state of a room through even at version 0, where version_ also
  // starts.
  const bool same = v == version_ && state.value().has_value();
  version_ = v;
  const std::optional<Json> previous = state.value();
  // Set before the state is published, so that roomPosition never measures the new state's
  // position from the old arrival time.
  stateReceivedAt_ = now();
  state.update([&](std::optional<Json>& held) { held = s; });
  countUnread(s);
  if (same) return;
  if (isInStep(previous, s)) return;
  // The job is made when its turn comes; it outlives this call, so it holds
  // its own copies.
  (void)syncChain_.run([this, alive = std::weak_ptr<bool>(alive_), s] {
    return inScope(this, alive, [this, alive, s] { return syncJob(this, alive, s); });
  });
}

// Static, and testing alive before the first use of self, because a chain can reach the job after
// the session has gone. The chain waits on the future while the task itself belongs to the
// session's scope.
kit::Task<void> RoomSession::inScope(RoomSession* self, std::weak_ptr<bool> alive,
                                     std::function<kit::Task<void>()> make) {
  if (alive.expired()) co_return;
  kit::Completer<void> done;
  kit::Future<void> finished = done.future();
  self->scope_.spawn(kit::settle_from(make(), std::move(done)));
  co_await std::move(finished);
}

// A sync that throws ends here and is not repeated by itself; a later state that is out of step
// queues a new one.
kit::Task<void> RoomSession::syncJob(RoomSession* self, std::weak_ptr<bool> alive, Json s) {
  if (alive.expired()) co_return;
  try {
    co_await self->syncPlayer(std::move(s));
  } catch (...) {
  }
}

void RoomSession::countUnread(const Json& s) {
  const Json* m = listAt(s, "messages");
  if (!m || m->empty()) return;
  if (chatOpen_) {
    lastSeenMessageId_ = std::max(lastSeenMessageId_, maxRoomMessageId(s));
    unreadCount.set(0);
    return;
  }
  const long long me = myId();
  // Kept apart from lastSeenMessageId_ during the loop, so messages need not be sorted: with 10
  // seen and ids 12 then 11, both count. Raising the mark at once would skip 11.
  long long largest = lastSeenMessageId_;
  int count = 0;
  for (const Json& msg : *m) {
    if (!msg.is_object()) continue;
    const long long id = integerOr(msg, "id");
    if (id <= lastSeenMessageId_) continue;
    largest = std::max(largest, id);
    // The user's own messages move the mark but do not count. Without a known id there is nothing
    // to compare with, so every new message counts.
    if (me < 1 || integerOr(msg, "user_id") != me) ++count;
  }
  lastSeenMessageId_ = largest;
  if (count > 0) unreadCount.set(unreadCount.value() + count);
}

// Opening marks everything held as read; closing keeps the mark, so only messages that come later
// count.
void RoomSession::setChatOpen(bool open) {
  chatOpen_ = open;
  if (!open) return;
  lastSeenMessageId_ = std::max(lastSeenMessageId_, maxRoomMessageId(state.value()));
  unreadCount.set(0);
}

// The generation ties the loop to one stay in one room. clear() and applyJoin both raise the
// number, so at most the newest loop goes on and older ones end at their next check.
kit::Task<void> RoomSession::pollLoop(int g) {
  std::weak_ptr<bool> alive = alive_;
  int failures = 0;
  while (!alive.expired() && g == pollGeneration_) {
    auto code = roomCode();
    if (!code) co_return;
    std::optional<Json> answer;
    bool closed = false;
    try {
      ApiRequestOptions o;
      o.noCache = true;
      o.timeout = std::chrono::seconds(35);
      o.allowStale = false;
      const std::string path = roomPath(*code, "?v=" + std::to_string(version_));
      // The outer limit is 5 s longer than the request's own, so it matters only when the request
      // has not ended by itself.
      answer = co_await kit::timeout(deps_.api->request("GET", path, std::move(o)),
                                     std::chrono::seconds(40));
    } catch (const ApiException& e) {
      // Only this code means the room is gone. Other errors and timeouts leave the room in place
      // and lead to a retry.
      closed = e.code() == "not_found";
    } catch (...) {
    }
    // alive is tested first because pollGeneration_ is a member and cannot be read once the
    // session is gone. An answer for a room left meanwhile must not be applied to the next one.
    if (alive.expired() || g != pollGeneration_) co_return;
    if (answer) {
      applyState(std::move(*answer));
      failures = 0;
      continue;
    }
    if (closed) {
      // Cleared before the callback, so onClosed finds the session already out of the room.
      clear();
      if (onClosed) onClosed();
      co_return;
    }
    // The count is read before it is raised: the first failure waits for count 0, which is 2 s,
    // and from the fifth on the wait is 10 s. A good answer starts over at 0.
    co_await kit::delay(roomRetryDelay(failures));
    ++failures;
  }
}

// The path is fixed when the action is queued, so an action still waiting goes to the room it was
// made in. Outside a room the action is dropped.
void RoomSession::sendAction(Json action) {
  auto code = roomCode();
  if (!code || !deps_.api) return;
  // One after another: a pause sent before a jump must not reach the
  // service after it (the room would take the pause's position for the
  // next track).
  // A position the room plays on from is sent as it is when the action
  // leaves, not when it was queued: behind a burst of actions it would
  // put the room that far behind the player that sent it.
  const std::string kind = jsonText(action, "action");
  // A seek in a paused room is left out, since its position does not move while the action waits.
  const bool runs =
      kind == "play" || (kind == "seek" && state.value() && roomPlayingOf(*state.value()));
  const kit::Duration queuedAt = now();
  (void)actionChain_.run([this, alive = std::weak_ptr<bool>(alive_),
                          path = roomPath(*code, "/action"), body = std::move(action), runs,
                          queuedAt]() mutable -> kit::Task<void> {
    // A play at 30000 that waited 1.5 s in the chain leaves as 31500.
    if (runs && body.contains("position_ms") && body["position_ms"].is_number_integer())
      body["position_ms"] = body["position_ms"].get<long long>() + ms(now() - queuedAt);
    return inScope(this, alive,
                   [this, alive, path, body] { return sendActionJob(this, alive, path, body); });
  });
}

// The answer is the room's new state, so the user's own action takes effect here without waiting
// for the next poll. A failed action is dropped, and the chain goes on with the next.
kit::Task<void> RoomSession::sendActionJob(RoomSession* self, std::weak_ptr<bool> alive,
                                           std::string path, Json body) {
  if (alive.expired()) co_return;
  try {
    ApiRequestOptions o;
    o.body = std::move(body);
    Json answer = co_await self->deps_.api->request("POST", std::move(path), std::move(o));
    if (!alive.expired()) self->applyState(std::move(answer));
  } catch (...) {
  }
}

void RoomSession::sendControl(const std::string& action, std::optional<int> roomIndex,
                              std::optional<long long> positionMs) {
  Json a{{"action", action}};
  if (positionMs) a["position_ms"] = std::max(0LL, *positionMs);
  if (roomIndex) a["index"] = *roomIndex;
  sendAction(std::move(a));
}

void RoomSession::sendAdvance(int localIndex) {
  // A track change just after a sync or drift seek probably comes from that correction; reporting
  // it would advance the room for everyone.
  if (recentlyCorrected()) return;
  sendAction(Json{{"action", "advance"}, {"from", roomIndexOf(localIndex)}});
}

// Indexes outside the map pass through unchanged, which also covers the time before a sync has
// filled it.
int RoomSession::roomIndexOf(int localIndex) const {
  if (localIndex >= 0 && localIndex < int(localToRoom_.size())) return localToRoom_[localIndex];
  return localIndex;
}

// Relies on localToRoom_ never decreasing. With {0, 2, 3}, where room item 1 did not resolve, room
// index 1 gives local 1 (room item 2), and room index 5 gives local 2, the last.
std::optional<int> RoomSession::localIndexOfRoom(int roomIndex) const {
  if (localToRoom_.empty()) return std::nullopt;
  for (int i = 0; i < int(localToRoom_.size()); ++i)
    if (localToRoom_[i] >= roomIndex) return i;
  return int(localToRoom_.size()) - 1;
}

void RoomSession::publishQueue(const std::vector<core::Track>& tracks, int index) {
  const RoomQueueWindow w = roomQueueWindow(tracks, index);
  if (w.tracks.empty()) return;
  Json queue = Json::array();
  // Records the keys before the room answers, so the sync for that answer sees the queue as
  // already loaded and does not load it again.
  queueKeys_.clear();
  for (const auto& t : w.tracks) {
    queue.push_back(roomTrackJson(t));
    queueKeys_.push_back(t.key());
  }
  // The local queue plays the given tracks: local ones have no room index.
  localToRoom_.clear();
  int listPos = 0;
  for (const auto& t : tracks) {
    // A shared track gets its place in the window, a local one that of the shared track before it:
    // A, local, B gives 0, 0, 1. Tracks outside the window are clamped to its nearest end, which
    // keeps the map in ascending order.
    const int r = t.source == "local" ? listPos - w.start - 1 : listPos++ - w.start;
    localToRoom_.push_back(std::clamp(r, 0, int(w.tracks.size()) - 1));
  }
  sendAction(Json{{"action", "set_queue"}, {"queue", queue}, {"index", w.index}});
}

// The player's entry point, where failures are dropped; addTracksAt lets them reach the caller.
kit::Task<void> RoomSession::addTracks(std::vector<core::Track> tracks, std::string position) {
  if (!roomCode()) co_return;
  try {
    co_await addTracksAt(std::move(tracks), std::move(position));
  } catch (...) {
  }
}

kit::Task<void> RoomSession::addTracksAt(std::vector<core::Track> tracks, std::string position) {
  auto code = roomCode();
  if (!code) co_return;
  Json list = Json::array();
  for (const auto& t : tracks)
    if (t.source != "local") list.push_back(roomTrackJson(t));
  if (list.empty()) co_return;
  ApiRequestOptions o;
  o.body = Json{{"action", "add"}, {"position", position}, {"tracks", list}};
  // Sent directly and not through the action chain, so the caller can wait for the result.
  Json answer = co_await deps_.api->request("POST", roomPath(*code, "/action"), std::move(o));
  applyState(std::move(answer));
}

kit::Task<void> RoomSession::sendChat(std::string text) {
  auto code = roomCode();
  const std::string t(text::trim(text));
  if (!code || t.empty()) co_return;
  ApiRequestOptions o;
  o.body = Json{{"action", "chat"}, {"text", t}};
  Json answer = co_await deps_.api->request("POST", roomPath(*code, "/action"), std::move(o));
  applyState(std::move(answer));
}

// The window is 3 s from the start of a sync's player commands, 800 ms after they end and 1 s
// after a drift seek.
bool RoomSession::recentlyCorrected() const {
  return now() < suppressUntil_;
}

// First compares the two states, then the player with the new one. A change of queue, index or
// playing flag always leads to a sync; without one, the player may be up to 2000 ms off either
// way, so 1500 passes and -2100 does not.
bool RoomSession::isInStep(const std::optional<Json>& previous, const Json& s) const {
  if (!previous) return false;
  if (roomQueueKeysOf(*previous) != roomQueueKeysOf(s)) return false;
  if (roomStateIndex(*previous) != roomStateIndex(s)) return false;
  if (roomPlayingOf(*previous) != roomPlayingOf(s)) return false;
  if (roomQueueKeysOf(s).empty()) return true;
  PlayerController* p = player();
  if (!p) return false;
  if (roomIndexOf(p->absoluteIndex()) != roomStateIndex(s)) return false;
  if (p->activePlayerView().playing() != roomPlayingOf(s)) return false;
  const long long d = p->position().count() / 1000 - ms(roomPosition(s));
  return std::llabs(d) <= kRoomStepToleranceMs;
}

bool RoomSession::queueKnown(const Json& s) const {
  if (const Json* q = listAt(s, "queue"))
    for (const Json& item : *q) {
      if (!item.is_object()) continue;
      const std::string key = keyOf(item);
      if (!trackCache_.count(key) && !unresolvable_.count(key)) return false;
    }
  return true;
}

// s is a reference held across suspensions, so the caller must keep its Json alive until the task
// ends; both callers await it with a copy of their own.
kit::Task<RoomSession::Resolved> RoomSession::resolveQueueTracks(const Json& s, bool currentOnly,
                                                                 bool rest) {
  std::vector<Json> items;
  if (const Json* q = listAt(s, "queue"))
    for (const Json& item : *q)
      if (item.is_object()) items.push_back(item);
  // The current item first, then onwards, then the ones before it.
  const int n = int(items.size());
  const int current = std::clamp(roomStateIndex(s), 0, std::max(0, n - 1));
  auto todo = std::make_shared<std::deque<int>>();
  for (int k = 0; k < (currentOnly ? std::min(n, 1) : n); ++k) {
    // With five items and the third index current, the order is 3, 4, 0, 1, 2. An empty queue
    // never enters the loop, so n is not 0 here.
    const int i = (current + k) % n;
    const std::string key = keyOf(items[i]);
    if (!trackCache_.count(key) && !unresolvable_.count(key)) todo->push_back(i);
  }
  std::weak_ptr<bool> alive = alive_;
  std::optional<std::vector<std::string>> keys;
  if (rest) keys = roomQueueKeysOf(s);
  auto worker = [](RoomSession* self, std::weak_ptr<bool> alive,
                   std::shared_ptr<std::deque<int>> todo, std::shared_ptr<std::vector<Json>> items,
                   std::optional<std::vector<std::string>> keys) -> kit::Task<void> {
    while (!alive.expired() && !todo->empty()) {
      // The rest of a queue the room has replaced meanwhile is not worth
      // finishing.
      if (keys && self->queueKeys_ != *keys) co_return;
      const int i = todo->front();
      todo->pop_front();
      const Json& item = (*items)[i];
      const std::string key = keyOf(item);
      // The same track can stand in the queue twice, and another worker may have finished it since
      // the list was made.
      if (self->trackCache_.count(key) || self->unresolvable_.count(key)) continue;
      ++self->resolveInFlight_;
      self->resolvePeak_ = std::max(self->resolvePeak_, self->resolveInFlight_);
      std::optional<core::Track> built;
      try {
        if (self->deps_.trackFromLink)
          built = co_await self->deps_.trackFromLink(referenceOf(item));
      } catch (...) {
      }
      // Nothing of self may be touched after the wait until this test has passed, not even the
      // counter below.
      if (alive.expired()) co_return;
      --self->resolveInFlight_;
      if (built) {
        self->trackCache_[key] = std::move(*built);
      } else {
        // Any failure ends here, including a missing trackFromLink. The item is not tried again
        // until syncPlayer sees a different queue.
        self->unresolvable_.insert(key);
      }
    }
  };
  auto shared = std::make_shared<std::vector<Json>>(items);
  std::vector<kit::Task<void>> workers;
  // One slot stays free during the rest for the current track of a state
  // that comes meanwhile, so the room never has more than the limit in
  // flight.
  const int limit = rest ? kRoomResolveLimit - 1 : kRoomResolveLimit;
  const int count = std::min<int>(limit, int(todo->size()));
  for (int w = 0; w < count; ++w) workers.push_back(worker(this, alive, todo, shared, keys));
  if (!workers.empty()) co_await kit::when_all(std::move(workers));
  // Trims only when the cache has outgrown a full queue of 500 by some margin, and keeps what this
  // queue uses.
  if (trackCache_.size() > 600) {
    std::set<std::string> keep;
    for (const Json& item : items) keep.insert(keyOf(item));
    std::erase_if(trackCache_, [&](const auto& e) { return !keep.count(e.first); });
  }
  Resolved r;
  // Collects in room order everything cached, so even a currentOnly pass returns other tracks
  // known from before. If item 1 of four failed, roomIndexes is {0, 2, 3}.
  for (int i = 0; i < n; ++i) {
    auto it = trackCache_.find(keyOf(items[i]));
    if (it == trackCache_.end()) continue;
    r.tracks.push_back(it->second);
    r.roomIndexes.push_back(i);
  }
  co_return r;
}

kit::Task<void> RoomSession::resolveRestJob(RoomSession* self, std::weak_ptr<bool> alive, Json s) {
  if (alive.expired() || self->queueKeys_ != roomQueueKeysOf(s)) co_return;
  try {
    (void)co_await self->resolveQueueTracks(s, false, true);
  } catch (...) {
  }
  // Checked again after the long wait: the queue may have been replaced, the room left, or a sync
  // in between may have loaded the full queue already.
  if (alive.expired() || !self->partial_ || self->queueKeys_ != roomQueueKeysOf(s) ||
      !self->state.value())
    co_return;
  // The newest state, now with the whole queue at hand.
  (void)self->syncChain_.run([self, alive, latest = *self->state.value()] {
    return inScope(self, alive, [self, alive, latest] { return syncJob(self, alive, latest); });
  });
}

kit::Task<void> RoomSession::syncPlayer(Json s) {
  PlayerController* p = player();
  // Only the newest state is worth following; a job whose state was replaced while it waited its
  // turn stops here.
  if (!p || p->room != this || !state.value() || *state.value() != s) co_return;
  const std::vector<std::string> keys = roomQueueKeysOf(s);
  if (keys != queueKeys_) unresolvable_.clear();  // a new queue tries every item again
  // A queue that would take more than one round of resolving plays its
  // current track first; the rest follows in the background.
  int unknown = 0;
  if (const Json* q = listAt(s, "queue"))
    for (const Json& item : *q)
      if (item.is_object() && !trackCache_.count(keyOf(item)) && !unresolvable_.count(keyOf(item)))
        ++unknown;
  const bool quick = unknown > kRoomResolveLimit;
  Resolved r = co_await resolveQueueTracks(s, quick);
  p = player();
  // Resolving can take long, so the player, the attachment and the state are all tested again
  // before the player is touched.
  if (!p || p->room != this || !state.value() || *state.value() != s) co_return;
  if (r.tracks.empty()) {
    // Forgetting the keys makes the next sync load a queue afresh and not just seek in one that
    // was never played.
    queueKeys_.clear();
    localToRoom_.clear();
    partial_ = false;
    co_return;
  }
  // Kept because the next line overwrites it: after a partial load the keys are equal although the
  // local queue is shorter, so the queue has to be loaded again.
  const bool wasPartial = partial_;
  partial_ = !queueKnown(s);
  const int roomLen = int(keys.size());
  const int roomIdx = std::clamp(roomStateIndex(s), 0, roomLen - 1);
  localToRoom_ = r.roomIndexes;
  // The optional holds a value, since the map has one entry for each resolved track and there is
  // at least one. If the room's current item did not resolve, this is the next one that did.
  const int idx = *localIndexOfRoom(roomIdx);
  // Opened before the first command, so the index changes caused below are not sent back to the
  // room as advances.
  suppressUntil_ = now() + std::chrono::seconds(3);
  // Worked out anew at each call, because a playing room moves on while playQueue is still
  // loading.
  auto roomMicros = [&] {
    return Micros(std::chrono::duration_cast<std::chrono::microseconds>(roomPosition(s)).count());
  };
  auto drifted = [&] {
    return std::llabs(p->position().count() / 1000 - ms(roomPosition(s))) > kRoomStepToleranceMs;
  };
  PlayQueueOptions keep;
  keep.keepOrder = true;
  if (keys == queueKeys_ && !wasPartial) {
    if (p->absoluteIndex() == idx) {
      if (drifted()) co_await p->activePlayerView().seek(roomMicros());
    } else {
      // seek takes an index within the loaded window: absolute 130 with an offset of 100 is 30. A
      // target outside the window cannot be reached by seeking, so the queue is played again from
      // there.
      const int local = idx - p->windowOffset();
      if (local < 0 || local >= int(p->loadedWindow().size())) {
        co_await p->playQueue(r.tracks, idx, keep);
        co_await p->activePlayerView().seek(roomMicros());
      } else {
        co_await p->activePlayerView().seek(roomMicros(), local);
      }
    }
  } else {
    queueKeys_ = keys;
    auto cur = p->currentTrack();
    // The right track is already current, so the queue is changed around it and a seek happens
    // only when the position is off.
    if (cur && cur->key() == r.tracks[idx].key()) {
      co_await p->followRoomQueue(r.tracks, idx);
      if (drifted()) co_await p->activePlayerView().seek(roomMicros());
    } else {
      co_await p->playQueue(r.tracks, idx, keep);
      co_await p->activePlayerView().seek(roomMicros());
    }
  }
  if (!roomPlayingOf(s) && p->activePlayerView().playing()) {
    co_await p->activePlayerView().pause();
  } else if (roomPlayingOf(s) && !p->activePlayerView().playing()) {
    // Started without waiting, so the sync chain is not held up by playback.
    kit::spawn(p->activePlayerView().play());
  }
  suppressUntil_ = now() + milliseconds(800);
  if (partial_ && quick) {
    (void)restChain_.run([this, alive = std::weak_ptr<bool>(alive_), s] {
      return inScope(this, alive, [this, alive, s] { return resolveRestJob(this, alive, s); });
    });
  }
  // Only the host extends, so that several members do not each add tracks. With ten items this
  // starts at index 7.
  if (!partial_ && isHost() && roomIdx >= roomLen - 3) scope_.spawn(extendQueue(r.tracks.back()));
}

// Covers slow drift between states, which brings no new version and so no sync. A player the user
// has paused is left alone.
void RoomSession::checkDrift() {
  const auto& s = state.value();
  if (!s || !roomPlayingOf(*s) || recentlyCorrected()) return;
  PlayerController* p = player();
  if (!p || p->room != this || !p->activePlayerView().playing()) return;
  const long long d = p->position().count() / 1000 - ms(roomPosition(*s));
  if (std::llabs(d) <= kRoomStepToleranceMs) return;
  suppressUntil_ = now() + std::chrono::seconds(1);
  kit::spawn(p->activePlayerView().seek(
      Micros(std::chrono::duration_cast<std::chrono::microseconds>(roomPosition(*s)).count())));
}

kit::Task<void> RoomSession::extendQueue(core::Track last) {
  // The flag admits one extension at a time, as each sync near the end of the queue would
  // otherwise start another.
  if (extending_ || !deps_.relatedTracks) co_return;
  extending_ = true;
  std::weak_ptr<bool> alive = alive_;
  try {
    std::vector<core::Track> more = co_await deps_.relatedTracks(last);
    if (!alive.expired() && inRoom() && !more.empty()) {
      Json list = Json::array();
      // The bound of 20 counts the tracks taken, so skipped local ones do not use it up.
      for (std::size_t i = 0; i < more.size() && list.size() < 20; ++i)
        if (more[i].source != "local") list.push_back(roomTrackJson(more[i]));
      if (!list.empty()) sendAction(Json{{"action", "add"}, {"tracks", list}});
    }
  } catch (...) {
  }
  if (!alive.expired()) extending_ = false;
}

kit::Task<void> RoomSession::idle() {
  auto nothing = []() -> kit::Task<void> { co_return; };
  // An empty job at the end of a chain finishes after the jobs ahead of it. The sync chain is
  // waited for twice because the rest job may queue one more sync as it ends.
  kit::Future<void> synced = syncChain_.run(nothing);
  co_await std::move(synced);
  // The rest of a partly played queue, then the sync that follows it.
  kit::Future<void> rested = restChain_.run(nothing);
  co_await std::move(rested);
  kit::Future<void> followed = syncChain_.run(nothing);
  co_await std::move(followed);
}

}  // namespace zevo::ui
