/*
 * Turns stored listening data into the figures the statistics views show. loadDayStats reads
 * ready-made day buckets, while computeWeekSummary makes one pass over the listen log, sorting
 * entries into this week and the one before, then ranks tracks and artists. If this week has no
 * play, libraryFallback fills the same structure from broader sources and marks it with
 * fromLibrary. The core's calls come in through StatsSources, so the computation isn't tied to the
 * native functions.
 */
#include "ui/stats/week_summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ui/base/native/core_api.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/stats_json.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui {
using Json = nlohmann::json;

const StatsSources& nativeStatsSources() {
  static const StatsSources sources = [] {
    StatsSources s;
    s.stats = &listenStats();
    // The track is taken by value, so the coroutine's frame owns it for as long as the call is
    // awaited.
    s.trackFromLink = [](core::Track r) -> kit::Task<core::Track> {
      co_return co_await native::trackFromLink(r.source, r.id, r.title, r.artist, r.artwork);
    };
    s.statsSummary = []() -> kit::Task<core::ListenTotals> {
      co_return co_await native::statsSummary();
    };
    s.topArtists = [](std::uint32_t limit) -> kit::Task<std::vector<core::ArtistCount>> {
      co_return co_await native::topArtists(limit);
    };
    s.favoriteTracks = []() -> kit::Task<std::vector<core::Track>> {
      co_return co_await native::favoriteTracks();
    };
    return s;
  }();
  return sources;
}

kit::Task<DayStats> loadDayStats(ListenStats& stats) {
  const Json buckets = co_await stats.readListenBuckets();
  const Json& days = jsonMember(buckets, "days");
  DayStats out;
  // Days that are not an object count as none.
  if (!days.is_object() || days.empty()) co_return out;
  const std::int64_t now = statsNowMs();
  std::array<double, 7> hours{};
  // Counts down from six days ago, so slot 0 is the oldest and slot 6 is today. The buckets hold
  // seconds: 5400 becomes 1.5 hours.
  for (int n = 6; n >= 0; --n) {
    const std::string key = dayKey(now - n * kDayMs);
    hours[std::size_t(6 - n)] = jsonReal(jsonMember(days, key.c_str())) / 3600.0;
  }
  out.hoursByDay = hours;
  const Json& parts = jsonMember(buckets, "parts");
  // Unusable parts leave the shares unset but keep the hours stored above. Parts 10, 20, 30 and 40
  // become 0.1 to 0.4; a zero sum is left out, as it would divide by zero.
  if (parts.is_array() && parts.size() == 4) {
    std::array<double, 4> p{};
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) sum += p[i] = jsonReal(parts[i]);
    if (sum > 0) {
      for (double& v : p) v /= sum;
      out.dayPartShares = p;
    }
  }
  co_return out;
}

namespace {

// Gives none when the core has counted neither listens nor hours. Failures are not caught here but
// in computeWeekSummary, which then returns its empty summary.
kit::Task<std::optional<WeekSummary>> libraryFallback(const StatsSources& src, WeekSummary base) {
  const core::ListenTotals totals = co_await src.statsSummary();
  if (!(totals.listens > 0 || totals.hours > 0)) co_return std::nullopt;
  std::vector<core::ArtistCount> top = co_await src.topArtists(8);
  std::vector<core::ArtistCount> artists;
  for (auto& a : top)
    if (!isPseudoArtist(a.name)) artists.push_back(std::move(a));
  const DayStats days = co_await loadDayStats(*src.stats);
  WeekSummary s = base;
  s.hoursByDay = days.hoursByDay.value_or(std::array<double, 7>{});
  s.playsByDay = {};
  s.totalHours = totals.hours;
  // The total now comes from the core and not from a week of the log, so the previous week's hours
  // would be no match for it; zero leaves out the comparison.
  s.previousWeekHours = 0;
  s.plays = totals.listens;
  s.topTracks.clear();
  const std::vector<ListenedTrack> history = co_await src.stats->loadListenHistory();
  if (!history.empty()) {
    // The 1 stored with these tracks is a filler, not a number of plays.
    for (std::size_t i = 0; i < history.size() && i < 6; ++i)
      s.topTracks.emplace_back(history[i].track, 1);
  } else {
    const std::vector<core::Track> favourites = co_await src.favoriteTracks();
    std::set<std::string> top;
    // Names are trimmed and lowered on both sides of the comparison, so "ABBA " and "abba" match.
    for (std::size_t i = 0; i < artists.size() && i < 3; ++i)
      top.insert(loweredStatsText(trimmedStatsText(artists[i].name)));
    // Two passes put favourites by the top three artists before the rest, and each group keeps the
    // order of the favourites. The first six of the joined list are used.
    std::vector<core::Track> candidates;
    for (const auto& t : favourites)
      if (top.contains(loweredStatsText(trimmedStatsText(t.artist)))) candidates.push_back(t);
    for (const auto& t : favourites)
      if (!top.contains(loweredStatsText(trimmedStatsText(t.artist)))) candidates.push_back(t);
    for (std::size_t i = 0; i < candidates.size() && i < 6; ++i)
      s.topTracks.emplace_back(candidates[i], 1);
  }
  s.topArtist.reset();
  if (!artists.empty()) s.topArtist = std::make_pair(artists[0].name, int(artists[0].count));
  s.fromLibrary = true;
  co_return s;
}

}  // namespace

