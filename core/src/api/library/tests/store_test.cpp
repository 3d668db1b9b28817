// Settings, favourites and playlists through the API bodies on a real
// player.db.
#include <gtest/gtest.h>

#include <set>

#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/tests/library_fixture.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

// The URL is a marker: tests that expect stream_url's answer would fail if this one were stored
// and handed back.
Track track(const std::string& source, const std::string& id, const std::string& title = "T") {
  return Track{source, id, title, "Artist", std::nullopt, 100, "http://old/url"};
}

std::vector<std::string> keys(const std::vector<Track>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(t.key());
  return out;
}

// A success becomes "<ok>", which matches no expected message, so a call that wrongly succeeds
// shows up as a plain text difference.
template <class R>
std::string error_text(const Result<R>& r) {
  return r ? std::string("<ok>") : r.error().report();
}

// With no library installed, reads fall into two groups. Settings, artists, history, wave and top
// artists answer as if nothing were stored; favourites, playlists and the stats summary report
// that the library is not open, so a caller cannot take them for empty lists.
TEST(NotOpen, ReadsAnswerNothingAndWritesFail) {
  db::reset_library_for_tests();
  const std::string kNotOpen = kLibraryNotOpen;
  EXPECT_EQ(*get_setting("k"), std::nullopt);
  EXPECT_EQ(error_text(set_setting("k", "v")), kNotOpen);
  EXPECT_EQ(error_text(favorite_tracks()), kNotOpen);
  EXPECT_EQ(error_text(favorites_order()), kNotOpen);
  EXPECT_EQ(error_text(is_favorite("youtube", "a")), kNotOpen);
  EXPECT_EQ(error_text(like_tracks({track("youtube", "a")})), kNotOpen);
  EXPECT_EQ(error_text(toggle_favorite(track("youtube", "a"))), kNotOpen);
  // An empty list is no shortcut here: the library is still asked for first. A blank search query,
  // further down, does return before that.
  EXPECT_EQ(error_text(unlike_tracks({})), kNotOpen);
  EXPECT_EQ(error_text(my_playlists()), kNotOpen);
  EXPECT_EQ(error_text(create_playlist("x")), kNotOpen);
  EXPECT_EQ(error_text(add_track_to_playlist("p", track("a", "b"))), kNotOpen);
  EXPECT_TRUE(followed_artists()->empty());
  EXPECT_TRUE(search_history()->empty());
  EXPECT_TRUE(cached_wave_tracks()->empty());
  EXPECT_TRUE(top_artists(5)->empty());
  EXPECT_EQ(error_text(follow_artist("youtube", "A", std::nullopt)), kNotOpen);
  EXPECT_EQ(error_text(remember_search_query("q")), kNotOpen);
  EXPECT_TRUE(remember_search_query("   ").has_value());  // nothing to store
  EXPECT_EQ(error_text(record_listen("A", 3)), kNotOpen);
  EXPECT_EQ(error_text(stats_summary()), kNotOpen);
  EXPECT_EQ(error_text(mark_not_interested("a", "b")), kNotOpen);
  // The export follows its kind: stats come out as an empty text, while favourites and playlists
  // fail. An import fails for both kinds tried, even with an empty text.
  EXPECT_EQ(*sync_export("stats"), "");
  EXPECT_EQ(error_text(sync_export("favorites")), kNotOpen);
  EXPECT_EQ(error_text(sync_export("playlists")), kNotOpen);
  EXPECT_EQ(error_text(sync_import("stats", "1")), kNotOpen);
  EXPECT_EQ(error_text(sync_import("favorites", "")), kNotOpen);
  // This merge works on the two texts it is given, so it needs no library; for "banner" the second
  // text is the answer.
  EXPECT_EQ(*sync_merge("banner", "a", "b"), "b");
}

// A failed open must leave nothing installed, or the later call with a usable folder would be
// taken for a repeat and ignored.
TEST(InitLibrary, OpensOnceAndRetriesAfterFailure) {
  db::reset_library_for_tests();
  zevo::test::TempDir dir;
  zevo::test::write_file(dir / "file", "x");
  // "file" is a regular file, so no folder can be made beneath it and the open has to fail.
  auto bad = init_library((dir / "file" / "data").string());
  ASSERT_FALSE(bad);
  EXPECT_FALSE(db::library_is_open());
  ASSERT_TRUE(init_library((dir / "good").string()));
  ASSERT_TRUE(set_setting("k", "v"));
  // A second call with another folder changes nothing.
  ASSERT_TRUE(init_library((dir / "other").string()));
  // The later folder is not even created, and both the value and the reported folder still belong
  // to the first.
  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
  EXPECT_EQ(*get_setting("k"), std::optional<std::string>("v"));
  EXPECT_EQ(db::library_folder(), std::optional<std::string>((dir / "good").string()));
  // The library is let go while its folder still exists, since `dir` is destroyed only at the end
  // of the scope.
  db::reset_library_for_tests();
}

