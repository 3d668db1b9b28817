#pragma once
// The saved answers the catalogue program tests serve on one loopback
// server: SoundCloud (its site, track 1001 "Night Drive" with its audio,
// the artist "Neon Rider" with his tracks), iTunes (the artist's releases,
// the single's song search and lookup) and an empty Deezer.

#include <filesystem>
#include <string>

#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {

// False when the audio could not be made.
inline bool serveSavedCatalogue(zevo::test::TestServer& server, const std::filesystem::path& dir) {
  using zevo::test::fixture;
  using zevo::test::read_file;
  using zevo::test::Reply;
  if (!serveSavedSoundCloud(server, dir)) return false;
  const std::string base = server.base_url();
  server.route("GET", "/search/users",
               Reply::json(read_file(fixture("soundcloud/users_search.json"))));
  server.route("GET", "/users/501/toptracks",
               Reply::json(withBase(read_file(fixture("soundcloud/user_toptracks.json")), base)));
  server.route("GET", "/users/501/tracks",
               Reply::json(withBase(read_file(fixture("soundcloud/user_tracks.json")), base)));
  const std::string albums =
      withBase(read_file(fixture("catalogue_pages/itunes_artist_albums.json")), base);
  const std::string songs = read_file(fixture("catalogue/night_drive_itunes_search.json"));
  server.route("GET", "/itunes/search", [albums, songs](const zevo::test::RecordedRequest& r) {
    return Reply::json(r.query_param("entity") == "album" ? albums : songs);
  });
  server.route("GET", "/itunes/lookup",
               Reply::json(read_file(fixture("catalogue/night_drive_itunes_lookup.json"))));
  server.route_prefix("GET", "/deezer/", Reply::json(R"({"data":[]})"));
  return true;
}

}  // namespace zevo::ui::test
