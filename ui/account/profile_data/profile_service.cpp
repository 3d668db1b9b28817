/*
 * Projects the own profile for two audiences, decides whether this device's data may be published
 * for the account, and sends both versions in one body. Ownership is the gate: isLocalDataOwner is
 * asked on entry and again after awaits that come before a write or a send, because the session
 * can change while a coroutine is suspended. Settings are read through readSetting, which can
 * throw, and each caller decides what a failure means. The memories at the end are function
 * statics handed out by reference, so callers change the shared object itself.
 */
#include "ui/account/profile_data/profile_service.h"

#include <glib.h>

#include "ui/service/api_client.h"
#include "ui/service/fnv.h"

namespace zevo::ui {

using Json = nlohmann::json;

namespace {

// The key is taken by value so that the coroutine's frame owns it across suspension. A missing
// store throws, which puts it under the same catch blocks as a failed read.
kit::Task<std::optional<std::string>> readSetting(std::string key) {
  SettingsStore* s = profileEnv().settings;
  if (!s) throw std::runtime_error("no settings store");
  co_return co_await s->get(std::move(key));
}

std::string trimmed(std::string s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Text of nothing but whitespace ends here; going on would call substr with npos, which throws.
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

ProfileEnv& profileEnv() {
  // Allocated once and not deleted, so the environment still exists for code that runs while other
  // statics are destroyed.
  static auto* env = new ProfileEnv();
  return *env;
}

std::vector<UserSummary> parseUserList(const Json& value) {
  std::vector<UserSummary> out;
  if (!value.is_array()) return out;
  for (const auto& e : value)
    if (e.is_object()) out.push_back(UserSummary::fromRawJson(e));
  return out;
}

ProfilePageData ProfilePageData::fromProfileJson(const Json& answer) {
  ProfilePageData d;
  d.profile = parseUserProfile(answer);
  if (answer.is_object()) {
    if (auto f = answer.find("followers"); f != answer.end()) d.followers = parseUserList(*f);
    // An empty "following_users" list still wins; the fallback is used when the key is absent or
    // null. parseUserList turns a non-list under "following", such as a plain true, into an empty
    // list.
    auto fu = answer.find("following_users");
    if (fu != answer.end() && !fu->is_null()) {
      d.following = parseUserList(*fu);
    } else if (auto f2 = answer.find("following"); f2 != answer.end()) {
      d.following = parseUserList(*f2);
    }
    if (auto l = answer.find("stats_layout"); l != answer.end()) d.statsLayout = *l;
    if (auto b = answer.find("block_order"); b != answer.end()) d.blockOrder = *b;
  }
  return d;
}

bool visibleTo(Vis v, bool forFriends) {
  return v == Vis::everyone || (v == Vis::friends && forFriends);
}

OrderedJson ProfileService::audienceJson(const UserProfile& profile, const ProfilePrivacy& privacy,
                                         bool forFriends) {
  // Works by taking away from the full JSON, so a field added to toJson reaches both audiences
  // until it is listed here. The erased keys are absent from the result, while a hidden section
  // keeps its key with null.
  OrderedJson j = profile.toJson();
  for (const char* key : {"comments", "comments_total", "activity", "friend_state", "following",
                          "followers", "following_users", "avatar_url", "banner_url"})
    j.erase(key);
  j["can_comment"] = false;
  j["current_track"] = nullptr;
  j["current_track_progress"] = nullptr;
  // With privacy.social at friends, the everyone version gets null under the four social keys and
  // the friends version keeps their values.
  auto hide = [&](Vis v, std::initializer_list<const char*> keys) {
    if (visibleTo(v, forFriends)) return;
    for (const char* k : keys) j[k] = nullptr;
  };
  hide(privacy.stats, {"stats"});
  hide(privacy.showcase, {"showcase"});
  hide(privacy.playlists, {"playlists"});
  hide(privacy.social, {"friends", "friends_count", "followers_count", "following_count"});
  hide(privacy.joined, {"joined_at"});
  hide(privacy.follows, {"followed_artists"});
  // Set to true but not back to false, so a profile that already closed its comments stays closed
  // for both audiences.
  if (!visibleTo(privacy.comments, forFriends)) j["comments_closed"] = true;
  return j;
}

// A playlist "Mix" with tracks a and b from youtube hashes the text "Mix|youtube:a,youtube:b".
// Renaming it, reordering its tracks or changing a track's source therefore changes the signature
// and retires the cached share code.
std::string playlistShareSignature(const core::Playlist& p) {
  std::string text = p.name + "|";
  for (std::size_t i = 0; i < p.tracks.size(); ++i) {
    if (i) text += ",";
    text += p.tracks[i].source + ":" + p.tracks[i].id;
  }
  return std::to_string(fnv1a64Utf16(text));
}

kit::Task<bool> isLocalDataOwner(long long accountId) {
  const ProfileEnv& env = profileEnv();
  if (!env.api || !env.api->token() || accountId <= 0) co_return false;
  if (accountId != env.api->currentUserId()) co_return false;
  // Asked before the confirmed mark, so an account whose first pass is pending is refused even
  // when both marks name it. The confirmed mark then saves the settings read.
  if (env.pendingFirstPassUser && env.pendingFirstPassUser() == accountId) co_return false;
  if (env.confirmedOwnerUser && env.confirmedOwnerUser() == accountId) co_return true;
  std::optional<std::string> owner;
  try {
    owner = co_await readSetting("sync_owner_account_id_v1");
  } catch (...) {
    // Unknown owner: the data may be another account's, so it is not ours.
    co_return false;
  }
  const std::string stored = trimmed(owner.value_or(""));
  // No recorded owner counts as this account's data. The comparison is between texts, hence the
  // trimming: a stored "7" with a line break still matches account 7.
  co_return stored.empty() || stored == std::to_string(accountId);
}

kit::Task<std::optional<ProfilePrivacy>> readStoredPrivacy() {
  std::optional<std::string> text;
  try {
    text = co_await readSetting("profile_privacy_v1");
  } catch (...) {
    co_return std::nullopt;
  }
  if (!text || text->empty()) co_return ProfilePrivacy{};
  // With exceptions switched off, bad JSON comes back as a discarded value. So "{broken" and "[]"
  // both give none, while an empty text has already given the defaults.
  const Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) co_return std::nullopt;
  co_return ProfilePrivacy::fromJson(j);
}

kit::Task<ProfilePrivacy> loadProfilePrivacy() {
  // Folds the unreadable case into all everyone, which would expose hidden sections if published;
  // publishWithStoredPrivacy therefore uses readStoredPrivacy.
  co_return (co_await readStoredPrivacy()).value_or(ProfilePrivacy());
}

kit::Task<std::map<std::string, std::string>> ProfileService::ensureShareCodes(
    long long ownerId, std::vector<std::string> ids) {
  std::map<std::string, std::string> codes;
  const bool owner = co_await isLocalDataOwner(ownerId);
  if (!owner) co_return codes;
  const ProfileEnv& env = profileEnv();
  Json cache = Json::object();
  try {
    const Json read =
        Json::parse((co_await readSetting("playlist_share_cache")).value_or("{}"), nullptr, false);
    // A cache that is missing, broken or not an object is replaced by an empty one, at the cost of
    // sharing the playlists again.
    if (read.is_object()) cache = read;
  } catch (...) {
  }
  std::vector<core::Playlist> playlists;
  if (env.playlists) playlists = co_await env.playlists();
  bool changed = false;
  for (const core::Playlist& p : playlists) {
    if (std::find(ids.begin(), ids.end(), p.id) == ids.end() || p.tracks.empty()) continue;
    // Repeated for each playlist because sharing awaits. When ownership is lost, the codes found
    // so far are returned and the cache is not written.
    const bool stillOwner = co_await isLocalDataOwner(ownerId);
    if (!stillOwner) co_return codes;
    const std::string sig = playlistShareSignature(p);
    auto entry = cache.find(p.id);
    if (entry != cache.end() && entry->is_object()) {
      auto s = entry->find("sig");
      auto c = entry->find("code");
      if (s != entry->end() && *s == sig && c != entry->end() && c->is_string()) {
        codes[p.id] = c->get<std::string>();
        continue;
      }
    }
    if (!env.sharePlaylist) continue;
    std::string link;
    try {
      link = co_await env.sharePlaylist(p);
    } catch (...) {
      // One playlist that fails to share is left without a code; the others go on.
      continue;
    }
    while (!link.empty() && link.back() == '/') link.pop_back();
    // The code is the last path segment without query or fragment: a path ending in "/s/abc/" or
    // "/s/abc?x=1" gives "abc". The check below refuses a link with no path, where the last slash
    // belongs to "://" and the host would pass for a code.
    const auto slash = link.rfind('/');
    std::string code = slash == std::string::npos ? "" : link.substr(slash + 1);
    if (const auto q = code.find_first_of("?#"); q != std::string::npos) code.resize(q);
    if (code.empty() || link.find("://") == std::string::npos || slash < link.find("://") + 3)
      continue;
    codes[p.id] = code;
    cache[p.id] = Json{{"sig", sig}, {"code", code}};
    changed = true;
  }
  if (changed) {
    const bool stillOwner = co_await isLocalDataOwner(ownerId);
    if (stillOwner && env.settings) {
      try {
        co_await env.settings->set("playlist_share_cache", cache.dump());
      } catch (...) {
      }
    }
  }
  co_return codes;
}

kit::Task<void> ProfileService::publishOwnProfile(UserProfile profile, ProfilePrivacy privacy) {
  try {
    const bool owner = co_await isLocalDataOwner(profile.id);
    if (!owner) co_return;
    OrderedJson order = OrderedJson::array();
    try {
      const Json read =
          Json::parse((co_await readSetting("profile_order")).value_or("[]"), nullptr, false);
      if (read.is_array())
        for (const auto& e : read)
          if (e.is_string()) order.push_back(e.get<std::string>());
    } catch (...) {
    }
    // Stays null when the setting is absent, unreadable or bad JSON. It is parsed as OrderedJson
    // so that the stored key order survives into the body.
    OrderedJson layout = nullptr;
    try {
      const auto read = OrderedJson::parse(
          (co_await readSetting("stats_layout_v2")).value_or("null"), nullptr, false);
      if (!read.is_discarded()) layout = read;
    } catch (...) {
    }
    OrderedJson pub = audienceJson(profile, privacy, false);
    OrderedJson friends = audienceJson(profile, privacy, true);
    for (OrderedJson* o : {&pub, &friends}) {
      (*o)["block_order"] = order;
      (*o)["stats_layout"] = layout;
    }
    // The friends version is enough to collect from, since whatever everyone may see friends may
    // see too.
    std::vector<std::string> ids;
    if (friends["playlists"].is_array())
      for (const auto& e : friends["playlists"])
        if (e.contains("id") && e["id"].is_string()) ids.push_back(e["id"].get<std::string>());
    const auto codes = co_await ensureShareCodes(profile.id, ids);
    const bool stillOwner = co_await isLocalDataOwner(profile.id);
    if (!stillOwner) co_return;
    for (OrderedJson* o : {&pub, &friends}) {
      if (!(*o)["playlists"].is_array()) continue;
      for (auto& e : (*o)["playlists"]) {
        auto c = codes.find(e.value("id", std::string()));
        if (c != codes.end()) e["share_code"] = c->second;
      }
    }
    OrderedJson body = OrderedJson::object();
    body["public"] = std::move(pub);
    body["friends"] = std::move(friends);
    OrderedJson rules = OrderedJson::object();
    rules["comments"] = toString(privacy.comments);
    rules["activity"] = toString(privacy.activity);
    body["rules"] = std::move(rules);
    // Taken before the body is moved into the request, and compared as text, so key order counts
    // as a difference.
    const std::string text = body.dump();
    if (lastPublishedProfileJson() == text) co_return;
    const bool ownerWhenSending = co_await isLocalDataOwner(profile.id);
    if (!ownerWhenSending) co_return;
    ApiRequestOptions o;
    o.body = std::move(body);
    o.timeout = std::chrono::seconds(5);
    (void)co_await profileEnv().api->request("PUT", "/api/profile", std::move(o));
    // Reached only when the request did not throw. Recording the text earlier would make the
    // comparison above suppress the retry of a failed body.
    lastPublishedProfileJson() = text;
  } catch (...) {
    // Sent again by the next publication.
  }
}

kit::Task<void> ProfileService::publishWithStoredPrivacy(UserProfile profile) {
  if (auto privacy = co_await readStoredPrivacy(); privacy)
    co_await publishOwnProfile(std::move(profile), *privacy);
}

OwnProfileMemory& ownProfilePageCache() {
  static auto* m = new OwnProfileMemory();
  return *m;
}
LruMap<SharedPageData>& profilePageCache() {
  static auto* m = new LruMap<SharedPageData>(24);
  return *m;
}
void putProfilePageCache(const std::string& key, SharedPageData data) {
  profilePageCache().put(key, std::move(data));
}
void putProfilePageCache(const std::string& key, ProfilePageData data) {
  // The data is moved into one shared immutable object, so remembering a page costs a pointer
  // afterwards.
  putProfilePageCache(key, std::make_shared<const ProfilePageData>(std::move(data)));
}
StoredOwnProfile& storedOwnProfile() {
  static auto* m = new StoredOwnProfile();
  return *m;
}
LruMap<UserProfile>& profileCache() {
  static auto* m = new LruMap<UserProfile>(24);
  return *m;
}
LruMap<std::optional<std::string>>& artistAvatarCache() {
  static auto* m = new LruMap<std::optional<std::string>>(128);
  return *m;
}
std::optional<std::string>& lastPublishedProfileJson() {
  static auto* m = new std::optional<std::string>();
  return *m;
}

void clearProfilePageCache() {
  // Only the memory's reference is dropped; a page still holding the pointer keeps its data.
  ownProfilePageCache() = {};
  profilePageCache().clear();
}
void clearProfileCache() {
  profileCache().clear();
  storedOwnProfile() = {};
  // Without this, an identical body after a new sign-in would be taken for already published and
  // not sent.
  lastPublishedProfileJson().reset();
}

std::string lowerHandle(std::string s) {
  // g_utf8_strdown needs valid UTF-8 and lowers letters beyond ASCII too; other input falls back
  // to lowering ASCII bytes one by one. The result belongs to GLib's allocator, hence g_free.
  if (g_utf8_validate(s.data(), gssize(s.size()), nullptr)) {
    char* low = g_utf8_strdown(s.data(), gssize(s.size()));
    std::string out = low;
    g_free(low);
    return out;
  }
  for (char& c : s) c = char(g_ascii_tolower(c));
  return s;
}

}  // namespace zevo::ui
