#pragma once
// The service's per-user data on top of a FakeService: users by bearer
// token (/api/me), the synced documents with revisions and "conflict"
// answers (/api/sync), the follows list (/api/follows), the profile theme
// (/api/me/theme), the version announcement (/api/app/version), packages
// served in ranges (/packages/), and the realtime socket (/api/ws) that
// greets with "hello", answers "ping" with "pong" and relays "sync_doc"
// and "follows_changed" (origin = the writer's X-Zevo-Client) to the
// writer's user's sockets.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeUserData data(svc);
//   data.add_user("tok-1", 7);
//   data.set_doc(7, "favorites", "…");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <chrono>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeUserData {
 public:
  struct Doc {
    std::string value;
    long long rev = 0;
  };
  struct Follow {
    std::string source, name, avatar;
    bool operator==(const Follow&) const = default;
  };

  // Registers its routes on the service's server (they take precedence
  // over the FakeService's own for their paths).
  explicit FakeUserData(FakeService& service);
  FakeUserData(const FakeUserData&) = delete;
  FakeUserData& operator=(const FakeUserData&) = delete;

  void add_user(const std::string& token, long long id, std::string username = "user");
  void remove_token(const std::string& token);

  std::optional<Doc> doc(long long user, const std::string& name) const;
  // Stores a value as the service would (rev + 1), without relaying.
  void set_doc(long long user, const std::string& name, std::string value);
  std::map<std::string, Doc> docs(long long user) const;
  int puts(const std::string& name) const;  // PUTs of a document accepted or refused

  std::vector<Follow> follows(long long user) const;
  void set_follows(long long user, std::vector<Follow> follows);
  std::optional<std::string> theme(long long user) const;

  // The body of /api/app/version.
  void set_version(std::string json);
  // Bytes under /packages/<name>; Range honoured unless told otherwise.
  void package(const std::string& name, std::string bytes, bool ranges = true);
  // Requests to /packages/<name> with their query, in order.
  std::vector<std::string> package_targets() const;

  // One-shot replies for "METHOD path" before the store answers.
  void queue(const std::string& method, const std::string& path, std::vector<Reply> replies);
  // Every request of the sync, follows and theme routes waits this long.
  void slow_down(std::chrono::milliseconds delay);

  // Other parts of the fake (the accounts) extend /api/me: `extend` adds
  // members to a user's GET answer, `other` answers its other methods
  // (none: 404). Both run with this object's lock held: they must not call
  // back into it.
  struct MeHooks {
    std::function<void(const RecordedRequest&, long long user, nlohmann::json& answer)> extend;
    std::function<std::optional<Reply>(const RecordedRequest&, long long user)> other;
  };
  void set_me_hooks(MeHooks hooks);

  // Socket side: what the server sends to one user's sockets.
  void ws_send(long long user, const std::string& json);
  size_t ws_connections() const;

 private:
  struct User {
    long long id = 0;
    std::string username;
    std::map<std::string, Doc> docs;
    std::vector<Follow> follows;
    std::optional<std::string> theme;
  };
  Reply handle(const RecordedRequest& r);
  Reply handle_locked(const RecordedRequest& r, User& user);
  User* user_for(const RecordedRequest& r);  // mutex_ held
  void relay(long long user, std::string json);

  FakeService& service_;
  mutable std::mutex mutex_;
  std::map<std::string, long long> tokens_;                       // guarded by mutex_
  std::map<long long, User> users_;                               // guarded by mutex_
  std::map<std::string, std::deque<Reply>> queued_;               // guarded by mutex_
  std::map<std::string, int> puts_;                               // guarded by mutex_
  std::string version_ = R"({})";                                 // guarded by mutex_
  std::map<std::string, std::pair<std::string, bool>> packages_;  // guarded by mutex_
  std::vector<std::string> package_targets_;                      // guarded by mutex_
  std::chrono::milliseconds delay_{0};                            // guarded by mutex_
  MeHooks me_hooks_;                                              // guarded by mutex_
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
