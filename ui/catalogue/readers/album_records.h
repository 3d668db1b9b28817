#pragma once
// The album records every album consumer shares: AlbumInfo (a found album
// with playable tracks) and CatalogAlbum / CatalogTrack (an album as an
// outside catalogue or the service lists it, before its tracks play), with
// their keys and the album cache's JSON form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/catalogue/readers/json_fields.h"
#include "ui/common/matching/track_identity.h"

namespace zevo::ui {

struct AlbumInfo {
  std::string id;
  std::string source;
  std::string title;
  std::string artist;
  std::optional<std::string> artwork;
  std::optional<int> year;
  std::string kind = "album";
  std::vector<Track> tracks;
  std::optional<int> index;
  bool operator==(const AlbumInfo&) const = default;
};

struct CatalogTrack {
  std::string title;
  std::string artist;
  std::optional<double> duration;
};

struct CatalogAlbum {
  std::string source;  // "itunes", "deezer" or "custom"
  std::string id;
  std::string title;
  std::string artist;
  std::optional<std::string> artwork;
  std::optional<int> year;
  std::string kind = "album";
  std::vector<CatalogTrack> tracks;
};

// "alb:source:id", else "alb:source:artistKey|titleKey", else
// "alb:" + identityKey(asked).
std::string albumInfoKey(const AlbumInfo& album, const Track& asked);
// The same rule on a stored entry's fields, else "alb:" + fallback.
std::string albumEntryKey(const Json& entry, const std::string& fallbackKey);

// The cache's JSON form of an album (with "stored_at") and of a track.
Json trackToJson(const Track& track);
Json albumToJson(const AlbumInfo& album, int64_t storedAtMs);

// "album", "ep" or "single" from a free kind text (default "album").
std::string normaliseKind(const Json* kind);
// A number above 0, or a text that parses to an integer above 0.
std::optional<int64_t> parsePositiveInt(const Json* value);

}  // namespace zevo::ui
