/*
 * Plays the account server in memory: sign-in by password, email code, Telegram and QR, plus the
 * account's own settings and sessions. Requests enter through handle, which runs handle_locked
 * under mutex_ and gathers new and revoked tokens in a Changes; apply passes those to the user
 * data after the lock is released. Plain /api/me requests arrive instead through the two hooks
 * given to the user data. Tests act as the outside party, reading codes and approving or denying
 * polls. The helpers signed_in, user_locked, live_owner, by_login, by_email and patch_me take no
 * lock and expect mutex_ to be held.
 */
#include "tests/support/fake_account.h"

#include <glib.h>

#include <algorithm>

#include "tests/support/fake_text.h"

namespace zevo::test {
namespace {

using Json = nlohmann::json;

// Invalid UTF-8 is written as replacement characters; with the default handler, dump would throw
// on text a test sent broken.
std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The value of `key` in the request's query, '+' as a space.
std::string query_value(const RecordedRequest& r, const std::string& key) {
  const auto q = r.target.find('?');
  if (q == std::string::npos) return {};
  std::string query = r.target.substr(q + 1);
  // This comes before percent-decoding, so an encoded plus, "%2B", still comes out as '+'.
  for (char& c : query)
    if (c == '+') c = ' ';
  std::size_t at = 0;
  while (at <= query.size()) {
    const auto amp = query.find('&', at);
    const std::string part =
        query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    // A part without '=' is passed over, and the first part with a matching name wins.
    const auto eq = part.find('=');
    if (eq != std::string::npos && part.substr(0, eq) == key) {
      // GLib returns null for a malformed escape, which is read here as an empty value.
      char* out = g_uri_unescape_string(part.substr(eq + 1).c_str(), nullptr);
      std::string v = out ? out : "";
      g_free(out);
      return v;
    }
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return {};
}

// A missing key, a value that is not a string and a body that is not an object all give an empty
// text, so callers can't tell these from an empty string.
std::string text(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The scheme must be spelled exactly so, with one space: "Bearer tok-7-4" gives "tok-7-4".
std::optional<std::string> bearer(const RecordedRequest& r) {
  auto h = r.header("Authorization");
  if (!h || h->rfind("Bearer ", 0) != 0) return std::nullopt;
  return h->substr(7);
}

}  // namespace

FakeAccount::FakeAccount(FakeService& service, FakeUserData& data)
    : service_(service), data_(data) {
  // The routes accept each HTTP method, so the handlers check the method themselves and answer 404
  // for those they don't know.
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  for (const char* prefix : {"/api/auth/", "/api/me/sessions/", "/api/me/link/"})
    routes_.route_prefix("*", prefix, h);
  for (const char* path : {"/api/me/password", "/api/me/profile-theme-source", "/api/me/delete",
                           "/api/me/delete/start", "/api/me/telegram/start", "/api/me/google"})
    routes_.route("*", path, h);
  FakeUserData::MeHooks hooks;
  // The user data's handlers call these on the server's threads.
  hooks.extend = routes_.guard([this](const RecordedRequest& r, long long user, Json& answer) {
    extend_me(r, user, answer);
  });
  // patch_me expects the lock to be held, while extend_me above takes it itself.
  hooks.other = routes_.guard(
      [this](const RecordedRequest& r, long long user) -> std::optional<Reply> {
        std::lock_guard lock(mutex_);
        return patch_me(r, user);
      },
      std::optional<Reply>());
  data_.set_me_hooks(std::move(hooks));
}

// Adding an id again replaces these four fields and keeps the members set by set_user_members. An
// empty password makes an account that can't sign in with one.
void FakeAccount::add_account(std::string username, std::string password, long long id,
                              std::string email) {
  std::lock_guard lock(mutex_);
  Account& a = accounts_[id];
  a.id = id;
  a.username = std::move(username);
  a.password = std::move(password);
  a.email = std::move(email);
}

// Merges into what is there, replacing members of the same name; `members` must be a JSON object.
// An unknown id gets an entry here.
void FakeAccount::set_user_members(long long id, Json members) {
  std::lock_guard lock(mutex_);
  accounts_[id].extra.update(members);
}

// Without an id the sign-in methods leave out "google" altogether.
void FakeAccount::set_google_client_id(std::optional<std::string> id) {
  std::lock_guard lock(mutex_);
  google_client_id_ = std::move(id);
}

void FakeAccount::set_email_available(bool on) {
  std::lock_guard lock(mutex_);
  email_available_ = on;
}

Json FakeAccount::user_json(long long id) const {
  std::lock_guard lock(mutex_);
  return user_locked(id);
}

// The extra members are copied first, so the account's own id, username and has_password win over
// extras of the same name. An unknown id, say 7, gives just {"id": 7}.
Json FakeAccount::user_locked(long long id) const {
  auto it = accounts_.find(id);
  if (it == accounts_.end()) return Json{{"id", id}};
  const Account& a = it->second;
  Json u = a.extra;
  u["id"] = a.id;
  u["username"] = a.username;
  if (!a.email.empty()) u["email"] = a.email;
  u["has_password"] = !a.password.empty();
  return u;
}

// Looked up by the lower-cased address, as it was stored. Empty when no code is waiting; a code
// used for verifying or resetting is gone as well.
std::string FakeAccount::email_code(const std::string& email) const {
  std::lock_guard lock(mutex_);
  auto it = email_codes_.find(asciiLower(email));
  return it == email_codes_.end() ? std::string() : it->second;
}

// Sign-in and linking share this value, so it is whichever of the two was started last.
std::string FakeAccount::telegram_poll() const {
  std::lock_guard lock(mutex_);
  return last_telegram_poll_;
}

// The user given here replaces the one stored at the start, so for a linking poll it must be the
// account that is to receive the Telegram link.
void FakeAccount::telegram_confirm(const std::string& poll, long long user) {
  std::lock_guard lock(mutex_);
  telegram_[poll] = {"ok", user};
}

void FakeAccount::telegram_deny(const std::string& poll) {
  std::lock_guard lock(mutex_);
  telegram_[poll] = {"denied", 0};
}

// Gives a copy as things stand now; a later approval does not show in it.
std::optional<FakeAccount::Qr> FakeAccount::last_qr() const {
  std::lock_guard lock(mutex_);
  auto it = qr_.find(last_qr_);
  if (it == qr_.end()) return std::nullopt;
  return it->second;
}

// Wrong digits or an unknown code change nothing. On success the next poll of this code signs in
// `user`.
bool FakeAccount::qr_approve(const std::string& code, const std::string& digits, long long user) {
  std::lock_guard lock(mutex_);
  auto it = qr_.find(code);
  if (it == qr_.end() || it->second.confirm != digits) return false;
  it->second.status = "ok";
  it->second.user = user;
  return true;
}

void FakeAccount::qr_deny(const std::string& code) {
  std::lock_guard lock(mutex_);
  if (auto it = qr_.find(code); it != qr_.end()) it->second.status = "denied";
}

std::vector<FakeAccount::Session> FakeAccount::sessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}

std::vector<std::string> FakeAccount::tokens() const {
  std::lock_guard lock(mutex_);
  return tokens_;
}

// Gives 0 for an unknown token. A revoked token still has its owner, because revoking does not
// remove it from this map.
long long FakeAccount::owner(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto it = owners_.find(token);
  return it == owners_.end() ? 0 : it->second;
}

void FakeAccount::revoke(const std::string& token) {
  Changes changes;
  {
    std::lock_guard lock(mutex_);
    // The session is marked rather than erased: new session ids come from the list's size, so a
    // shorter list would hand out an id twice.
    for (auto& s : sessions_)
      if (s.token == token) s.revoked = true;
    changes.removed.push_back(token);
  }
  apply(changes);
}

// Queued replies go out one per request, in order and ahead of the normal handling; further calls
// append to what is left. The key is the method and path, as in "POST /api/auth/login".
void FakeAccount::queue(const std::string& method, const std::string& path,
                        std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

void FakeAccount::set_session_theme(long long session, nlohmann::json theme) {
  std::lock_guard lock(mutex_);
  session_themes_[session] = std::move(theme);
}

// Gives null when no body was recorded for the path. Bodies are recorded before queued replies are
// looked at, so requests answered from the queue are seen too.
Json FakeAccount::last_body(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(path);
  return it == bodies_.end() ? Json() : it->second;
}

// Usernames match exactly, emails in any letter case. The pointer refers into accounts_, so it
// must be used under the same lock.
FakeAccount::Account* FakeAccount::by_login(const std::string& login) {
  for (auto& [id, a] : accounts_) {
    if (a.username == login || (!a.email.empty() && asciiLower(a.email) == asciiLower(login)))
      return &a;
  }
  return nullptr;
}

FakeAccount::Account* FakeAccount::by_email(const std::string& email) {
  for (auto& [id, a] : accounts_) {
    if (!a.email.empty() && asciiLower(a.email) == asciiLower(email)) return &a;
  }
  return nullptr;
}

Reply FakeAccount::signed_in(long long id, const std::string& device, Changes& changes) {
  // The serial number keeps tokens of one user apart: for id 7 with serial_ at 3 this is
  // "tok-7-4".
  const std::string token = "tok-" + std::to_string(id) + "-" + std::to_string(++serial_);
  tokens_.push_back(token);
  owners_[token] = id;
  Session s;
  s.id = 500 + static_cast<long long>(sessions_.size());
  s.token = token;
  s.device = device;
  sessions_.push_back(s);
  // The user data doesn't know the token until the caller passes `changes` to apply, after
  // unlocking.
  changes.added.emplace_back(token, id);
  return Reply::json(dump(Json{{"token", token}, {"user", user_locked(id)}}));
}

std::string FakeAccount::open_session(long long id, const std::string& device) {
  Changes changes;
  std::string token;
  {
    std::lock_guard lock(mutex_);
    // The token is read back out of the reply, so a session opened by a test is made the same way
    // as one opened by a request.
    token = Json::parse(signed_in(id, device, changes).body)["token"].get<std::string>();
  }
  apply(changes);
  return token;
}

// Must be called without mutex_, which it takes briefly to read each name. The user data is called
// with the lock released, since its handlers come back here through the hooks and take mutex_.
void FakeAccount::apply(const Changes& changes) {
  for (const auto& [token, id] : changes.added) {
    std::string name;
    {
      std::lock_guard lock(mutex_);
      name = accounts_[id].username;
    }
    data_.add_user(token, id, name);
  }
  for (const auto& token : changes.removed) data_.remove_token(token);
}

// Gives 0 for a missing header, an unknown token and a revoked session alike, so callers need a
// single test.
long long FakeAccount::live_owner(const RecordedRequest& r) const {
  auto token = bearer(r);
  if (!token) return 0;
  for (const auto& s : sessions_)
    if (s.token == *token) return s.revoked ? 0 : owners_.at(s.token);
  return 0;
}

void FakeAccount::extend_me(const RecordedRequest& r, long long user, Json& answer) {
  std::lock_guard lock(mutex_);
  answer["user"] = user_locked(user);
  const auto token = bearer(r).value_or("");
  Json list = Json::array();
  for (const auto& s : sessions_) {
    // Revoked sessions stay in sessions_ and are filtered out here, along with those of other
    // users.
    if (s.revoked || owners_[s.token] != user) continue;
    list.push_back({{"id", s.id},
                    {"device", s.device},
                    {"current", s.token == token},
                    {"online", s.token == token},
                    {"ip", "127.0.0.1"},
                    {"last_seen", 1700000000000LL}});
    if (auto theme = session_themes_.find(s.id); theme != session_themes_.end())
      list.back()["theme"] = theme->second;
  }
  answer["sessions"] = list;
  answer["mail_available"] = email_available_;
  auto source = theme_sources_.find(user);
  // JSON null tells the client that no session was chosen as the theme's source.
  answer["theme_session_id"] = source == theme_sources_.end() ? Json() : Json(source->second);
}

std::optional<Reply> FakeAccount::patch_me(const RecordedRequest& r, long long user) {
  // No value means the request is not handled here.
  if (r.path != "/api/me" || r.method != "PATCH") return std::nullopt;
  const Json body = Json::parse(r.body, nullptr, false);
  if (!body.is_object()) return FakeService::error(400, "bad_request");
  // Recorded here because /api/me does not pass through handle_locked, which records the other
  // bodies.
  bodies_[r.path] = body;
  Account& a = accounts_[user];
  if (body.contains("username")) {
    // A username that is not a string reads as empty and so fails the length test.
    const std::string name = text(body, "username");
    if (name.size() < 3) return FakeService::error(400, "bad_username");
    for (const auto& [id, other] : accounts_)
      if (id != user && other.username == name) return FakeService::error(409, "username_taken");
    a.username = name;
  }
  if (body.contains("display_name")) a.extra["display_name"] = body["display_name"];
  return Reply::json(dump(Json{{"user", user_locked(user)}}));
}

// The reply is returned only after apply, so a token in it is already known to the user data when
// the client gets it.
Reply FakeAccount::handle(const RecordedRequest& r) {
  Changes changes;
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    reply = handle_locked(r, changes);
  }
  apply(changes);
  return reply;
}

// Runs under the lock held by handle. The session check comes first, so a request without a live
// token gets 401 even for a path that does not exist.
Reply FakeAccount::handle_account(const RecordedRequest& r, Changes& changes) {
  const long long user = live_owner(r);
  if (!user) return FakeService::error(401, "bad_token");
  const Json body = Json::parse(r.body, nullptr, false);
  const std::string& p = r.path;
  Account& a = accounts_[user];
  if (p == "/api/me/telegram/start" && r.method == "POST") {
    // Linking: the bot's "ok" adds a Telegram account to this user.
    const std::string poll = "tgl-" + std::to_string(++serial_);
    telegram_[poll] = {"pending", user};
    // This set tells the poll handler to link Telegram to the account instead of opening a new
    // session.
    telegram_links_.insert(poll);
    last_telegram_poll_ = poll;
    return Reply::json(
        dump(Json{{"link", "https://t.me/zevo_test_bot?start=link" + std::to_string(serial_)},
                  {"confirm", "5930"},
                  {"poll", poll}}));
  }
  if (p.rfind("/api/me/sessions/", 0) == 0) {
    // The prefix is 17 characters long, so "/api/me/sessions/501" leaves "501".
    const std::string id = p.substr(17);
    for (auto& s : sessions_) {
      // Another user's session is passed over and ends in the same 404 as an id that doesn't
      // exist.
      if (std::to_string(s.id) != id || s.revoked || owners_[s.token] != user) continue;
      if (r.method == "DELETE") {
        s.revoked = true;
        changes.removed.push_back(s.token);
        return Reply::json(R"({"ok":true})");
      }
      if (r.method == "PATCH") {
        s.device = text(body, "device");
        return Reply::json(R"({"ok":true})");
      }
    }
    return FakeService::error(404, "not_found");
  }
  if (p == "/api/me/profile-theme-source" && r.method == "PUT") {
    bodies_[p] = body;
    // value() throws on anything but an object, hence the test. A missing id becomes null, which
    // matches no session below.
    const Json id = body.is_object() ? body.value("session_id", Json()) : Json();
    for (const auto& s : sessions_) {
      if (!id.is_number_integer() || s.id != id.get<long long>() || s.revoked ||
          owners_[s.token] != user)
        continue;
      theme_sources_[user] = s.id;
      return Reply::json(dump(Json{{"theme_session_id", s.id}}));
    }
    return FakeService::error(404, "not_found");
  }
  if (p == "/api/me/google" && r.method == "POST") {
    if (text(body, "id_token").empty()) return FakeService::error(400, "bad_token");
    // The token's content is not examined; a non-empty text is enough to link.
    a.extra["google"] = true;
    return Reply::json(dump(Json{{"user", user_locked(user)}}));
  }
  if (p.rfind("/api/me/link/", 0) == 0 && r.method == "DELETE") {
    // The prefix is 13 characters long. An unknown provider changes nothing and is still answered
    // with the user.
    const std::string provider = p.substr(13);
    if (provider == "telegram") a.extra.erase("telegram");
    if (provider == "google") a.extra.erase("google");
    return Reply::json(dump(Json{{"user", user_locked(user)}}));
  }
  if (p == "/api/me/password" && r.method == "POST") {
    const Json old =
        body.is_object() && body.contains("old_password") ? body["old_password"] : Json();
    // An account that has no password yet may set its first one without giving an old one.
    if (!a.password.empty() && (!old.is_string() || old.get<std::string>() != a.password))
      return FakeService::error(400, "wrong_credentials");
    if (text(body, "new_password").size() < 8) return FakeService::error(400, "bad_password");
    a.password = text(body, "new_password");
    return Reply::json(R"({"ok":true})");
  }
  if (p == "/api/me/delete/start" && r.method == "POST") {
    if (a.email.empty()) return FakeService::error(400, "need_username");
    // Gives six digits from 200000 to 899999: when serial_ becomes 5, 5 * 6007 = 30035 makes
    // "230035".
    delete_codes_[user] = std::to_string(200000 + (++serial_ * 6007) % 700000);
    // Stored under the email too, so that a test can read it through email_code.
    email_codes_[asciiLower(a.email)] = delete_codes_[user];
    return Reply::json(R"({"ok":true})");
  }
  if (p == "/api/me/delete" && r.method == "POST") {
    // The stored password must not be empty, or a request without a password would match an
    // account that has none.
    const bool byPassword = !a.password.empty() && text(body, "password") == a.password;
    // The count test comes first, so a request without a code can't match a user for whom no code
    // was made, and the lookup adds no entry.
    const bool byCode = delete_codes_.count(user) && text(body, "code") == delete_codes_[user];
    // An account with neither password nor email has nothing to prove itself with, so its live
    // session is enough.
    const bool noProof = a.password.empty() && a.email.empty();
    if (!byPassword && !byCode && !noProof) return FakeService::error(400, "wrong_credentials");
    // Each live session of the user goes, including the one that made the request.
    for (auto& s : sessions_) {
      if (owners_[s.token] == user && !s.revoked) {
        s.revoked = true;
        changes.removed.push_back(s.token);
      }
    }
    accounts_.erase(user);
    return Reply::json(R"({"ok":true})");
  }
  return FakeService::error(404, "not_found");
}

Reply FakeAccount::handle_locked(const RecordedRequest& r, Changes& changes) {
  // Parsing doesn't throw: a malformed body becomes a discarded value, which the object test
  // further down refuses.
  const Json body = Json::parse(r.body, nullptr, false);
  if (!r.body.empty()) bodies_[r.path] = body;
  // A queued reply comes before the token check as well, so a test can have /api/me/ paths answer
  // without a session.
  if (auto q = queued_.find(r.method + " " + r.path); q != queued_.end() && !q->second.empty()) {
    Reply reply = std::move(q->second.front());
    q->second.pop_front();
    return reply;
  }
  const std::string& p = r.path;
  if (p.rfind("/api/me/", 0) == 0) return handle_account(r, changes);
  if (p == "/api/auth/methods" && r.method == "GET") {
    Json methods{{"email", email_available_}};
    if (google_client_id_) methods["google"] = *google_client_id_;
    return Reply::json(dump(methods));
  }
  if (p == "/api/auth/logout" && r.method == "POST") {
    auto token = bearer(r);
    for (auto& s : sessions_) {
      if (token && s.token == *token && !s.revoked) {
        s.revoked = true;
        changes.removed.push_back(s.token);
      }
    }
    // Signing out succeeds even with an unknown, revoked or missing token.
    return Reply::json(R"({"ok":true})");
  }
  if (r.method == "GET" && (p == "/api/auth/tg/poll" || p == "/api/auth/qr/poll")) {
    const std::string poll = query_value(r, "poll");
    if (p == "/api/auth/tg/poll") {
      auto it = telegram_.find(poll);
      if (it == telegram_.end()) return Reply::json(R"({"status":"expired"})");
      // Bound by value, because the entry is erased below while both parts are still needed.
      auto [status, user] = it->second;
      if (status != "ok") return Reply::json(dump(Json{{"status", status}}));
      // A confirmed poll works once; asking again finds nothing and reads as "expired".
      telegram_.erase(it);
      // erase returns how many it removed, so this is true only for a linking poll, which gets the
      // user without a new token.
      if (telegram_links_.erase(poll)) {
        accounts_[user].extra["telegram"] =
            Json{{"id", 4242}, {"username", "tg_" + accounts_[user].username}};
        return Reply::json(dump(Json{{"status", "ok"}, {"user", user_locked(user)}}));
      }
      Json j = Json::parse(signed_in(user, "Linux", changes).body);
      j["status"] = "ok";
      return Reply::json(dump(j));
    }
    // Codes are the map's keys, while the client polls with another value, so the entries are
    // searched.
    for (auto& [code, qr] : qr_) {
      if (qr.poll != poll) continue;
      if (qr.status != "ok") return Reply::json(dump(Json{{"status", qr.status}}));
      Json j = Json::parse(signed_in(qr.user, qr.device, changes).body);
      j["status"] = "ok";
      // The entry stays with a status of its own, so a later poll gets "used" and the approving
      // side gets "bad_code".
      qr.status = "used";
      return Reply::json(dump(j));
    }
    return Reply::json(R"({"status":"expired"})");
  }
  if (r.method != "POST") return FakeService::error(404, "not_found");
  // From here on the handlers can read `body` as an object.
  if (!body.is_object()) return FakeService::error(400, "bad_request");
  const std::string device = text(body, "device");
  if (p == "/api/auth/login") {
    Account* a = by_login(text(body, "login"));
    // An account without a password is refused here, even if the request leaves the password out.
    if (!a || a->password.empty() || a->password != text(body, "password"))
      return FakeService::error(400, "wrong_credentials");
    return signed_in(a->id, device, changes);
  }
  if (p == "/api/auth/register") {
    const std::string name = text(body, "username");
    if (name.size() < 3) return FakeService::error(400, "bad_username");
    if (text(body, "password").size() < 8) return FakeService::error(400, "bad_password");
    // by_login compares emails too, so a name equal to someone's email is also taken.
    if (by_login(name)) return FakeService::error(409, "username_taken");
    // Starts from the number of accounts and moves on past ids in use: with two accounts it tries
    // 1002 first.
    long long id = 1000 + static_cast<long long>(accounts_.size());
    while (accounts_.count(id)) ++id;
    Account& a = accounts_[id];
    a.id = id;
    a.username = name;
    a.password = text(body, "password");
    if (body.contains("display_name")) a.extra["display_name"] = body["display_name"];
    return signed_in(id, device, changes);
  }
  if (p == "/api/auth/email/start") {
    if (!email_available_) return FakeService::error(503, "mail_unavailable");
    const std::string email = text(body, "email");
    if (email.find('@') == std::string::npos) return FakeService::error(400, "bad_email");
    // Stays within six digits, 100000 to 999999: when serial_ becomes 1 the code is "107919".
    const std::string code = std::to_string(100000 + (++serial_ * 7919) % 900000);
    email_codes_[asciiLower(email)] = code;
    return Reply::json(R"({"ok":true})");
  }
  if (p == "/api/auth/email/verify" || p == "/api/auth/password/reset") {
    const std::string email = asciiLower(text(body, "email"));
    auto it = email_codes_.find(email);
    if (it == email_codes_.end() || it->second != text(body, "code"))
      return FakeService::error(400, "bad_code");
    // The code is spent before the new password is checked, so a password that is too short needs
    // a new code.
    email_codes_.erase(it);
    Account* a = by_email(email);
    if (p == "/api/auth/password/reset") {
      if (!a) return FakeService::error(400, "bad_code");
      if (text(body, "new_password").size() < 8) return FakeService::error(400, "bad_password");
      a->password = text(body, "new_password");
      return signed_in(a->id, device, changes);
    }
    // Verifying an unknown address creates its account, with no password and a name made from the
    // id, such as "user1002".
    if (!a) {
      long long id = 1000 + static_cast<long long>(accounts_.size());
      while (accounts_.count(id)) ++id;
      a = &accounts_[id];
      a->id = id;
      a->username = "user" + std::to_string(id);
      a->email = email;
    }
    return signed_in(a->id, device, changes);
  }
  if (p == "/api/auth/tg/start") {
    // The space and '&' make the client encode the value: sent raw, query_value would cut it at
    // the '&' and find no such poll.
    const std::string poll = "tgp-" + std::to_string(++serial_) + " &x";
    telegram_[poll] = {"pending", 0};
    last_telegram_poll_ = poll;
    return Reply::json(
        dump(Json{{"link", "https://t.me/zevo_test_bot?start=" + std::to_string(serial_)},
                  {"confirm", "4821"},
                  {"poll", poll}}));
  }
  if (p == "/api/auth/qr/start") {
    Qr qr;
    ++serial_;
    // With serial_ at 1 this gives "QR104241" and, below, the digits "2337".
    qr.code = "QR" + std::to_string(100000 + serial_ * 4241 % 900000);
    qr.poll = "qrp-" + std::to_string(serial_);
    qr.confirm = std::to_string(1000 + serial_ * 1337 % 9000);
    qr.device = text(body, "device");
    last_qr_ = qr.code;
    qr_[qr.code] = qr;
    return Reply::json(dump(
        Json{{"code", qr.code}, {"poll", qr.poll}, {"confirm", qr.confirm}, {"expires_in", 120}}));
  }
  // The approving side: a signed-in account looks at a pending code, then
  // confirms it with its digits or denies it.
  if (p == "/api/auth/qr/peek" || p == "/api/auth/qr/confirm" || p == "/api/auth/qr/deny") {
    const long long user = live_owner(r);
    if (user <= 0) return FakeService::error(401, "unauthorized");
    auto it = qr_.find(text(body, "code"));
    if (it == qr_.end()) return FakeService::error(400, "bad_code");
    Qr& qr = it->second;
    // A denied code is told apart from one already approved or used, which reads as "bad_code".
    if (qr.status == "denied") return FakeService::error(400, "denied");
    if (qr.status != "pending") return FakeService::error(400, "bad_code");
    // Looking changes nothing, so the code can still be confirmed or denied.
    if (p == "/api/auth/qr/peek")
      return Reply::json(qr.device.empty() ? std::string("{}") : dump(Json{{"device", qr.device}}));
    if (p == "/api/auth/qr/deny") {
      qr.status = "denied";
      return Reply::json(R"({"ok":true})");
    }
    // Wrong digits leave the code pending, so the user can try again.
    if (text(body, "confirm") != qr.confirm) return FakeService::error(400, "wrong_confirm");
    qr.status = "ok";
    // The next poll opens a session for this user, under the device name given when the code was
    // made.
    qr.user = user;
    return Reply::json(R"({"ok":true})");
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
