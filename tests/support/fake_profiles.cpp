/*
 * Keeps one table of profiles that publishing, friend calls and profile lookups all work on, so a
 * change made by one request is seen by the next. A request first has its token resolved to an
 * account, then takes a scripted reply if one is queued, and only then reaches the model for its
 * path. Tables are keyed by lower-cased handle and guarded by mutex_, which is released only while
 * the account lookup runs.
 */
#include "tests/support/fake_profiles.h"

#include <glib.h>

#include <optional>

#include "tests/support/fake_text.h"

namespace zevo::test {
namespace {

using Json = nlohmann::json;

// Invalid UTF-8 is replaced in the output; by default dump() would throw on it.
std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

FakeProfiles::FakeProfiles(FakeService& service) : service_(service) {
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  routes_.route_prefix("*", "/api/u/", h);
  routes_.route("*", "/api/profile", h);
  routes_.route_prefix("*", "/api/friends/", h);
  routes_.route_prefix("*", "/api/rooms/of/", h);
}

void FakeProfiles::add_profile(const std::string& username, std::string json) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier profile whose name differs only in ASCII case, and throws on malformed
  // JSON.
  profiles_[asciiLower(username)] = Json::parse(json);
}

void FakeProfiles::add_publisher(const std::string& token, const std::string& username,
                                 long long id) {
  std::lock_guard lock(mutex_);
  publishers_[token] = {username, id};
}

void FakeProfiles::set_publisher_lookup(
    std::function<std::pair<std::string, long long>(const std::string&)> f) {
  std::lock_guard lock(mutex_);
  lookup_ = std::move(f);
}

void FakeProfiles::set_room_of(const std::string& handle, std::optional<std::string> code) {
  std::lock_guard lock(mutex_);
  if (code)
    rooms_of_[asciiLower(handle)] = *code;
  else
    rooms_of_.erase(asciiLower(handle));
}

void FakeProfiles::queue(const std::string& method, const std::string& path,
                         std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

void FakeProfiles::clear_queued() {
  std::lock_guard lock(mutex_);
  queued_.clear();
}

Json FakeProfiles::last_published() const {
  std::lock_guard lock(mutex_);
  return last_published_;
}

int FakeProfiles::publications() const {
  std::lock_guard lock(mutex_);
  return publications_;
}

std::vector<std::string> FakeProfiles::friend_calls() const {
  std::lock_guard lock(mutex_);
  return friend_calls_;
}

const Json* FakeProfiles::find_locked(const std::string& handle) const {
  // The id is compared as text over all profiles: "id:9" finds the profile with id 9, "id:09"
  // finds none. Profiles without a numeric id are passed over.
  if (handle.rfind("id:", 0) == 0) {
    for (const auto& [name, p] : profiles_)
      if (p.contains("id") && p["id"].is_number() &&
          "id:" + std::to_string(p["id"].get<long long>()) == handle)
        return &p;
    return nullptr;
  }
  // The pointer returned leads into profiles_, so it may be used only while the caller still holds
  // the lock.
  auto it = profiles_.find(asciiLower(handle));
  return it == profiles_.end() ? nullptr : &it->second;
}

Reply FakeProfiles::handle(const RecordedRequest& r) {
  const auto auth = r.header("Authorization");
  const std::string token = auth && auth->rfind("Bearer ", 0) == 0 ? auth->substr(7) : "";
  std::function<std::pair<std::string, long long>(const std::string&)> lookup;
  {
    std::lock_guard lock(mutex_);
    // The function is copied under the lock and called after its release, so it may take other
    // locks or call this object without a deadlock.
    if (!publishers_.count(token)) lookup = lookup_;
  }
  std::optional<std::pair<std::string, long long>> looked;
  if (lookup && !token.empty()) {
    auto found = lookup(token);
    // An id of 0 or less is not remembered, so the next request with that token asks again.
    if (found.second > 0) looked = found;
  }
  std::lock_guard lock(mutex_);
  // Once stored, the account is used for later requests with this token without another lookup,
  // even if this request gets a scripted reply.
  if (looked) publishers_[token] = *looked;
  if (auto q = queued_.find(r.method + " " + r.path); q != queued_.end() && !q->second.empty()) {
    Reply reply = std::move(q->second.front());
    q->second.pop_front();
    return reply;
  }
  if (r.path == "/api/profile") {
    if (r.method != "PUT") return FakeService::error(405, "method");
    auto pub = publishers_.find(token);
    if (pub == publishers_.end()) return FakeService::error(401, "bad_token");
    const Json body = Json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("public"))
      return FakeService::error(400, "bad_request");
    // Only an accepted publication gets this far; refused ones and those given a scripted reply
    // leave the last body and the count alone.
    last_published_ = body;
    ++publications_;
    // The account's own id and username overwrite whatever the body holds, so a publication lands
    // under its token's account. The whole stored profile is replaced, including a friend_state
    // set earlier unless the body carries one.
    Json shown = body["public"];
    shown["id"] = pub->second.second;
    shown["username"] = pub->second.first;
    profiles_[asciiLower(pub->second.first)] = shown;
    return Reply::json(R"({"ok":true})");
  }
  if (r.path.rfind("/api/u/", 0) == 0) {
    if (r.method != "GET") return FakeService::error(405, "method");
    if (const Json* p = find_locked(uriUnescape(r.path.substr(7)))) return Reply::json(dump(*p));
    return FakeService::error(404, "not_found");
  }
  if (r.path.rfind("/api/rooms/of/", 0) == 0) {
    // Needs no profile: a handle without a room gets a null code, not a 404. "id:" handles are not
    // resolved to a username here.
    auto room = rooms_of_.find(asciiLower(uriUnescape(r.path.substr(14))));
    return Reply::json(room == rooms_of_.end() ? std::string(R"({"code":null})")
                                               : dump(Json{{"code", room->second}}));
  }
  if (r.path.rfind("/api/friends/", 0) == 0) {
    if (token.empty()) return FakeService::error(401, "bad_token");
    const std::string handle = uriUnescape(r.path.substr(13));
    // Recorded before the profile is looked up, so calls that end in 404 are listed too.
    friend_calls_.push_back(r.method + " " + handle);
    // The cast is sound because profiles_ itself is not const here and the lock is held. The state
    // is written into the shared profile, so it shows in later lookups whatever their token.
    if (Json* p = const_cast<Json*>(find_locked(handle))) {
      (*p)["friend_state"] = r.method == "DELETE" ? "none" : "outgoing";
      return Reply::json(R"({"ok":true})");
    }
    return FakeService::error(404, "not_found");
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
