/*
 * Plays an HTTP service whose answers are scripted. Requests under /api/ go to dispatch(), which
 * tries queued replies, then the token check, then fixed answers and last the JSON resources,
 * while /covers/ has a handler of its own. The setters and both handlers share one mutex, so
 * scripting takes effect from the next request on.
 */
#include "tests/support/fake_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zevo::test {
namespace {

// Builds the lookup key of the answer and queue tables, e.g. "GET /api/me".
std::string key(const std::string& method, const std::string& target) {
  return method + " " + target;
}

// Quotes and backslashes get a backslash in front, other bytes are copied as they are.
std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

FakeService::FakeService() : FakeService(TestServer::Options{}) {}

FakeService::FakeService(TestServer::Options options) : server_(options) {
  // Defaults present from the start; resource() with the same target replaces them.
  resources_["/api/app/status"] = {R"({"ok":true})", ""};
  resources_["/api/music/wave/state"] = {R"({"tracks":[]})", ""};
  routes_.route_prefix("*", "/api/", [this](const RecordedRequest& r) { return dispatch(r); });
  routes_.route_prefix("GET", "/covers/", [this](const RecordedRequest& r) {
    // 8 is the length of "/covers/", so "/covers/a.jpg" gives "a.jpg".
    const std::string name = r.path.substr(8);
    std::lock_guard lock(mutex_);
    // Counted before the lookup, so requests for an unknown cover count as well.
    ++cover_hits_[name];
    auto it = covers_.find(name);
    if (it == covers_.end()) return Reply::status_only(404);
    Reply reply = Reply::bytes(it->second.first, "image/jpeg");
    reply.status = it->second.second;
    return reply;
  });
}

FakeService::~FakeService() = default;

void FakeService::resource(const std::string& target, std::string json, std::string etag) {
  std::lock_guard lock(mutex_);
  resources_[target] = {std::move(json), std::move(etag)};
}

void FakeService::answer(const std::string& method, const std::string& target, Reply reply) {
  std::lock_guard lock(mutex_);
  answers_.insert_or_assign(key(method, target), std::move(reply));
}

void FakeService::queue(const std::string& method, const std::string& target,
                        std::vector<Reply> replies) {
  // Appends behind the replies still waiting from earlier calls.
  std::lock_guard lock(mutex_);
  auto& q = queued_[key(method, target)];
  for (auto& r : replies) q.push_back(std::move(r));
}

void FakeService::cover(const std::string& name, std::string bytes, int status) {
  std::lock_guard lock(mutex_);
  covers_[name] = {std::move(bytes), status};
}

int FakeService::cover_hits(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = cover_hits_.find(name);
  return it == cover_hits_.end() ? 0 : it->second;
}

void FakeService::require_token(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

std::vector<RecordedRequest> FakeService::requests_to(const std::string& method,
                                                      const std::string& target) const {
  std::vector<RecordedRequest> out;
  // The target is compared whole: "/api/me" does not find a request for "/api/me?x=1".
  for (auto& r : server_.requests())
    if (r.method == method && r.target == target) out.push_back(r);
  return out;
}

Reply FakeService::status(int code, std::string json) {
  if (json.empty()) return Reply::status_only(code);
  return Reply::json(std::move(json), code);
}

// error(404, "not_found") has the body {"error":"not_found"}.
Reply FakeService::error(int code, const std::string& error_code) {
  return Reply::json(R"({"error":)" + json_text(error_code) + "}", code);
}

std::string FakeService::maintenance_body(bool active, std::optional<std::string> message) {
  std::string m = R"({"maintenance":{"active":)" + std::string(active ? "true" : "false");
  // Without a message the key is left out rather than sent as null.
  if (message) m += R"(,"message":)" + json_text(*message);
  return m + "}}";
}

std::string FakeService::refusing_base_url() {
  // Bind an ephemeral port and close it: nothing listens there afterwards.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  // The zeroed address leaves the port at 0, which asks the system for a free one. getsockname()
  // then reads back which port it chose.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  const int port = ntohs(a.sin_port);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port);
}

Reply FakeService::dispatch(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  // The target with its query goes before the bare path, and the exact method before "*". For GET
  // /api/me?x=1 the order is "GET /api/me?x=1", "* /api/me?x=1", "GET /api/me", "* /api/me".
  for (const auto& target : {r.target, r.path}) {
    for (const auto& method : {r.method, std::string("*")}) {
      auto q = queued_.find(key(method, target));
      // A used-up queue stays in the map as an empty deque, so finding the key is not enough to
      // call front().
      if (q != queued_.end() && !q->second.empty()) {
        Reply reply = std::move(q->second.front());
        q->second.pop_front();
        return reply;
      }
    }
  }
  // Comes after the queue, so a queued reply is sent even to a request with no token. A missing
  // header compares unequal and gets 401.
  if (!token_.empty() && r.header("Authorization") != "Bearer " + token_)
    return error(401, "bad_token");
  // Both tables are tried for the full target before the bare path, so a resource scripted with
  // its query wins over an answer scripted for the path alone.
  for (const auto& target : {r.target, r.path}) {
    for (const auto& method : {r.method, std::string("*")}) {
      auto a = answers_.find(key(method, target));
      // Returned as a copy, so the answer holds for later requests too.
      if (a != answers_.end()) return a->second;
    }
    if (r.method != "GET") continue;
    auto res = resources_.find(target);
    if (res == resources_.end()) continue;
    const auto& [json, etag] = res->second;
    // An empty etag never gives 304, whatever the request sends.
    if (!etag.empty() && r.header("If-None-Match") == etag) return Reply::status_only(304);
    Reply reply = Reply::json(json);
    if (!etag.empty()) reply.header("ETag", etag);
    return reply;
  }
  return error(404, "not_found");
}

}  // namespace zevo::test
