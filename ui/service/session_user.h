#pragma once
// The signed-in user: the service's user object as received, never changed
// after it is made (a changed user is a new SessionUser). The getters read
// the object on every call and never fail: an absent key or one of another
// type gives none, 0 or false.

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zevo::ui {

struct SessionUser {
  nlohmann::json object = nlohmann::json::object();

  // The member "id" as an integer (a fraction dropped); 0 when absent or
  // not a number.
  long long id() const {
    auto it = object.find("id");
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) return static_cast<long long>(it->get<double>());
    return 0;
  }
  std::optional<std::string> username() const { return text("username"); }
  std::optional<std::string> email() const { return text("email"); }
  std::optional<std::string> displayName() const { return text("display_name"); }
  // The linked Telegram account, when "telegram" is an object.
  std::optional<nlohmann::json> telegram() const {
    auto it = object.find("telegram");
    if (it == object.end() || !it->is_object()) return std::nullopt;
    return *it;
  }
  // The display name, else the username, else the e-mail, else the
  // Telegram name, else "Zevo Music". Only a value that is absent or not
  // text falls through: an empty display name is returned as it is.
  std::string label() const {
    if (auto v = displayName()) return *v;
    if (auto v = username()) return *v;
    if (auto v = email()) return *v;
    if (auto tg = telegram()) {
      auto name = tg->find("name");
      if (name != tg->end() && name->is_string()) return name->get<std::string>();
    }
    return "Zevo Music";
  }
  // "avatar_local" (a local image path) when it is text; else the service's
  // base address followed by "avatar" when that is text.
  std::optional<std::string> avatarUrl(const std::string& baseUrl) const {
    if (auto local = text("avatar_local")) return local;
    if (auto avatar = text("avatar")) return baseUrl + *avatar;
    return std::nullopt;
  }
  std::optional<std::string> bannerUrl(const std::string& baseUrl) const {
    if (auto banner = text("banner")) return baseUrl + *banner;
    return std::nullopt;
  }
  bool isTester() const { return flag("tester"); }
  bool hasPassword() const { return flag("has_password"); }
  bool hasGoogle() const { return flag("google"); }
  // "created_at" in seconds since the Unix epoch, when it is a number.
  std::optional<std::chrono::system_clock::time_point> createdAt() const {
    auto it = object.find("created_at");
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double seconds = it->get<double>();
    if (!(seconds > -1e12 && seconds < 1e12)) return std::nullopt;  // also NaN
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
  }

  bool operator==(const SessionUser&) const = default;

 private:
  std::optional<std::string> text(const char* key) const {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  }
  bool flag(const char* key) const {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
  }
};

}  // namespace zevo::ui
