#pragma once
// The year recap: everything the year in review shows, gathered from the
// year statistics, the listen log, the core's totals and top artists, the
// history, the favourites, the playlists and the followed artists, so that
// a user with little year data still gets a filled recap. A source that
// fails counts as empty. Also the review's date window. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/stats/week_summary.h"

namespace zevo::ui {

inline constexpr int kRecapYear = 2026;

struct Archetype {
  const char* id;
  const char* titleRu;
  const char* titleEn;
  const char* textRu;
  const char* textEn;
  const char* emoji;
  bool operator==(const Archetype& o) const { return std::string_view(id) == o.id; }
};
// The six, in the order chooseArchetype tests them.
const std::array<Archetype, 6>& archetypes();
const Archetype& archetypeById(std::string_view id);

struct YearRecap {
  int year = kRecapYear;
  std::string displayName = "Zevo Music";
  long long plays = 0;
  double hours = 0;
  std::vector<std::pair<std::string, long long>> yearTopArtists;  // at most 8
  std::vector<std::pair<core::Track, long long>> topTracks;       // at most 5
  std::optional<std::array<double, 4>> dayPartShares;
  long long favouritesCount = 0, playlistsCount = 0, followedArtistsCount = 0;
  long long activeDays = 0, longestStreak = 0;
  std::optional<int> topMonth;        // 1..12
  std::vector<std::string> artworks;  // at most 8
  Archetype archetype = archetypes()[5];
  int dominantDayPart = -1;

  // False only when nothing at all was heard or kept.
  bool hasData() const;
};

// -1 without four shares or when the largest is not above 0; the lowest
// index wins a tie.
int dominantDayPart(const std::optional<std::array<double, 4>>& shares);
const Archetype& chooseArchetype(const std::optional<std::array<double, 4>>& shares,
                                 long long favourites, long long playlists,
                                 const std::vector<std::pair<std::string, long long>>& topArtists,
                                 long long plays, double hours);
// The longest run of consecutive local dates among "YYYY-MM-DD" keys; keys
// that are not three numbers are ignored.
long long longestDayStreak(const std::set<std::string>& dayKeys);

// What the recap reads beyond the week's sources.
struct YearRecapSources {
  const StatsSources* base = nullptr;
  // The signed-in user's label; none when nobody is signed in.
  std::function<std::optional<std::string>()> displayName;
  std::function<kit::Task<std::size_t>()> playlistsCount;
  std::function<kit::Task<std::size_t>()> followedArtistsCount;
};
// Over the native core and the service client's signed-in user.
const YearRecapSources& nativeYearRecapSources();

kit::Task<YearRecap> computeYearRecap(const YearRecapSources& sources);

// The review is offered to everybody from 31 December 2026 00:00:00 to
// 15 January 2027 23:59:59 local time, both ends included.
bool isYearRecapOpen(std::int64_t nowMs);
bool isYearRecapOpen();

}  // namespace zevo::ui
