#pragma once
// StatsTiles: one tile of a user's listening statistics for a profile's
// showcase: "listened" (hours and plays, with a vinyl), "top" (top
// artists), "dayparts" (time of day), "week" (hours per day) and any other
// id the library tile; each in the sizes s, w and l. The tile fills the box
// it is given and keeps no state. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

enum class TileSize { s, w, l };

// What a profile's statistics hold (the service's answer for the profile).
struct StatsTileData {
  double hours = 0;
  long long plays = 0;
  std::vector<std::pair<std::string, long long>> topArtists;  // rank order
  std::optional<long long> tracksInLibrary;
  std::optional<std::vector<double>> weekHours;  // seven when present
  std::optional<std::vector<double>> dayParts;   // night, morning, day, evening
  bool operator==(const StatsTileData&) const = default;
};

// The figure text of every tile: integers (and whole reals from 100 on)
// without decimals, other reals with one; thin spaces between thousands;
// "," as the decimal separator in Russian.
std::string formatStatNumber(double value, bool integer = false);
inline std::string formatStatNumber(long long value) {
  return formatStatNumber(double(value), true);
}
// The "listened" tile's hours: {"12", ",9 ч"} (the tenth truncated).
std::pair<std::string, std::string> listenedHoursParts(double hours);
// Day parts: the shares in percent (each rounded, halves up) and the first
// dominant part; -1 when the sum is not positive.
std::vector<int> dayPartPercents(const std::vector<double>& parts);
int dominantPart(const std::vector<double>& parts);
// Week bars: the first best day, none when the maximum is not above 0.
std::optional<int> bestWeekDay(const std::vector<double>& hours);
// The bar labels on the own profile: the weekday of today − 6 + j (the
// values end today); another user's values carry no date and keep the
// Monday-first labels.
std::vector<std::string> weekTileLabels(std::optional<std::int64_t> ownTodayMs);

// An artist's round picture: the process's avatar map's image for the name
// when it has one, else the name's first letter (upper case, "?" for no
// name) on a circle of `color`. Built while the map has no entry for the
// name, it asks the resolver for it once the build is over.
kit::ViewPtr statsArtistAvatar(const std::string& name, double diameter, kit::Color color);

struct StatsTileOptions {
  std::string tileId;
  TileSize size = TileSize::s;
  StatsTileData stats;
  std::optional<long long> playlistCount;
  std::optional<std::string> labelArtwork;
  const kit::ValueNotifier<bool>* spinning = nullptr;
  // Set on the user's own profile: the week's values end on this day.
  std::optional<std::int64_t> ownTodayMs;
  // The box the host gives the tile (its grid cell area or the sheet). Set,
  // the tile measures it and adapts (margins, figures scaled to fit, disc
  // and avatar sizes), except in a phone-sized window; unset, it uses the
  // fixed sizes.
  std::optional<kit::Size> box;
};
kit::ViewPtr statsTile(StatsTileOptions options);

// How a tile lays itself out in `box` in a window of `window` logical
// pixels at `textScale`.
struct StatsTileMetrics {
  bool measured = false;  // false: the fixed (phone) sizes
  double margin = 14;
  double width = 0, height = 0;  // the box
  double body = 0;               // width less both margins, at least 60
  bool compactHeader = false;
};
StatsTileMetrics statsTileMetrics(std::optional<kit::Size> box, kit::Size window, double textScale);
// The vinyl disc of the "listened" tile: its diameter and how far it
// reaches past the card's top (negative: below it) and right edges.
struct ListenedDisc {
  double diameter = 0;
  double top = 0, right = 0, bottom = 0;
  bool bottomAnchored = false;
  bool arm = false;
};
ListenedDisc listenedDisc(TileSize size, const StatsTileMetrics& m);

// StatsTiles: the tile view as the showcase grid builds it; the tile keeps
// no state and is rebuilt by its host.
class StatsTiles : public kit::StatelessView {
 public:
  StatsTiles(std::string tileId, TileSize size, StatsTileData stats,
             std::optional<long long> playlistCount = std::nullopt,
             std::optional<std::string> labelArtwork = std::nullopt,
             const kit::ValueNotifier<bool>* spinning = nullptr,
             std::optional<kit::Size> box = std::nullopt,
             std::optional<std::int64_t> ownTodayMs = std::nullopt);
  StatsTileOptions options;
  kit::ViewPtr build(kit::BuildContext& ctx) const override;
};

}  // namespace zevo::ui
