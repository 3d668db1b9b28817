/*
 * Serves a per-user account API from memory: revisioned documents, followed artists, a theme, app
 * packages and a WebSocket that carries change messages. The constructor sends the account paths
 * to handle(), which answers with a queued reply if there is one, otherwise finds the user by
 * bearer token and passes control to handle_locked(). A document or follow change made over HTTP
 * is stored first and then relayed to the sockets labelled with that user's id. Tests script and
 * inspect the same maps through the public methods, which take mutex_ because requests may arrive
 * meanwhile.
 */
#include "tests/support/fake_user_data.h"

#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/fake_text.h"

namespace zevo::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kWsPath = "/api/ws";

// The replace handler turns invalid UTF-8 into U+FFFD; with the default handler, dump() would
// throw on such a string, and values here come from request bodies and paths.
std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string unescape(const std::string& s) {
  char* out = g_uri_unescape_string(s.c_str(), nullptr);
  if (!out) return s;
  std::string r(out);
  g_free(out);
  return r;
}

// The scheme must match exactly, with one space: "Bearer tok-a" gives "tok-a", while "bearer
// tok-a" gives nullopt.
std::optional<std::string> bearer(const RecordedRequest& r) {
  auto h = r.header("Authorization");
  if (!h || h->rfind("Bearer ", 0) != 0) return std::nullopt;
  return h->substr(7);
}

}  // namespace

FakeUserData::FakeUserData(FakeService& service) : service_(service) {
  // The account routes share this one handler, so whichever pattern matches, the choice by path is
  // made again in handle_locked().
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  routes_.route("*", "/api/me", h);
  routes_.route_prefix("*", "/api/me/", h);  // answered through the MeHooks
  routes_.route("*", "/api/sync", h);
  routes_.route_prefix("*", "/api/sync/", h);
  routes_.route("*", "/api/follows", h);
  routes_.route_prefix("*", "/api/follows/", h);
  routes_.route("*", "/api/me/theme", h);
  routes_.route("GET", "/api/app/version", [this](const RecordedRequest&) {
    std::lock_guard lock(mutex_);
    return Reply::json(version_);
  });
  // Needs no token and bypasses handle(), so queued replies and slow_down() don't affect it. The
  // target is recorded before the lookup, so requests that end in 404 are listed too. The 10
  // skipped characters are "/packages/".
  routes_.route_prefix("GET", "/packages/", [this](const RecordedRequest& r) {
    std::lock_guard lock(mutex_);
    package_targets_.push_back(r.target);
    auto it = packages_.find(r.path.substr(10));
    if (it == packages_.end()) return Reply::status_only(404);
    Reply reply = Reply::bytes(it->second.first);
    if (it->second.second) reply.with_ranges();
    return reply;
  });
  WsScript script;
  // Returning nullopt lets the connection through; a reply refuses it.
  script.admit = [this](const RecordedRequest& r) -> std::optional<Reply> {
    std::lock_guard lock(mutex_);
    if (!user_for(r)) return FakeService::error(401, "bad_token");
    return std::nullopt;
  };
  // The label is the decimal user id, the same string ws_send() and relay() address: user 7 is
  // reached as "7". Several sockets of one user share it.
  script.label = [this](const RecordedRequest& r) {
    std::lock_guard lock(mutex_);
    User* u = user_for(r);
    return u ? std::to_string(u->id) : std::string();
  };
  script.on_connect.send.push_back({R"({"type":"hello"})"});
  script.on_message = [](const WsMessage& m) {
    WsStep step;
    // Parsing without exceptions gives a discarded value for bad JSON, which is not an object, so
    // such a message gets an empty step.
    Json j = Json::parse(m.data, nullptr, false);
    if (j.is_object() && j.value("type", "") == "ping") step.send.push_back({R"({"type":"pong"})"});
    return step;
  };
  routes_.websocket(kWsPath, std::move(script));
}

// Call with mutex_ held; the pointer leads into users_. The index operator inserts nothing here,
// since add_user() fills tokens_ and users_ together.
FakeUserData::User* FakeUserData::user_for(const RecordedRequest& r) {
  auto token = bearer(r);
  if (!token) return nullptr;
  auto t = tokens_.find(*token);
  if (t == tokens_.end()) return nullptr;
  return &users_[t->second];
}

// A second token for a known id reaches the same user, whose documents and follows are kept; only
// the username is replaced.
void FakeUserData::add_user(const std::string& token, long long id, std::string username) {
  std::lock_guard lock(mutex_);
  tokens_[token] = id;
  auto& u = users_[id];
  u.id = id;
  u.username = std::move(username);
}

