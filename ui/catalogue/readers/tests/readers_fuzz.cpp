// Every reader of outside catalogue answers over arbitrary bytes: parsed by
// the bounded reader as the clients do, then handed to each reader. None
// may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/json/bounded_json.h"
#include "ui/catalogue/readers/album_candidates.h"
#include "ui/catalogue/readers/artist_albums_readers.h"
#include "ui/catalogue/readers/catalog_album.h"
#include "ui/catalogue/readers/music_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zevo::ui;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = zevo::kit::parse_bounded_json(text, size_t(1) << 20, kMaxMusicJsonDepth);
  if (!parsed) return 0;
  const Json& j = *parsed;
  static const TrackIdentity identity = parseTrackIdentity("Nova Fields - Paper Moon", "Uploader");
  (void)parseItunesSongSearch(j, "US", identity, "Paper Moon", 213, false);
  (void)parseDeezerSongSearch(j, identity, "Paper Moon", 213, true);
  (void)parseItunesAlbumLookup(1, j);
  (void)parseDeezerAlbum(1, j);
  (void)parseServiceAlbums(j);
  (void)readItunesArtistAlbums(j, "Nova Fields");
  (void)pickDeezerArtist(j, "Nova Fields");
  (void)readDeezerArtistAlbums(j, "Nova Fields");
  (void)musicText(j);
  (void)bestThumbnailUrl(j);
  (void)headerArtist(j);
  (void)albumBrowseIdOf(j);
  std::vector<const Json*> rows;
  collectJsonKey(j, "musicResponsiveListItemRenderer", rows);
  for (const Json* r : rows) (void)albumBrowseIdOf(*r);
  // YouTube Music answers are read as written, through their own parse.
  if (auto ordered = parseMusicAnswer(text, size_t(1) << 20)) {
    (void)musicText(*ordered);
    (void)bestThumbnailUrl(*ordered);
    (void)headerArtist(*ordered);
    std::vector<const OrderedJson*> items;
    collectJsonKey(*ordered, "musicResponsiveListItemRenderer", items);
    for (const OrderedJson* r : items) (void)albumBrowseIdOf(*r);
  }
  return 0;
}
