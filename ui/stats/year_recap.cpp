/*
 * Merges several partly overlapping records of a user's listening into one YearRecap and decides
 * when the review is open. computeYearRecap awaits its sources one after the other, takes the
 * larger of two counts instead of their sum, and fills a short track list from the history and
 * then the favourites. The archetype is picked near the end, since it depends on the merged plays,
 * hours, artists and counts. A source that throws is treated as empty, so one failure does not
 * lose the rest.
 */
#include "ui/stats/year_recap.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "ui/base/native/core_api.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/stats_json.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui {
using Json = nlohmann::json;

// The order is a contract: chooseArchetype returns entries by index, and entry 5 is the fallback
// both of archetypeById and of a fresh YearRecap. The array is built on the first call and lives
// until the program ends, so references into it stay valid.
const std::array<Archetype, 6>& archetypes() {
  static const std::array<Archetype, 6> all{{
      {"night_owl", "Ночной алхимик", "Midnight Alchemist",
       "Твои главные треки звучали, когда город уже спал",
       "Your favorite tracks came alive after midnight", "\U0001F319"},
      {"loyalist", "Хранитель репита", "Repeat Loyalist",
       "Если трек зацепил — ты выжимаешь из него каждую эмоцию",
       "When a sound hits right, you play it on endless repeat", "\U0001F501"},
      {"curator", "Архитектор плейлистов", "Playlist Architect",
       "У тебя собрана коллекция на любое настроение и сезон",
       "You built a curated soundtrack for every mood and season", "\U0001F39B\uFE0F"},
      {"audiophile", "Сердце ритма", "Pulse of Rhythm",
       "Музыка была рядом почти каждый день этого года",
       "Music stayed by your side almost every single day this year", "\u26A1"},
      {"sunrise", "Утренний драйв", "Morning Spark",
       "Твой день начинается с правильного бита и свежего звука",
       "You start your mornings with fresh beats and energy", "\u2600\uFE0F"},
      {"explorer", "Музыкальный странник", "Sound Explorer",
       "Ты свободно смешиваешь жанры, артистов и неожиданные находки",
       "You roam freely across genres, artists, and hidden gems", "\u2728"},
  }};
  return all;
}

// The comparison is by text, not by pointer. An unknown or empty id gives the last archetype,
// "explorer".
const Archetype& archetypeById(std::string_view id) {
  for (const Archetype& a : archetypes())
    if (id == a.id) return a;
  return archetypes()[5];
}

// One play, any listening time, one artist or one favourite is enough. Playlists, followed artists
// and active days are not looked at, so a user with playlists alone gets the page's empty state.
bool YearRecap::hasData() const {
  return plays >= 1 || hours > 0 || !yearTopArtists.empty() || favouritesCount >= 1;
}

int dominantDayPart(const std::optional<std::array<double, 4>>& shares) {
  if (!shares) return -1;
  int best = 0;
  // The strict comparison keeps the earlier index on a tie: {0.3, 0.3, 0.2, 0.2} gives 0. Four
  // zeros leave best at 0, and the final check turns that into -1.
  for (int i = 1; i < 4; ++i)
    if ((*shares)[std::size_t(i)] > (*shares)[std::size_t(best)]) best = i;
  return (*shares)[std::size_t(best)] > 0 ? best : -1;
}

// The first rule that fits wins, so the order of the tests matters. With 200 plays, 60 of them by
// the top artist, the share is 0.30 and the answer is "loyalist" even for someone with ten
// playlists, unless the first day part already leads with at least 0.32.
const Archetype& chooseArchetype(const std::optional<std::array<double, 4>>& shares,
                                 long long favourites, long long playlists,
                                 const std::vector<std::pair<std::string, long long>>& topArtists,
                                 long long plays, double hours) {
  const auto& a = archetypes();
  const int d = dominantDayPart(shares);
  // The casts avoid integer division, which would turn 60 / 200 into 0. Without plays the share is
  // 0, so nothing is divided by zero.
  const double topShare =
      !topArtists.empty() && plays > 0 ? double(topArtists.front().second) / double(plays) : 0;
  // Reading shares without a check is fine here: dominantDayPart returns 0 only when the shares
  // exist.
  if (d == 0 && (*shares)[0] >= 0.32) return a[0];
  if (!topArtists.empty() && topShare >= 0.28) return a[1];
  if (playlists > 4 || favourites > 79) return a[2];
  if (hours >= 40 || plays > 599) return a[3];
  if (d == 1) return a[4];
  return a[5];
}

