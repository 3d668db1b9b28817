#pragma once
// The day statistics (hours of the last seven days, day-part shares) from
// the day buckets, and the week summary (this week against the one before,
// plays per day, top artist and tracks) from the listen log, falling back
// to the core's listening totals, the history and the favourites when the
// log holds no play this week. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class ListenStats;

struct DayStats {
  std::optional<std::array<double, 7>> hoursByDay;  // oldest first, today last
  std::optional<std::array<double, 4>> dayPartShares;
  bool operator==(const DayStats&) const = default;
};

struct WeekSummary {
  std::int64_t weekStart = 0;  // local midnight six days before today
  std::int64_t today = 0;      // local midnight of today
  double totalHours = 0;
  double previousWeekHours = 0;
  int plays = 0;
  std::array<double, 7> hoursByDay{};
  std::array<int, 7> playsByDay{};
  std::optional<std::pair<std::string, int>> topArtist;
  std::vector<std::pair<core::Track, int>> topTracks;
  bool fromLibrary = false;
  bool operator==(const WeekSummary&) const = default;
};

// What the summaries need beyond the store: the core's calls.
struct StatsSources {
  ListenStats* stats = nullptr;
  std::function<kit::Task<core::Track>(core::Track reference)> trackFromLink;
  std::function<kit::Task<core::ListenTotals>()> statsSummary;
  std::function<kit::Task<std::vector<core::ArtistCount>>(std::uint32_t limit)> topArtists;
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
};
// Over listenStats() and the native core.
const StatsSources& nativeStatsSources();

kit::Task<DayStats> loadDayStats(ListenStats& stats);
kit::Task<WeekSummary> computeWeekSummary(const StatsSources& sources);

// Starts `make` and gives its value, or none when starting or waiting fails.
template <class T, class F>
kit::Task<std::optional<T>> tryAwait(F make) {
  try {
    co_return co_await make();
  } catch (...) {
  }
  co_return std::nullopt;
}

}  // namespace zevo::ui
