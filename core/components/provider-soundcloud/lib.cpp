/*
 * Sends requests to the SoundCloud v2 API and reads the track objects it returns. A request takes
 * the client id from memory, else from the cache file, else from the site's scripts, and is
 * repeated once with a new id if the API refuses it. The id in memory is the state that callers
 * share: client_id and refresh_client_id lock the mutex, and discovery relies on them having done
 * so. The track readers keep no state; they turn JSON into records and pick the transcoding to
 * play.
 */
#include "core/components/provider-soundcloud/lib.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/components/provider-soundcloud/outside_text.h"
#include "core/components/shared/base_url.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/part_file.h"

namespace zevo::core::soundcloud {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kBrowserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
    "Safari/537.36";
// Counts scripts actually requested, failed ones included; addresses that script_allowed turns
// down do not use up the budget.
constexpr size_t kMaxScripts = 8;

ProviderError sc_network(std::string_view what) {
  return ProviderError::network(fmt::format("SoundCloud: {}", what));
}

// Script addresses the client id may be read from: SoundCloud's asset CDN,
// or the site's own origin. Anything else a page names is not fetched.
bool script_allowed(const std::string& url, const std::string& site_base) {
  // The added slash closes the host name, so a longer host that merely begins with the same text
  // does not match.
  if (url.starts_with(site_base + "/")) return true;
  if (!url.starts_with("https://")) return false;
  auto host = outside::http_url_host(url);
  return host && outside::host_is(*host, "sndcdn.com");
}

}  // namespace

SoundCloudEndpoints SoundCloudEndpoints::defaults() {
  return {"https://api-v2.soundcloud.com", "https://soundcloud.com",
          "http://127.0.0.1:8000/soundcloud"};
}

// An empty variable counts as unset. The specific music API variable is used as given, while the
// general one gets "/soundcloud" appended.
SoundCloudEndpoints SoundCloudEndpoints::from_environment() {
  auto e = defaults();
  e.api_base = base_url_from_env("ZEVO_SC_API_URL", e.api_base);
  e.site_base = base_url_from_env("ZEVO_SC_SITE_URL", e.site_base);
  if (const char* sc = std::getenv("QUORVANE_SC_API_URL"); sc && *sc) {
    e.music_api_base = without_trailing_slashes(sc);
  } else if (const char* api = std::getenv("QUORVANE_API_URL"); api && *api) {
    e.music_api_base = without_trailing_slashes(api) + "/soundcloud";
  }
  return e;
}

SoundCloudEndpoints SoundCloudEndpoints::all_at(const std::string& base) {
  auto b = without_trailing_slashes(base);
  return {b, b + "/site", b + "/local/soundcloud"};
}

