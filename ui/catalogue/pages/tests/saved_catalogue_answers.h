#pragma once
// The saved answers the catalogue program tests serve on the SoundCloud
// program bed's server, beside its SoundCloud answers (track 1001 "Night
// Drive" with its audio): the artist "Neon Rider" with his tracks, iTunes
// (the artist's releases, the single's song search and lookup) and an
// empty Deezer.

#include <string>

#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {

inline void serveCatalogueAnswers(zevo::test::TestServer& server) {
  using zevo::test::fixture;
  using zevo::test::read_file;
  using zevo::test::Reply;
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
}

}  // namespace zevo::ui::test
