/*
 * Gathers everything a profile page shows, for the signed-in user or for someone else, and hands
 * it out as immutable shared snapshots. A load takes a new request number and goes to loadOwn or
 * loadOther; both check that number after their waits, so an overtaken load drops its result.
 * loadOwn starts the local sources, the settings and the service reads together and merges them
 * field by field, then refreshes the stored copy and may publish it. loadOther paints a stored
 * answer first and then asks the service. Both share the process-wide environment, sources and
 * page caches, and announce new data through changed().
 */
#include "ui/account/profile_data/profile_loader.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>

#include "toolkit/async/combinators.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/timer.h"
#include "ui/base/deep_link.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

using Json = nlohmann::json;

namespace {

// The value of a source, or none when it is absent or fails.
template <class T>
kit::Task<std::optional<T>> tryRead(const std::function<kit::Task<T>()>& source) {
  // An unset std::function and one that throws give the same result, so callers test a single
  // optional. The source is held by reference across the wait and has to outlive the task; the
  // callers pass members of profileSources(), which is not destroyed.
  if (!source) co_return std::nullopt;
  try {
    co_return co_await source();
  } catch (...) {
    co_return std::nullopt;
  }
}

// The key is taken by value because the coroutine may still be suspended when the caller's string
// is gone. No settings store, a failed read and an unset key are all left to the caller's
// fallback.
kit::Task<std::optional<std::string>> trySetting(std::string key) {
  SettingsStore* s = profileEnv().settings;
  if (!s) co_return std::nullopt;
  try {
    co_return co_await s->get(std::move(key));
  } catch (...) {
    co_return std::nullopt;
  }
}

// Stands in for a showcase track that cannot be resolved, so that a pinned track keeps its place
// with the title, artwork and length saved earlier.
core::Track placeholderOf(const ProfileTrack& r) {
  core::Track t;
  t.source = r.source;
  t.id = r.id;
  t.title = r.title;
  t.artist = r.artist;
  t.artwork = r.artwork;
  t.duration_sec = r.durationSec;
  return t;
}

// Turns a read with a value into a Task<void>, so that reads of different types fit in one vector
// for when_all. The result is written through a plain pointer: the optional it points to must
// outlive the read.
template <class T>
kit::Task<void> into(std::optional<T>* out, kit::Task<std::optional<T>> read) {
  *out = co_await std::move(read);
}

// Separate from tryRead because this source takes a limit. The 8 asked for here matches the 8
// names resolveTopArtistAvatars looks up at most.
kit::Task<std::optional<std::vector<core::ArtistCount>>> tryTop(
    const std::function<kit::Task<std::vector<core::ArtistCount>>(int)>& source) {
  if (!source) co_return std::nullopt;
  try {
    co_return co_await source(8);
  } catch (...) {
    co_return std::nullopt;
  }
}

std::map<std::string, ProfileTrack> parseShowcaseMeta(const std::optional<std::string>& text) {
  std::map<std::string, ProfileTrack> out;
  if (!text || text->empty()) return out;
  // Parsing with exceptions off gives a discarded value for broken text; that is not an object, so
  // it ends as an empty map. An entry that is not an object is skipped without losing the others.
  const Json j = Json::parse(*text, nullptr, false);
  if (!j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_object()) out[it.key()] = ProfileTrack::fromJson(it.value());
  return out;
}

std::vector<std::string> parseKeyList(const std::optional<std::string>& text) {
  std::vector<std::string> keys;
  const Json j = Json::parse(text.value_or(""), nullptr, false);
  if (!j.is_array()) return {};
  for (const auto& e : j) {
    // One entry that is not a string voids the whole list: ["a:1", 5] gives no keys rather than
    // one. Absent text is parsed as an empty string, which is not valid JSON and gives an empty
    // list too.
    if (!e.is_string()) return {};
    keys.push_back(e.get<std::string>());
  }
  return keys;
}

// Turns a stored reference into a full track through the trackFromLink source. An unset source, an
// exception and an empty result all end in the placeholder, so the caller gets a track for each
// reference it passes.
kit::Task<core::Track> resolveShowcaseTrack(const ProfileTrack& ref) {
  std::optional<core::Track> resolved;
  if (const auto& make = profileSources().trackFromLink) {
    try {
      resolved = co_await make(ref);
    } catch (...) {
    }
  }
  if (!resolved) co_return placeholderOf(ref);
  // A resolved track without a length borrows the stored one, and the stored artwork if it came
  // with none. A track that has its own length is returned as it came.
  if (resolved->duration_sec <= 0 && ref.durationSec > 0) {
    resolved->duration_sec = ref.durationSec;
    if (!resolved->artwork) resolved->artwork = ref.artwork;
  }
  co_return *resolved;
}

bool isNotFound(const ApiException& e) {
  return e.code() == "not_found" || e.code() == "http_404";
}

std::string apiBase() {
  ApiClient* api = profileEnv().api;
  return api ? api->config().base_url : std::string();
}

// A user that names an account: an id above 0 or a username.
bool namesAccount(const SessionUser& user) {
  return user.id() > 0 || !user.username().value_or("").empty();
}
bool namesAccount(const std::optional<SessionUser>& user) {
  return user && namesAccount(*user);
}

// A service source of the own assembly: its value, and whether the value is
// a saved copy because the service could not be reached.
template <class T>
struct ServiceRead {
  std::optional<T> value;
  bool stale = false;
};

// Starts `task` in `scope` now; its end is awaited later through the
// future, and the scope's end cancels it when the assembly stops first.
template <class T>
kit::Future<T> startIn(kit::TaskScope& scope, kit::Task<T> task) {
  kit::Completer<T> done;
  // The future has to be taken before the next line moves the completer into the spawned task.
  kit::Future<T> f = done.future();
  scope.spawn(kit::settle_from(std::move(task), std::move(done)));
  return f;
}

// Asks for the lists, and after a failure asks once more with the second flag set. The result is
// marked stale as soon as the first call fails, even if the second fails too and leaves no value.
kit::Task<void> readFriendLists(ServiceRead<FriendListsData>* out,
                                std::function<kit::Task<FriendListsData>(bool, bool)> lists) {
  // The failure is carried out of the handler in a flag because C++ does not allow co_await inside
  // a catch block. readOwnServiceCopy does the same.
  bool failed = false;
  try {
    out->value = co_await lists(true, false);
  } catch (...) {
    failed = true;
  }
  if (!failed) co_return;
  out->stale = true;
  try {
    out->value = co_await lists(true, true);
  } catch (...) {
  }
}

// Ends in one of three states: a value, no value and not stale (the profile does not exist yet),
// or stale with whatever body the cache still holds. loadOwn publishes only when nothing is stale,
// so the second state must stay apart from the third.
kit::Task<void> readOwnServiceCopy(ServiceRead<Json>* out, ApiClient* api, std::string handle,
                                   bool force) {
  bool failed = false;
  try {
    out->value = co_await getUserProfile(*api, handle, force, true);
  } catch (const ApiException& e) {
    // A profile never published yet is absent, not unreachable: it must not
    // hold back its own first publication.
    failed = !isNotFound(e);
  } catch (...) {
    failed = true;
  }
  if (!failed) co_return;
  out->stale = true;
  // Has to be the same path getUserProfile requests, since the stored body is looked up by it.
  const std::string path = "/api/u/" + encodePathSegment(handle);
  try {
    out->value = co_await api->etagCache().readBody(path);
  } catch (...) {
  }
}

}  // namespace

