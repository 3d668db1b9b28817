#pragma once
// Profiles on top of a FakeService: GET /api/u/<handle> (by username in
// any case or "id:<n>"), PUT /api/profile (its "public" version becomes
// what others get for the publishing account's handle), POST and DELETE
// /api/friends/<handle> (a request sent, a friendship ended), GET
// /api/rooms/of/<handle>. Scripted replies go first. A FakeSocial made
// after it on the same service answers the friend calls instead.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeProfiles profiles(svc);
//   profiles.add_profile("vera", R"({"id":9,"name":"Вера","username":"vera"})");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeProfiles {
 public:
  explicit FakeProfiles(FakeService& service);
  FakeProfiles(const FakeProfiles&) = delete;
  FakeProfiles& operator=(const FakeProfiles&) = delete;

  // The answer for a profile (its "username" and "id" name it).
  void add_profile(const std::string& username, std::string json);
  // Tokens that may publish, and the account (username, id) they publish as.
  void add_publisher(const std::string& token, const std::string& username, long long id);
  // Accounts behind tokens not added above (username, id; id 0: none);
  // called without this object's lock.
  void set_publisher_lookup(std::function<std::pair<std::string, long long>(const std::string&)> f);
  // The room GET /api/rooms/of/<handle> names for a user (none: in no room).
  void set_room_of(const std::string& handle, std::optional<std::string> code);
  // One-shot replies for "METHOD path" before the model answers.
  void queue(const std::string& method, const std::string& path, std::vector<Reply> replies);

  void clear_queued();
  // Enough resets to fail every attempt of one request of the client.
  static std::vector<Reply> unreachable() { return std::vector<Reply>(4, Reply::dropped()); }

  // The last PUT /api/profile body (null when none) and how many arrived.
  nlohmann::json last_published() const;
  int publications() const;
  // The friend calls so far, "POST vera" or "DELETE vera".
  std::vector<std::string> friend_calls() const;

 private:
  Reply handle(const RecordedRequest& r);
  const nlohmann::json* find_locked(const std::string& handle) const;  // mutex_ held

  FakeService& service_;
  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> profiles_;  // lower-cased username; guarded
  std::map<std::string, std::pair<std::string, long long>> publishers_;          // guarded
  std::map<std::string, std::deque<Reply>> queued_;                              // guarded
  std::function<std::pair<std::string, long long>(const std::string&)> lookup_;  // guarded
  nlohmann::json last_published_;                                                // guarded
  int publications_ = 0;                                                         // guarded
  std::vector<std::string> friend_calls_;                                        // guarded
  std::map<std::string, std::string> rooms_of_;  // lower-cased handle → code; guarded
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
