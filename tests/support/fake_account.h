#pragma once
// The service's accounts on top of a FakeService and its FakeUserData: the
// sign-in endpoints (methods, login, registration, e-mail codes that the
// test reads, password reset, the Telegram bot that the test confirms, QR
// codes with their confirmation digits that the test approves, or that a
// signed-in client peeks at, confirms or denies), the
// tokens they hand out with their device sessions (listed under "sessions"
// of GET /api/me, renamed and ended there), sign-out, the account edits
// (PATCH /api/me, login methods, password, deletion with its e-mail code).
// Every token is registered with the FakeUserData, so /api/me, sync and
// the socket know it; revoke() makes it answer 401.
//
//   zevo::test::FakeService svc;
//   zevo::test::FakeUserData data(svc);
//   zevo::test::FakeAccount accounts(svc, data);
//   accounts.add_account("anna", "secret-pass", 7);
//
// Thread safety: scripting may run on any thread while requests arrive.

#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/route_owner.h"

namespace zevo::test {

class FakeAccount {
 public:
  struct Account {
    long long id = 0;
    std::string username, password, email;
    nlohmann::json extra = nlohmann::json::object();  // more members of the user object
  };
  struct Qr {
    std::string code, poll, confirm, device;
    std::string status = "pending";  // "ok" once approved, "denied", "expired"
    long long user = 0;              // the approving account
    std::string token;               // handed over with "ok"
  };

  FakeAccount(FakeService& service, FakeUserData& data);
  FakeAccount(const FakeAccount&) = delete;
  FakeAccount& operator=(const FakeAccount&) = delete;

  void add_account(std::string username, std::string password, long long id,
                   std::string email = {});
  // More members of an account's user object (such as "avatar").
  void set_user_members(long long id, nlohmann::json members);
  // Whether /api/auth/methods offers e-mail codes (default true).
  void set_email_available(bool on);
  // The Google client id /api/auth/methods names under "google" (none:
  // left out, Google sign-in not offered). POST /api/me/google takes any
  // non-empty "id_token" and marks the account linked.
  void set_google_client_id(std::optional<std::string> id);
  // The user object the service sends for an account.
  nlohmann::json user_json(long long id) const;

  // The last code sent to an address (empty when none).
  std::string email_code(const std::string& email) const;

  // Telegram: the poll token of the last start (a sign-in, or the linking
  // of POST /api/me/telegram/start, whose "ok" adds a "telegram" object to
  // the linking user), and its outcome.
  std::string telegram_poll() const;
  void telegram_confirm(const std::string& poll, long long user);
  void telegram_deny(const std::string& poll);

  // QR: the last code started, and its approval by a signed-in account.
  std::optional<Qr> last_qr() const;
  // True when `digits` match the code's confirmation digits.
  bool qr_approve(const std::string& code, const std::string& digits, long long user);
  void qr_deny(const std::string& code);

  struct Session {
    long long id = 0;
    std::string token, device;
    bool revoked = false;
  };
  // Sessions handed out so far, in order.
  std::vector<Session> sessions() const;

  // A session for an account as a sign-in on `device` would give it (for a
  // program started signed in); its token.
  std::string open_session(long long id, const std::string& device = "Linux");

  // Tokens handed out so far (in order) and their owners.
  std::vector<std::string> tokens() const;
  long long owner(const std::string& token) const;
  // The token answers 401 from now on.
  void revoke(const std::string& token);

  // One-shot replies for "METHOD path" (query left out) before the model
  // answers.
  void queue(const std::string& method, const std::string& path, std::vector<Reply> replies);

  // The profile theme a device session publishes (its "theme" in the
  // sessions list). PUT /api/me/profile-theme-source picks the session
  // whose theme the profile shows ("theme_session_id" of /api/me).
  void set_session_theme(long long session, nlohmann::json theme);

  // Body of the last request to a path (parsed JSON; null when none).
  nlohmann::json last_body(const std::string& path) const;

 private:
  // Token changes are applied to the FakeUserData after this object's lock
  // is released (it calls into this object with its own lock held).
  struct Changes {
    std::vector<std::pair<std::string, long long>> added;
    std::vector<std::string> removed;
  };
  Reply handle(const RecordedRequest& r);
  Reply handle_locked(const RecordedRequest& r, Changes& changes);          // mutex_ held
  Reply handle_account(const RecordedRequest& r, Changes& changes);         // mutex_ held
  std::optional<Reply> patch_me(const RecordedRequest& r, long long user);  // mutex_ held
  void extend_me(const RecordedRequest& r, long long user, nlohmann::json& answer);
  void apply(const Changes& changes);
  Reply signed_in(long long id, const std::string& device, Changes& changes);  // mutex_ held
  nlohmann::json user_locked(long long id) const;                              // mutex_ held
  long long live_owner(const RecordedRequest& r) const;                        // mutex_ held
  Account* by_login(const std::string& login);                                 // mutex_ held
  Account* by_email(const std::string& email);                                 // mutex_ held

  FakeService& service_;
  FakeUserData& data_;
  mutable std::mutex mutex_;
  std::map<long long, Account> accounts_;           // guarded by mutex_
  bool email_available_ = true;                     // guarded
  std::optional<std::string> google_client_id_;     // guarded
  std::map<std::string, std::string> email_codes_;  // guarded
  std::map<std::string, std::pair<std::string, long long>>
      telegram_;                                     // poll → status, user; guarded
  std::set<std::string> telegram_links_;             // polls that link, not sign in; guarded
  std::string last_telegram_poll_;                   // guarded
  std::map<std::string, Qr> qr_;                     // code → state; guarded
  std::string last_qr_;                              // guarded
  std::vector<std::string> tokens_;                  // guarded
  std::map<std::string, long long> owners_;          // guarded
  std::map<std::string, nlohmann::json> bodies_;     // guarded
  std::map<std::string, std::deque<Reply>> queued_;  // guarded
  std::vector<Session> sessions_;                    // guarded
  std::map<long long, std::string> delete_codes_;    // user → code; guarded
  int serial_ = 0;                                   // guarded
  // The profile's theme source (user → session) and each session's theme;
  // guarded by mutex_.
  std::map<long long, long long> theme_sources_;
  std::map<long long, nlohmann::json> session_themes_;
  RouteOwner routes_{service_.server()};  // the last member: destroyed first
};

}  // namespace zevo::test
