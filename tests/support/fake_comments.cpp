/*
 * Keeps comment walls in memory and answers the HTTP routes that read and change them, while a
 * test scripts the same state directly. Opening a wall registers its own routes, and one prefix
 * route set up at construction serves deletes and likes for all walls. Both handlers ask the
 * FakeSocial who is calling before they take mutex_, then let a queued reply win over the model.
 * Walls, comment ids and queued replies share that one mutex.
 */
#include "tests/support/fake_comments.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace zevo::test {
namespace {

using Json = nlohmann::json;

// With no reserved characters allowed and UTF-8 not kept, "id:9" becomes "id%3A9" and non-ASCII
// letters turn into percent codes.
std::string escaped(const std::string& s) {
  char* e = g_uri_escape_string(s.c_str(), nullptr, false);
  std::string out = e ? e : "";
  g_free(e);
  return out;
}

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FakeComments::FakeComments(FakeService& service, FakeSocial& social)
    : service_(service), social_(social) {
  routes_.route_prefix("*", "/api/comments/",
                                 [this](const RecordedRequest& r) { return comment_request(r); });
}

// A second call for the same handle changes nothing: the first owner stays and no route is added
// twice. The wall is stored before its routes exist, so a request that reaches the handler finds
// it.
void FakeComments::open_wall(const std::string& handle, long long owner) {
  {
    std::lock_guard lock(mutex_);
    if (wall_locked(handle)) return;
    walls_.push_back({handle, owner, false, {}});
  }
  auto h = [this, handle](const RecordedRequest& r) { return wall_request(handle, r); };
  routes_.route("*", "/api/u/" + handle + "/comments", h);
  // A handle such as "id:9" gets a second route for its escaped spelling. Both share a handler
  // that captured the raw handle, so they reach the same wall.
  if (escaped(handle) != handle)
    routes_.route("*", "/api/u/" + escaped(handle) + "/comments", h);
}

void FakeComments::set_closed(const std::string& handle, bool closed) {
  std::lock_guard lock(mutex_);
  if (Wall* w = wall_locked(handle)) w->closed = closed;
}

long long FakeComments::add(const std::string& handle, long long author, std::string text,
                            long long at) {
  std::lock_guard lock(mutex_);
  Wall* w = wall_locked(handle);
  // Ids start at 1, so 0 can only mean that no such wall is open. A closed wall still accepts
  // comments here; only POST checks that flag.
  if (!w) return 0;
  w->comments.push_back({next_id_, author, at ? at : nowMs(), std::move(text), {}});
  return next_id_++;
}

std::vector<Json> FakeComments::comments(const std::string& handle, long long viewer) const {
  std::lock_guard lock(mutex_);
  std::vector<Json> out;
  for (const Wall& w : walls_)
    if (w.handle == handle)
      for (auto it = w.comments.rbegin(); it != w.comments.rend(); ++it)
        out.push_back(json_locked(w, *it, viewer));
  return out;
}

void FakeComments::queue(const std::string& method, const std::string& path,
                         std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

// Runs before the sign-in, method and closed checks, so a queued reply replaces those answers too.
// A drained queue stays in the map and counts as none.
std::optional<Reply> FakeComments::queued_locked(const RecordedRequest& r) {
  auto q = queued_.find(r.method + " " + r.path);
  if (q == queued_.end() || q->second.empty()) return std::nullopt;
  Reply reply = std::move(q->second.front());
  q->second.pop_front();
  return reply;
}

// The pointer aims into walls_, which may reallocate when a wall is opened, so use it only while
// mutex_ stays held.
FakeComments::Wall* FakeComments::wall_locked(const std::string& handle) {
  for (Wall& w : walls_)
    if (w.handle == handle) return &w;
  return nullptr;
}

Json FakeComments::json_locked(const Wall& w, const Comment& c, long long viewer) const {
  const bool liked = std::find(c.likers.begin(), c.likers.end(), viewer) != c.likers.end();
  return {{"id", c.id},
          {"author", social_.user_json(c.author)},
          {"text", c.text},
          {"at", c.at},
          {"can_delete", viewer > 0 && (viewer == c.author || viewer == w.owner)},
          {"likes", c.likers.size()},
          {"liked", liked}};
}

Reply FakeComments::wall_request(const std::string& handle, const RecordedRequest& r) {
  const long long me = social_.user_of(r);
  std::lock_guard lock(mutex_);
  if (auto q = queued_locked(r)) return std::move(*q);
  Wall* w = wall_locked(handle);
  if (!w) return FakeService::error(404, "not_found");
  if (r.method == "GET") {
    long long before = 0;
    if (auto b = r.query_param("before")) before = std::atoll(b->c_str());
    Json page = Json::array();
    // The limit counts comments put on the page, not those skipped. With ids 1 to 120, the first
    // page holds 120 to 71, and before=71 gives 70 to 21. A "before" that is missing or not a
    // number gives the newest page.
    for (auto it = w->comments.rbegin(); it != w->comments.rend() && page.size() < 50; ++it)
      if (before <= 0 || it->id < before) page.push_back(json_locked(*w, *it, me));
    return Reply::json(Json{{"comments", page}}.dump());
  }
  if (r.method != "POST") return FakeService::error(405, "method");
  if (!me) return FakeService::error(401, "bad_token");
  if (w->closed) return FakeService::error(403, "comments_closed");
  // Parsing without exceptions turns malformed JSON into a discarded value, which is not an object
  // and so ends in the 400.
  const Json body = Json::parse(r.body, nullptr, false);
  if (!body.is_object() || !body["text"].is_string()) return FakeService::error(400, "bad_request");
  w->comments.push_back({next_id_++, me, nowMs(), body["text"].get<std::string>(), {}});
  return Reply::json(R"({"ok":true})");
}

Reply FakeComments::comment_request(const RecordedRequest& r) {
  const long long me = social_.user_of(r);
  {
    std::lock_guard lock(mutex_);
    if (auto q = queued_locked(r)) return std::move(*q);
  }
  if (!me) return FakeService::error(401, "bad_token");
  std::string rest = r.path.substr(std::string("/api/comments/").size());
  // "12/like" is cut to "12". Text that isn't a number becomes id 0, which no comment has, so it
  // ends in the 404.
  const bool like = rest.size() > 5 && rest.ends_with("/like");
  if (like) rest.resize(rest.size() - 5);
  const long long id = std::atoll(rest.c_str());
  std::lock_guard lock(mutex_);
  // Ids come from one counter across all walls, so the id alone finds the comment and its wall,
  // whose owner may delete it too.
  for (Wall& w : walls_) {
    for (auto it = w.comments.begin(); it != w.comments.end(); ++it) {
      if (it->id != id) continue;
      if (like && r.method == "POST") {
        auto l = std::find(it->likers.begin(), it->likers.end(), me);
        if (l == it->likers.end())
          it->likers.push_back(me);
        else
          it->likers.erase(l);
        return Reply::json(R"({"ok":true})");
      }
      if (!like && r.method == "DELETE") {
        if (me != it->author && me != w.owner) return FakeService::error(403, "forbidden");
        // Erasing invalidates the iterator, so the loop must be left at once.
        w.comments.erase(it);
        return Reply::json(R"({"ok":true})");
      }
      return FakeService::error(405, "method");
    }
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