// The user's data stays, and so do other tokens for the same user. Requests with this token get
// 401 from then on, unless a queued reply answers first.
void FakeUserData::remove_token(const std::string& token) {
  std::lock_guard lock(mutex_);
  tokens_.erase(token);
}

std::optional<FakeUserData::Doc> FakeUserData::doc(long long user, const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto u = users_.find(user);
  if (u == users_.end()) return std::nullopt;
  auto d = u->second.docs.find(name);
  if (d == u->second.docs.end()) return std::nullopt;
  return d->second;
}

// Raises the revision without a base check, as if another device had saved: a client still at the
// old revision then gets a conflict on its next PUT. Sends no socket message and doesn't count in
// puts().
void FakeUserData::set_doc(long long user, const std::string& name, std::string value) {
  std::lock_guard lock(mutex_);
  auto& d = users_[user].docs[name];
  d.value = std::move(value);
  ++d.rev;
}

std::map<std::string, FakeUserData::Doc> FakeUserData::docs(long long user) const {
  std::lock_guard lock(mutex_);
  auto u = users_.find(user);
  return u == users_.end() ? std::map<std::string, Doc>{} : u->second.docs;
}

int FakeUserData::puts(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = puts_.find(name);
  return it == puts_.end() ? 0 : it->second;
}

std::vector<FakeUserData::Follow> FakeUserData::follows(long long user) const {
  std::lock_guard lock(mutex_);
  auto u = users_.find(user);
  return u == users_.end() ? std::vector<Follow>{} : u->second.follows;
}

void FakeUserData::set_follows(long long user, std::vector<Follow> follows) {
  std::lock_guard lock(mutex_);
  users_[user].follows = std::move(follows);
}

std::optional<std::string> FakeUserData::theme(long long user) const {
  std::lock_guard lock(mutex_);
  auto u = users_.find(user);
  return u == users_.end() ? std::nullopt : u->second.theme;
}

void FakeUserData::set_version(std::string json) {
  std::lock_guard lock(mutex_);
  version_ = std::move(json);
}

void FakeUserData::package(const std::string& name, std::string bytes, bool ranges) {
  std::lock_guard lock(mutex_);
  packages_[name] = {std::move(bytes), ranges};
}

std::vector<std::string> FakeUserData::package_targets() const {
  std::lock_guard lock(mutex_);
  return package_targets_;
}

