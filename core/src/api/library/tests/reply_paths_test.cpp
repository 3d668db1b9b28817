// The library's fast paths answer what the plain ones do: the favourites
// written from their rows straight into the wire form, and settings read
// from the in-memory copy, which follows every write and forgets what a
// rolled-back transaction wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "contract/wire.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/favorites.h"
#include "core/src/api/library/tests/library_fixture.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

std::vector<uint8_t> bytes(const wire::HeapWriter& w) {
  return std::vector<uint8_t>(w.data(), w.data() + w.size());
}

std::vector<uint8_t> encoded(const std::vector<Track>& tracks) {
  wire::HeapWriter w;
  wire::encode(w, tracks);
  return bytes(w);
}

class FavouritesWire : public OpenLibrary {};

TEST_F(FavouritesWire, RowsWrittenStraightToTheWireAreTheListedTracks) {
  zevo::test::EnvGuard base("ZEVO_YT_IMAGE_URL", "https://images.example.test/yt/");
  struct Row {
    const char* insert;  // the columns after id and added_at
    const char* added_at;
  };
  // Rows as the store may hold them: NULL artist and duration, an integer
  // and a real duration, artwork on an allowed host (a SoundCloud size that
  // is rewritten), on a refused host, under the environment's image base,
  // a local file's cover, and texts outside ASCII.
  const Row rows[] = {
      {"'youtube', 'a', 'Plain', 'Artist', 200, 'https://i.ytimg.com/vi/a/hq.jpg'", "2024-01-01"},
      {"'youtube', 'b', 'No artist', NULL, NULL, NULL", "2024-01-02"},
      {"'soundcloud', 'c', 'Sized', 'SC', 181.5, 'https://i1.sndcdn.com/a-large.jpg'",
       "2024-01-03"},
      {"'youtube', 'd', 'Refused art', 'X', 10, 'https://evil.example.com/a.jpg'", "2024-01-04"},
      {"'youtube', 'e', 'Based art', 'X', 10, 'https://images.example.test/yt/e.jpg'",
       "2024-01-05"},
      {"'local', '/music/f.mp3', 'Local', 'Me', 99, 'file:///music/f.jpg'", "2024-01-06"},
      {"'bandcamp', 'g', 'Ночной город', 'Кино', 240, NULL", "2024-01-07"},
      {"'soundcloud', 'h', 'Capitals', '', 1e3, 'https://I1.SNDCDN.COM/b-large.png?x=1'",
       "2024-01-08"},
      {"'youtube', 'i', '', 'Untitled', 5, 'https://i.ytimg.com:8443/a.jpg'", "2024-01-09"},
  };
  int n = 0;
  for (const Row& r : rows)
    sql(("INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, "
         "thumbnail_url, added_at) VALUES ('id" +
         std::to_string(n++) + "', " + r.insert + ", '" + r.added_at + "')")
            .c_str());
  struct Case {
    const char* what;
    const char* order;
  };
  const Case cases[] = {
      {"no order", ""},
      {"some named", "youtube:a\nsoundcloud:c"},
      {"a name not liked and a repeat",
       "local:/music/f.mp3\nyoutube:zzz\nyoutube:b\nyoutube:a\n"
       "local:/music/f.mp3"},
      {"every one named",
       "youtube:a\nyoutube:b\nsoundcloud:c\nyoutube:d\nyoutube:e\nlocal:/music/f.mp3\nbandcamp:g\n"
       "soundcloud:h\nyoutube:i"},
      {"named in reverse, with blank lines and one named twice",
       "\nyoutube:i\nsoundcloud:h\n\nbandcamp:g\nlocal:/music/f.mp3\nyoutube:e\nyoutube:d\n"
       "soundcloud:c\nyoutube:b\nyoutube:a\nyoutube:i"},
  };
  for (const Case& c : cases) {
    store("fav_order_v1", c.order);
    auto listed = lists::list_favorite_tracks();
    ASSERT_TRUE(listed) << c.what;
    wire::HeapWriter out;
    ASSERT_TRUE(favorite_tracks_into(out)) << c.what;
    EXPECT_EQ(bytes(out), encoded(*listed)) << c.what;
  }
  // What the list names of each track is what the related tracks find of it.
  EXPECT_EQ(lists::favorite_names("bandcamp", "g"),
            (std::pair<std::string, std::string>("Ночной город", "Кино")));
}