// Spelled-out ranges keep the test independent of the locale. Both load and store apply it, so a
// damaged file is ignored and a malformed id is never written.
bool is_client_id(std::string_view s) {
  if (s.size() < 20 || s.size() > 64) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// ---- ClientIdCache -------------------------------------------------------

fs::path ClientIdCache::default_dir() {
  // The error_code overload keeps a missing temporary directory from throwing. The uid in the name
  // gives each user a separate folder where the directory is shared.
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return tmp / fmt::format("zevo-sc-{}", ::getuid());
}

// Creates first and inspects afterwards: EEXIST is accepted because lstat then decides whether
// what is there will do. lstat looks at a link itself, where stat would follow it.
bool ClientIdCache::ensure_dir() const {
  if (::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // A link, another user's folder or a folder others can enter is refused.
  if (::lstat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  // Group and other permissions on our own folder are removed; only a failing chmod makes the call
  // fail.
  if ((st.st_mode & 077) != 0 && ::chmod(dir_.c_str(), 0700) != 0) return false;
  return true;
}

// Applies the folder checks of ensure_dir but creates and repairs nothing: an unsuitable folder
// just counts as an empty cache.
std::optional<std::string> ClientIdCache::load() const {
  struct stat dst {};
  if (::lstat(dir_.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode) || dst.st_uid != ::getuid() ||
      (dst.st_mode & 077))
    return std::nullopt;
  fs::path file = dir_ / "client_id";
  // O_NOFOLLOW refuses a link as the last path element. The checks then run on the open
  // descriptor, so they describe the very file that is read, even if the path is replaced
  // meanwhile.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0 && st.st_size <= 256) {
    char buf[257];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    if (n > 0) text.assign(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // store ends the file with a newline, which is_client_id would reject.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  if (!is_client_id(text)) return std::nullopt;
  return text;
}

// The id is checked before ensure_dir, so an invalid one leaves the disk untouched.
void ClientIdCache::store(std::string_view id) const {
  if (!is_client_id(id) || !ensure_dir()) return;
  // A cache: a failure only means the id is looked up again next time.
  auto part = PartFile::create(dir_ / "client_id", ".tmp", 0600);
  if (!part || part->write(std::string(id) + "\n")) return;
  (void)part->commit();
}

void ClientIdCache::clear() const {
  ::unlink((dir_ / "client_id").c_str());
}

// ---- SoundCloudClient ----------------------------------------------------

SoundCloudClient::SoundCloudClient(Options options)
    : options_(std::move(options)), cache_(options_.cache_dir) {}

// The id is handed out without being tried. A stale one shows only when the API answers 401 or
// 403, which get_with_client_id handles.
ProviderResult<std::string> SoundCloudClient::client_id() {
  std::lock_guard lock(mutex_);
  if (client_id_) return *client_id_;
  if (auto cached = cache_.load()) {
    client_id_ = *cached;
    return *cached;
  }
  return discover_client_id_locked();
}

// Callers pass the id that failed. If two threads fail with A and the first has already put B in
// place, the second finds that B differs from A and returns it without another discovery.
ProviderResult<std::string> SoundCloudClient::refresh_client_id(const std::string& stale) {
  std::lock_guard lock(mutex_);
  if (client_id_ && *client_id_ != stale) return *client_id_;
  // Memory and file are cleared before the discovery, so if that fails the next caller searches
  // again instead of getting the refused id.
  client_id_.reset();
  cache_.clear();
  return discover_client_id_locked();
}

// The caller must hold mutex_. It is not recursive, so calling client_id or refresh_client_id from
// here would deadlock.
ProviderResult<std::string> SoundCloudClient::discover_client_id_locked() {
  const auto& site = options_.endpoints.site_base;
  HttpRequest req;
  req.url = site + "/";
  req.headers.add("User-Agent", kBrowserAgent);
  req.total_timeout = options_.timeout;
  req.max_body_bytes = outside::kMaxPageBytes;
  auto page = http_client().send(req);
  if (!page) return std::unexpected(sc_network(page.error().text));
  if (page->status < 200 || page->status > 299)
    return std::unexpected(sc_network(fmt::format("site answered HTTP {}", page->status)));

  // Static, so the patterns are built on the first discovery and reused by later ones.
  static const outside::Regex kScript(R"(<script[^>]*\ssrc=["']([^"'<>]+\.js)["'])");
  static const outside::Regex kClientId(R"(client_id\s*[:=]\s*["']?([A-Za-z0-9]{20,64})["'&]?)");
  auto scripts = kScript.find_all(page->body, 1, 200);
  // The id lives in one of the last bundles; read them from the end.
  size_t fetched = 0;
  for (auto it = scripts.rbegin(); it != scripts.rend() && fetched < kMaxScripts; ++it) {
    // A src value may be HTML-escaped and relative, so it is unescaped, then resolved, and only
    // the final address is checked.
    std::string url = outside::resolve_url(site + "/", outside::html_unescape(*it));
    if (!script_allowed(url, site)) continue;
    ++fetched;
    HttpRequest sreq;
    sreq.url = url;
    sreq.headers.add("User-Agent", kBrowserAgent);
    sreq.total_timeout = options_.timeout;
    sreq.max_body_bytes = outside::kMaxPageBytes;
    auto script = http_client().send(sreq);
    // A script that fails to load is skipped, since another one may still hold the id.
    if (!script || script->status < 200 || script->status > 299) continue;
    if (auto id = kClientId.find_first(script->body, 1)) {
      std::string found(*id);
      // Memory is set before the file, so the id serves this process even when store fails.
      client_id_ = found;
      cache_.store(found);
      return found;
    }
  }
  return std::unexpected(sc_network("no client_id in the site's scripts"));
}

// Only attempt 0 can reach the continue, so the loop sends at most two requests. A second 401 or
// 403 falls through to the general status error.
ProviderResult<json> SoundCloudClient::get_with_client_id(std::string base_url,
                                                          const QueryPairs& query) {
  auto id = client_id();
  if (!id) return std::unexpected(id.error());
  for (int attempt = 0;; ++attempt) {
    // Copied afresh for each attempt; appending to one list would send the refused id along with
    // the new one.
    QueryPairs q = query;
    q.emplace_back("client_id", *id);
    HttpRequest req;
    req.url = outside::with_query(base_url, q);
    req.headers.add("Accept", "application/json");
    req.headers.add("User-Agent", kBrowserAgent);
    req.total_timeout = options_.timeout;
    req.max_body_bytes = outside::kMaxJsonBytes;
    auto res = http_client().send(req);
    if (!res) return std::unexpected(sc_network(res.error().text));
    int status = res->status;
    if ((status == 401 || status == 403) && attempt == 0) {
      id = refresh_client_id(*id);
      if (!id) return std::unexpected(id.error());
      continue;
    }
    if (status == 404) return std::unexpected(ProviderError::not_found("SoundCloud: HTTP 404"));
    if (status < 200 || status > 299)
      return std::unexpected(sc_network(fmt::format("HTTP {}", status)));
    auto parsed = outside::parse_json(res->body);
    if (!parsed) return std::unexpected(sc_network(parsed.error()));
    return std::move(*parsed);
  }
}

ProviderResult<json> SoundCloudClient::api_get(std::string_view path, const QueryPairs& query) {
  return get_with_client_id(options_.endpoints.api_base + std::string(path), query);
}

// The prefix is checked before an id is looked up, so a foreign address costs no request. It
// includes the slash, so the host must end where api_base does.
ProviderResult<json> SoundCloudClient::api_get_url(std::string_view url, const QueryPairs& query) {
  // The client id goes only to SoundCloud's own API.
  if (!url.starts_with(options_.endpoints.api_base + "/"))
    return std::unexpected(sc_network("transcoding URL outside the API"));
  return get_with_client_id(std::string(url), query);
}

SoundCloudClient& soundcloud_client() {
  // Never deleted, so code that runs during static destruction can still use it. Initialisation of
  // a function-local static is thread-safe.
  static auto* client = new SoundCloudClient(SoundCloudClient::Options{});
  return *client;
}

ProviderResult<json> sc_api_get(std::string_view path, const QueryPairs& query) {
  return soundcloud_client().api_get(path, query);
}

// ---- track objects -------------------------------------------------------

std::string artwork_500(std::string url) {
  // The dash and the dot are part of each match, so only a complete size part is replaced:
  // "abc-large.jpg" becomes "abc-t500x500.jpg".
  static constexpr std::string_view kSizes[] = {"-large.",    "-t300x300.", "-crop.",
                                                "-t200x200.", "-badge.",    "-small.",
                                                "-tiny.",     "-mini.",     "-t67x67."};
  // The first listed size found is replaced at its last occurrence, and the search ends. A URL
  // with none of them comes back unchanged.
  for (auto size : kSizes) {
    auto pos = url.rfind(size);
    if (pos != std::string::npos) {
      url.replace(pos, size.size(), "-t500x500.");
      break;
    }
  }
  return url;
}

// Only the id is required. The artist falls back from the publisher's metadata to the user name,
// the artwork to the user's avatar; other empty fields stay unset.
std::optional<ProviderTrack> sc_track_record(const json& t) {
  if (!t.is_object()) return std::nullopt;
  auto id = outside::id_of(t, "id");
  if (!id) return std::nullopt;
  ProviderTrack r;
  r.provider_id = "soundcloud";
  r.external_id = *id;
  r.title = outside::text_of(t, "title");
  const json* meta = outside::member(t, "publisher_metadata");
  const json* user = outside::member(t, "user");
  std::string artist = meta ? outside::text_of(*meta, "artist") : "";
  if (artist.empty() && user) artist = outside::text_of(*user, "username");
  if (!artist.empty()) r.artist = artist;
  if (meta) {
    if (auto album = outside::text_of(*meta, "album_title"); !album.empty()) r.album = album;
  }
  std::string art = outside::text_of(t, "artwork_url");
  if (art.empty() && user) art = outside::text_of(*user, "avatar_url");
  if (!art.empty()) r.artwork_url = artwork_500(art);
  // Zero or negative counts as missing, so duration stands in for full_duration. Milliseconds
  // become seconds: 215500 gives 215.5.
  auto ms = outside::number_of(t, "full_duration");
  if (!ms || *ms <= 0) ms = outside::number_of(t, "duration");
  if (ms && *ms > 0) r.duration_sec = *ms / 1000.0;
  if (auto link = outside::text_of(t, "permalink_url"); !link.empty()) r.permalink_url = link;
  return r;
}

namespace {

// A substring test, so it catches protocol names that carry the word with a prefix or suffix.
bool is_encrypted(const std::string& protocol) {
  return protocol.find("encrypted") != std::string::npos;
}

// Higher is better and -1 means unusable. Combinations not named below, such as progressive AAC,
// also get -1.
int transcoding_rank(const json& tc) {
  if (!tc.is_object() || outside::text_of(tc, "url").empty()) return -1;
  if (const json* snipped = outside::member(tc, "snipped");
      snipped && snipped->is_boolean() && snipped->get<bool>())
    return -1;
  const json* format = outside::member(tc, "format");
  if (!format) return -1;
  std::string protocol = outside::text_of(*format, "protocol");
  std::string mime = outside::text_of(*format, "mime_type");
  if (is_encrypted(protocol)) return -1;
  bool mp3 = mime.starts_with("audio/mpeg");
  bool aac = mime.starts_with("audio/aac") || mime.find("mp4a") != std::string::npos ||
             mime.starts_with("audio/mp4");
  if (protocol == "progressive" && mp3) return 3;
  if (protocol == "hls" && mp3) return 2;
  if (protocol == "hls" && aac) return 1;
  return -1;
}

}  // namespace

// The result points into `track`, which must outlive it and stay unmodified.
const json* choose_transcoding(const json& track) {
  const json* media = outside::member(track, "media");
  const json* list = media ? outside::member(*media, "transcodings") : nullptr;
  if (!list || !list->is_array()) return nullptr;
  const json* best = nullptr;
  int best_rank = -1;
  for (const auto& tc : *list) {
    int rank = transcoding_rank(tc);
    // The strict comparison keeps the earliest of equal ranks and lets no entry of rank -1 replace
    // the initial nullptr.
    if (rank > best_rank) {
      best_rank = rank;
      best = &tc;
    }
  }
  return best;
}

bool sc_track_playable(const json& track) {
  if (outside::text_of(track, "policy") == "SNIP") return false;
  return choose_transcoding(track) != nullptr;
}

std::vector<ScTrackItem> sc_json_to_tracks(const json& values) {
  std::vector<ScTrackItem> out;
  if (!values.is_array()) return out;
  out.reserve(values.size());
  for (const auto& v : values) {
    if (!v.is_object()) continue;
    const json* t = outside::text_of(v, "kind") == "track" ? &v : outside::member(v, "track");
    if (!t || !t->is_object()) continue;
    auto rec = sc_track_record(*t);
    if (!rec) continue;
    // Unplayable tracks stay in the list with the flag false, so callers can still show them.
    out.push_back({std::move(*rec), sc_track_playable(*t)});
  }
  return out;
}

}  // namespace zevo::core::soundcloud