// Replies are used once, in order, after those already queued for the same key. The key is
// compared with the method and r.path.
void FakeUserData::queue(const std::string& method, const std::string& path,
                         std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

void FakeUserData::set_me_hooks(MeHooks hooks) {
  std::lock_guard lock(mutex_);
  me_hooks_ = std::move(hooks);
}

void FakeUserData::slow_down(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

void FakeUserData::ws_send(long long user, const std::string& json) {
  service_.server().ws_send_to(kWsPath, std::to_string(user), {json});
}

size_t FakeUserData::ws_connections() const {
  return service_.server().ws_connections(kWsPath);
}

// Takes no lock, because handle_locked() calls it with mutex_ held.
void FakeUserData::relay(long long user, std::string json) {
  service_.server().ws_send_to(kWsPath, std::to_string(user), {std::move(json)});
}

Reply FakeUserData::handle(const RecordedRequest& r) {
  std::chrono::milliseconds delay{0};
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    delay = delay_;
    auto q = queued_.find(r.method + " " + r.path);
    // Checked before the token, so a queued reply also reaches a request without a valid one. A
    // drained queue stays in the map, hence the test for empty.
    if (q != queued_.end() && !q->second.empty()) {
      reply = std::move(q->second.front());
      q->second.pop_front();
    } else if (User* user = user_for(r)) {
      reply = handle_locked(r, *user);
    } else {
      reply = FakeService::error(401, "bad_token");
    }
  }
  // Adds to the reply's own delay: a queued reply with 200 ms and a slow_down() of 50 ms gives 250
  // ms.
  if (delay.count() > 0) reply.with_delay(reply.delay + delay);
  return reply;
}

Reply FakeUserData::handle_locked(const RecordedRequest& r, User& user) {
  // A GET usually has no body; parsing then gives a discarded value instead of throwing, and the
  // branches that need a body test is_object() first.
  const Json body = Json::parse(r.body, nullptr, false);
  const std::string origin = r.header("X-Zevo-Client").value_or("");
  if (r.path == "/api/me" && r.method == "GET") {
    Json me{{"user", {{"id", user.id}, {"username", user.username}}}};
    // Both hooks run with mutex_ held, so they must not call methods of this class that lock it,
    // such as doc().
    if (me_hooks_.extend) me_hooks_.extend(r, user.id, me);
    return Reply::json(dump(me));
  }
  // The theme path is left out so that its PUT reaches the branch below. An empty result from the
  // hook falls through to the remaining branches, and finally to 404.
  if (r.path.rfind("/api/me", 0) == 0 && r.path != "/api/me/theme" && me_hooks_.other) {
    if (auto reply = me_hooks_.other(r, user.id)) return *reply;
  }
  if (r.path == "/api/sync" && r.method == "GET") {
    Json docs = Json::object();
    for (const auto& [name, d] : user.docs) docs[name] = {{"value", d.value}, {"rev", d.rev}};
    return Reply::json(dump(Json{{"docs", docs}}));
  }
  if (r.path.rfind("/api/sync/", 0) == 0 && r.method == "PUT") {
    const std::string name = unescape(r.path.substr(10));
    if (!body.is_object() || !body.contains("value") || !body["value"].is_string())
      return FakeService::error(400, "bad_request");
    // Counted before the revision check, so conflicting PUTs count and malformed ones don't.
    ++puts_[name];
    const long long base = body.value("base_rev", 0LL);
    auto it = user.docs.find(name);
    // A missing document counts as revision 0, so a first PUT with base_rev 0, or without one,
    // creates it at revision 1. With revision 3 stored, base_rev 3 saves revision 4, while
    // base_rev 2 gets 409 with revision 3 and the stored value.
    const long long current = it == user.docs.end() ? 0 : it->second.rev;
    if (base != current) {
      Json c{{"error", "conflict"}, {"rev", current}};
      c["value"] = it == user.docs.end() ? Json(nullptr) : Json(it->second.value);
      return Reply::json(dump(c), 409);
    }
    auto& d = user.docs[name];
    d.value = body["value"].get<std::string>();
    d.rev = current + 1;
    relay(user.id,
          dump(Json{{"type", "sync_doc"}, {"key", name}, {"rev", d.rev}, {"origin", origin}}));
    return Reply::json(dump(Json{{"rev", d.rev}}));
  }
  if (r.path == "/api/follows" && r.method == "GET") {
    Json list = Json::array();
    for (const auto& f : user.follows)
      list.push_back({{"source", f.source}, {"name", f.name}, {"avatar", f.avatar}});
    return Reply::json(dump(Json{{"artists", list}}));
  }
  if (r.path == "/api/follows" && r.method == "POST") {
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
      return FakeService::error(400, "bad_request");
    Follow f{body.value("source", "soundcloud"), body["name"].get<std::string>(),
             body.contains("avatar") && body["avatar"].is_string()
                 ? body["avatar"].get<std::string>()
                 : ""};
    // Names are compared without ASCII case and without the source, so "Anna" and "ANNA" make one
    // entry and the first is kept. The message below is sent even when nothing was added.
    auto same = [&](const Follow& e) { return asciiLower(e.name) == asciiLower(f.name); };
    if (std::none_of(user.follows.begin(), user.follows.end(), same)) user.follows.push_back(f);
    relay(user.id, dump(Json{{"type", "follows_changed"},
                             {"action", "add"},
                             {"source", f.source},
                             {"name", f.name},
                             {"avatar", f.avatar},
                             {"origin", origin}}));
    return Reply::json(R"({"ok":true})");
  }
  if (r.path.rfind("/api/follows/", 0) == 0 && r.method == "DELETE") {
    const std::string rest = r.path.substr(13);
    // Split before unescaping, so an encoded slash stays inside its part: "soundcloud/A%2FB" gives
    // source "soundcloud" and name "A/B".
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return FakeService::error(400, "bad_request");
    const std::string source = unescape(rest.substr(0, slash));
    const std::string name = unescape(rest.substr(slash + 1));
    std::erase_if(user.follows,
                  [&](const Follow& e) { return e.source == source && e.name == name; });
    // Sent, like the ok answer, even if no entry matched.
    relay(user.id, dump(Json{{"type", "follows_changed"},
                             {"action", "remove"},
                             {"source", source},
                             {"name", name},
                             {"origin", origin}}));
    return Reply::json(R"({"ok":true})");
  }
  if (r.path == "/api/me/theme" && r.method == "PUT") {
    // Keeps the raw body, unparsed, so theme() returns exactly the text the client sent.
    user.theme = r.body;
    return Reply::json(R"({"ok":true})");
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
