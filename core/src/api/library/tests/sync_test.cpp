/*
 * Checks how the sync documents of the user's lists are exported, imported and merged. Tests on
 * the open library fill the store through sync_import, like_tracks or a direct write, then compare
 * the next export or the stored state. The merge tests need no library and compare texts alone.
 * The expected texts fix the order of entries as well as their content: favourites go newest
 * first, and merges of favourites, followed artists and playlists put remote entries before local
 * ones.
 */
#include <gtest/gtest.h>

#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/tests/library_fixture.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

Track track(const std::string& id, const std::string& title = "T") {
  return Track{"youtube", id, title, "A", std::nullopt, 60, ""};
}

std::string line(const std::string& id, const std::string& title = "T") {
  return lists::encode_track_line(track(id, title));
}

class Sync : public OpenLibrary {};

// Kind names are compared with their case, so "Stats" is unknown. Export and import answer with an
// error, while a merge of an unknown kind gives the remote text back.
TEST_F(Sync, UnknownKind) {
  EXPECT_EQ(sync_export("Stats").error().report(), "unknown sync key Stats");
  EXPECT_EQ(sync_import("x", "").error().report(), "unknown sync key x");
  EXPECT_EQ(*sync_merge("x", "l", "r"), "r");
}

TEST_F(Sync, ValueKindsRoundTripUnchanged) {
  // The final line ends are part of the check, as these kinds come back byte for byte. The first
  // literal is split before Doc because a hex escape takes in every hex digit after it, D
  // included.
  const std::pair<std::string, std::string> docs[] = {
      {"followed", "yt\x1f" "Doc\x1f\n"}, {"history", "doc of history\n"}, {"nope", "youtube:doc\n"},
      {"stats", "3\n100\ndoc\t2\n"},    {"banner", "doc of banner\n"}};
  for (const auto& [kind, doc] : docs) {
    EXPECT_EQ(*sync_export(kind), "") << kind;
    ASSERT_TRUE(sync_import(kind, doc)) << kind;
    EXPECT_EQ(*sync_export(kind), doc);
  }
  EXPECT_EQ(stored("profile_banner_v1"), std::optional<std::string>("doc of banner\n"));
}

TEST_F(Sync, FavouritesExportAndReplace) {
  ASSERT_TRUE(like_tracks({track("a", "Stored title")}));
  // Moves a far into the past, so b is the newer one however close the two inserts were, and c,
  // added later, also sorts before a.
  sql("UPDATE favorites SET added_at = '2000-01-01T00:00:00+00:00'");
  ASSERT_TRUE(like_tracks({track("b")}));
  EXPECT_EQ(*sync_export("favorites"), line("b") + "\n" + line("a", "Stored title"));
  // b is dropped, a keeps its stored data, c is added.
  ASSERT_TRUE(sync_import("favorites", line("a", "Other title") + "\r\n" + line("c") + "\n" + line("c") + "\n"));
  auto favs = *favorite_tracks();
  // The document names c twice, which makes one favourite.
  ASSERT_EQ(favs.size(), 2u);
  EXPECT_EQ(favs[0].key(), "youtube:c");
  EXPECT_EQ(favs[1].title, "Stored title");
  // The empty document is how the store is cleared.
  ASSERT_TRUE(sync_import("favorites", ""));
  EXPECT_TRUE(favorite_tracks()->empty());
}

TEST_F(Sync, FavouritesDocumentWithoutTrackLinesIsRefused) {
  ASSERT_TRUE(like_tracks({track("a")}));
  for (const char* doc : {"<html>error</html>", "null", "{\"error\":1}\n"}) {
    EXPECT_FALSE(sync_import("favorites", doc)) << doc;
    EXPECT_EQ(favorite_tracks()->size(), 1u) << doc;
  }
}

