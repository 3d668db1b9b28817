#pragma once
// The service's profile pictures on top of a FakeService: PUT /api/me/avatar
// and /api/me/banner take the picture's raw bytes for the user of the bearer
// token and answer {"user": …} whose "avatar" or "banner" is the new path
// (served as GET /pictures/<name>); DELETE removes it. Scripted replies go first.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakePictures pictures(svc);
//   pictures.set_user("tok", R"({"id":7,"username":"anna"})");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakePictures {
 public:
  explicit FakePictures(FakeService& service);
  FakePictures(const FakePictures&) = delete;
  FakePictures& operator=(const FakePictures&) = delete;

  // The user object a token's answers carry.
  void set_user(const std::string& token, const std::string& json);
  nlohmann::json user(const std::string& token) const;
  // The bytes last uploaded as "avatar" or "banner" (empty when none).
  std::string uploaded(const std::string& kind) const;
  // Requests to the two endpoints, "PUT banner" or "DELETE avatar".
  std::vector<std::string> calls() const;
  // One-shot replies for "METHOD path" before the model answers.
  void queue(const std::string& method, const std::string& path, std::vector<Reply> replies);
  // Told each changed user object (with its token) before the answer goes
  // out, so another part of the fake (the accounts' GET /api/me) can carry
  // it too. Runs with this object's lock held: it must not call back into it.
  void on_change(std::function<void(const std::string& token, const nlohmann::json& user)> f);

 private:
  Reply handle(const RecordedRequest& r);

  FakeService& service_;
  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> users_;      // token → user; guarded
  std::map<std::string, std::string> uploaded_;      // kind → bytes; guarded
  std::map<std::string, std::string> files_;         // served name → bytes; guarded
  std::vector<std::string> calls_;                   // guarded
  std::map<std::string, std::deque<Reply>> queued_;  // guarded
  int serial_ = 0;                                   // guarded
  std::function<void(const std::string&, const nlohmann::json&)> on_change_;  // guarded
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
