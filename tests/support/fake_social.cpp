/*
 * Keeps users, friendships, notifications and shared listening rooms in memory and answers the
 * HTTP API over them. A request passes from handle() to handle_request(), which serves queued
 * replies and finds the user by bearer token, and then to the friends, search, notifications or
 * rooms code. One mutex guards the state: methods ending in _locked expect the caller to hold it,
 * and the public ones take it themselves. Notifications made under the lock are collected and
 * pushed to the test's callback after it is released.
 */
#include "tests/support/fake_social.h"

#include <glib.h>

#include <algorithm>
#include <ctime>

#include "tests/support/fake_text.h"

namespace zevo::test {
namespace {

using Json = nlohmann::json;

// Puts the smaller id first, so (7, 3) and (3, 7) are the same friendship and it is stored once.
std::pair<long long, long long> pair_of(long long a, long long b) {
  return {std::min(a, b), std::max(a, b)};
}

// A weak tag of the body, so that an unchanged list answers 304.
std::string etag_of(const std::string& body) {
  // std::hash promises equal results only within one run of the program, so a tag kept from an
  // earlier run may not match.
  return "\"" + std::to_string(std::hash<std::string>{}(body)) + "\"";
}

}  // namespace

FakeSocial::FakeSocial(FakeService& service) : service_(service) {
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  for (const char* path : {"/api/friends", "/api/users/search", "/api/notifications", "/api/rooms"})
    routes_.route("*", path, h);
  // The exact paths above do not cover what lies below them, such as /api/friends/<handle>; these
  // prefixes do.
  for (const char* prefix : {"/api/friends/", "/api/rooms/", "/api/notifications/"})
    routes_.route_prefix("*", prefix, h);
}

void FakeSocial::add_user(const std::string& token, long long id, std::string username,
                          std::string name, Json extra) {
  std::lock_guard lock(mutex_);
  tokens_[token] = id;
  // Adding an id again updates its names and extra fields but keeps its notifications, read mark
  // and prefs. Earlier tokens stay valid, so one user can have several.
  User& u = users_[id];
  u.id = id;
  u.username = std::move(username);
  u.name = std::move(name);
  u.extra = extra.is_object() ? std::move(extra) : Json::object();
}

Json FakeSocial::user_json(long long id) const {
  std::lock_guard lock(mutex_);
  return card_locked(id, false);
}

Json FakeSocial::card_locked(long long id, bool presence) const {
  auto it = users_.find(id);
  // An unknown id still gets a card, holding nothing but the id.
  if (it == users_.end()) return Json{{"id", id}};
  const User& u = it->second;
  // The extra fields go in first, so the fixed ones below overwrite any of the same name. Only
  // avatar_url yields to an extra value.
  Json c = u.extra;
  c["id"] = u.id;
  c["name"] = u.name;
  c["username"] = u.username;
  if (!c.contains("avatar_url")) c["avatar_url"] = nullptr;
  c["online"] = u.online;
  // Activity is shown only on request; the friends list asks for it, while search, friend requests
  // and notification actors do not.
  if (presence && !u.activity.is_null()) c["activity"] = u.activity;
  return c;
}

void FakeSocial::befriend(long long a, long long b) {
  std::lock_guard lock(mutex_);
  // Requests in both directions go, so that a friend is not also listed as incoming or outgoing.
  requests_.erase({a, b});
  requests_.erase({b, a});
  friendships_.insert(pair_of(a, b));
}

// Sets the state only: unlike a POST to /api/friends/, it creates no notification.
void FakeSocial::request(long long from, long long to) {
  std::lock_guard lock(mutex_);
  requests_.insert({from, to});
}

bool FakeSocial::friends(long long a, long long b) const {
  std::lock_guard lock(mutex_);
  return friendships_.count(pair_of(a, b)) > 0;
}

bool FakeSocial::requested(long long from, long long to) const {
  std::lock_guard lock(mutex_);
  return requests_.count({from, to}) > 0;
}

void FakeSocial::set_online(long long user, bool online, Json activity) {
  std::lock_guard lock(mutex_);
  // Creates the user entry if add_user() has not been called for this id.
  users_[user].online = online;
  users_[user].activity = std::move(activity);
}

long long FakeSocial::notify(long long user, std::string kind, long long actor, std::string ref,
                             std::string text, Json extra) {
  long long id = 0;
  {
    std::lock_guard lock(mutex_);
    id = notify_locked(user, std::move(kind), actor, std::move(ref), std::move(text),
                       std::move(extra));
  }
  // Must stay outside the block above, because push_pending() locks mutex_ again.
  push_pending();
  return id;
}

void FakeSocial::on_notify(std::function<void(long long, const std::string&)> push) {
  std::lock_guard lock(mutex_);
  push_ = std::move(push);
}

void FakeSocial::push_pending() {
  std::function<void(long long, const std::string&)> push;
  std::vector<std::pair<long long, std::string>> pending;
  {
    std::lock_guard lock(mutex_);
    push = push_;
    // Taking the list under the lock means that two threads cannot push the same entry twice. The
    // calls below run unlocked, so the callback may use this object again.
    pending.swap(pending_);
  }
  if (push)
    for (const auto& [user, kind] : pending) push(user, kind);
}

long long FakeSocial::notify_locked(long long user, std::string kind, long long actor,
                                    std::string ref, std::string text, Json extra) {
  Notification n;
  // One counter serves the notifications of all users, so ids rise across users and one user's ids
  // can have gaps.
  n.id = next_id_++;
  n.kind = std::move(kind);
  n.actor = actor;
  n.ref = std::move(ref);
  n.text = std::move(text);
  n.created_at = (long long)std::time(nullptr);
  n.extra = extra.is_object() ? std::move(extra) : Json::object();
  // Stored as a copy, because n.kind and n.id are still read below.
  users_[user].notes.push_back(n);
  // Nothing is collected while no callback is set, so one installed later does not hear of earlier
  // notifications.
  if (push_) pending_.emplace_back(user, n.kind);
  return n.id;
}

void FakeSocial::set_next_id(long long id) {
  std::lock_guard lock(mutex_);
  // The counter only moves forward, which keeps ids unique: at 5, a call with 100 gives 100 and a
  // call with 3 leaves 5.
  next_id_ = std::max(next_id_, id);
}

std::vector<FakeSocial::Notification> FakeSocial::notifications(long long user) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  return it == users_.end() ? std::vector<Notification>() : it->second.notes;
}

