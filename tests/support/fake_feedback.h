#pragma once
// The service's feedback endpoints on top of a FakeService: the user's
// tickets (GET /api/feedback/my), the Telegram context link (POST
// /api/feedback/context) and new reports (POST /api/feedback/submit, which
// become tickets numbered from 101). Requests without the expected bearer
// token get 401 when one is set. The bodies received are kept for the test.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeFeedback feedback(svc);
//   feedback.set_token("t-1");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeFeedback {
 public:
  explicit FakeFeedback(FakeService& service);

  // Only this bearer token is accepted (empty: any request).
  void set_token(std::string token);
  // A ticket listed by GET /api/feedback/my (newest first is the caller's order).
  void add_ticket(nlohmann::json ticket);
  // The "link" of the context answer (none: no "link" member).
  void set_context_link(std::optional<nlohmann::json> link);
  // The submit answer's body instead of {"ticket_id": n}.
  void set_submit_answer(std::optional<std::string> body);

  // The next `n` ticket lists answer 500.
  void fail_lists(int n);

  std::vector<nlohmann::json> submitted() const;
  std::vector<nlohmann::json> contexts() const;

 private:
  Reply handle(const RecordedRequest& r);

  mutable std::mutex mutex_;
  std::string token_;
  std::vector<nlohmann::json> tickets_;
  std::optional<nlohmann::json> link_ = nlohmann::json("https://t.me/zevo_support_bot?start=ctx42");
  std::optional<std::string> submitAnswer_;
  std::vector<nlohmann::json> submitted_, contexts_;
  long long next_ = 101;
  int failLists_ = 0;
  RouteOwner routes_;  // the last member: destroyed first
};

}  // namespace zevo::test