ProfileTrack profileTrackOf(const core::Track& t) {
  ProfileTrack r;
  r.source = t.source;
  r.id = t.id;
  r.title = t.title;
  r.artist = t.artist;
  r.artwork = t.artwork;
  r.durationSec = t.duration_sec;
  return r;
}

// Stores the showcase as two settings that loadOwn reads together: an array of track keys, which
// holds the order, and an object from key to saved track data, used when a pinned track is in
// neither the favourites nor the history. Without a settings store nothing is saved.
kit::Task<void> saveShowcase(std::vector<core::Track> tracks) {
  SettingsStore* s = profileEnv().settings;
  if (!s) co_return;
  OrderedJson keys = OrderedJson::array();
  OrderedJson meta = OrderedJson::object();
  for (const auto& t : tracks) {
    keys.push_back(t.key());
    meta[t.key()] = profileTrackOf(t).toJson();
  }
  try {
    co_await s->set("profile_showcase_v1", keys.dump());
  } catch (...) {
  }
  // Written in its own try block, so a failure to save the keys does not skip the track data.
  try {
    co_await s->set("profile_showcase_meta_v1", meta.dump());
  } catch (...) {
  }
}

ProfileSources& profileSources() {
  // Allocated once and not deleted, so references to its members held by suspended reads stay
  // valid until the process ends.
  static auto* s = new ProfileSources();
  return *s;
}

kit::Task<Json> getUserProfile(ApiClient& api, std::string handle, bool noCache, bool allowStale,
                               kit::Duration timeout) {
  ApiRequestOptions o;
  o.noCache = noCache;
  o.allowStale = allowStale;
  o.timeout = timeout;
  co_return co_await api.request("GET", "/api/u/" + encodePathSegment(handle), std::move(o));
}

// Accepts two spellings of the same account: the username, compared after lowerHandle on both
// sides, and the exact form "id:" plus the number. For a user with id 42, "id:42" matches but a
// bare "42" does not, unless it is the username. An id of 0 or below cannot match.
bool handleNamesUser(const std::string& handle, const std::optional<SessionUser>& user) {
  if (!user || handle.empty()) return false;
  if (auto name = user->username();
      name && !name->empty() && lowerHandle(*name) == lowerHandle(handle))
    return true;
  return user->id() > 0 && handle == "id:" + std::to_string(user->id());
}

// Shares of listening in four parts of the day, six hours each. Hours 1, 7, 8 and 23 give counts
// 1, 2, 0, 1 and so 0.25, 0.5, 0, 0.25. Hours outside 0 to 23 count neither in a part nor in the
// total.
std::optional<std::vector<double>> dayPartsOfHours(const std::vector<int>& hours) {
  if (hours.empty()) return std::nullopt;
  std::vector<double> counts(4, 0.0);
  double total = 0;
  for (int h : hours) {
    if (h < 0 || h > 23) continue;
    counts[std::size_t(h / 6)] += 1;
    total += 1;
  }
  // Without a valid hour there is no result, which also keeps the division below from dividing by
  // zero.
  if (total <= 0) return std::nullopt;
  for (double& c : counts) c /= total;
  return counts;
}

std::optional<std::vector<double>> dayPartsOfHistory(
    const std::vector<ProfileHistoryEntry>& history) {
  std::vector<int> hours;
  hours.reserve(history.size());
  // Asking the zone's rules costs a microsecond a listen; listens come
  // minutes apart, so one that falls in the local hour of the last one
  // asked takes that hour (zones change their offset on an hour's edge).
  std::int64_t hourFrom = 0, hourTo = 0;
  int hour = 0;
  for (const auto& e : history) {
    if (e.atMs <= 0) continue;
    // The window starts empty, so the first listen with a positive time asks for its local hour.
    // Both ends are tested, so the history may run in either direction.
    if (e.atMs < hourFrom || e.atMs >= hourTo) {
      const std::time_t secs = std::time_t(e.atMs / 1000);
      std::tm tm{};
      if (!localtime_r(&secs, &tm)) continue;
      hour = tm.tm_hour;
      // Steps back to the start of the local hour: a listen at 14:25:10.500 loses 1510 s and 500
      // ms, which gives 14:00:00.000. The window ends an hour later, with the end itself excluded.
      hourFrom = e.atMs - (std::int64_t(tm.tm_min) * 60 + tm.tm_sec) * 1000 - e.atMs % 1000;
      hourTo = hourFrom + 3'600'000;
    }
    hours.push_back(hour);
  }
  return dayPartsOfHours(hours);
}