TEST(InitLibrary, BadDatabaseFileIsReportedAndNothingInstalled) {
  db::reset_library_for_tests();
  zevo::test::TempDir dir;
  // 8192 bytes of z carry no SQLite header, so SQLite refuses the file once it reads it.
  zevo::test::write_file(dir / "player.db", std::string(8192, 'z'));
  auto r = init_library(dir.path().string());
  ASSERT_FALSE(r);
  // The report is the library's own message followed by SQLite's in parentheses.
  EXPECT_EQ(r.error().report(), std::string(db::kLibraryDamaged) + " (file is not a database)");
  EXPECT_FALSE(db::library_is_open());
}

class Settings : public OpenLibrary {};

// A key set to an empty text reads back as empty, not as absent, so a caller can tell "cleared"
// from "never set". Writing again replaces the value, and keys differ by case.
TEST_F(Settings, EmptyIsNotAbsentAndKeysAreExact) {
  EXPECT_EQ(*get_setting("ui_lang"), std::nullopt);
  ASSERT_TRUE(set_setting("ui_lang", ""));
  EXPECT_EQ(*get_setting("ui_lang"), std::optional<std::string>(""));
  ASSERT_TRUE(set_setting("ui_lang", "en"));
  ASSERT_TRUE(set_setting("ui_lang", "ru"));
  EXPECT_EQ(*get_setting("ui_lang"), std::optional<std::string>("ru"));
  EXPECT_EQ(*get_setting("UI_LANG"), std::nullopt);
}

class Favourites : public OpenLibrary {};

// Favourites the order does not name come before those it does, so a new like shows at the top
// without the order being rewritten.
TEST_F(Favourites, UserOrderAfterUnorderedNewestFirst) {
  ASSERT_TRUE(like_tracks({track("y", "k1")}));
  ASSERT_TRUE(like_tracks({track("y", "k2")}));
  ASSERT_TRUE(like_tracks({track("y", "k3")}));
  // k2 is not named and leads; k1 and k3 follow as listed.
  ASSERT_TRUE(set_favorites_order({"y:k1", "y:k3"}));
  EXPECT_EQ(keys(*favorite_tracks()), (std::vector<std::string>{"y:k2", "y:k1", "y:k3"}));
  // A/B/C example: the order names A, a track that is not liked, then B.
  ASSERT_TRUE(set_favorites_order({"y:k1", "y:zzz", "y:k2"}));
  // k3 is now the one not named. The key that is not liked takes no place and leaves no gap
  // between k1 and k2.
  EXPECT_EQ(keys(*favorite_tracks()), (std::vector<std::string>{"y:k3", "y:k1", "y:k2"}));
  // A repeated key keeps its last position.
  store("fav_order_v1", "y:k3\ny:k1\ny:k3");
  // k3 is named first and third; the third place counts, which puts it after k1.
  EXPECT_EQ(keys(*favorite_tracks()), (std::vector<std::string>{"y:k2", "y:k1", "y:k3"}));
}

// The URL is made from source and id when the favourites are read; the one the track was liked
// with is not returned.
TEST_F(Favourites, TracksCarryFreshUrls) {
  ASSERT_TRUE(like_tracks({track("youtube", "abc")}));
  auto favs = favorite_tracks();
  ASSERT_EQ(favs->size(), 1u);
  EXPECT_EQ((*favs)[0].url, stream_url("youtube", "abc"));
}

// Liking a track that is already a favourite is a success that keeps its title and its date.
TEST_F(Favourites, LikeSkipsRepeatsAndKeepsExistingRow) {
  ASSERT_TRUE(like_tracks({track("youtube", "a", "Old")}));
  // The old date puts a after b in the listing and would visibly change if the second like rewrote
  // the row.
  sql("UPDATE favorites SET added_at = '2000-01-01T00:00:00+00:00'");
  // One call brings a repeat within itself and a track already stored: b gets one row and a keeps
  // its own, which makes two.
  ASSERT_TRUE(like_tracks({track("youtube", "b"), track("youtube", "b"), track("youtube", "a", "New")}));
  auto favs = favorite_tracks();
  ASSERT_EQ(favs->size(), 2u);
  EXPECT_EQ((*favs)[1].title, "Old");
  auto lib = db::lock_library();
  // The statement is declared after the lock, so it is destroyed first, while the library is still
  // held.
  auto st = lib->db().connection().prepare("SELECT added_at FROM favorites WHERE external_id = 'a'");
  ASSERT_TRUE(st && *st->step());
  EXPECT_EQ(st->column_text(0), "2000-01-01T00:00:00+00:00");
}

