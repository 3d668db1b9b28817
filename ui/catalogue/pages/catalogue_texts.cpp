/*
 * Turns catalogue data (tracks, albums, playlists, friends' JSON) into the short texts the pages
 * show and into the choices they make, such as which artist, cover or provider to use. The
 * functions keep no state between calls, and most wording passes through the translation layer.
 * Artist names are compared trimmed and lower-cased, so case and outer spaces do not matter. The
 * one asynchronous function asks the artist sources in turn and stops at the first answer with
 * tracks.
 */
#include "ui/catalogue/pages/catalogue_texts.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "ui/base/i18n/translate.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

std::string lowerTrim(std::string_view s) {
  return lowerText(trimText(s));
}

// n / unit to one decimal (nearest), ",0" dropped, the point as a comma.
std::string scaled(std::int64_t n, double unit) {
  // Rounding to whole tenths before the split lets a carry reach the whole part: 1999 / 1000
  // becomes 20 tenths and prints "2", while 12345 / 1000 becomes 123 tenths and prints "12,3".
  const double tenths = std::round(double(n) / unit * 10.0);
  const auto whole = std::int64_t(tenths) / 10;
  const auto frac = std::int64_t(tenths) % 10;
  if (frac == 0) return std::to_string(whole);
  return std::to_string(whole) + "," + std::to_string(frac);
}

// A non-object, a missing name and a JSON null all give nullptr, so callers need one check. The
// pointer leads into `map` and is good only while that value lives unchanged.
const Json* member(const Json& map, const char* name) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(name);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string textOr(const Json* v) {
  return v && v->is_string() ? v->get<std::string>() : "";
}

}  // namespace

// The whole text must parse as an integer. Anything else, such as "1.2M", a leading space or a
// number too large for 64 bits, comes back as it was. "1500" becomes "1,5" with the thousands
// word.
std::string formatFollowerCount(std::string_view text) {
  std::string_view digits = text;
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
    return std::string(text);
  if (n < 1000) return std::to_string(n);
  if (n >= 1'000'000) return scaled(n, 1e6) + " " + i18n::translate("млн");
  return scaled(n, 1e3) + " " + i18n::translate("тыс.");
}

std::string albumKindLabel(std::string_view kind) {
  const std::string k = lowerText(kind);
  if (k == "ep") return i18n::translate("EP");
  if (k == "single") return i18n::translate("Сингл");
  return i18n::translate("Альбом");
}

std::string albumEyebrow(std::string_view kind, std::optional<int> year) {
  std::string s = albumKindLabel(kind);
  if (year && *year >= 1) s += " · " + std::to_string(*year);
  // GLib allocates the upper-cased text, so it is copied into `out` before g_free. Unlike a
  // bytewise toupper, it also handles Cyrillic labels.
  gchar* up = g_utf8_strup(s.c_str(), -1);
  std::string out = up;
  g_free(up);
  return out;
}

std::string albumCardSubtitle(const ArtistAlbum& album) {
  std::string s;
  if (album.year && *album.year > 0) s = std::to_string(*album.year) + " · ";
  return s + albumKindLabel(album.kind);
}

int searchWordCount(std::string_view query) {
  int count = 0;
  bool inWord = false;
  for (const char* p = query.data(); p < query.data() + query.size();) {
    // Invalid or cut-off UTF-8 yields the two highest gunichar values. Such a byte counts as part
    // of a word and the loop moves on by one byte, so it neither stalls nor runs past the end. "
    // daft  punk " counts 2.
    const gunichar c = g_utf8_get_char_validated(p, gssize(query.data() + query.size() - p));
    const bool space = c < gunichar(-2) && g_unichar_isspace(c);
    if (!space && !inWord) ++count;
    inWord = !space;
    const char* next = c < gunichar(-2) ? g_utf8_next_char(p) : p + 1;
    p = next;
  }
  return count;
}

// An unrecognised filter means both sources, YouTube first; "bandcamp" gives an empty list, so
// findArtistForQuery() asks nobody.
std::vector<std::string> artistLookupSources(std::string_view filter) {
  if (filter == "youtube") return {"youtube"};
  if (filter == "soundcloud") return {"soundcloud"};
  if (filter == "bandcamp") return {};
  return {"youtube", "soundcloud"};
}

