#include "tests/support/fake_account.h"

#include <glib.h>

namespace zevo::test {
namespace {

using Json = nlohmann::json;

std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The value of `key` in the request's query, '+' as a space.
std::string query_value(const RecordedRequest& r, const std::string& key) {
  const auto q = r.target.find('?');
  if (q == std::string::npos) return {};
  std::string query = r.target.substr(q + 1);
  for (char& c : query)
    if (c == '+') c = ' ';
  std::size_t at = 0;
  while (at <= query.size()) {
    const auto amp = query.find('&', at);
    const std::string part =
        query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    const auto eq = part.find('=');
    if (eq != std::string::npos && part.substr(0, eq) == key) {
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

std::string text(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(g_ascii_tolower(c));
  return s;
}

}  // namespace

FakeAccount::FakeAccount(FakeService& service, FakeUserData& data)
    : service_(service), data_(data) {
  auto h = [this](const RecordedRequest& r) { return handle(r); };
  auto& server = service_.server();
  server.route_prefix("*", "/api/auth/", h);
}

void FakeAccount::add_account(std::string username, std::string password, long long id,
                              std::string email) {
  std::lock_guard lock(mutex_);
  Account& a = accounts_[id];
  a.id = id;
  a.username = std::move(username);
  a.password = std::move(password);
  a.email = std::move(email);
}

void FakeAccount::set_email_available(bool on) {
  std::lock_guard lock(mutex_);
  email_available_ = on;
}

Json FakeAccount::user_json(long long id) const {
  std::lock_guard lock(mutex_);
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

std::string FakeAccount::email_code(const std::string& email) const {
  std::lock_guard lock(mutex_);
  auto it = email_codes_.find(lower(email));
  return it == email_codes_.end() ? std::string() : it->second;
}

std::string FakeAccount::telegram_poll() const {
  std::lock_guard lock(mutex_);
  return last_telegram_poll_;
}

void FakeAccount::telegram_confirm(const std::string& poll, long long user) {
  std::lock_guard lock(mutex_);
  telegram_[poll] = {"ok", user};
}

void FakeAccount::telegram_deny(const std::string& poll) {
  std::lock_guard lock(mutex_);
  telegram_[poll] = {"denied", 0};
}

std::optional<FakeAccount::Qr> FakeAccount::last_qr() const {
  std::lock_guard lock(mutex_);
  auto it = qr_.find(last_qr_);
  if (it == qr_.end()) return std::nullopt;
  return it->second;
}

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

std::vector<std::string> FakeAccount::tokens() const {
  std::lock_guard lock(mutex_);
  return tokens_;
}

long long FakeAccount::owner(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto it = owners_.find(token);
  return it == owners_.end() ? 0 : it->second;
}

void FakeAccount::revoke(const std::string& token) {
  data_.remove_token(token);
}

void FakeAccount::queue(const std::string& method, const std::string& path,
                        std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[method + " " + path];
  for (auto& r : replies) q.push_back(std::move(r));
}

Json FakeAccount::last_body(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(path);
  return it == bodies_.end() ? Json() : it->second;
}

FakeAccount::Account* FakeAccount::by_login(const std::string& login) {
  for (auto& [id, a] : accounts_) {
    if (a.username == login || (!a.email.empty() && lower(a.email) == lower(login))) return &a;
  }
  return nullptr;
}

FakeAccount::Account* FakeAccount::by_email(const std::string& email) {
  for (auto& [id, a] : accounts_) {
    if (!a.email.empty() && lower(a.email) == lower(email)) return &a;
  }
  return nullptr;
}

Reply FakeAccount::signed_in(long long id) {
  const std::string token = "tok-" + std::to_string(id) + "-" + std::to_string(++serial_);
  tokens_.push_back(token);
  owners_[token] = id;
  const Account& a = accounts_[id];
  data_.add_user(token, id, a.username);
  Json u = a.extra;
  u["id"] = a.id;
  u["username"] = a.username;
  if (!a.email.empty()) u["email"] = a.email;
  u["has_password"] = !a.password.empty();
  return Reply::json(dump(Json{{"token", token}, {"user", u}}));
}

Reply FakeAccount::handle(const RecordedRequest& r) {
  const Json body = Json::parse(r.body, nullptr, false);
  std::lock_guard lock(mutex_);
  if (!r.body.empty()) bodies_[r.path] = body;
  if (auto q = queued_.find(r.method + " " + r.path); q != queued_.end() && !q->second.empty()) {
    Reply reply = std::move(q->second.front());
    q->second.pop_front();
    return reply;
  }
  const std::string& p = r.path;
  if (p == "/api/auth/methods" && r.method == "GET") {
    return Reply::json(dump(Json{{"email", email_available_}}));
  }
  if (r.method == "GET" && (p == "/api/auth/tg/poll" || p == "/api/auth/qr/poll")) {
    const std::string poll = query_value(r, "poll");
    if (p == "/api/auth/tg/poll") {
      auto it = telegram_.find(poll);
      if (it == telegram_.end()) return Reply::json(R"({"status":"expired"})");
      auto [status, user] = it->second;
      if (status != "ok") return Reply::json(dump(Json{{"status", status}}));
      telegram_.erase(it);
      Reply ok = signed_in(user);
      Json j = Json::parse(ok.body);
      j["status"] = "ok";
      return Reply::json(dump(j));
    }
    for (auto& [code, qr] : qr_) {
      if (qr.poll != poll) continue;
      if (qr.status != "ok") return Reply::json(dump(Json{{"status", qr.status}}));
      Json j = Json::parse(signed_in(qr.user).body);
      j["status"] = "ok";
      qr.status = "used";
      return Reply::json(dump(j));
    }
    return Reply::json(R"({"status":"expired"})");
  }
  if (r.method != "POST") return FakeService::error(404, "not_found");
  if (!body.is_object()) return FakeService::error(400, "bad_request");
  if (p == "/api/auth/login") {
    Account* a = by_login(text(body, "login"));
    if (!a || a->password.empty() || a->password != text(body, "password"))
      return FakeService::error(400, "wrong_credentials");
    return signed_in(a->id);
  }
  if (p == "/api/auth/register") {
    const std::string name = text(body, "username");
    if (name.size() < 3) return FakeService::error(400, "bad_username");
    if (text(body, "password").size() < 8) return FakeService::error(400, "bad_password");
    if (by_login(name)) return FakeService::error(409, "username_taken");
    long long id = 1000 + static_cast<long long>(accounts_.size());
    while (accounts_.count(id)) ++id;
    Account& a = accounts_[id];
    a.id = id;
    a.username = name;
    a.password = text(body, "password");
    if (body.contains("display_name")) a.extra["display_name"] = body["display_name"];
    return signed_in(id);
  }
  if (p == "/api/auth/email/start") {
    if (!email_available_) return FakeService::error(503, "mail_unavailable");
    const std::string email = text(body, "email");
    if (email.find('@') == std::string::npos) return FakeService::error(400, "bad_email");
    const std::string code = std::to_string(100000 + (++serial_ * 7919) % 900000);
    email_codes_[lower(email)] = code;
    return Reply::json(R"({"ok":true})");
  }
  if (p == "/api/auth/email/verify" || p == "/api/auth/password/reset") {
    const std::string email = lower(text(body, "email"));
    auto it = email_codes_.find(email);
    if (it == email_codes_.end() || it->second != text(body, "code"))
      return FakeService::error(400, "bad_code");
    email_codes_.erase(it);
    Account* a = by_email(email);
    if (p == "/api/auth/password/reset") {
      if (!a) return FakeService::error(400, "bad_code");
      if (text(body, "new_password").size() < 8) return FakeService::error(400, "bad_password");
      a->password = text(body, "new_password");
      return signed_in(a->id);
    }
    if (!a) {
      long long id = 1000 + static_cast<long long>(accounts_.size());
      while (accounts_.count(id)) ++id;
      a = &accounts_[id];
      a->id = id;
      a->username = "user" + std::to_string(id);
      a->email = email;
    }
    return signed_in(a->id);
  }
  if (p == "/api/auth/tg/start") {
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
    qr.code = "QR" + std::to_string(100000 + serial_ * 4241 % 900000);
    qr.poll = "qrp-" + std::to_string(serial_);
    qr.confirm = std::to_string(1000 + serial_ * 1337 % 9000);
    qr.device = text(body, "device");
    last_qr_ = qr.code;
    qr_[qr.code] = qr;
    return Reply::json(dump(
        Json{{"code", qr.code}, {"poll", qr.poll}, {"confirm", qr.confirm}, {"expires_in", 120}}));
  }
  return FakeService::error(404, "not_found");
}

}  // namespace zevo::test
