#pragma once
// The maker's service, played on the loopback test server: the endpoints
// the service client uses, with ETag revalidation, a bearer-token check and
// scripted failures (statuses, delays, resets, 304 with or without a
// cached body, 401, 5xx and 52x, bodies that are not JSON objects), and the
// request log of the server underneath.
//
//   zevo::test::FakeService svc;
//   svc.resource("/api/me", R"({"user":{"id":5}})", "\"v1\"");
//   svc.queue("GET", "/api/me", {FakeService::reset()});   // first call breaks
//   setenv("ZEVO_SERVICE_URL", svc.base_url().c_str(), 1);
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/route_owner.h"
#include "tests/support/test_server.h"

namespace zevo::test {

class FakeService {
 public:
  FakeService();
  // Options{.tls = true}: HTTPS and wss, trusting ca_file() (e.g. through
  // ZEVO_TEST_CA_FILE).
  explicit FakeService(TestServer::Options options);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  std::string base_url() const { return server_.base_url(); }
  std::string url(std::string_view path) const { return server_.url(path); }
  TestServer& server() { return server_; }
  const std::filesystem::path& ca_file() const { return server_.ca_file(); }

  // A JSON resource at a path (query string included when given): answers
  // 200 with the ETag, or 304 with no body to a matching If-None-Match.
  // An empty etag sends none.
  void resource(const std::string& target, std::string json, std::string etag = {});
  // A fixed answer for any method listed ("*" for all).
  void answer(const std::string& method, const std::string& target, Reply reply);
  // One-shot answers, used in order before anything else for that target.
  void queue(const std::string& method, const std::string& target, std::vector<Reply> replies);
  // Raw bytes under /covers/<name> (image/jpeg), counted per name.
  void cover(const std::string& name, std::string bytes, int status = 200);
  std::string cover_url(const std::string& name) const { return url("/covers/" + name); }
  int cover_hits(const std::string& name) const;

  // From now on /api/ requests without "Authorization: Bearer <token>" get
  // 401 {"error":"bad_token"} (an empty token turns the check off).
  void require_token(std::string token);

  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // Requests with this method and target (path and query) so far.
  std::vector<RecordedRequest> requests_to(const std::string& method,
                                           const std::string& target) const;
  void clear_log() { server_.clear_log(); }

  // Scripted failures.
  static Reply reset() { return Reply::dropped(); }
  static Reply not_modified() { return Reply::status_only(304); }
  static Reply status(int code, std::string json = {});
  static Reply error(int code, const std::string& error_code);
  static Reply non_object(std::string body = "[1,2,3]") { return Reply::json(std::move(body)); }
  static Reply slow(Reply r, std::chrono::milliseconds delay) { return r.with_delay(delay); }
  // {"maintenance":{"active":..,"message":..}} as a status body.
  static std::string maintenance_body(bool active,
                                      std::optional<std::string> message = std::nullopt);

  // An address on 127.0.0.1 where nothing listens (connections are refused).
  static std::string refusing_base_url();

 private:
  Reply dispatch(const RecordedRequest& r);

  TestServer server_;
  mutable std::mutex mutex_;
  struct Resource {
    std::string json, etag;
  };
  std::map<std::string, Resource> resources_;                  // guarded by mutex_
  std::map<std::string, Reply> answers_;                       // "METHOD target", guarded
  std::map<std::string, std::deque<Reply>> queued_;            // "METHOD target", guarded
  std::map<std::string, std::pair<std::string, int>> covers_;  // guarded
  std::map<std::string, int> cover_hits_;                      // guarded
  std::string token_;                                          // guarded
  RouteOwner routes_{server_};  // the last member: destroyed first
};

}  // namespace zevo::test
