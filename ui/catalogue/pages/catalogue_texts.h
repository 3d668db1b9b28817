#pragma once
// The catalogue pages' pure rules: texts (follower counts, release kinds,
// album meta), what a search submission starts, the recent and friends
// lists, artist lookups and matches, the saved copy of an album and the
// album sheet's artist. No state, no failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/catalogue/readers/album_records.h"
#include "ui/catalogue/readers/artist_albums_readers.h"

namespace zevo::ui {

// 950 → "950", 1234 → "1,2 тыс.", 2500000 → "2,5 млн" (the unit
// translated); a text that is no integer comes back unchanged.
std::string formatFollowerCount(std::string_view text);
// "EP", "Сингл" or "Альбом" (translated) for a kind in any case.
std::string albumKindLabel(std::string_view kind);
// The kind label and " · " and a year of at least 1, upper case.
std::string albumEyebrow(std::string_view kind, std::optional<int> year);
// The year above 0 and the kind label, joined by " · ".
std::string albumCardSubtitle(const ArtistAlbum& album);

// The number of non-empty pieces between runs of white space.
int searchWordCount(std::string_view query);
// The providers an artist lookup asks for a source filter, in order.
std::vector<std::string> artistLookupSources(std::string_view filter);
// The first source's artist with tracks; none when no source has one.
// Failures move on to the next source.
struct ArtistMatch {
  core::ArtistInfo info;
  std::string provider;
};
kit::Task<std::optional<ArtistMatch>> findArtistForQuery(const PageSources& sources,
                                                         std::string query, std::string filter);
// The first result's artist when it equals the query (trimmed, lower
// case), with that track's source.
std::optional<std::pair<std::string, std::string>> exactArtistOf(
    const std::vector<core::Track>& results, std::string_view query);
// "Исполнитель · YouTube Music · 1,2 тыс. подписчиков" (translated).
std::string artistCardSubtitle(std::string_view provider,
                               const std::optional<std::string>& followers);

// Up to 8 tracks of a history, newest first, each identity key once.
std::vector<core::Track> distinctRecentTracks(const std::vector<core::Track>& history,
                                              std::size_t limit = 8);

// The friends strip of a friends answer: active friends (listening first,
// in answer order otherwise), at most 12.
bool isFriendListening(const Json& friendMap);
bool isFriendActive(const Json& friendMap);
std::vector<Json> filterFriends(const Json& answer, std::size_t limit = 12);

// "youtube" for the source "youtube", else "soundcloud".
std::string artistPageProvider(std::string_view source);
// Whether a followed artist's name matches one of `names` (trimmed, lower
// case).
bool followedAmong(const std::vector<core::FollowedArtist>& followed,
                   const std::vector<std::string>& names);
// A track's artist equals the shown name (trimmed, lower case): no link.
bool sameArtistName(std::string_view a, std::string_view b);

// The album page's meta line: the track count and, when not empty, the
// total duration, joined by " · ".
std::string albumTrackCountText(std::size_t count);
std::string albumDurationText(const std::vector<core::Track>& tracks);
std::string albumMetaText(const std::vector<core::Track>& tracks);
// The album's cover address: its artwork when it has one, else its first
// track's, else the page track's.
std::optional<std::string> albumCoverAddress(const AlbumInfo& album, const core::Track& pageTrack);
// The id of the first playlist whose trimmed name is the album's trimmed
// title and whose tracks are the album's, in order; none otherwise.
std::optional<std::string> savedCopyOf(const AlbumInfo& album,
                                       const std::vector<core::Playlist>& playlists);
// The track the album sheet's artist row opens.
core::Track albumArtistTarget(const AlbumInfo& album, const core::Track& pageTrack);
// The page track's artist and title, trimmed, the empty ones left out.
std::string albumSearchText(const core::Track& pageTrack);

// Rows 0..11 enter staggered at index + 2; later rows have no entrance.
inline constexpr int kEnteringRows = 12;
std::optional<int> rowEntranceIndex(int row);
// The album carousel's target offset: current + delta within 0..max.
double carouselTarget(double current, double delta, double maxExtent);

}  // namespace zevo::ui