// What the related tracks find of a favourite is what its row says at the
// time, whatever a provider named it since and with no listing in between;
// a listing remembers nothing of the rows (thousands of names the core
// would keep).
TEST_F(FavouritesWire, TheRelatedTracksFindWhatTheRowsSayAfterEveryChange) {
  using Info = std::optional<std::pair<std::string, std::string>>;
  ASSERT_TRUE(like_tracks({Track{"youtube", "a", "Song", "Band", std::nullopt, 1, ""},
                           Track{"youtube", "b", "Other", "Band", std::nullopt, 1, ""}}));
  EXPECT_EQ(lists::favorite_names("youtube", "a"), Info({"Song", "Band"}));
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* id;
    Info found;
  };
  const Step steps[] = {
      {"nothing changed", [] {}, "a", Info({"Song", "Band"})},
      {"a provider named the track otherwise",
       [] { remember_track_info("youtube", "a", "Song (Live)", "Band"); }, "a",
       Info({"Song", "Band"})},
      {"its row was renamed",
       [] { sql("UPDATE favorites SET title = 'Song 2' WHERE external_id = 'a'"); }, "a",
       Info({"Song 2", "Band"})},
      {"its artist went", [] { sql("UPDATE favorites SET artist = NULL WHERE external_id = 'a'"); },
       "a", Info({"Song 2", ""})},
      {"another row was renamed",
       [] { sql("UPDATE favorites SET title = 'Other 2' WHERE external_id = 'b'"); }, "b",
       Info({"Other 2", "Band"})},
      {"its title went blank",
       [] { sql("UPDATE favorites SET title = '' WHERE external_id = 'b'"); }, "b", std::nullopt},
      {"no favourite names it", [] {}, "zzz", std::nullopt},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(lists::favorite_names("youtube", s.id), s.found) << s.what;
  }
  // The listing leaves the registry as it found it.
  wire::HeapWriter out;
  ASSERT_TRUE(favorite_tracks_into(out));
  EXPECT_EQ(remembered_track_info("youtube:b"), std::nullopt);
  EXPECT_EQ(remembered_track_info("youtube:a"),
            (std::pair<std::string, std::string>("Song (Live)", "Band")));
}

TEST_F(FavouritesWire, AValueOfTheWrongTypeIsAnErrorAndWritesNothing) {
  ASSERT_TRUE(like_tracks({Track{"youtube", "a", "t", "a", std::nullopt, 1, ""}}));
  sql("UPDATE favorites SET duration_sec = x'00ff'");
  wire::HeapWriter out;
  auto r = favorite_tracks_into(out);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), favorite_tracks().error().display());
  EXPECT_EQ(out.size(), 0u);
}

class PlaylistsWire : public OpenLibrary {};

// The playlists written from the stored text straight into the wire form
// are the list my_playlists answers, whatever an older version left
// stored.
TEST_F(PlaylistsWire, WrittenStraightToTheWireTheyAreTheListedPlaylists) {
  for (const std::string& text : lists::testing::stored_playlists_texts()) {
    SCOPED_TRACE(text);
    store("app_playlists_v1", text);
    auto listed = my_playlists();
    ASSERT_TRUE(listed);
    wire::HeapWriter out;
    ASSERT_TRUE(my_playlists_into(out));
    wire::HeapWriter expected;
    wire::encode(expected, *listed);
    EXPECT_EQ(bytes(out), bytes(expected));
  }
}

class SettingsCopy : public OpenLibrary {};

TEST_F(SettingsCopy, ReadsFollowEveryWriteAndCommittedTransactions) {
  EXPECT_EQ(*get_setting("k"), std::nullopt);  // an absent key is remembered as absent
  ASSERT_TRUE(set_setting("k", "one"));
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("one"));
  store("k", "two");  // through the library lock, as the list bodies write
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("two"));
  {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    ASSERT_TRUE(lib->db().in_transaction([&]() -> Status { return lib->write("k", "three"); }));
  }
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("three"));
  const std::string big(100 * 1024, 'b');  // larger than what is kept in memory
  ASSERT_TRUE(set_setting("k", big));
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>(big));
  ASSERT_TRUE(set_setting("k", "small again"));
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("small again"));
}

TEST_F(SettingsCopy, ARolledBackTransactionLeavesTheStoredValue) {
  ASSERT_TRUE(set_setting("k", "kept"));
  ASSERT_EQ(*get_setting("k"), std::optional<std::string>("kept"));
  {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    auto r = lib->db().in_transaction([&]() -> Status {
      if (auto w = lib->write("k", "dropped"); !w) return w;
      return fail("a later step failed");
    });
    ASSERT_FALSE(r);
  }
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("kept"));
  EXPECT_EQ(stored("k"), std::optional<std::string>("kept"));
}

}  // namespace
}  // namespace zevo::core::api
