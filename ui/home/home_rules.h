#pragma once
// The home page's rules that need no view: the greeting, the artist picks,
// the quick tiles, the playlists offered, the cache age test, the scroll
// thresholds, the carousel steps and the hero band's published rectangle.
// Pure; texts are untranslated unless a translate function is given.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/clock.h"
#include "ui/common/helpers/header_scroll_state.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {

using Translate = std::function<std::string(const std::string&)>;

// "Доброй ночи" before 5, "Доброе утро" before 12, "Добрый вечер" from 18,
// else "Добрый день".
std::string timeOfDayGreeting(int localHour);
// The user's display name trimmed, else the username trimmed, else none.
std::optional<std::string> greetingName(const nlohmann::json& user);
// The greeting with ", name" when there is a name.
std::string greetingLine(const std::string& greeting, const std::optional<std::string>& name);

// A stamp is recent when it is at most 90 s old; a stamp ahead of `now` is
// not (the monotonic clock never runs back, so it is stale data).
inline constexpr kit::Duration kHomeCacheAge = std::chrono::seconds(90);
bool isRecent(std::optional<kit::Duration> stamp, kit::Duration now);

struct ArtistPick {
  std::string name, reason;
  std::optional<std::string> source, avatarUrl;
  bool operator==(const ArtistPick&) const = default;
};
// The artist text up to the first ",", "&", "feat." or "ft." (any case),
// trimmed.
std::string leadArtist(const std::string& artist);
// At most 14 picks: the most played artists, the hub's top and (every
// second place from the third) similar artists, the followed artists, and
// the tracks' lead artists while fewer than 4 picks exist.
std::vector<ArtistPick> buildArtistPicks(const std::vector<Track>& tracks,
                                         const std::optional<WaveHub>& hub,
                                         const std::vector<core::FollowedArtist>& followed,
                                         const std::vector<core::ArtistCount>& top,
                                         const Translate& translate);

// The local playlists with at least 2 tracks, the first 3.
std::vector<core::Playlist> homePlaylists(const std::vector<core::Playlist>& all);
// Whether homePlaylists would take every one of `all`, in its order.
bool homePlaylistsTakeAll(const std::vector<core::Playlist>& all);

// Image addresses the cards load: non-empty and http(s), file or "/avatars/".
bool isLoadableImageUrl(const std::optional<std::string>& url);

// One quick tile: favourites, a mix of `mixes` or a playlist of `playlists`.
struct QuickTile {
  enum class Kind { favourites, mix, playlist } kind;
  std::size_t index = 0;  // into mixes or playlists
  bool operator==(const QuickTile&) const = default;
};
// Whether the grid shows at all (favourites, playlists or an on-repeat mix
// with tracks). `playlists` are all the local ones: the grid offers those
// homePlaylists would, by their index in `playlists`, so the tiles point
// into the one list the other views share instead of a copy of three.
bool quickGridShown(bool hasFavourites, const std::vector<Mix>& mixes,
                    const std::vector<core::Playlist>& playlists);
std::vector<QuickTile> quickTiles(bool hasFavourites, const std::vector<Mix>& mixes,
                                  const std::vector<core::Playlist>& playlists, int limit);
// A playlist tile's picture: its custom cover (an image address already)
// when loadable, else its first track's artwork when loadable, else none.
std::optional<std::string> playlistTileImage(const core::Playlist& p,
                                             const std::optional<std::string>& customCover);

// Scroll tracking of the page list.
inline constexpr double kHeroInViewBelow = 220, kScrollOffsetQuiet = 100;
bool heroInViewAt(double offset);
// The offset to store, none when both it and the stored one exceed 100.
std::optional<double> scrollOffsetToStore(double stored, double offset);

// Carousel rules.
inline constexpr double kCarouselStep = 360;
double carouselTextScale(double platformScale);
double carouselHeight(double rowHeight, double textScale);
struct CarouselEdges {
  bool back = false, forward = false;
  bool operator==(const CarouselEdges&) const = default;
};
CarouselEdges carouselEdges(double offset, double maxExtent);
double carouselStepTarget(std::optional<double> pending, double offset, double step,
                          double maxExtent);

// The hero band: opacity over the first 90 px of scrolling, and the
// rectangle it publishes (22 px wider on each side, inside the area).
double heroBandOpacity(double offset, bool inView);
HeaderRect heroBandRect(double x, double y, double width, double height, double areaWidth,
                        double opacity, bool full);

// A failure as the user reads it: nothing found, no connection, or a
// generic retry text.
std::string describeLookupError(std::exception_ptr failure);

}  // namespace zevo::ui
