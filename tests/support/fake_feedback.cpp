/*
 * Answers the feedback endpoints from one handler that holds mutex_, the lock the scripting calls
 * also take, so a test can change the script between requests. A request passes the token check
 * first and is then matched by method and path, with 404 for the rest. A submit normally puts a
 * ticket into the same list the ticket listing reads, so a report turns up in the next listing.
 */
#include "tests/support/fake_feedback.h"

#include <chrono>

namespace zevo::test {

using Json = nlohmann::json;

FakeFeedback::FakeFeedback(FakeService& service) : routes_(service.server()) {
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  routes_.route_prefix("*", "/api/feedback/", h);
}

void FakeFeedback::set_token(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

void FakeFeedback::add_ticket(Json ticket) {
  std::lock_guard lock(mutex_);
  tickets_.push_back(std::move(ticket));
}

void FakeFeedback::set_context_link(std::optional<Json> link) {
  std::lock_guard lock(mutex_);
  link_ = std::move(link);
}

void FakeFeedback::set_submit_answer(std::optional<std::string> body) {
  std::lock_guard lock(mutex_);
  submitAnswer_ = std::move(body);
}

void FakeFeedback::fail_lists(int n) {
  std::lock_guard lock(mutex_);
  failLists_ = n;
}

std::vector<Json> FakeFeedback::submitted() const {
  std::lock_guard lock(mutex_);
  return submitted_;
}

std::vector<Json> FakeFeedback::contexts() const {
  std::lock_guard lock(mutex_);
  return contexts_;
}

Reply FakeFeedback::handle(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  // Checked before the planned list failures, so a refused request uses none of them up.
  if (!token_.empty() && r.header("Authorization") != "Bearer " + token_)
    return FakeService::error(401, "bad_token");
  if (r.method == "GET" && r.path == "/api/feedback/my") {
    // After fail_lists(2) two accepted listings get 500 and the third gets the tickets.
    if (failLists_ > 0) {
      --failLists_;
      return FakeService::error(500, "server_error");
    }
    Json list = Json::array();
    for (const Json& t : tickets_) list.push_back(t);
    return Reply::json(Json{{"tickets", list}}.dump());
  }
  // With exceptions turned off, a malformed body parses to a discarded value that is not an
  // object, so it ends in a 400 below instead of a throw.
  const Json body = Json::parse(r.body, nullptr, false);
  if (r.method == "POST" && r.path == "/api/feedback/context") {
    if (!body.is_object()) return FakeService::error(400, "bad_body");
    contexts_.push_back(body);
    Json answer = Json::object();
    if (link_) answer["link"] = *link_;
    return Reply::json(answer.dump());
  }
  if (r.method == "POST" && r.path == "/api/feedback/submit") {
    if (!body.is_object() || !body.contains("text") || !body.contains("kind"))
      return FakeService::error(400, "bad_body");
    submitted_.push_back(body);
    // A scripted answer comes after the body is recorded but before a ticket is made: submitted()
    // grows, while tickets_ and next_ stay as they were.
    if (submitAnswer_) return Reply::json(*submitAnswer_);
    const long long id = next_++;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    Json ticket{{"id", id},
                {"kind", body["kind"]},
                {"status", "open"},
                {"text", body["text"]},
                {"created_at", now},
                {"updated_at", now},
                {"messages", Json::array()}};
    // New reports go to the front to keep the list newest first; add_ticket appends at the end.
    tickets_.insert(tickets_.begin(), ticket);
    return Reply::json(Json{{"ticket_id", id}}.dump());
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