// Reads back what cacheAccountMeta stored. A failed read, no text, broken JSON and JSON that is
// not an object all mean that no user was kept.
kit::Task<std::optional<SessionUser>> loadCachedAccountMeta(SettingsStore& settings) {
  std::optional<std::string> text;
  try {
    text = co_await settings.get("cached_account_meta_v1");
  } catch (...) {
    co_return std::nullopt;
  }
  if (!text || text->empty()) co_return std::nullopt;
  Json j = Json::parse(*text, nullptr, false);
  if (!j.is_object()) co_return std::nullopt;
  co_return SessionUser{std::move(j)};
}

kit::Task<void> cacheAccountMeta(SettingsStore& settings, SessionUser user) {
  // A user with neither id nor username would overwrite the kept one with nothing useful, so it is
  // not stored.
  if (!namesAccount(user)) co_return;
  try {
    // The replace handler turns invalid UTF-8 into replacement characters; the default handler
    // would throw and the user would not be kept at all.
    const std::string text = user.object.dump(-1, ' ', false, Json::error_handler_t::replace);
    co_await settings.set("cached_account_meta_v1", text);
  } catch (...) {
  }
}

// The loader has to live in a shared_ptr: its loads call shared_from_this to stay alive across
// their waits, and its timer and avatar lookups hold weak pointers to it.
std::shared_ptr<ProfileLoader> ProfileLoader::create(std::optional<std::string> handle,
                                                     bool signedOutLoads) {
  return std::shared_ptr<ProfileLoader>(new ProfileLoader(std::move(handle), signedOutLoads));
}

// Keeps at most one live subscription. An id of 42 wants the topic "profile:42"; an id below 1
// wants none and drops the current one. Asking for the topic already held does nothing, so it can
// be called after each load.
void ProfileLoader::watchProfile(long long userId) {
  std::optional<std::string> wanted;
  if (userId >= 1) wanted = "profile:" + std::to_string(userId);
  if (wanted == topic_) return;
  const ProfileEnv& env = profileEnv();
  if (topic_ && env.unsubscribe) env.unsubscribe(*topic_);
  topic_ = wanted;
  if (topic_ && env.subscribe) env.subscribe(*topic_);
}

// No handle, or one made only of whitespace, means the page of the signed-in user.
bool ProfileLoader::isOwn() const {
  if (!requested_) return true;
  return requested_->find_first_not_of(" \t\r\n") == std::string::npos;
}

// Trims the whitespace first, so the '@' is found even after leading spaces: "  @ann " gives
// "ann". One '@' is removed, not several.
std::string ProfileLoader::handle() const {
  std::string h = requested_.value_or("");
  const auto b = h.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  h = h.substr(b, h.find_last_not_of(" \t\r\n") - b + 1);
  if (!h.empty() && h[0] == '@') h.erase(0, 1);
  return h;
}

// Builds an own page from the session alone, without waiting, so there is something to show before
// loadOwn finishes. Counts are set to 0 and lists to empty rather than left unset, and the library
// holds just the favourites tile.
ProfilePageData ProfileLoader::buildFromSession(const std::optional<SessionUser>& user) {
  const SessionUser u = user.value_or(SessionUser{Json{{"id", 0}}});
  UserProfile p;
  p.id = u.id();
  p.name = u.label();
  p.username = u.username();
  if (p.username && p.username->empty()) p.username.reset();
  const std::string base = apiBase();
  p.avatarUrl = u.avatarUrl(base);
  p.bannerUrl = u.bannerUrl(base);
  p.tester = u.isTester();
  p.activity = ProfileActivity{ActivityKind::online, std::nullopt, std::nullopt};
  p.friendsCount = p.followersCount = p.followingCount = 0;
  p.showcase = std::vector<ProfileTrack>{};
  p.stats = ProfileStats{};
  p.playlists = std::vector<ProfilePlaylistCard>{};
  p.friends = std::vector<UserSummary>{};
  p.comments = std::vector<ProfileComment>{};
  p.commentsTotal = 0;
  p.canComment = p.username.has_value() || p.id > 0;
  if (auto created = u.createdAt())
    p.joinedAt =
        std::chrono::duration_cast<std::chrono::milliseconds>(created->time_since_epoch()).count();
  p.followedArtists = std::vector<FollowedArtistRef>{};
  ProfilePageData d;
  d.profile = std::move(p);
  d.isOwn = true;
  d.libraryTiles = {"__fav__"};
  return d;
}

// Picks what can be shown at once for the current handle, without waiting. An own page has data in
// either case, from memory or from the session, so it does not enter the loading state; another
// user's page does when the cache has no entry.
void ProfileLoader::restoreCached() {
  provisional_ = false;
  if (isOwn()) {
    std::optional<SessionUser> user;
    if (ApiClient* api = profileEnv().api) user = api->currentUser().value();
    const long long id = user ? user->id() : 0;
    // The remembered page is used only when its owner is the current user; after a switch of
    // accounts the ids differ and a plain page is built from the session instead.
    const OwnProfileMemory& mem = ownProfilePageCache();
    data_ = mem.data && mem.ownerId == id
                ? mem.data
                : std::make_shared<const ProfilePageData>(buildFromSession(user));
    loading_ = false;
    watchProfile(data_->profile.id);
    return;
  }
  if (const SharedPageData* hit = profilePageCache().get(lowerHandle(handle()))) {
    data_ = *hit;
    loading_ = false;
  } else {
    data_.reset();
    loading_ = true;
  }
  watchProfile(data_ ? data_->profile.id : 0);
}

void ProfileLoader::show(ProfilePageData data) {
  show(std::make_shared<const ProfilePageData>(std::move(data)));
}

void ProfileLoader::show(SharedPageData data) {
  // Taking a new request number overtakes a load still running, so its late answer cannot replace
  // the data set here.
  ++request_;
  data_ = std::move(data);
  provisional_ = false;
  loading_ = false;
  error_.reset();
  changed();
}

