#pragma once
// The service's social side on top of a FakeService: users by bearer token,
// friendships and open friend requests (/api/friends, each change sending
// the other user a notification), the user search (/api/users/search),
// notifications with increasing ids and read marks (/api/notifications,
// /read), the notification preferences (/api/notifications/prefs) and
// listen-together rooms (/api/rooms: versioned states, members, the host,
// chat, the actions, invitations as notifications, and a long poll that
// answers a newer version at once and otherwise holds its answer a while).
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeSocial social(svc);
//   social.add_user("tok-a", 7, "anna", "Anna");
//   social.notify(7, "comment", 8, "", "Nice!");
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeSocial {
 public:
  struct Notification {
    long long id = 0;
    std::string kind;
    long long actor = 0;  // a user of this model, 0: none
    std::string ref, text;
    long long created_at = 0;                         // seconds; 0: not sent
    nlohmann::json extra = nlohmann::json::object();  // more members of the item
  };

  // Registers its routes on the service's server.
  explicit FakeSocial(FakeService& service);
  FakeSocial(const FakeSocial&) = delete;
  FakeSocial& operator=(const FakeSocial&) = delete;

  void add_user(const std::string& token, long long id, std::string username, std::string name,
                nlohmann::json extra = nlohmann::json::object());
  // The card the service sends for a user.
  nlohmann::json user_json(long long id) const;
  // The user a request's bearer token names; 0 for none.
  long long user_of(const RecordedRequest& r);

  // Friendships and requests, set directly.
  void befriend(long long a, long long b);
  void request(long long from, long long to);
  bool friends(long long a, long long b) const;
  bool requested(long long from, long long to) const;
  void set_online(long long user, bool online, nlohmann::json activity = nullptr);

  // A notification for `user`; its id is the next one. Returns the id.
  long long notify(long long user, std::string kind, long long actor, std::string ref = {},
                   std::string text = {}, nlohmann::json extra = nlohmann::json::object());
  // Called for each new notification, as the service tells a user's open
  // realtime socket that there is news ("notify" with the kind); runs on
  // the serving thread after the answer was made, or on the caller's.
  void on_notify(std::function<void(long long user, const std::string& kind)> push);
  // The next id handed out (ids only grow).
  void set_next_id(long long id);
  std::vector<Notification> notifications(long long user) const;
  long long seen_id(long long user) const;

  nlohmann::json prefs(long long user) const;
  void set_prefs(long long user, nlohmann::json prefs);

  // Rooms.
  struct Room {
    std::string code;
    long long version = 1, host = 0;
    std::vector<long long> members;
    nlohmann::json queue = nlohmann::json::array();
    int index = 0;
    bool playing = false;
    long long position_ms = 0;  // at `moved_at`; a playing room's answers add the time since
    std::chrono::steady_clock::time_point moved_at = std::chrono::steady_clock::now();
    nlohmann::json messages = nlohmann::json::array();
  };
  std::optional<Room> room(const std::string& code) const;
  std::vector<std::string> room_codes() const;
  // Actions posted to a room, in order.
  std::vector<nlohmann::json> room_actions(const std::string& code) const;
  // How long a long poll without news is held (default 300 ms).
  void set_poll_hold(std::chrono::milliseconds hold);
  // A room made directly, as the host's create would.
  std::string create_room(long long host, nlohmann::json queue, int index, bool playing);
  // Applies an action as if `user` had sent it.
  void room_action(const std::string& code, long long user, nlohmann::json action);
  void close_room(const std::string& code);

  // One-shot replies for "METHOD path" (query left out) before the model.
  void queue(const std::string& method, const std::string& path, std::vector<Reply> replies);
  // Body of the last request to a path (parsed JSON; null when none).
  nlohmann::json last_body(const std::string& path) const;

 private:
  struct User {
    long long id = 0;
    std::string username, name;
    nlohmann::json extra;
    bool online = false;
    nlohmann::json activity;
    std::vector<Notification> notes;
    long long seen = 0;
    nlohmann::json prefs = nlohmann::json::object();
  };
  Reply handle(const RecordedRequest& r);
  Reply handle_request(const RecordedRequest& r);
  Reply handle_locked(const RecordedRequest& r, User& me);  // mutex_ held
  Reply friends_locked(const RecordedRequest& r, User& me);
  Reply notifications_locked(const RecordedRequest& r, User& me);
  Reply rooms_locked(const RecordedRequest& r, User& me);
  nlohmann::json room_json_locked(const Room& room) const;
  std::optional<Reply> room_action_locked(Room& room, long long user, const nlohmann::json& a);
  User* by_token(const RecordedRequest& r);    // mutex_ held
  User* by_handle(const std::string& handle);  // mutex_ held
  nlohmann::json card_locked(long long id, bool presence) const;
  void push_pending();  // mutex_ not held
  long long notify_locked(long long user, std::string kind, long long actor, std::string ref,
                          std::string text, nlohmann::json extra);

  FakeService& service_;
  mutable std::mutex mutex_;
  std::map<std::string, long long> tokens_;                     // guarded by mutex_
  std::map<long long, User> users_;                             // guarded
  std::set<std::pair<long long, long long>> friendships_;       // (low, high), guarded
  std::set<std::pair<long long, long long>> requests_;          // (from, to), guarded
  long long next_id_ = 1;                                       // guarded
  std::map<std::string, Room> rooms_;                           // guarded
  std::map<std::string, std::vector<nlohmann::json>> actions_;  // guarded
  std::chrono::milliseconds poll_hold_{300};                    // guarded
  int next_room_ = 1;                                           // guarded
  long long next_message_ = 1;                                  // guarded
  std::map<std::string, std::deque<Reply>> queued_;             // guarded
  std::map<std::string, nlohmann::json> bodies_;                // guarded
  std::function<void(long long, const std::string&)> push_;     // guarded
  std::vector<std::pair<long long, std::string>> pending_;      // to push, guarded
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