// `query` and `filter` are taken by value because they must outlive the suspensions, and the
// lookup function is copied so that `sources` is not read after the first one. A source that
// throws and one that answers without tracks are treated alike: the next is tried.
kit::Task<std::optional<ArtistMatch>> findArtistForQuery(const PageSources& sources,
                                                         std::string query, std::string filter) {
  if (!sources.artistInfo) co_return std::nullopt;
  auto lookup = sources.artistInfo;
  for (const std::string& provider : artistLookupSources(filter)) {
    try {
      std::optional<std::string> noId;
      core::ArtistInfo info = co_await lookup(provider, query, noId);
      if (!info.tracks.empty()) co_return ArtistMatch{std::move(info), provider};
    } catch (...) {
      // the next source
    }
  }
  co_return std::nullopt;
}

// Only the first result is looked at. The name returned is trimmed but keeps its case: the query
// "daft punk" can return "Daft Punk".
std::optional<std::pair<std::string, std::string>> exactArtistOf(
    const std::vector<core::Track>& results, std::string_view query) {
  if (results.empty()) return std::nullopt;
  const std::string artist = trimText(results.front().artist);
  if (artist.empty() || lowerText(artist) != lowerTrim(query)) return std::nullopt;
  return std::make_pair(artist, results.front().source);
}

std::string artistCardSubtitle(std::string_view provider,
                               const std::optional<std::string>& followers) {
  std::string s = i18n::translate("Исполнитель") + " · " +
                  (provider == "youtube" ? "YouTube Music" : "SoundCloud");
  if (followers && !followers->empty())
    s += " · " + formatFollowerCount(*followers) + " " + i18n::translate("подписчиков");
  return s;
}

// The first occurrence of a key wins and the order stays: keys A, B, A, C with a limit of 3 give
// A, B, C. A limit of 0 gives nothing.
std::vector<core::Track> distinctRecentTracks(const std::vector<core::Track>& history,
                                              std::size_t limit) {
  std::vector<core::Track> out;
  std::set<std::string> seen;
  for (const core::Track& t : history) {
    if (out.size() >= limit) break;
    if (seen.insert(t.key()).second) out.push_back(t);
  }
  return out;
}

// Two shapes count as listening: an activity of kind "listening" with a track, or a non-null
// "current_track" whatever the activity says.
bool isFriendListening(const Json& f) {
  if (const Json* a = member(f, "activity"); a && a->is_object()) {
    if (textOr(member(*a, "kind")) == "listening" && member(*a, "track")) return true;
  }
  return member(f, "current_track") != nullptr;
}

bool isFriendActive(const Json& f) {
  if (isFriendListening(f)) return true;
  if (const Json* online = member(f, "online");
      online && online->is_boolean() && online->get<bool>())
    return true;
  const Json* a = member(f, "activity");
  return a && a->is_object() && textOr(member(*a, "kind")) == "online";
}

std::vector<Json> filterFriends(const Json& answer, std::size_t limit) {
  std::vector<Json> listening, others;
  const Json* list = member(answer, "friends");
  if (list && list->is_array()) {
    for (const Json& f : *list) {
      if (!f.is_object() || !isFriendActive(f)) continue;
      (isFriendListening(f) ? listening : others).push_back(f);
    }
  }
  // Listeners come first, each group in the answer's order, and the cut comes last so that it
  // drops the others before any listener. With a limit of 3, online A, listening B, online C,
  // listening D give B, D, A. The size check matters, as resize() on a shorter list would pad it
  // with nulls.
  listening.insert(listening.end(), others.begin(), others.end());
  if (listening.size() > limit) listening.resize(limit);
  return listening;
}

std::string artistPageProvider(std::string_view source) {
  return source == "youtube" ? "youtube" : "soundcloud";
}

bool followedAmong(const std::vector<core::FollowedArtist>& followed,
                   const std::vector<std::string>& names) {
  for (const core::FollowedArtist& f : followed) {
    const std::string key = lowerTrim(f.name);
    for (const std::string& n : names)
      if (key == lowerTrim(n)) return true;
  }
  return false;
}

bool sameArtistName(std::string_view a, std::string_view b) {
  return lowerTrim(a) == lowerTrim(b);
}