namespace {

// The whole text has to be a number: "07" gives 7, while "", "7a" and a value too large for int
// give none. A leading minus is accepted, so callers check the range themselves.
std::optional<int> wholeNumber(std::string_view s) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// A JSON number with an integer value above 0.
std::optional<long long> positiveCount(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // 3.0 passes and 2.5 does not. The upper bound lies below 2^53 (about 9.007e15), up to which a
  // double holds every whole number exactly, so the cast loses nothing.
  if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 9e15) return std::nullopt;
  return (long long)d;
}

}  // namespace

long long longestDayStreak(const std::set<std::string>& keys) {
  // Calendar day numbers, so that a daylight-saving day (23 or 25 hours)
  // still counts as one day after the other.
  std::vector<long long> days;
  // Splits at every dash, so "2026-01-05" gives three parts. A fourth part, or a leading dash that
  // makes an empty first part, drops the key.
  for (const std::string& k : keys) {
    std::vector<std::string_view> parts;
    std::string_view rest = k;
    for (;;) {
      const auto dash = rest.find('-');
      parts.push_back(rest.substr(0, dash));
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
    if (parts.size() != 3) continue;
    const auto y = wholeNumber(parts[0]), m = wholeNumber(parts[1]), d = wholeNumber(parts[2]);
    if (!y || !m || !d) continue;
    // Out-of-range months and days roll over as the local calendar would.
    const std::chrono::year_month_day ymd{std::chrono::year(*y) / std::chrono::month(1) /
                                          std::chrono::day(1)};
    const auto first = std::chrono::sys_days(ymd);
    const auto months =
        std::chrono::sys_days(std::chrono::year_month_day(first) + std::chrono::months(*m - 1));
    days.push_back((months + std::chrono::days(*d - 1)).time_since_epoch().count());
  }
  if (days.empty()) return 0;
  // The set orders its keys as text, and differently written keys such as "2026-1-5" and
  // "2026-01-05" give the same day. Hence the sort by day number and the skipped gap of 0: days
  // 10, 11, 11, 12, 15 make a run of 3.
  std::sort(days.begin(), days.end());
  long long run = 1, best = 1;
  for (std::size_t i = 1; i < days.size(); ++i) {
    const long long gap = days[i] - days[i - 1];
    if (gap == 0) continue;
    if (gap == 1) {
      best = std::max(best, ++run);
    } else {
      run = 1;
    }
  }
  return best;
}

// Built once and shared. The functions ask the client and the core each time they are called, so a
// later sign-in is seen by the next recap.
const YearRecapSources& nativeYearRecapSources() {
  static const YearRecapSources sources = [] {
    YearRecapSources s;
    s.base = &nativeStatsSources();
    s.displayName = []() -> std::optional<std::string> {
      const auto& user = apiClient().currentUser().value();
      if (!user) return std::nullopt;
      return user->label();
    };
    s.playlistsCount = []() -> kit::Task<std::size_t> {
      co_return (co_await native::myPlaylists()).size();
    };
    s.followedArtistsCount = []() -> kit::Task<std::size_t> {
      co_return (co_await native::followedArtists()).size();
    };
    return s;
  }();
  return sources;
}

// The coroutine keeps a reference to src across its awaits, so the sources, and base within them,
// must outlive the task. base must not be null.
kit::Task<YearRecap> computeYearRecap(const YearRecapSources& src) {
  const StatsSources& base = *src.base;
  YearRecap r;
  std::optional<std::string> label;
  // A missing function, an exception or a signed-out user all leave the default display name in
  // place.
  try {
    if (src.displayName) label = src.displayName();
  } catch (...) {
  }
  if (label) r.displayName = *label;
  auto readTotals = [&] { return base.statsSummary(); };
  const std::optional<core::ListenTotals> totals =
      co_await tryAwait<core::ListenTotals>(std::move(readTotals));
  // Asks for 12 although 8 are kept, which leaves spares for names that are dropped as pseudo
  // artists or that merge after trimming.
  auto readTopArtists = [&] { return base.topArtists(12); };
  std::vector<core::ArtistCount> nativeTop =
      (co_await tryAwait<std::vector<core::ArtistCount>>(std::move(readTopArtists)))
          .value_or(std::vector<core::ArtistCount>());
  auto readFavourites = [&] { return base.favoriteTracks(); };
  const std::vector<core::Track> favourites =
      (co_await tryAwait<std::vector<core::Track>>(std::move(readFavourites)))
          .value_or(std::vector<core::Track>());
  auto countPlaylists = [&] { return src.playlistsCount(); };
  r.playlistsCount =
      (long long)(co_await tryAwait<std::size_t>(std::move(countPlaylists))).value_or(0);
  auto countFollowedArtists = [&] { return src.followedArtistsCount(); };
  r.followedArtistsCount =
      (long long)(co_await tryAwait<std::size_t>(std::move(countFollowedArtists))).value_or(0);
  auto readDays = [&] { return loadDayStats(*base.stats); };
  const std::optional<DayStats> day = co_await tryAwait<DayStats>(std::move(readDays));
  if (day) r.dayPartShares = day->dayPartShares;
  auto readYear = [&] { return base.stats->readYearStats(); };
  const Json all = (co_await tryAwait<Json>(std::move(readYear))).value_or(Json());
  Json year = jsonMember(all, std::to_string(kRecapYear).c_str());
  // Anything but an object counts as a year without data, so the lookups below find nothing and
  // the other sources carry the recap.
  if (!year.is_object()) year = Json::object();

  // Artists: the larger of the core's and the year's count per trimmed name.
  std::map<std::string, long long> artistTable;
  // The maximum and not the sum, because a play recorded in both sources would count twice: 40
  // from the core and 55 from the year give 55.
  auto raise = [&](const std::string& name, long long n) {
    long long& v = artistTable[name];
    v = std::max(v, n);
  };
  for (const auto& a : nativeTop) {
    const std::string name = trimmedStatsText(a.name);
    if (!isPseudoArtist(name) && a.count > 0) raise(name, a.count);
  }
  if (const Json& artists = jsonMember(year, "artists"); artists.is_object()) {
    for (const auto& [key, v] : artists.items()) {
      if (isPseudoArtist(key)) continue;
      if (const auto n = positiveCount(v)) raise(trimmedStatsText(key), *n);
    }
  }
  r.yearTopArtists.assign(artistTable.begin(), artistTable.end());
  // The table comes out of the map in name order and the sort is stable, so artists with equal
  // counts stay in name order and the result does not change from run to run.
  std::stable_sort(r.yearTopArtists.begin(), r.yearTopArtists.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (r.yearTopArtists.size() > 8) r.yearTopArtists.resize(8);

  r.plays = std::max<long long>(totals ? totals->listens : 0, jsonInt(jsonMember(year, "plays")));
  // The year stores seconds: 90000 of them are 25 hours, which wins over a core total of 20.
  r.hours = std::max(totals ? totals->hours : 0.0, jsonReal(jsonMember(year, "sec")) / 3600.0);
  if (!std::isfinite(r.hours)) r.hours = 0;

  // Tracks: the year's counts, replaced by the log's where it counts more.
  struct Row {
    Json entry;
    long long count = 0;
  };
  std::map<std::string, Row> tracks;
  if (const Json& stored = jsonMember(year, "tracks"); stored.is_object()) {
    for (const auto& [key, v] : stored.items()) {
      if (!v.is_object() || isPlaceholderTrackInfo(jsonText(v, "t"), jsonText(v, "a"))) continue;
      const Json& n = jsonMember(v, "n");
      // A stored track without a count was still heard, so it counts once.
      tracks[key] = Row{v, n.is_null() ? 1 : jsonInt(n)};
    }
  }
  // The log is counted in full before it touches the stored tracks, so a failed read leaves them
  // as they were. A stored 3 is replaced by a logged 5, entry included, but stays against a logged
  // 3 or 2.
  try {
    std::map<std::string, Row> logged;
    for (const Json& e : co_await base.stats->readListenLog()) {
      if (isPlaceholderTrackInfo(jsonText(e, "t"), jsonText(e, "a"))) continue;
      const std::string key = entryKey(e);
      if (key == ":") continue;
      Row& row = logged[key];
      row.count += 1;
      row.entry = e;  // the log is oldest first: the last one is the newest
    }
    for (auto& [key, row] : logged) {
      auto it = tracks.find(key);
      if (it == tracks.end() || row.count > it->second.count) tracks[key] = std::move(row);
    }
  } catch (...) {
  }
  // These pointers lead into the map's rows, so `tracks` must not lose or replace an entry from
  // here until the loop below has ended.
  std::vector<const Row*> rows;
  for (const auto& [k, row] : tracks) rows.push_back(&row);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row* a, const Row* b) { return a->count > b->count; });
  std::vector<std::pair<core::Track, long long>> listed;
  std::set<std::string> keys;
  // Tries 8 candidates for a list of 5, since some may fail to become a track or come back without
  // a title.
  for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
    const Json& e = rows[i]->entry;
    core::Track ref;
    const std::string source = jsonText(e, "s");
    ref.source = source.empty() ? "soundcloud" : source;
    ref.id = jsonText(e, "i");
    ref.title = jsonText(e, "t");
    ref.artist = jsonText(e, "a");
    if (const std::string w = jsonText(e, "w"); !w.empty()) ref.artwork = w;
    auto buildTrack = [&] { return base.trackFromLink(ref); };
    const std::optional<core::Track> built = co_await tryAwait<core::Track>(std::move(buildTrack));
    if (!built || built->title.empty()) continue;
    keys.insert(built->key());
    listed.emplace_back(*built, rows[i]->count);
  }
  // The first fallback: recent history tops the list up to 6. The key set skips tracks that are
  // already listed, and each addition gets a nominal count of 1, as its real count is not known
  // here.
  if (listed.size() < 5) {
    auto readHistory = [&] { return base.stats->loadListenHistory(); };
    const std::vector<ListenedTrack> history =
        (co_await tryAwait<std::vector<ListenedTrack>>(std::move(readHistory)))
            .value_or(std::vector<ListenedTrack>());
    for (const ListenedTrack& h : history) {
      if (listed.size() >= 6) break;
      if (keys.insert(h.track.key()).second) listed.emplace_back(h.track, 1);
    }
  }
  if (listed.size() < 5 && !favourites.empty()) {
    std::set<std::string> topNames;
    for (std::size_t i = 0; i < r.yearTopArtists.size() && i < 5; ++i)
      topNames.insert(loweredStatsText(r.yearTopArtists[i].first));
    auto byTop = [&](const core::Track& t) {
      return topNames.contains(loweredStatsText(trimmedStatsText(t.artist)));
    };
    // Two passes over the favourites: first those by one of the five top artists, then the others,
    // until 6 are listed. Names are compared in lower case and trimmed, so " Artist" matches
    // "artist".
    for (bool first : {true, false}) {
      for (const core::Track& t : favourites) {
        if (listed.size() >= 6) break;
        if (byTop(t) == first && keys.insert(t.key()).second) listed.emplace_back(t, 1);
      }
    }
  }

  std::set<std::string> days;
  if (const Json& d = jsonMember(year, "days"); d.is_array() || d.is_object()) {
    for (const auto& v : d)
      if (v.is_string() && !v.get<std::string>().empty()) days.insert(v.get<std::string>());
  }
  // Every distinct non-empty text counts as an active day, while the streak uses just the keys
  // that read as dates.
  r.activeDays = (long long)days.size();
  r.longestStreak = longestDayStreak(days);

  // The stored object keeps its keys in order; the first of equal counts wins.
  long long bestMonth = 0;
  if (const Json& months = jsonMember(year, "months"); months.is_object()) {
    for (const auto& [key, v] : months.items()) {
      const auto m = wholeNumber(key);
      const auto n = positiveCount(v);
      if (!m || *m < 1 || *m > 12 || !n) continue;
      if (*n > bestMonth) {
        bestMonth = *n;
        r.topMonth = *m;
      }
    }
  }

  auto addArtwork = [&](const std::optional<std::string>& w) {
    if (r.artworks.size() < 8 && w && !w->empty() &&
        std::find(r.artworks.begin(), r.artworks.end(), *w) == r.artworks.end())
      r.artworks.push_back(*w);
  };
  // Covers come from the listed tracks first and then from the favourites, without repeats, until
  // there are 8. This runs before the list is cut to 5, so a sixth or later track can still lend
  // its cover.
  for (const auto& [t, n] : listed) addArtwork(t.artwork);
  for (const core::Track& t : favourites) addArtwork(t.artwork);

  r.favouritesCount = (long long)favourites.size();
  // Has to follow everything above that fills its arguments; run earlier, it would judge by zeros
  // and empty lists.
  r.archetype = chooseArchetype(r.dayPartShares, r.favouritesCount, r.playlistsCount,
                                r.yearTopArtists, r.plays, r.hours);
  if (listed.size() > 5) listed.resize(5);
  r.topTracks = std::move(listed);
  r.dominantDayPart = dominantDayPart(r.dayPartShares);
  co_return r;
}

// The end is exclusive, at the start of 16 January, so the milliseconds after 23:59:59 on the 15th
// are still inside. Both limits are local dates, so the window opens at each user's own midnight.
bool isYearRecapOpen(std::int64_t nowMs) {
  // The last second, 15 January 23:59:59, belongs to the window whole.
  return nowMs >= localDateMs(kRecapYear, 12, 31) && nowMs < localDateMs(kRecapYear + 1, 1, 16);
}

bool isYearRecapOpen() {
  return isYearRecapOpen(statsNowMs());
}

}  // namespace zevo::ui
