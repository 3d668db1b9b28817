/*
 * Turns the service's JSON into user cards and back, and filters the image addresses found in it.
 * fromRawJson cleans the tree before fromJson reads it; fromJson alone takes addresses as they
 * stand. One address is judged by resolveImageUrl, which compares its origin with the service base
 * and the host list, and the tree walk applies that verdict to each image key. The base is shared
 * mutable state read at every verdict, so it has to be set before answers are cleaned.
 */
#include "ui/account/profile_data/user_summary.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "ui/shell/ambient/profile_theme_json.h"

namespace zevo::ui {

using Json = nlohmann::json;

namespace {

std::optional<std::string> textAt(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool literalTrue(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

constexpr std::array<std::string_view, 9> kImageHosts{
    "sndcdn.com", "ytimg.com",    "ggpht.com", "googleusercontent.com", "bcbits.com", "scdn.co",
    "yandex.net", "mzstatic.com", "dzcdn.net"};

struct Origin {
  std::string scheme, host;
  int port = -1;
};

// Nothing for text that does not parse or has no host. Scheme and host come back in lower case, so
// callers compare them plainly. The port is -1 when the address names none, so an explicit 443
// differs from an absent one.
std::optional<Origin> originOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  Origin o;
  o.scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const char* host = g_uri_get_host(uri);
  if (host) {
    char* lower = g_ascii_strdown(host, -1);
    o.host = lower;
    g_free(lower);
  }
  o.port = g_uri_get_port(uri);
  g_uri_unref(uri);
  for (char& c : o.scheme) c = char(g_ascii_tolower(c));
  if (o.host.empty()) return std::nullopt;
  return o;
}

// The host itself or a subdomain: "i.ytimg.com" matches "ytimg.com", but "notytimg.com" does not,
// as the character before the suffix has to be a dot.
bool hostMatches(const std::string& host, std::string_view entry) {
  if (entry.empty()) return false;
  if (host == entry) return true;
  return host.size() > entry.size() + 1 && host.ends_with(entry) &&
         host[host.size() - entry.size() - 1] == '.';
}

void normalizeImageUrlsAt(Json& value, int depth);

}  // namespace

UserSummary UserSummary::fromJson(const Json& j) {
  UserSummary u;
  if (!j.is_object()) return u;
  // A numeric id wins, even 0; the handle is read only when the id is missing or not a number. A
  // float such as 12.0 becomes 12.
  if (auto id = j.find("id"); id != j.end() && id->is_number()) {
    u.id = id->is_number_float() ? static_cast<long long>(id->get<double>()) : id->get<long long>();
  } else if (auto h = j.find("handle"); h != j.end()) {
    u.id = parseIdHandle(*h);
  }
  u.name = textAt(j, "name").value_or("");
  u.username = textAt(j, "username");
  if (u.username && u.username->empty()) u.username.reset();
  u.avatarUrl = textAt(j, "avatar_url");
  u.bannerUrl = textAt(j, "banner_url");
  if (auto t = j.find("theme"); t != j.end() && !t->is_null()) u.theme = profileThemeFromJson(*t);
  u.online = literalTrue(j, "online");
  u.tester = literalTrue(j, "tester");
  return u;
}

UserSummary UserSummary::fromRawJson(const Json& j) {
  return fromJson(normalizeImageUrls(j));
}

nlohmann::ordered_json UserSummary::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = id;
  j["name"] = name;
  // username and avatar_url are written as null when absent, while banner_url and theme are left
  // out.
  j["username"] = username ? nlohmann::ordered_json(*username) : nullptr;
  j["avatar_url"] = avatarUrl ? nlohmann::ordered_json(*avatarUrl) : nullptr;
  if (bannerUrl) j["banner_url"] = *bannerUrl;
  if (theme) j["theme"] = profileThemeToJson(*theme);
  j["online"] = online;
  j["tester"] = tester;
  return j;
}

long long parseIdHandle(const Json& value) {
  if (!value.is_string()) return 0;
  const std::string& s = value.get_ref<const std::string&>();
  if (!s.starts_with("id:")) return 0;
  long long n = 0;
  const char* first = s.data() + 3;
  const char* last = s.data() + s.size();
  auto [end, ec] = std::from_chars(first, last, n);
  // The digits must reach the end of the text: "id:42" gives 42, while "id:", "id:42x" and a
  // number too large for long long give 0.
  if (ec != std::errc() || end != last || first == last) return 0;
  return n;
}

std::string displayHandle(const UserSummary& user) {
  if (user.username && !user.username->empty()) return *user.username;
  return "id:" + std::to_string(user.id);
}

std::string& imageServiceBase() {
  // Never freed, so the reference stays good even while other statics are being destroyed.
  static auto* base = new std::string();
  return *base;
}

std::optional<std::string> resolveImageUrl(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  const std::string& base = imageServiceBase();
  std::string trimmedBase = base;
  while (!trimmedBase.empty() && trimmedBase.back() == '/') trimmedBase.pop_back();
  // The base has lost its trailing slashes, so the joined path has a single one. With an empty
  // base the path stays relative and originOf refuses it.
  if (text.starts_with("/avatars/")) text = trimmedBase + text;
  auto o = originOf(text);
  if (!o) return std::nullopt;
  if (auto service = originOf(trimmedBase)) {
    // The service's own origin, in the scheme it is configured with.
    if (o->scheme == service->scheme && o->host == service->host && o->port == service->port)
      return text;
  }
  if (o->scheme != "https") return std::nullopt;
  if (auto service = originOf(trimmedBase); service && hostMatches(o->host, service->host))
    return text;
  for (auto entry : kImageHosts)
    if (hostMatches(o->host, entry)) return text;
  return std::nullopt;
}

namespace {
// Answers nest a few levels; anything deeper than this is not a profile.
constexpr int kMaxImageWalkDepth = 48;
}  // namespace

Json normalizeImageUrls(const Json& value) {
  Json out = value;
  normalizeImageUrlsAt(out, 0);
  return out;
}

void normalizeImageUrlsInPlace(Json& value) {
  normalizeImageUrlsAt(value, 0);
}

namespace {
void normalizeImageUrlsAt(Json& value, int depth) {
  // The root is depth 0. Below level 48 a value becomes null instead of passing through unjudged.
  if (depth > kMaxImageWalkDepth) {
    value = nullptr;
    return;
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      Json& v = it.value();
      if (key == "avatar" || key == "avatar_url" || key == "banner_url" || key == "artwork" ||
          key == "art") {
        if (v.is_null()) continue;
        auto r = resolveImageUrl(v);
        v = r ? Json(std::move(*r)) : Json(nullptr);
      } else if (key == "artworks") {
        if (!v.is_array()) {
          v = Json::array();
          continue;
        }
        auto& list = v.get_ref<Json::array_t&>();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Json& e) { return !resolveImageUrl(e); }),
                   list.end());
      } else if (v.is_structured() || depth + 1 > kMaxImageWalkDepth) {
        // A plain value comes here only at the limit, where the call makes it null.
        normalizeImageUrlsAt(v, depth + 1);
      }
    }
  } else if (value.is_array()) {
    for (Json& e : value)
      if (e.is_structured() || depth + 1 > kMaxImageWalkDepth) normalizeImageUrlsAt(e, depth + 1);
  }
}
}  // namespace

}  // namespace zevo::ui