std::string albumTrackCountText(std::size_t count) {
  const auto n = std::int64_t(count);
  return std::to_string(n) + " " +
         std::string(i18n::plural(n, "трек", "трека", "треков", "track", "tracks"));
}

std::string albumDurationText(const std::vector<core::Track>& tracks) {
  double total = 0;
  for (const core::Track& t : tracks)
    if (std::isfinite(t.duration_sec) && t.duration_sec > 0) total += t.duration_sec;
  const double s = std::round(total);
  if (s < 1) return "";
  // Minutes are rounded before hours are split off, so 3570 s is 59.5, then 60 minutes, and shows
  // 1 h 0 min, never 60 min. A total of 20 s rounds to 0 and is lifted to 1 minute.
  auto m = std::int64_t(std::max(1.0, std::round(s / 60)));
  const std::int64_t h = m / 60;
  m %= 60;
  const bool ru = i18n::uiLanguage().value() == "ru";
  if (h < 1) return fmt::format("{}{}", m, ru ? " мин" : " min");
  return fmt::format("{}{}{}{}", h, ru ? " ч " : " h ", m, ru ? " мин" : " min");
}

std::string albumMetaText(const std::vector<core::Track>& tracks) {
  std::string meta = albumTrackCountText(tracks.size());
  if (std::string d = albumDurationText(tracks); !d.empty()) meta += " · " + d;
  return meta;
}

std::optional<std::string> albumCoverAddress(const AlbumInfo& album, const core::Track& pageTrack) {
  if (album.artwork) return album.artwork;
  if (!album.tracks.empty() && album.tracks.front().artwork) return album.tracks.front().artwork;
  return pageTrack.artwork;
}

// A playlist is a copy when its trimmed name, case included, and its track keys in the same order
// equal the album's. An album without tracks is ruled out first, or an empty playlist of the same
// name would match.
std::optional<std::string> savedCopyOf(const AlbumInfo& album,
                                       const std::vector<core::Playlist>& playlists) {
  if (album.tracks.empty()) return std::nullopt;
  auto joined = [](const std::vector<core::Track>& tracks) {
    std::string k;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (i) k += '|';
      k += tracks[i].key();
    }
    return k;
  };
  const std::string title = trimText(album.title);
  const std::string key = joined(album.tracks);
  for (const core::Playlist& p : playlists) {
    if (trimText(p.name) == title && p.tracks.size() == album.tracks.size() &&
        joined(p.tracks) == key)
      return p.id;
  }
  return std::nullopt;
}

// When the artists differ, the result mixes two origins: id, title, duration and address come from
// the album's first track (or the page's track if there is none), while the artist is the album's.
core::Track albumArtistTarget(const AlbumInfo& album, const core::Track& pageTrack) {
  if (sameArtistName(album.artist, pageTrack.artist)) return pageTrack;
  const core::Track& base = album.tracks.empty() ? pageTrack : album.tracks.front();
  core::Track t;
  t.source = album.source.empty() ? base.source : album.source;
  t.id = base.id;
  t.title = base.title;
  t.duration_sec = base.duration_sec;
  t.url = base.url;
  t.artist = album.artist;
  t.artwork = album.artwork ? album.artwork : base.artwork;
  return t;
}

std::string albumSearchText(const core::Track& pageTrack) {
  std::string a = trimText(pageTrack.artist), t = trimText(pageTrack.title);
  if (a.empty()) return t;
  if (t.empty()) return a;
  return a + " " + t;
}

// Row 0 gets index 2, row 1 gets 3; rows outside the entering range get none.
std::optional<int> rowEntranceIndex(int row) {
  if (row < 0 || row >= kEnteringRows) return std::nullopt;
  return row + 2;
}

// Both bounds are made finite and non-negative first, since std::clamp needs its low bound not
// above the high one and would pass a NaN through. From 900, a step of 400 with an extent of 1000
// stops at 1000.
double carouselTarget(double current, double delta, double maxExtent) {
  if (!std::isfinite(current)) current = 0;
  if (!std::isfinite(maxExtent) || maxExtent < 0) maxExtent = 0;
  const double target = current + (std::isfinite(delta) ? delta : 0);
  return std::clamp(target, 0.0, maxExtent);
}

}  // namespace zevo::ui