long long FakeSocial::seen_id(long long user) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  return it == users_.end() ? 0 : it->second.seen;
}

Json FakeSocial::prefs(long long user) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  return it == users_.end() ? Json::object() : it->second.prefs;
}

// Replaces the whole object, while a PUT to /api/notifications/prefs merges key by key.
void FakeSocial::set_prefs(long long user, Json prefs) {
  std::lock_guard lock(mutex_);
  users_[user].prefs = std::move(prefs);
}

void FakeSocial::queue(const std::string& method, const std::string& path,
                       std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  // Keyed by the path without its query, which is what handle_request() looks up.
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

// Bodies are kept per path, whatever the method. The result is null if none came, and a discarded
// value if the last one was not valid JSON.
Json FakeSocial::last_body(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(path);
  return it == bodies_.end() ? Json() : it->second;
}

// Returns 0 when the request has no known token. It takes the lock, so code that already holds
// mutex_ must use by_token() instead.
long long FakeSocial::user_of(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  const User* u = by_token(r);
  return u ? u->id : 0;
}

FakeSocial::User* FakeSocial::by_token(const RecordedRequest& r) {
  auto h = r.header("Authorization");
  // rfind() at position 0 tests for a prefix; its 7 characters are cut off below.
  if (!h || h->rfind("Bearer ", 0) != 0) return nullptr;
  auto t = tokens_.find(h->substr(7));
  if (t == tokens_.end()) return nullptr;
  auto u = users_.find(t->second);
  return u == users_.end() ? nullptr : &u->second;
}

// Accepts "id:42" for a user id, or a username in any letter case.
FakeSocial::User* FakeSocial::by_handle(const std::string& handle) {
  if (handle.rfind("id:", 0) == 0) {
    try {
      auto it = users_.find(std::stoll(handle.substr(3)));
      return it == users_.end() ? nullptr : &it->second;
    } catch (...) {
      return nullptr;
    }
  }
  for (auto& [id, u] : users_)
    if (!u.username.empty() && asciiLower(u.username) == asciiLower(handle)) return &u;
  return nullptr;
}

Reply FakeSocial::handle(const RecordedRequest& r) {
  // handle_request() has released the lock when it returns, as push_pending() needs. The callback
  // therefore runs before the reply is handed back.
  Reply reply = handle_request(r);
  push_pending();
  return reply;
}

Reply FakeSocial::handle_request(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  // Comes before the body is recorded and the token checked, so a queued reply needs no valid
  // token and leaves last_body() unchanged.
  if (auto q = queued_.find(r.method + " " + r.path); q != queued_.end() && !q->second.empty()) {
    Reply reply = std::move(q->second.front());
    q->second.pop_front();
    return reply;
  }
  // Recorded before the token check, so the body of a request refused with 401 can still be read.
  if (!r.body.empty()) bodies_[r.path] = Json::parse(r.body, nullptr, false);
  User* me = by_token(r);
  if (!me) return FakeService::error(401, "bad_token");
  return handle_locked(r, *me);
}

Reply FakeSocial::handle_locked(const RecordedRequest& r, User& me) {
  if (r.path == "/api/rooms" || r.path.rfind("/api/rooms/", 0) == 0) return rooms_locked(r, me);
  if (r.path == "/api/friends" || r.path.rfind("/api/friends/", 0) == 0)
    return friends_locked(r, me);
  if (r.path == "/api/users/search" && r.method == "GET") {
    std::string q = asciiLower(r.query_param("q").value_or(""));
    // Dropping '@' lets "@ab" find "ab". A query of "@" alone becomes empty and, like a missing
    // one, finds nobody.
    q.erase(std::remove(q.begin(), q.end(), '@'), q.end());
    Json users = Json::array();
    if (!q.empty()) {
      for (const auto& [id, u] : users_) {
        if (id == me.id) continue;
        if (asciiLower(u.username).find(q) != std::string::npos ||
            asciiLower(u.name).find(q) != std::string::npos)
          users.push_back(card_locked(id, false));
      }
    }
    return Reply::json(Json{{"users", users}}.dump());
  }
  // Whatever matched nothing above ends here too, such as a POST to /api/users/search, and gets
  // the 404 at the end of that method.
  return notifications_locked(r, me);
}

Reply FakeSocial::friends_locked(const RecordedRequest& r, User& me) {
  if (r.path == "/api/friends") {
    if (r.method != "GET") return FakeService::error(405, "method");
    Json friends = Json::array(), incoming = Json::array(), outgoing = Json::array();
    // A pair is stored once with the smaller id first, so the user can be on either side. For user
    // 5, the pairs (3, 5) and (5, 9) give the friends 3 and 9.
    for (const auto& [a, b] : friendships_) {
      if (a == me.id) friends.push_back(card_locked(b, true));
      if (b == me.id) friends.push_back(card_locked(a, true));
    }
    for (const auto& [from, to] : requests_) {
      if (to == me.id) incoming.push_back(card_locked(from, false));
      if (from == me.id) outgoing.push_back(card_locked(to, false));
    }
    const std::string body =
        Json{{"friends", friends}, {"incoming", incoming}, {"outgoing", outgoing}}.dump();
    // The body includes online state and activity, so a friend's presence change also changes the
    // tag and ends the 304 answers.
    const std::string etag = etag_of(body);
    if (r.header("If-None-Match") == etag) return Reply::status_only(304);
    return Reply::json(body).header("ETag", etag);
  }
  User* other = by_handle(uriUnescape(r.path.substr(std::string("/api/friends/").size())));
  // Asking for oneself answers the same as an unknown user.
  if (!other || other->id == me.id) return FakeService::error(404, "user_not_found");
  const long long o = other->id;
  if (r.method == "POST") {
    if (friendships_.count(pair_of(me.id, o)))
      return Reply::json(Json{{"state", "friends"}}.dump());
    // The other side has already asked, so this POST accepts: the request becomes a friendship and
    // the one who asked is notified.
    if (requests_.count({o, me.id})) {
      requests_.erase({o, me.id});
      friendships_.insert(pair_of(me.id, o));
      notify_locked(o, "friend_accept", me.id, {}, {}, Json::object());
      return Reply::json(Json{{"state", "friends"}}.dump());
    }
    // Repeating a request answers "outgoing" again but does not add a second notification.
    if (!requests_.count({me.id, o})) {
      requests_.insert({me.id, o});
      notify_locked(o, "friend_request", me.id, {}, {}, Json::object());
    }
    return Reply::json(Json{{"state", "outgoing"}}.dump());
  }
  if (r.method == "DELETE") {
    // Covers unfriending, withdrawing a request and declining one. It answers ok even if there was
    // nothing to remove.
    friendships_.erase(pair_of(me.id, o));
    requests_.erase({me.id, o});
    requests_.erase({o, me.id});
    return Reply::json(Json{{"ok", true}}.dump());
  }
  return FakeService::error(405, "method");
}

Reply FakeSocial::notifications_locked(const RecordedRequest& r, User& me) {
  if (r.path == "/api/notifications" && r.method == "GET") {
    long long after = 0;
    try {
      after = std::stoll(r.query_param("after").value_or("0"));
    } catch (...) {
    }
    Json items = Json::array();
    long long latest = 0, unread = 0;
    for (const Notification& n : me.notes) {
      // The two totals cover the user's whole list, and only the items are cut by "after". With
      // ids 1, 2, 3, a read mark of 1 and after=2, latest is 3, unread is 2 and the items hold
      // just 3.
      latest = std::max(latest, n.id);
      if (n.id > me.seen) ++unread;
      if (n.id <= after) continue;
      Json item = n.extra;
      item["id"] = n.id;
      item["kind"] = n.kind;
      // An actor of 0 means none. Empty or zero fields are left out of the item rather than sent.
      if (n.actor) item["actor"] = card_locked(n.actor, false);
      if (!n.ref.empty()) item["ref"] = n.ref;
      if (!n.text.empty()) item["text"] = n.text;
      if (n.created_at) item["created_at"] = n.created_at;
      items.push_back(std::move(item));
    }
    std::reverse(items.begin(), items.end());  // newest first
    Json answer{{"latest_id", latest}, {"unread_count", unread}, {"items", items}};
    answer["prefs"] = me.prefs;
    return Reply::json(answer.dump());
  }
  if (r.path == "/api/notifications/read" && r.method == "POST") {
    Json body = Json::parse(r.body, nullptr, false);
    // Without an integer seen_id in the body, everything up to the newest notification is marked
    // as read.
    long long seen = 0;
    for (const Notification& n : me.notes) seen = std::max(seen, n.id);
    if (body.is_object() && body.contains("seen_id") && body["seen_id"].is_number_integer())
      seen = body["seen_id"].get<long long>();
    // The mark does not move back: at 7, a late request with seen_id 4 leaves it at 7.
    me.seen = std::max(me.seen, seen);
    return Reply::json(R"({"ok":true})");
  }
  if (r.path == "/api/notifications/prefs") {
    if (r.method == "GET") return Reply::json(me.prefs.dump());
    if (r.method == "PUT") {
      Json body = Json::parse(r.body, nullptr, false);
      if (!body.is_object()) return FakeService::error(400, "bad_request");
      // Keys missing from the body keep their values.
      for (auto& [k, v] : body.items()) me.prefs[k] = v;
      return Reply::json(me.prefs.dump());
    }
  }
  return FakeService::error(404, "not_found");
}

std::optional<FakeSocial::Room> FakeSocial::room(const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(code);
  if (it == rooms_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeSocial::room_codes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> codes;
  for (const auto& [c, r] : rooms_) codes.push_back(c);
  return codes;
}

// The log is kept apart from the rooms, so it can still be read after the room has closed.
std::vector<Json> FakeSocial::room_actions(const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = actions_.find(code);
  return it == actions_.end() ? std::vector<Json>() : it->second;
}

void FakeSocial::set_poll_hold(std::chrono::milliseconds hold) {
  std::lock_guard lock(mutex_);
  poll_hold_ = hold;
}

std::string FakeSocial::create_room(long long host, Json queue, int index, bool playing) {
  std::lock_guard lock(mutex_);
  Room room;
  // Shares its counter with POST /api/rooms, so rooms made either way get different codes, e.g.
  // "R7X" when the counter is at 7.
  room.code = "R" + std::to_string(next_room_++) + "X";
  room.host = host;
  room.members = {host};
  room.queue = queue.is_array() ? std::move(queue) : Json::array();
  room.index = index;
  room.playing = playing;
  // Copied first, because room is moved from on the next line.
  const std::string code = room.code;
  rooms_[code] = std::move(room);
  return code;
}

void FakeSocial::room_action(const std::string& code, long long user, Json action) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(code);
  // An unknown code is ignored and a refusal is dropped. Membership is not checked here, unlike in
  // the HTTP route.
  if (it != rooms_.end()) (void)room_action_locked(it->second, user, action);
}

void FakeSocial::close_room(const std::string& code) {
  std::lock_guard lock(mutex_);
  rooms_.erase(code);
}

namespace {

// Where the room's playback is now, as the service reports it.
long long room_position_ms(const FakeSocial::Room& room) {
  // While playing, position_ms is the position at moved_at and the time since is added: 10000
  // stored 2500 ms ago reads as 12500. While paused it stands as stored.
  if (!room.playing) return room.position_ms;
  const auto since = std::chrono::steady_clock::now() - room.moved_at;
  return room.position_ms + std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

}  // namespace

Json FakeSocial::room_json_locked(const Room& room) const {
  Json members = Json::array();
  for (long long id : room.members) {
    auto it = users_.find(id);
    members.push_back(Json{
        {"id", id}, {"name", it == users_.end() ? "" : it->second.name}, {"avatar_url", nullptr}});
  }
  Json host = Json::object();
  // A host that is not among the users is sent as an empty object.
  if (auto it = users_.find(room.host); it != users_.end())
    host = Json{{"id", room.host}, {"username", it->second.username}};
  return Json{{"code", room.code},
              {"version", room.version},
              {"index", room.index},
              {"playing", room.playing},
              {"position_ms", room_position_ms(room)},
              {"queue", room.queue},
              {"members", members},
              {"host", host},
              {"messages", room.messages}};
}

// Applies one action to the room. An empty result means it was applied; otherwise the reply is the
// refusal, and the version stays as it was.
std::optional<Reply> FakeSocial::room_action_locked(Room& room, long long user, const Json& a) {
  if (!a.is_object() || !a.contains("action") || !a["action"].is_string())
    return FakeService::error(400, "bad_action");
  // Logged before the kind is checked, so an unknown action is recorded although it is refused.
  actions_[room.code].push_back(a);
  const std::string kind = a["action"];
  const int n = int(room.queue.size());
  // Every action but a chat or an add moves the playback, from where it is now.
  if (kind != "chat" && kind != "add") {
    // The position is worked out from the old moved_at, so it must be stored before moved_at is
    // reset; the other way round the time played since would be lost. Chat and add touch neither,
    // and the time simply runs on.
    room.position_ms = room_position_ms(room);
    room.moved_at = std::chrono::steady_clock::now();
  }
  auto num = [&](const char* key, long long fallback) {
    // A missing key or a value that is not a number gives the fallback.
    return a.contains(key) && a[key].is_number() ? a[key].get<long long>() : fallback;
  };
  if (kind == "set_queue") {
    room.queue = a.value("queue", Json::array());
    room.index = int(num("index", 0));
    room.position_ms = 0;
    room.playing = true;
  } else if (kind == "play" || kind == "pause" || kind == "seek") {
    room.position_ms = num("position_ms", 0);
    // A seek keeps the room playing or paused as it was.
    if (kind != "seek") room.playing = kind == "play";
  } else if (kind == "jump") {
    // With 3 tracks, index 9 becomes 2. The inner max() keeps the upper bound at 0 for an empty
    // queue, as clamp() needs a range that is not reversed.
    room.index = int(std::clamp<long long>(num("index", 0), 0, std::max(0, n - 1)));
    room.position_ms = 0;
  } else if (kind == "advance") {
    // "from" names the track the sender saw ending. If two members report the end of track 2, the
    // first moves the room to 3 and the second no longer matches, so no track is skipped. On the
    // last track the index stays.
    if (num("from", -1) == room.index && room.index + 1 < n) {
      ++room.index;
      room.position_ms = 0;
    }
  } else if (kind == "add") {
    Json tracks = a.value("tracks", Json::array());
    const std::string where = a.value("position", "end");
    // With 4 tracks and index 1, "next" inserts at 2, "after_next" at 3 and anything else at 4,
    // the end.
    int at = where == "next" ? room.index + 1 : where == "after_next" ? room.index + 2 : n;
    // Near the end the place can lie past the queue: with 4 tracks and index 3, "after_next" gives
    // 5, which becomes 4.
    at = std::clamp(at, 0, n);
    // Raising the place after each insert keeps the added tracks in their given order. begin() is
    // taken anew each time because an insert can invalidate iterators.
    for (auto& t : tracks) room.queue.insert(room.queue.begin() + at++, t);
  } else if (kind == "chat") {
    auto it = users_.find(user);
    Json m{{"id", next_message_++},
           {"user_id", user},
           {"username", it == users_.end() ? "" : it->second.username},
           {"name", it == users_.end() ? "" : it->second.name},
           {"text", a.value("text", "")},
           {"created_at", (long long)std::time(nullptr)}};
    room.messages.push_back(std::move(m));
  } else {
    return FakeService::error(400, "bad_action");
  }
  // Polling clients compare this number, so an accepted action raises it even when nothing moved,
  // such as a late "advance".
  ++room.version;
  return std::nullopt;
}

Reply FakeSocial::rooms_locked(const RecordedRequest& r, User& me) {
  if (r.path == "/api/rooms") {
    if (r.method != "POST") return FakeService::error(405, "method");
    Json body = Json::parse(r.body, nullptr, false);
    if (!body.is_object()) return FakeService::error(400, "bad_request");
    Room room;
    room.code = "R" + std::to_string(next_room_++) + "X";
    room.host = me.id;
    room.members = {me.id};
    room.queue = body.value("queue", Json::array());
    room.index = body.value("index", 0);
    room.playing = body.value("playing", false);
    room.position_ms = body.value("position_ms", 0LL);
    room.moved_at = std::chrono::steady_clock::now();
    const std::string code = room.code;
    // Stored as a copy, since room is still read for the reply.
    rooms_[code] = room;
    return Reply::json(room_json_locked(room).dump());
  }
  std::string rest = uriUnescape(r.path.substr(std::string("/api/rooms/").size()));
  std::string code = rest, tail;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    code = rest.substr(0, slash);
    // The tail keeps its slash: "R1X/invite/id:5" gives code "R1X" and tail "/invite/id:5".
    tail = rest.substr(slash);
  }
  auto it = rooms_.find(code);
  if (it == rooms_.end()) return FakeService::error(404, "not_found");
  Room& room = it->second;
  const bool member =
      std::find(room.members.begin(), room.members.end(), me.id) != room.members.end();
  if (tail.empty() && r.method == "GET") {
    if (!member) return FakeService::error(403, "not_member");
    long long v = 0;
    try {
      v = std::stoll(r.query_param("v").value_or("0"));
    } catch (...) {
    }
    Reply reply = Reply::json(room_json_locked(room).dump());
    // A client that already has this version gets its answer only after the hold, as in a long
    // poll. An older version is answered at once. The body is the state at the time of the
    // request.
    if (v >= room.version) reply.with_delay(poll_hold_);
    return reply;
  }
  // Stands before the membership check below, since the caller is usually not yet a member.
  // Joining twice does not list the user twice.
  if (tail == "/join" && r.method == "POST") {
    if (!member) room.members.push_back(me.id);
    ++room.version;
    return Reply::json(room_json_locked(room).dump());
  }
  if (tail == "/leave" && r.method == "POST") {
    if (room.host == me.id) {
      // When the host leaves, the room is gone for everybody. This also ends the life of room and
      // it, so neither may be used afterwards.
      rooms_.erase(it);
      return Reply::json(R"({"ok":true})");
    }
    std::erase(room.members, me.id);
    ++room.version;
    return Reply::json(R"({"ok":true})");
  }
  if (!member) return FakeService::error(403, "not_member");
  if (tail.rfind("/invite/", 0) == 0 && r.method == "POST") {
    // 8 is the length of "/invite/"; the rest is a username or "id:<number>".
    User* other = by_handle(tail.substr(8));
    if (!other) return FakeService::error(404, "user_not_found");
    notify_locked(other->id, "listen_invite", me.id, room.code, {}, Json::object());
    return Reply::json(R"({"ok":true})");
  }
  if (tail == "/action" && r.method == "POST") {
    Json body = Json::parse(r.body, nullptr, false);
    // A body that is not valid JSON is passed on as a discarded value and refused there as
    // "bad_action".
    if (auto failed = room_action_locked(room, me.id, body)) return *failed;
    return Reply::json(room_json_locked(room).dump());
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