TEST_F(Sync, FavouritesImportIsAllOrNothing) {
  ASSERT_TRUE(like_tracks({track("keep")}));
  // A trigger makes the insert of the second new favourite fail.
  sql("CREATE TRIGGER no_bad BEFORE INSERT ON favorites WHEN new.external_id = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The import has to drop keep and add new1 as well as bad; when bad fails, none of it may
  // remain.
  auto r = sync_import("favorites", line("new1") + "\n" + line("bad"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().report(), "refused");
  auto favs = *favorite_tracks();
  ASSERT_EQ(favs.size(), 1u);
  EXPECT_EQ(favs[0].key(), "youtube:keep");
}

TEST_F(Sync, PlaylistsExportAndImportKeepLocalImported) {
  store("app_playlists_v1", "imported\x1eИмпорт\x1e" + line("f") + "\np1\x1eOne\x1e" + line("x"));
  EXPECT_EQ(*sync_export("playlists"), "p1\x1eOne\x1e" + line("x"));
  ASSERT_TRUE(sync_import("playlists", "imported\x1eTheirs\np2\x1eTwo\x1e" + line("y") + "\np3\x1eThree"));
  // p1 is gone as the document lacks it, the remote "imported" line is ignored, and the local one
  // moves to the end with its track.
  EXPECT_EQ(stored("app_playlists_v1"),
            std::optional<std::string>("p2\x1eTwo\x1e" + line("y") + "\np3\x1eThree\nimported\x1eИмпорт\x1e" + line("f")));
  ASSERT_TRUE(sync_import("playlists", ""));
  EXPECT_EQ(stored("app_playlists_v1"), std::optional<std::string>("imported\x1eИмпорт\x1e" + line("f")));
}

// The export reads the stored text one track at a time: it is the same
// document as the decoded lists less "imported", encoded again, whatever
// an older version left stored.
TEST_F(Sync, PlaylistsExportIsTheDecodedListsEncodedAgain) {
  for (const std::string& text : lists::testing::stored_playlists_texts()) {
    SCOPED_TRACE(text);
    store("app_playlists_v1", text);
    // The variable takes the name of the namespace, yet lists:: below still works, as the lookup
    // before :: ignores variables.
    auto lists = lists::decode_playlists(text);
    std::erase_if(lists, [](const Playlist& p) { return p.id == "imported"; });
    EXPECT_EQ(*sync_export("playlists"), lists::encode_playlists(lists));
  }
}

TEST_F(Sync, PlaylistsDocumentWithoutPlaylistLinesIsRefused) {
  const std::string kept = "p1\x1eOne\x1e" + line("x");
  store("app_playlists_v1", kept);
  for (const char* doc : {"<html>error</html>", "null\n", "{\"error\":1}"}) {
    auto r = sync_import("playlists", doc);
    ASSERT_FALSE(r) << doc;
    EXPECT_EQ(r.error().report(), "sync document \"playlists\": line 1 is not a playlist line");
    EXPECT_EQ(stored("app_playlists_v1"), std::optional<std::string>(kept)) << doc;
  }
  // Blank lines alone are still the empty document.
  ASSERT_TRUE(sync_import("playlists", "\n\n"));
  EXPECT_EQ(*sync_export("playlists"), "");
}

TEST(SyncMerge, Table) {
  // History puts local queries first and compares them without case, so Abc absorbs abc.
  EXPECT_EQ(*sync_merge("history", "Abc", "abc\nxyz"), "Abc\nxyz");
  std::string local, remote;
  for (int i = 0; i < 10; ++i) {
    local += (i ? "\n" : "") + std::string("l") + std::to_string(i);
    remote += (i ? "\n" : "") + std::string("r") + std::to_string(i);
  }
  // Ten local and five remote queries make fifteen, where the merge stops: r5 to r9 are left out.
  EXPECT_EQ(*sync_merge("history", local, remote), local + "\nr0\nr1\nr2\nr3\nr4");
  EXPECT_EQ(*sync_merge("favorites", line("a", "Local") + "\n" + line("l"), line("r") + "\r\n" + line("a", "Remote") + "\n"),
            line("r") + "\n" + line("a", "Remote") + "\n" + line("l"));
  EXPECT_EQ(*sync_merge("followed", "yt\x1fX\x1f" "a\nyt\x1fY\x1f", "yt\x1fX\x1f" "b\n"), "yt\x1fX\x1f" "b\nyt\x1fY\x1f");
  EXPECT_EQ(*sync_merge("nope", "a:1\n\nb:2", "b:2\nc:3"), "b:2\nc:3\na:1");
  EXPECT_EQ(*sync_merge("stats", "3\n100\nA\t2", "5\n50\nA\t1\nB\t4"), "5\n100\nA\t2\nB\t4");
  // A nan is not taken as a number of seconds, so the 5 of the other side stands.
  EXPECT_EQ(*sync_merge("stats", "1\nnan", "1\n5"), "1\n5");
  EXPECT_EQ(*sync_merge("banner", "local", "remote\r\n"), "remote\r\n");
}

// p1 takes the remote name and the remote tracks y and z, then gains x, which the local copy alone
// has; y is not repeated.
TEST(SyncMerge, PlaylistsUnionRemoteFirst) {
  const std::string local = "p1\x1eLocal\x1e" + line("x") + "\x1e" + line("y") + "\nlocal-only\x1eL";
  const std::string remote = "p1\x1eRemote\x1e" + line("y") + "\x1e" + line("z");
  EXPECT_EQ(*sync_merge("playlists", local, remote),
            "p1\x1eRemote\x1e" + line("y") + "\x1e" + line("z") + "\x1e" + line("x") + "\nlocal-only\x1eL");
}

}  // namespace
}  // namespace zevo::core::api