// Toggling answers the new state, not the old one. Source and id are compared exactly: another
// case or a trailing space is another track.
TEST_F(Favourites, ToggleIsFavouriteAndUnlike) {
  EXPECT_TRUE(*toggle_favorite(track("youtube", "ABC")));
  EXPECT_FALSE(*is_favorite("youtube", "abc"));
  EXPECT_FALSE(*is_favorite("youtube ", "ABC"));
  EXPECT_TRUE(*is_favorite("youtube", "ABC"));
  EXPECT_FALSE(*toggle_favorite(track("youtube", "ABC")));
  EXPECT_FALSE(*is_favorite("youtube", "ABC"));
  EXPECT_TRUE(*toggle_favorite(track("youtube", "ABC")));
  // Unliking a track that was never liked is no error and does not stop the other one from being
  // removed.
  ASSERT_TRUE(unlike_tracks({track("youtube", "ABC"), track("youtube", "never")}));
  EXPECT_TRUE(favorite_tracks()->empty());
  EXPECT_TRUE(unlike_tracks({}));
}

// An empty artist and a duration of 0 mean "not known" and are stored as NULL. SQL is asked
// directly, where IS NULL gives 1 for true.
TEST_F(Favourites, EmptyArtistAndZeroDurationStoredAsNull) {
  ASSERT_TRUE(like_tracks({Track{"youtube", "a", "T", "", std::nullopt, 0, ""}}));
  auto lib = db::lock_library();
  auto st = lib->db().connection().prepare("SELECT artist IS NULL, duration_sec IS NULL FROM favorites");
  ASSERT_TRUE(st && *st->step());
  EXPECT_EQ(st->column_int(0), 1);
  EXPECT_EQ(st->column_int(1), 1);
}

// Reading skips blank lines and drops the \r of CRLF ends. Saving joins the keys with newlines and
// puts none after the last.
TEST_F(Favourites, OrderListReadingAndSaving) {
  EXPECT_TRUE(favorites_order()->empty());
  store("fav_order_v1", "youtube:a\r\n\r\nsoundcloud:1\n");
  EXPECT_EQ(*favorites_order(), (std::vector<std::string>{"youtube:a", "soundcloud:1"}));
  ASSERT_TRUE(save_favorites_order({track("youtube", "x"), track("soundcloud", "y")}));
  EXPECT_EQ(stored("fav_order_v1"), std::optional<std::string>("youtube:x\nsoundcloud:y"));
  ASSERT_TRUE(save_favorites_order({}));
  // Saving an empty order stores an empty text and keeps the key; it reads back as no order.
  EXPECT_EQ(stored("fav_order_v1"), std::optional<std::string>(""));
  EXPECT_TRUE(favorites_order()->empty());
  // Unliking leaves the order list alone.
  ASSERT_TRUE(like_tracks({track("youtube", "x")}));
  ASSERT_TRUE(set_favorites_order({"youtube:x"}));
  ASSERT_TRUE(unlike_tracks({track("youtube", "x")}));
  // The key stays behind, so a track liked again returns to its old place in the order.
  EXPECT_EQ(*favorites_order(), std::vector<std::string>{"youtube:x"});
}

class Playlists : public OpenLibrary {
 protected:
  // Makes a playlist named "L" with exactly these tracks, repeats included, and returns its id.
  // The checks are EXPECT because ASSERT can only be used in functions returning void.
  std::string make_list(std::vector<Track> tracks) {
    auto p = create_playlist("L");
    EXPECT_TRUE(p);
    EXPECT_TRUE(save_playlist_tracks(p->id, std::move(tracks)));
    return p->id;
  }
  // An unknown id gives "<missing>", so a playlist that is gone is not mistaken for one without
  // tracks.
  std::vector<std::string> tracks_of(const std::string& id) {
    auto lists = my_playlists();
    for (const auto& p : *lists)
      if (p.id == id) return keys(p.tracks);
    return {"<missing>"};
  }
};

