/*
 * Converts followed artists to and from their line form, and carries a follow or unfollow to the
 * local store and then to the service. setArtistFollowed drives a change: it awaits the store,
 * queues the matching request when the client has a token, and announces the change only if
 * nothing threw. An unfollow goes through unfollowArtistEverywhere, which widens one name to its
 * stored spellings and sources. Queued requests share one process-wide chain, so their results
 * never reach the caller.
 */
#include "ui/service/followed_artists/followed_artists.h"

#include <glib.h>

#include "toolkit/async/serial_chain.h"
#include "ui/base/app_revisions.h"
#include "ui/base/library_write.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

constexpr char kSep = '\x1f';

std::string trim(const std::string& s) {
  return std::string(text::trim(s));
}

// Separators and line ends must go before a field is joined, or one name could split into two
// fields or two records. Trimming comes last, so a field made only of separators ends up empty.
std::string cleanField(std::string s) {
  for (auto& c : s)
    if (c == '\x1f' || c == '\x1e' || c == '\r' || c == '\n') c = ' ';
  return trim(std::move(s));
}

// The GLib copy is freed here after its text has been taken. g_utf8_strdown follows the current
// locale, so keys are for comparing within a run, not for storing.
std::string lowerUtf8(const std::string& s) {
  char* out = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  if (!out) return s;
  std::string r(out);
  g_free(out);
  return r;
}

// With no reserved characters allowed and UTF-8 not allowed through, a slash inside a name cannot
// add a path segment: "AC/DC" becomes "AC%2FDC", and non-ASCII bytes are percent-encoded too.
std::string escapeComponent(const std::string& s) {
  char* out = g_uri_escape_string(s.c_str(), nullptr, false);
  std::string r(out ? out : "");
  g_free(out);
  return r;
}

}  // namespace

void sendFollowRequest(kit::Task<nlohmann::json> request) {
  // One chain for all follow requests, allocated once and never freed, so no static destructor
  // tears it down at exit.
  static auto* chain = new kit::SerialChain();
  // The task is move-only while the job handed to the chain may have to be copyable; the shared
  // pointer lets the lambda own it either way.
  auto held = std::make_shared<kit::Task<nlohmann::json>>(std::move(request));
  (void)chain->run([held]() -> kit::Task<void> {
    // Failures end here: nobody awaits this job, and the local change already stands without the
    // service's answer.
    try {
      (void)co_await std::move(*held);
    } catch (...) {
    }
  });
}

std::string encodeFollowedArtists(const std::vector<FollowedArtist>& list) {
  std::string out;
  for (const auto& a : list) {
    std::string source = cleanField(a.source.empty() ? "soundcloud" : a.source);
    // Checked again after cleaning, because a source of only blanks or separators passes the first
    // test and is empty now.
    if (source.empty()) source = "soundcloud";
    const std::string name = cleanField(a.name);
    if (name.empty()) continue;
    out += source + kSep + name + kSep + cleanField(a.avatar.value_or("")) + "\n";
  }
  return out;
}