// Fills an empty page with a preview and leaves data already there alone. It takes no request
// number, so a running load goes on and replaces it. While provisional_ is set, loadOther still
// reads the stored answer and still reports errors, as if the page were empty.
void ProfileLoader::paintProvisional(ProfilePageData data) {
  if (data_) return;
  data_ = std::make_shared<const ProfilePageData>(std::move(data));
  provisional_ = true;
  loading_ = false;
  watchProfile(data_->profile.id);
}

void ProfileLoader::setRequestedHandle(std::optional<std::string> handle) {
  if (handle == requested_) return;
  requested_ = std::move(handle);
  error_.reset();
  // Runs after requested_ is set, because it finds the cache entry through isOwn() and handle().
  // The cached page is announced first, then a forced load brings it up to date.
  restoreCached();
  changed();
  kit::spawn(load(true));
}

kit::Task<void> ProfileLoader::refreshFavouriteKeys() {
  auto self = shared_from_this();
  auto favs = co_await tryRead(profileSources().favourites);
  // The page may have closed during the wait; self keeps the object alive but says nothing about
  // whether it is still open.
  if (!open_) co_return;
  likedKeys_.assign(favs.value_or(std::vector<core::Track>{}));
  changed();
}

// Renews just the listening figures of the own page, without asking for the profile or the
// friends. If there is no own page to update yet, it falls back to a quiet load.
kit::Task<void> ProfileLoader::refreshOwnStats() {
  auto self = shared_from_this();
  if (!data_ || !data_->isOwn) co_return co_await load(false, true);
  const ProfileSources& src = profileSources();
  std::optional<core::ListenTotals> totals;
  std::optional<std::vector<core::ArtistCount>> top;
  std::optional<std::vector<ProfileHistoryEntry>> history;
  // Two levels: the outer optional tells whether the read worked, the inner one whether the source
  // had a value. Both are tested before use.
  std::optional<std::optional<std::vector<double>>> weekHours, storedDayParts;
  {
    std::vector<kit::Task<void>> reads;
    reads.push_back(into(&totals, tryRead(src.totals)));
    reads.push_back(into(&top, tryTop(src.topArtists)));
    reads.push_back(into(&history, tryRead(src.history)));
    reads.push_back(into(&weekHours, tryRead(src.weekHours)));
    reads.push_back(into(&storedDayParts, tryRead(src.dayParts)));
    co_await kit::when_all(std::move(reads));
  }
  // Checked again because another page may have been shown during the reads. The copy below is
  // taken from data_ as it is now, so changes made meanwhile are kept.
  if (!open_ || !data_ || !data_->isOwn) co_return;
  ProfilePageData d = *data_;
  ProfileStats stats = d.profile.stats.value_or(ProfileStats{});
  // Each figure is replaced only if its own read worked; the others keep the value already shown.
  // An empty artist list also leaves the previous artists in place.
  if (totals) {
    stats.hours = totals->hours;
    stats.plays = totals->listens;
  }
  if (top && !top->empty()) {
    stats.topArtists.clear();
    for (const auto& a : *top) stats.topArtists.emplace_back(a.name, a.count);
  }
  stats.tracksInLibrary = stats.tracksInLibrary.value_or(0);
  if (weekHours && *weekHours) stats.weekHours = **weekHours;
  std::optional<std::vector<double>> dayParts;
  // Stored shares of the day win; the history is counted only when there are none.
  if (storedDayParts && *storedDayParts) {
    dayParts = **storedDayParts;
  } else if (history) {
    dayParts = dayPartsOfHistory(*history);
  }
  if (dayParts) {
    stats.dayParts = dayParts;
    d.dayParts = dayParts;
  }
  d.profile.stats = stats;
  // Not a load: a load still running is not overtaken by it.
  data_ = std::make_shared<const ProfilePageData>(std::move(d));
  ownProfilePageCache().data = data_;
  changed();
  resolveTopArtistAvatars(stats.topArtists);
}

// Starts one background lookup for each of the first 8 names the cache does not hold. A name
// stored without a picture counts as held, so it is not asked for again while its entry stays.
void ProfileLoader::resolveTopArtistAvatars(
    const std::vector<std::pair<std::string, long long>>& top) {
  const auto& look = profileSources().artistAvatar;
  if (!look) return;
  const std::size_t n = std::min<std::size_t>(top.size(), 8);
  std::weak_ptr<ProfileLoader> weak = weak_from_this();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = top[i].first;
    if (artistAvatarCache().contains(name)) continue;
    kit::spawn(lookUpArtistAvatar(weak, look, name));
  }
}

// Takes its arguments by value because it runs detached. The weak pointer lets a loader go while a
// lookup runs; the result still lands in the shared cache for other pages.
kit::Task<void> ProfileLoader::lookUpArtistAvatar(
    std::weak_ptr<ProfileLoader> weak,
    std::function<kit::Task<std::optional<std::string>>(std::string)> look, std::string name) {
  std::optional<std::string> url;
  bool found = false;
  try {
    url = co_await look(name);
    found = true;
  } catch (...) {
  }
  if (!found) {
    // A failed lookup is stored as no picture, which stops repeated requests, but not over an
    // entry that another lookup has put there in the meantime.
    if (!artistAvatarCache().contains(name)) artistAvatarCache().put(name, std::nullopt);
    co_return;
  }
  artistAvatarCache().put(name, url);
  auto self = weak.lock();
  if (self && url && !url->empty()) self->changed();
}

void ProfileLoader::setLiked(const std::string& key, bool liked) {
  // Does nothing when the key is already in the wanted state, so a repeated call causes no
  // needless change notice.
  if (!open_ || likedKeys_.count(key) == (liked ? 1u : 0u)) return;
  if (liked)
    likedKeys_.insert(key);
  else
    likedKeys_.erase(key);
  changed();
}

// Takes the request number and picks the route: the own page when no handle is set or when the
// handle names the signed-in user, otherwise another user's page. The number is passed on, so the
// whole route counts as one load.
kit::Task<void> ProfileLoader::load(bool force, bool quiet) {
  auto self = shared_from_this();
  const int n = ++request_;
  if (isOwn()) co_return co_await loadOwn(n, force);
  const std::string h = handle();
  std::optional<SessionUser> user;
  if (ApiClient* api = profileEnv().api) user = api->currentUser().value();
  if (handleNamesUser(h, user)) co_return co_await loadOwn(n, force);
  co_await loadOther(n, h, force, quiet);
}

