/*
 * Adds published playlists and their likes to the server of a FakeService. Both routes lead to
 * handle(), which either stores a new playlist under a fresh code or splits the path into a code
 * and a tail that selects the operation. Handler and setters share one mutex, and the caller's
 * Authorization header tells one user's like from another's.
 */
#include "tests/support/fake_shared_playlists.h"

#include <nlohmann/json.hpp>

namespace zevo::test {
namespace {

using Json = nlohmann::json;
constexpr const char* kPrefix = "/api/share/playlist";

}  // namespace

FakeSharedPlaylists::FakeSharedPlaylists(FakeService& service) : service_(service) {
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  routes_.route("POST", kPrefix, h);
  // The added slash keeps this route to paths that go on with a code; the bare path is left to the
  // POST route.
  routes_.route_prefix("*", std::string(kPrefix) + "/", h);
}

void FakeSharedPlaylists::put(const std::string& code, std::string json) {
  std::lock_guard lock(mutex_);
  playlists_[code] = std::move(json);
}

void FakeSharedPlaylists::delay(const std::string& code, std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  delays_[code] = by;
}

void FakeSharedPlaylists::setLikes(const std::string& code, long long likes) {
  std::lock_guard lock(mutex_);
  likes_[code] = likes;
}

std::string FakeSharedPlaylists::lastPublished() const {
  std::lock_guard lock(mutex_);
  return lastPublished_;
}

std::string FakeSharedPlaylists::link(const std::string& code) const {
  return service_.base_url() + "/p/" + code;
}

Reply FakeSharedPlaylists::handle(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  const std::string token = r.header("Authorization").value_or("");
  if (r.method == "POST" && r.path == kPrefix) {
    // With exceptions turned off, a malformed body parses to a discarded value, which is not an
    // object and so gets 400.
    Json body = Json::parse(r.body, nullptr, false);
    if (!body.is_object()) return FakeService::error(400, "bad_request");
    lastPublished_ = r.body;
    const std::string code = "s" + std::to_string(next_++);
    Json stored = Json::object();
    stored["name"] = body.value("name", "");
    stored["owner"] = "user";
    stored["tracks"] = body.value("tracks", Json::array());
    playlists_[code] = stored.dump();
    Json answer = Json::object();
    answer["url"] = link(code);
    answer["code"] = code;
    return Reply::json(answer.dump());
  }
  // The 1 skips the slash after the prefix. "/api/share/playlist/s1/likes" leaves "s1/likes",
  // which splits into code "s1" and tail "/likes".
  std::string rest = r.path.substr(std::string(kPrefix).size() + 1);
  std::string code = rest, tail;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    code = rest.substr(0, slash);
    tail = rest.substr(slash);
  }
  // The delay is attached to the reply and not slept here, where mutex_ is held. The 404 replies
  // do not go through this.
  auto withDelay = [&](Reply reply) {
    if (auto d = delays_.find(code); d != delays_.end()) return reply.with_delay(d->second);
    return reply;
  };
  auto it = playlists_.find(code);
  if (it == playlists_.end()) return FakeService::error(404, "not_found");
  if (tail.empty() && r.method == "GET") return withDelay(Reply::json(it->second));
  // The whole header value identifies the user, so requests without the header count as one user.
  const bool liked = liked_.count({code, token}) > 0;
  if (tail == "/likes" && r.method == "GET") {
    Json a = {{"liked", liked}, {"likes", likes_[code]}};
    return withDelay(Reply::json(a.dump()));
  }
  if (tail == "/like" && r.method == "POST") {
    if (liked) {
      liked_.erase({code, token});
      --likes_[code];
    } else {
      liked_.insert({code, token});
      ++likes_[code];
    }
    // liked still holds the state before the toggle, hence the negation. After setLikes(code, 5) a
    // first POST answers true and 6, a second by the same user false and 5.
    Json a = {{"liked", !liked}, {"likes", likes_[code]}};
    return withDelay(Reply::json(a.dump()));
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