std::vector<FollowedArtist> decodeFollowedArtists(const std::string& text) {
  std::vector<FollowedArtist> out;
  std::size_t start = 0;
  // The bound includes size() so that a last line without LF is still read. After a closing LF
  // this yields one empty line, which is skipped, and start then passes the end.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (trim(line).empty()) continue;
    std::vector<std::string> fields;
    std::size_t p = 0;
    for (;;) {
      auto q = line.find(kSep, p);
      fields.push_back(line.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    // A source and a name are the least a record needs; the avatar may be missing, and fields
    // after the third are ignored.
    if (fields.size() < 2) continue;
    FollowedArtist a;
    a.name = trim(fields[1]);
    if (a.name.empty()) continue;
    a.source = trim(fields[0]);
    if (a.source.empty()) a.source = "soundcloud";
    if (fields.size() >= 3 && !trim(fields[2]).empty()) a.avatar = trim(fields[2]);
    out.push_back(std::move(a));
  }
  return out;
}

std::string followKey(const std::string& name) {
  return lowerUtf8(trim(name));
}

std::string followPath(const std::string& source, const std::string& name) {
  return "/api/follows/" + escapeComponent(source) + "/" + escapeComponent(name);
}

kit::Task<nlohmann::json> addFollowedArtist(ApiClient& api, std::string source, std::string name,
                                            std::optional<std::string> avatar) {
  nlohmann::ordered_json body{{"source", source}, {"name", name}};
  // The member is written even without an avatar, as an explicit null.
  body["avatar"] = avatar ? nlohmann::ordered_json(*avatar) : nlohmann::ordered_json(nullptr);
  // A named options object: g++ 12 destroys a braced temporary in a
  // co_await expression twice.
  ApiRequestOptions o;
  o.body = std::move(body);
  co_return co_await api.request("POST", "/api/follows", std::move(o));
}

kit::Task<nlohmann::json> fetchFollowedArtists(ApiClient& api, FollowsRead read) {
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  if (read == FollowsRead::fresh) {
    o.noCache = true;
    o.allowStale = false;
  }
  co_return co_await api.request("GET", "/api/follows", std::move(o));
}

kit::Task<nlohmann::json> deleteFollowedArtist(ApiClient& api, std::string source,
                                               std::string name) {
  co_return co_await api.request("DELETE", followPath(source, name));
}

FollowStore nativeFollowStore() {
  FollowStore s;
  s.list = []() -> kit::Task<std::vector<FollowedArtist>> {
    co_return co_await native::followedArtists();
  };
  s.follow = [](std::string source, std::string name,
                std::optional<std::string> avatar) -> kit::Task<bool> {
    co_return co_await native::followArtist(source, name, avatar);
  };
  s.unfollow = [](std::string source, std::string name) -> kit::Task<bool> {
    co_return co_await native::unfollowArtist(source, name);
  };
  return s;
}

kit::Task<void> unfollowArtistEverywhere(const FollowStore& store, ApiClient& api, std::string name,
                                         std::string source, TellService tell) {
  name = trim(name);
  if (source.empty()) source = "soundcloud";
  std::vector<FollowedArtist> local;
  // A list that cannot be read is not fatal: the pair the caller named is still removed, only its
  // other spellings and sources are missed.
  try {
    local = co_await store.list();
  } catch (...) {
  }
  // The caller's pair goes first, even when the store does not list it. Pairs compare by exact
  // text: unfollowing "ABBA" on soundcloud with "Abba" on youtube and "abba" on soundcloud stored
  // gives three pairs.
  std::vector<std::pair<std::string, std::string>> pairs{{source, name}};
  const std::string key = followKey(name);
  for (const auto& a : local) {
    if (followKey(a.name) != key) continue;
    std::pair<std::string, std::string> p{a.source, a.name};
    if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(std::move(p));
  }
  for (const auto& [s, n] : pairs) {
    (void)co_await store.unfollow(s, n);
    // Queued only after the store's removal returned. If a later pair throws, the earlier pairs
    // stay removed and their requests stay queued.
    if (tell == TellService::yes && api.token()) sendFollowRequest(deleteFollowedArtist(api, s, n));
  }
}

std::function<void()>& followsChangedHook() {
  static auto* hook = new std::function<void()>();
  return *hook;
}

kit::Task<void> setArtistFollowed(const FollowStore& store, ApiClient& api,
                                  std::optional<std::string> avatar, bool follow, std::string name,
                                  std::string provider) {
  name = trim(name);
  if (name.empty()) co_return;
  const std::string source = provider == "youtube" ? "youtube" : "soundcloud";
  // The callers put their toggles back on a failure; what went wrong is said
  // here, once for them all.
  try {
    if (follow) {
      (void)co_await store.follow(source, name, avatar);
      if (api.token()) sendFollowRequest(addFollowedArtist(api, source, name, avatar));
    } else {
      co_await unfollowArtistEverywhere(store, api, name, source, TellService::yes);
    }
  } catch (...) {
    noticeLibraryWriteFailure(follow ? "follow artist" : "unfollow artist",
                              std::current_exception());
    // Rethrowing also skips the hook and the revision bump below, so no listener hears of a change
    // that failed.
    throw;
  }
  if (auto& hook = followsChangedHook()) hook();
  bump(profileRevision());
}

kit::Task<void> setArtistFollowed(std::optional<std::string> avatar, bool follow, std::string name,
                                  std::string provider) {
  static const FollowStore store = nativeFollowStore();
  co_await setArtistFollowed(store, apiClient(), std::move(avatar), follow, std::move(name),
                             std::move(provider));
}

}  // namespace zevo::ui
