#pragma once
// An artist's releases as the service, Deezer and iTunes list them: the
// readers of their answers, the artist key they are matched by, the merge
// (one entry per title key, service custom albums first) and the order.
// Pure; an entry of an unexpected shape is skipped, never fatal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/catalogue/readers/album_records.h"

namespace zevo::ui {

struct ArtistAlbum {
  std::string key;
  std::string source;
  std::string id;
  std::string title;
  std::string artist;
  std::optional<std::string> artwork;
  std::optional<int> year;
  std::string kind = "album";
  bool custom = false;
  std::optional<Json> album;  // the service's full album map (service entries only)
};

inline constexpr size_t kMaxArtistAlbums = 32;

// Trimmed, lower case, "ё" as "е", only a–z, 0–9 and а–я kept.
std::string catalogueArtistKey(std::string_view name);

std::vector<ArtistAlbum> parseServiceAlbums(const Json& answer);
// The "/search?entity=album" answer: entries of the artist `name` only.
std::vector<ArtistAlbum> readItunesArtistAlbums(const Json& answer, std::string_view name);
struct DeezerArtist {
  int64_t id = 0;
  std::string name;
};
// The best artist of a "/search/artist" answer: same artist key, most fans.
std::optional<DeezerArtist> pickDeezerArtist(const Json& answer, std::string_view name);
std::vector<ArtistAlbum> readDeezerArtistAlbums(const Json& answer, std::string_view artistText);

// Appends the entries whose title key is new (empty keys skipped).
void mergeArtistAlbums(std::vector<ArtistAlbum>& into, std::vector<std::string>& seenKeys,
                       const std::vector<ArtistAlbum>& offered);
// Custom first, then albums, EPs, the rest; newer years first.
bool compareArtistAlbums(const ArtistAlbum& a, const ArtistAlbum& b);
// Service custom, other service, then Deezer entries merged; iTunes only
// when that gives nothing; sorted and cut to 32.
std::vector<ArtistAlbum> combineArtistAlbums(const std::vector<ArtistAlbum>& service,
                                             const std::vector<ArtistAlbum>& deezer,
                                             const std::vector<ArtistAlbum>* itunes);

}  // namespace zevo::ui