// Works in steps: paint the stored body if there is nothing real on the page, stop if signing in
// is required, then ask the service. A quiet load skips the stored body.
kit::Task<void> ProfileLoader::loadOther(int n, std::string h, bool force, bool quiet) {
  auto self = shared_from_this();
  ApiClient* api = profileEnv().api;
  const std::string path = "/api/u/" + encodePathSegment(h);
  if (!quiet && (!data_ || provisional_)) {
    if (open_ && (!data_ || provisional_)) {
      loading_ = !data_;
      const bool hadError = error_.has_value();
      error_.reset();
      if (!data_ || hadError) changed();
    }
    std::optional<Json> body;
    if (api) {
      try {
        body = co_await api->etagCache().readBody(path);
      } catch (...) {
      }
    }
    // Tested again after the wait, since a newer load may have started or real data may have
    // arrived while the body was read.
    if (body && current(n) && (!data_ || provisional_)) {
      try {
        ProfilePageData stored = ProfilePageData::fromProfileJson(*body);
        if (data_) {
          // The card's look stays where the stored answer has none.
          if (!stored.profile.theme) stored.profile.theme = data_->profile.theme;
          if (!stored.profile.bannerUrl) stored.profile.bannerUrl = data_->profile.bannerUrl;
        }
        data_ = std::make_shared<const ProfilePageData>(std::move(stored));
        provisional_ = false;
        loading_ = false;
        watchProfile(data_->profile.id);
        changed();
      } catch (...) {
      }
    }
  }
  // Applies only to an empty page: with data on it, even provisional, the request below still goes
  // out without a token.
  if (!data_ && (!api || (!api->token() && !signedOutLoads_))) {
    if (current(n)) {
      loading_ = false;
      error_ = i18n::translate("Войди в аккаунт, чтобы просматривать профили");
      changed();
    }
    co_return;
  }
  if (!api) co_return;
  // Past the wait the page says it has no answer, while the exchange runs
  // on: a slow answer that still comes replaces the error.
  std::weak_ptr<ProfileLoader> weak = weak_from_this();
  kit::Timer patience = kit::Timer::once(kProfileAnswerWait, [weak, n] {
    auto self = weak.lock();
    // A page that already shows real data is left as it is; the message is for an empty or
    // provisional one. The weak pointer keeps the timer from prolonging the loader's life.
    if (!self || !self->current(n) || (self->data_ && !self->provisional_)) return;
    self->loading_ = false;
    self->error_ = i18n::translate("Нет связи с сервером");
    self->changed();
  });
  try {
    Json answer = co_await getUserProfile(*api, h, force, true, kProfileExchangeLimit);
    patience.cancel();
    if (!current(n)) co_return;
    ProfilePageData d = ProfilePageData::fromProfileJson(answer);
    // The answer can turn out to be the signed-in account under a handle that handleNamesUser did
    // not match; the load then goes on as an own page with the same number. The test for an id
    // above 0 keeps two unset ids from counting as a match.
    if (d.profile.id > 0 && d.profile.id == api->currentUserId())
      co_return co_await loadOwn(n, force);
    auto shared = std::make_shared<const ProfilePageData>(std::move(d));
    // Stored under the handle that was asked for and under the one the profile gives for itself,
    // so a page opened as "id:42" is also found by its username later.
    putProfilePageCache(lowerHandle(h), shared);
    if (const std::string own = shared->profile.handle(); !own.empty())
      putProfilePageCache(lowerHandle(own), shared);
    watchProfile(shared->profile.id);
    data_ = std::move(shared);
    provisional_ = false;
    loading_ = false;
    error_.reset();
    // Counts completed requests; painting the stored body above does not raise it.
    ++answers_;
    changed();
    if (data_->profile.stats) resolveTopArtistAvatars(data_->profile.stats->topArtists);
  } catch (const std::exception& e) {
    patience.cancel();
    if (!current(n)) co_return;
    loading_ = false;
    // A failed refresh keeps the real data on the page and sets no error. Only an empty or
    // provisional page gets one, with a separate text for a network failure.
    if (!data_ || provisional_) {
      const auto* api_error = dynamic_cast<const ApiException*>(&e);
      error_ = api_error && api_error->code() == "network" ? i18n::translate("Нет связи с сервером")
                                                           : i18n::translate("Профиль не найден");
    }
    changed();
  }
}