TEST_F(Playlists, CreateTrimsNameAndGivesUniqueIds) {
  EXPECT_TRUE(my_playlists()->empty());
  auto p = create_playlist("  Road\t");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "Road");
  ASSERT_GT(p->id.size(), 1u);
  EXPECT_EQ(p->id[0], 'p');
  // After the p the id holds digits only; the search starts at 1 to step over the letter.
  EXPECT_EQ(p->id.find_first_not_of("0123456789", 1), std::string::npos);
  EXPECT_TRUE(p->tracks.empty());
  std::set<std::string> ids{p->id};
  for (int i = 0; i < 50; ++i) ids.insert(create_playlist("")->id);  // many within one millisecond
  // The first id and the 50 new ones make 51 only if none repeats; a set would swallow duplicates.
  EXPECT_EQ(ids.size(), 51u);
  // The trim knows Unicode spaces: an em space in front and a no-break space behind are both
  // removed.
  EXPECT_EQ(create_playlist("\u2003Ночь\u00a0")->name, "Ночь");
}

// Adding a single track puts it at the end, and adding one that is there already succeeds without
// moving it. An unknown playlist id is an error for all three writers, and the stored text stays
// as it was.
TEST_F(Playlists, AddOneKeepsExistingAndRefusesUnknownId) {
  const auto id = make_list({track("s", "A"), track("s", "B")});
  ASSERT_TRUE(add_track_to_playlist(id, track("s", "A")));
  ASSERT_TRUE(add_track_to_playlist(id, track("s", "C")));
  EXPECT_EQ(tracks_of(id), (std::vector<std::string>{"s:A", "s:B", "s:C"}));
  const auto before = stored("app_playlists_v1");
  EXPECT_EQ(error_text(add_track_to_playlist("nope", track("s", "D"))), "плейлист не найден");
  EXPECT_EQ(error_text(add_tracks_to_playlist("nope", {track("s", "D")})), "плейлист не найден");
  EXPECT_EQ(error_text(save_playlist_tracks("nope", {track("s", "D")})), "плейлист не найден");
  EXPECT_EQ(stored("app_playlists_v1"), before);
}

// Unlike a single add, a batch goes to the front. C is new and taken once though it is given
// twice; A is there already and keeps its place after it.
TEST_F(Playlists, AddManyPutsNewTracksFirst) {
  const auto id = make_list({track("s", "A"), track("s", "B")});
  ASSERT_TRUE(add_tracks_to_playlist(id, {track("s", "C"), track("s", "A"), track("s", "C")}));
  EXPECT_EQ(tracks_of(id), (std::vector<std::string>{"s:C", "s:A", "s:B"}));
  ASSERT_TRUE(add_tracks_to_playlist(id, {track("s", "A")}));
  // A batch with nothing new leaves the order alone.
  EXPECT_EQ(tracks_of(id), (std::vector<std::string>{"s:C", "s:A", "s:B"}));
}

// Removing takes out each copy of the track, so both A entries go. Saving, in contrast, stores the
// list as given and keeps its repeats.
TEST_F(Playlists, RemoveSaveAndDelete) {
  const auto id = make_list({track("s", "A"), track("s", "B"), track("s", "A")});
  ASSERT_TRUE(remove_from_playlist(id, "s", "A"));
  EXPECT_EQ(tracks_of(id), std::vector<std::string>{"s:B"});
  ASSERT_TRUE(save_playlist_tracks(id, {track("s", "B"), track("s", "A"), track("s", "A")}));
  EXPECT_EQ(tracks_of(id), (std::vector<std::string>{"s:B", "s:A", "s:A"}));
  // Stored text may hold two playlists under one id; deleting that id removes both and leaves the
  // other playlist.
  store("app_playlists_v1", "dup\x1eOne\ndup\x1eTwo\nkeep\x1eThree");
  ASSERT_TRUE(delete_playlist("dup"));
  auto left = my_playlists();
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ((*left)[0].id, "keep");
}

// The list with the id "imported" is kept in the stored text but left out of what my_playlists
// answers.
TEST_F(Playlists, ImportedIsHiddenAndUrlsAreRemade) {
  store("app_playlists_v1", "imported\x1eИмпорт\x1elocal\x1f/m/a.mp3\x1f" "a\x1f\x1f\x1f" "3");
  EXPECT_TRUE(my_playlists()->empty());
  const auto id = make_list({});
  ASSERT_TRUE(add_track_to_playlist(id, track("youtube", "vid")));
  auto lists = my_playlists();
  ASSERT_EQ(lists->size(), 1u);
  EXPECT_EQ((*lists)[0].tracks[0].url, stream_url("youtube", "vid"));
  // Creating a playlist and adding to it rewrite the whole text, and the hidden list has to come
  // through that, still in first place.
  EXPECT_TRUE(stored("app_playlists_v1")->starts_with("imported\x1e"));
}

}  // namespace
}  // namespace zevo::core::api