kit::Task<WeekSummary> computeWeekSummary(const StatsSources& src) {
  const std::int64_t now = statsNowMs();
  WeekSummary s;
  s.today = localMidnight(now);
  s.weekStart = localMidnight(now - 6 * kDayMs);
  // If today is day 20, this week begins on day 14 and the previous one on day 7, so each spans
  // seven calendar days.
  const std::int64_t previousStart = localMidnight(now - 13 * kDayMs);
  std::map<std::string, int> artistCounts;
  struct TrackRow {
    Json entry;
    int count = 0;
    std::size_t first = 0;
  };
  std::map<std::string, TrackRow> tracks;
  const std::vector<Json> log = co_await src.stats->readListenLog();
  bool dropped = false;
  std::size_t order = 0;
  for (const Json& e : log) {
    // Tested before the time, so a placeholder of any age is left out of the figures and leads to
    // the pruning below.
    if (isPlaceholderTrackInfo(jsonText(e, "t"), jsonText(e, "a"))) {
      dropped = true;
      continue;
    }
    const std::int64_t at = entryAt(e);  // a time that is not a number counts as 0
    const double hours = jsonReal(jsonMember(e, "d")) / 3600.0;
    if (at < previousStart) continue;
    if (at < s.weekStart) {
      s.previousWeekHours += hours;
      continue;
    }
    // The clamp puts an entry stamped later than today into today's slot instead of past the end
    // of the arrays.
    const int day = std::clamp(calendarDaysBetween(s.weekStart, at), 0, 6);
    s.hoursByDay[std::size_t(day)] += hours;
    s.playsByDay[std::size_t(day)] += 1;
    s.plays += 1;
    // A pseudo-artist is kept out of the artist ranking only; its play still counts for the day,
    // the total and the track.
    if (const std::string artist = trimmedStatsText(jsonText(e, "a")); !isPseudoArtist(artist))
      artistCounts[artist] += 1;
    TrackRow& row = tracks[entryKey(e)];
    // `first` keeps the place of the track's first play in the log, while `entry` is overwritten
    // each time, so the details come from the last one.
    if (row.count == 0) row.first = order++;
    row.count += 1;
    row.entry = e;
  }
  if (dropped) {
    std::function<bool(const Json&)> placeholder = [](const Json& e) {
      return isPlaceholderTrackInfo(jsonText(e, "t"), jsonText(e, "a"));
    };
    co_await src.stats->pruneLog(std::move(placeholder));
  }
  if (s.plays >= 1) {
    std::vector<const TrackRow*> rows;
    for (const auto& [k, r] : tracks) rows.push_back(&r);
    // Equal counts are settled by which track came first in the log. The map's own order, by key,
    // therefore doesn't show.
    std::stable_sort(rows.begin(), rows.end(), [](const TrackRow* a, const TrackRow* b) {
      return a->count != b->count ? a->count > b->count : a->first < b->first;
    });
    // The limit applies to ranked rows, not to results: a row that is skipped or fails is not
    // replaced by the thirteenth.
    for (std::size_t i = 0; i < rows.size() && i < 12; ++i) {
      const Json& e = rows[i]->entry;
      const Json &si = jsonMember(e, "s"), &ii = jsonMember(e, "i"), &ti = jsonMember(e, "t"),
                 &ai = jsonMember(e, "a"), &wi = jsonMember(e, "w");
      auto textOrNull = [](const Json& v) { return v.is_string() || v.is_null(); };
      if (!si.is_string() || !ii.is_string() || !textOrNull(ti) || !textOrNull(ai) ||
          !textOrNull(wi))
        continue;
      core::Track ref;
      ref.source = si.get<std::string>();
      ref.id = ii.get<std::string>();
      ref.title = ti.is_string() ? ti.get<std::string>() : "";
      ref.artist = ai.is_string() ? ai.get<std::string>() : "";
      if (wi.is_string()) ref.artwork = wi.get<std::string>();
      // A track that can't be built is dropped alone and the others keep their order and counts.
      try {
        core::Track built = co_await src.trackFromLink(ref);
        s.topTracks.emplace_back(std::move(built), rows[i]->count);
      } catch (...) {
      }
    }
    std::vector<std::pair<std::string, int>> artists(artistCounts.begin(), artistCounts.end());
    // The pairs come from the map sorted by name and the sort is stable, so of two artists with
    // equal counts the first by name wins.
    std::stable_sort(artists.begin(), artists.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!artists.empty()) s.topArtist = artists.front();
    s.totalHours = 0;
    for (double h : s.hoursByDay) s.totalHours += h;
    co_return s;
  }
  // Even when the fallback gives nothing or throws, the caller gets valid dates and the previous
  // week's hours with zero plays.
  WeekSummary empty;
  empty.today = s.today;
  empty.weekStart = s.weekStart;
  empty.previousWeekHours = s.previousWeekHours;
  try {
    if (auto fallback = co_await libraryFallback(src, empty); fallback) co_return *fallback;
  } catch (...) {
  }
  co_return empty;
}

}  // namespace zevo::ui