// Assembles the own page: settle who the user is, start all reads, merge them, then store, publish
// and show the result. Most sources may fail on their own; the merge then falls back to the
// service copy, the cached copy or an empty value.
kit::Task<void> ProfileLoader::loadOwn(int n, bool force) {
  auto self = shared_from_this();
  const ProfileEnv& env = profileEnv();
  const ProfileSources& src = profileSources();
  ApiClient* api = env.api;
  std::optional<SessionUser> user;
  if (api) user = api->currentUser().value();
  const bool signedIn = api && api->token().has_value();
  // A stored session restored before the service named its user is still
  // this account: the user kept from its last session stands in.
  if (!namesAccount(user) && signedIn && env.settings) {
    std::optional<SessionUser> meta;
    try {
      meta = co_await loadCachedAccountMeta(*env.settings);
    } catch (...) {
    }
    if (meta) user = std::move(meta);
  }
  const SessionUser session = user.value_or(SessionUser{Json{{"id", 0}}});
  if (namesAccount(session) && env.settings) kit::spawn(cacheAccountMeta(*env.settings, session));

  // The username is preferred, then "id:" plus the number. If it stays empty, the service copy is
  // not read, nothing is published and comments are off.
  std::string handle;
  if (auto u = session.username(); u && !u->empty()) {
    handle = *u;
  } else if (session.id() >= 1) {
    handle = "id:" + std::to_string(session.id());
  }

  // What the sources give; declared before the scope that fills them, so a
  // read still running when the assembly stops ends before they go.
  std::optional<std::vector<core::Track>> favourites;
  std::optional<std::vector<ProfileHistoryEntry>> history;
  std::optional<SharedPlaylistList> playlists;
  std::optional<core::ListenTotals> totals;
  std::optional<std::vector<core::ArtistCount>> top;
  std::optional<std::vector<core::FollowedArtist>> followed;
  std::optional<std::optional<std::vector<double>>> weekHours, storedDayParts;
  std::optional<std::string> bioSetting, bannerSetting, showcaseSetting, metaSetting, cachedSetting,
      layoutSetting, orderSetting;
  std::optional<ProfilePrivacy> storedPrivacy;
  ServiceRead<FriendListsData> friendsRead;
  ServiceRead<Json> answerRead;
  kit::TaskScope sources;

  // Every source starts before any is awaited: the local reads and the
  // service's answers come in together, and are taken in a fixed order.
  std::vector<kit::Task<void>> reads;
  reads.push_back(into(&favourites, tryRead(src.favourites)));
  reads.push_back(into(&playlists, tryRead(src.playlists)));
  reads.push_back(into(&totals, tryRead(src.totals)));
  reads.push_back(into(&top, tryTop(src.topArtists)));
  reads.push_back(into(&followed, tryRead(src.followedArtists)));
  reads.push_back(into(&history, tryRead(src.history)));
  reads.push_back(into(&weekHours, tryRead(src.weekHours)));
  reads.push_back(into(&storedDayParts, tryRead(src.dayParts)));
  reads.push_back(into(&bioSetting, trySetting("profile_bio_v1")));
  reads.push_back(into(&bannerSetting, trySetting("profile_banner_v1")));
  reads.push_back(into(&showcaseSetting, trySetting("profile_showcase_v1")));
  reads.push_back(into(&metaSetting, trySetting("profile_showcase_meta_v1")));
  reads.push_back(into(&cachedSetting, trySetting("cached_own_profile_v1")));
  reads.push_back(into(&layoutSetting, trySetting("stats_layout_v2")));
  reads.push_back(into(&orderSetting, trySetting("profile_order")));
  reads.push_back(into(&storedPrivacy, readStoredPrivacy()));
  kit::Future<void> localRead = startIn(sources, kit::when_all(std::move(reads)));
  // Left unset when nobody is signed in or the source is missing, and then not awaited below.
  std::optional<kit::Future<void>> friendsDone, answerDone;
  if (signedIn) {
    if (src.friendLists)
      friendsDone = startIn(sources, readFriendLists(&friendsRead, src.friendLists));
    if (!handle.empty())
      answerDone = startIn(sources, readOwnServiceCopy(&answerRead, api, handle, force));
  }
  if (friendsDone) co_await std::move(*friendsDone);
  if (answerDone) co_await std::move(*answerDone);
  const bool stale = friendsRead.stale || answerRead.stale;
  std::optional<FriendListsData> lists = std::move(friendsRead.value);
  std::optional<UserProfile> service;
  // An answer that cannot be parsed leaves service empty and the merge goes on with the session
  // and the cached copy; it does not make the page stale.
  if (answerRead.value) {
    try {
      service = parseUserProfile(std::move(*answerRead.value));
    } catch (...) {
    }
  }
  // Returning here ends the scope, which cancels local reads still running for a load that has
  // been overtaken.
  if (!current(n)) co_return;
  co_await std::move(localRead);
  if (!current(n)) co_return;

  std::shared_ptr<const UserProfile> cached;
  if (cachedSetting && !cachedSetting->empty()) {
    StoredOwnProfile& stored = storedOwnProfile();
    // Parsing is skipped while the stored text is unchanged. A text that failed to parse is
    // remembered as well, with no profile, so it is not tried again on each load.
    if (stored.text == *cachedSetting) {
      cached = stored.profile;
    } else {
      try {
        const Json j = Json::parse(*cachedSetting);
        if (j.is_object()) cached = std::make_shared<const UserProfile>(UserProfile::fromJson(j));
      } catch (...) {
      }
      stored = {*cachedSetting, cached};
    }
    // Drops a copy that belongs to another account. An id of 0 on either side means unknown, and
    // the copy is then kept.
    if (cached && session.id() != 0 && cached->id != 0 && cached->id != session.id())
      cached.reset();
  }

  // Moved, not copied: a library of thousands of tracks is copied once, into
  // the page data.
  std::vector<core::Track> favs = favourites ? std::move(*favourites) : std::vector<core::Track>{};
  SharedPlaylistList lists_ = playlists ? std::move(*playlists) : SharedPlaylistList{};
  const ProfilePrivacy privacy = storedPrivacy.value_or(ProfilePrivacy{});

  // Showcase: known tracks first, then stored references.
  std::vector<core::Track> showcaseTracks;
  const std::vector<std::string> pinned = parseKeyList(showcaseSetting);
  {
    // Only the pinned keys are looked up: favourites win over the history.
    // Compared in place: no key is built for the thousands of others.
    std::map<std::string, core::Track> known;
    {
      // Matches keys of the form source:id. For source "src" and id "17" the key "src:17" has
      // length 3 + 1 + 2 = 6. The length is compared first, which keeps the later positions inside
      // the key.
      auto find = [&pinned](const core::Track& t) -> const std::string* {
        for (const std::string& k : pinned)
          if (k.size() == t.source.size() + 1 + t.id.size() &&
              k.compare(t.source.size() + 1, std::string::npos, t.id) == 0 &&
              k[t.source.size()] == ':' && k.compare(0, t.source.size(), t.source) == 0)
            return &k;
        return nullptr;
      };
      // Favourites are assigned, so the last one with a key stays. The history uses emplace, which
      // leaves an existing entry alone and so cannot replace a favourite.
      for (const auto& t : favs)
        if (const std::string* k = find(t)) known[*k] = t;
      if (history)
        for (const auto& e : *history)
          if (const std::string* k = find(e.track)) known.emplace(*k, e.track);
    }
    std::map<std::string, ProfileTrack> stored;
    const auto meta = parseShowcaseMeta(metaSetting);
    const UserProfile* copies[] = {cached.get(), service ? &*service : nullptr};
    // Later writes win: the cached copy goes in first, the service copy over it, and the saved
    // showcase data over both.
    for (const UserProfile* copy : copies)
      if (copy && copy->showcase)
        for (const auto& r : *copy->showcase) stored[r.key()] = r;
    for (const auto& [k, r] : meta) stored[k] = r;
    bool rewriteMeta = false;
    for (const std::string& key : pinned) {
      // At most five tracks are shown. A pinned key found nowhere is passed over and takes up none
      // of the five places.
      if (showcaseTracks.size() >= 5) break;
      if (auto k = known.find(key); k != known.end()) {
        showcaseTracks.push_back(k->second);
      } else if (auto s = stored.find(key); s != stored.end()) {
        showcaseTracks.push_back(co_await resolveShowcaseTrack(s->second));
        // The reference came from a profile copy and not from the saved showcase data, so that
        // setting is rewritten below and the next load finds it there.
        if (!meta.count(key)) rewriteMeta = true;
      }
    }
    if (rewriteMeta && !showcaseTracks.empty() && env.settings) {
      OrderedJson out = OrderedJson::object();
      for (const auto& t : showcaseTracks) out[t.key()] = profileTrackOf(t).toJson();
      // The store and the text are parameters, not captures: a coroutine copies its parameters
      // into its frame, while captures would go with the temporary lambda at the end of this
      // statement.
      kit::spawn([](SettingsStore* s, std::string text) -> kit::Task<void> {
        try {
          co_await s->set("profile_showcase_meta_v1", std::move(text));
        } catch (...) {
        }
      }(env.settings, out.dump()));
    }
  }
  // Resolving the showcase may have waited on a source, so the number is tested once more.
  if (!current(n)) co_return;

  std::optional<std::string> bannerFileUrl;
  if (bannerSetting && !bannerSetting->empty() && *bannerSetting != "removed" &&
      bannerSetting->find("/banner_") != std::string::npos) {
    std::error_code ec;
    // The error_code overload reports trouble through ec instead of throwing. If the file is gone,
    // the banner falls back to the session, the service and the cached copy.
    if (std::filesystem::is_regular_file(*bannerSetting, ec))
      bannerFileUrl = "file://" + *bannerSetting;
  }

  // Merge: the session, then the service copy, then the cached copy.
  UserProfile p;
  p.id = session.id() != 0 ? session.id() : service ? service->id : cached ? cached->id : 0;
  const bool sessionNames = session.id() != 0 || session.displayName().value_or("") != "" ||
                            session.username().value_or("") != "";
  p.name = sessionNames ? session.label()
           : service    ? service->name
           : cached     ? cached->name
                        : session.label();
  p.username = session.username();
  if (p.username && p.username->empty()) p.username.reset();
  if (!p.username && service) p.username = service->username;
  if (!p.username && cached) p.username = cached->username;
  const std::string base = apiBase();
  p.avatarUrl = session.avatarUrl(base);
  if (!p.avatarUrl && service) p.avatarUrl = service->avatarUrl;
  if (!p.avatarUrl && cached) p.avatarUrl = cached->avatarUrl;
  // A removed banner stays removed even if the session or the service still has one, and a local
  // file comes before both.
  if (bannerSetting == "removed") {
    p.bannerUrl.reset();
  } else if (bannerFileUrl) {
    p.bannerUrl = bannerFileUrl;
  } else {
    p.bannerUrl = session.bannerUrl(base);
    if (!p.bannerUrl && service) p.bannerUrl = service->bannerUrl;
    if (!p.bannerUrl && cached) p.bannerUrl = cached->bannerUrl;
  }
  p.theme = service && service->theme ? service->theme : cached ? cached->theme : std::nullopt;
  // The cached flag counts only when there is no service answer; otherwise an old copy could keep
  // it on after the service has dropped it.
  p.tester =
      session.isTester() || (service && service->tester) || (!service && cached && cached->tester);
  // A stored bio wins even when it is an empty string, so a bio the user has cleared does not come
  // back from the service.
  p.bio = bioSetting                ? bioSetting
          : service && service->bio ? service->bio
          : cached                  ? cached->bio
                                    : std::nullopt;
  std::optional<core::Track> now;
  if (src.currentTrack) now = src.currentTrack();
  if (now) {
    p.activity = ProfileActivity{ActivityKind::listening, profileTrackOf(*now), std::nullopt};
    p.currentTrack = profileTrackOf(*now);
  } else {
    p.activity = ProfileActivity{ActivityKind::online, std::nullopt, std::nullopt};
  }
  // Takes the size of a live friend list if there is one, then the number in the service copy,
  // then the cached one, then 0. With 3 friends in the live lists the result is 3, whatever the
  // copies say. The field is a pointer to member, so one lambda serves all three counts.
  auto count = [&](auto listSize, auto field) -> long long {
    if (lists) return static_cast<long long>(listSize(*lists));
    if (service && (*service.*field)) return *(*service.*field);
    if (cached && (*cached.*field)) return *(*cached.*field);
    return 0;
  };
  p.friendsCount =
      count([](const FriendListsData& l) { return l.friends.size(); }, &UserProfile::friendsCount);
  p.followersCount = count([](const FriendListsData& l) { return l.incoming.size(); },
                           &UserProfile::followersCount);
  p.followingCount = count([](const FriendListsData& l) { return l.outgoing.size(); },
                           &UserProfile::followingCount);
  if (!showcaseTracks.empty()) {
    std::vector<ProfileTrack> refs;
    for (const auto& t : showcaseTracks) refs.push_back(profileTrackOf(t));
    p.showcase = std::move(refs);
  } else if (!pinned.empty() && cached && cached->showcase) {
    p.showcase = cached->showcase;
  } else {
    p.showcase = std::vector<ProfileTrack>{};
  }
  const ProfileStats cachedStats = cached && cached->stats ? *cached->stats : ProfileStats{};
  ProfileStats stats;
  stats.hours = totals ? totals->hours : cachedStats.hours;
  stats.plays = totals ? totals->listens : cachedStats.plays;
  if (top && !top->empty()) {
    for (const auto& a : *top) stats.topArtists.emplace_back(a.name, a.count);
  } else {
    stats.topArtists = cachedStats.topArtists;
  }
  // Adds up list lengths, not distinct tracks: 10 favourites and playlists of 5 and 7 give 22, and
  // a track in two lists counts twice.
  long long inLibrary = static_cast<long long>(favs.size());
  for (const auto& pl : lists_) inLibrary += static_cast<long long>(pl.tracks.size());
  stats.tracksInLibrary = inLibrary;
  stats.weekHours = weekHours && *weekHours ? **weekHours : cachedStats.weekHours;
  std::optional<std::vector<double>> dayParts;
  if (storedDayParts && *storedDayParts) {
    dayParts = **storedDayParts;
  } else if (history) {
    dayParts = dayPartsOfHistory(*history);
  }
  stats.dayParts = dayParts ? dayParts : cachedStats.dayParts;
  p.stats = std::move(stats);

  // Playlists in the library's order (favourites tile first).
  SharedPlaylistList sorted = std::move(lists_);
  std::vector<std::string> tiles{"__fav__"};
  for (const auto& pl : sorted) tiles.push_back(pl.id);
  std::vector<ProfilePlaylistCard> cards;
  for (const auto& pl : sorted) {
    ProfilePlaylistCard c;
    c.id = pl.id;
    c.name = pl.name;
    c.trackCount = static_cast<long long>(pl.tracks.size());
    for (const auto& t : pl.tracks) {
      // A card takes the first four artworks it finds; tracks without one are passed over and do
      // not use up a place.
      if (c.artworks.size() >= 4) break;
      if (t.artwork && !t.artwork->empty()) c.artworks.push_back(*t.artwork);
    }
    cards.push_back(std::move(c));
  }
  p.playlists = std::move(cards);
  p.friends = lists                         ? lists->friends
              : service && service->friends ? *service->friends
              : cached && cached->friends   ? *cached->friends
                                            : std::vector<UserSummary>{};
  p.comments = service && service->comments ? service->comments
               : cached && cached->comments ? cached->comments
                                            : std::vector<ProfileComment>{};
  p.commentsTotal = service && service->commentsTotal ? service->commentsTotal
                    : cached && cached->commentsTotal ? cached->commentsTotal
                                                      : 0;
  p.canComment = !handle.empty();
  if (auto created = session.createdAt()) {
    p.joinedAt =
        std::chrono::duration_cast<std::chrono::milliseconds>(created->time_since_epoch()).count();
  } else {
    p.joinedAt = service && service->joinedAt ? service->joinedAt
                 : cached                     ? cached->joinedAt
                                              : std::nullopt;
  }
  {
    std::vector<FollowedArtistRef> refs;
    // Artists followed in several sources are listed once, by trimmed and lowered name: "Echo" and
    // " Echo " are the same. The first entry wins and keeps its name as written; a blank name is
    // skipped.
    std::set<std::string> seen;
    for (const auto& a : followed.value_or(std::vector<core::FollowedArtist>{})) {
      std::string key = a.name;
      const auto b = key.find_first_not_of(" \t");
      key = b == std::string::npos
                ? ""
                : lowerHandle(key.substr(b, key.find_last_not_of(" \t") - b + 1));
      if (key.empty() || !seen.insert(key).second) continue;
      refs.push_back({a.source, a.name, a.avatar});
    }
    p.followedArtists = std::move(refs);
  }

  ProfilePageData d;
  d.profile = std::move(p);
  d.isOwn = true;
  d.privacy = privacy;
  d.showcaseTracks = showcaseTracks;
  TrackKeySet liked;
  // Has to read favs before the next line moves them into the page data.
  liked.assign(favs);
  d.favourites = std::move(favs);
  d.playlists = std::move(sorted);
  d.libraryTiles = tiles;
  if (lists) {
    d.incoming = lists->incoming;
    d.outgoing = lists->outgoing;
  }
  d.dayParts = dayParts;
  d.stale = stale;
  if (layoutSetting) d.statsLayout = Json::parse(*layoutSetting, nullptr, false);
  if (orderSetting) d.blockOrder = Json::parse(*orderSetting, nullptr, false);
  // Text that could not be parsed becomes a JSON null, the same as an unset layout or order, so
  // readers of the page data do not meet a discarded value.
  if (d.statsLayout.is_discarded()) d.statsLayout = nullptr;
  if (d.blockOrder.is_discarded()) d.blockOrder = nullptr;

  // The stored copy is written again only when it would read differently.
  if ((!stale || !cached) && env.settings && !(cached && *cached == d.profile)) {
    kit::spawn([](SettingsStore* s, std::string text) -> kit::Task<void> {
      try {
        co_await s->set("cached_own_profile_v1", std::move(text));
      } catch (...) {
      }
    }(env.settings, d.profile.toJson().dump()));
  }
  // An unreadable stored privacy is shown as the defaults but never published.
  if (!stale && !handle.empty() && signedIn && storedPrivacy)
    kit::spawn(ProfileService::publishOwnProfile(d.profile, *storedPrivacy));
  auto shared = std::make_shared<const ProfilePageData>(std::move(d));
  // Kept before the number is tested, so the finished page is there for the next opening even if
  // this load has been overtaken. The owner's id goes with it, for the check in restoreCached.
  ownProfilePageCache() = {shared, session.id()};
  if (!current(n)) co_return;
  watchProfile(shared->profile.id);
  data_ = std::move(shared);
  loading_ = false;
  error_.reset();
  likedKeys_ = std::move(liked);
  changed();
  // The stats are set on every path through the merge above, so they can be read here without a
  // test.
  resolveTopArtistAvatars(data_->profile.stats->topArtists);
}

}  // namespace zevo::ui
