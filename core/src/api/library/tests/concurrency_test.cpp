// Lists changed from many threads at once, and reads that fail part way.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <thread>

#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/tests/library_fixture.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

class Concurrent : public OpenLibrary {};

// Each edit loads a stored list, changes it and saves it, so two overlapping edits without a
// common lock would lose one entry. The final counts reveal such a loss.
TEST_F(Concurrent, MixedEditsFromEightThreadsLoseNothing) {
  auto playlist = create_playlist("shared");
  ASSERT_TRUE(playlist);
  constexpr int kThreads = 8, kEdits = 200, kKinds = 5;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // t is captured by value because the loop goes on changing it while the threads run; the rest is
  // shared by reference and outlives them, as they are joined below.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kEdits; ++k) {
        // Thread and edit number make each tag unique, so no entry is dropped as a duplicate and
        // the counts stay exact.
        const std::string tag = std::to_string(t) + "-" + std::to_string(k);
        bool ok = true;
        switch (k % kKinds) {
          case 0: ok = follow_artist("youtube", "artist " + tag, std::nullopt).has_value(); break;
          case 1: ok = mark_not_interested("youtube", tag).has_value(); break;
          case 2:
            ok = add_track_to_playlist(playlist->id, Track{"youtube", tag, "t", "a", std::nullopt, 1, ""}).has_value();
            break;
          // The artist depends on the thread alone, so every thread raises the count of its own
          // artist over and over.
          case 3: ok = record_listen("artist " + std::to_string(t), 1.0).has_value(); break;
          case 4: ok = remember_download(Track{"youtube", tag, "t", "a", std::nullopt, 1, ""}).has_value(); break;
        }
        // Failures are only counted here and asserted once, after the join.
        if (!ok) ++failures;
      }
    });
  for (auto& th : threads) th.join();
  ASSERT_EQ(failures.load(), 0);
  // 8 × 200 / 5 = 320 edits of each kind. The division is exact because 200 is a multiple of 5;
  // keep it so when changing the constants.
  const size_t each = kThreads * kEdits / kKinds;
  EXPECT_EQ(followed_artists()->size(), each);
  EXPECT_EQ(lists::split_lines(*stored("app_not_interested_v1")).size(), each);
  EXPECT_EQ((*my_playlists())[0].tracks.size(), each);
  EXPECT_EQ(stats_summary()->listens, static_cast<int32_t>(each));
  EXPECT_EQ(lists::split_lines(*stored("app_downloads_v1")).size(), each);
  auto top = *top_artists(100);
  ASSERT_EQ(top.size(), static_cast<size_t>(kThreads));
  // The 320 listens are spread over 8 artists, 40 for each.
  for (const auto& a : top) EXPECT_EQ(a.count, static_cast<int32_t>(each / kThreads));
}

// Every SELECT on the connection fails while this is installed; writes still
// go through, so a change that treated the failed read as "absent" would
// overwrite the stored list.
class FailingReads {
 public:
  // The lock is held only while the authorizer is installed and is released on return, so the
  // changes under test can take it themselves. The raw connection is kept for the destructor, so
  // the library must stay open until then.
  FailingReads() {
    auto lib = db::lock_library();
    db_ = lib->db().connection().get();
    sqlite3_set_authorizer(db_, &deny_select, nullptr);
  }
  // A null callback removes the authorizer, and SELECT works again for whatever follows the
  // object's scope.
  ~FailingReads() {
    auto lib = db::lock_library();
    sqlite3_set_authorizer(db_, nullptr, nullptr);
  }

 private:
  // SQLite asks this while compiling a statement. SQLITE_DENY makes the compilation fail with an
  // error, so the caller sees a failed read and not an empty result.
  static int deny_select(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_SELECT ? SQLITE_DENY : SQLITE_OK;
  }
  sqlite3* db_;
};

// Puts one entry in every list, snapshots the stored texts, tries each change while reads fail,
// then compares the texts once reads work again.
TEST_F(Concurrent, FailedReadLeavesStoredListsIntact) {
  ASSERT_TRUE(follow_artist("youtube", "Kept", std::nullopt));
  ASSERT_TRUE(remember_search_query("kept query"));
  ASSERT_TRUE(mark_not_interested("youtube", "kept"));
  ASSERT_TRUE(remember_download(Track{"youtube", "kept", "t", "a", std::nullopt, 1, ""}));
  ASSERT_TRUE(record_listen("Kept", 5));
  auto p = create_playlist("Kept list");
  ASSERT_TRUE(p);
  ASSERT_TRUE(add_track_to_playlist(p->id, Track{"youtube", "kept", "t", "a", std::nullopt, 1, ""}));
  ASSERT_TRUE(like_tracks({Track{"youtube", "fav", "t", "a", std::nullopt, 1, ""}}));

  // Favourites are missing here because they are table rows, not a settings value; their count is
  // checked at the end.
  const char* keys[] = {"followed_artists_v1", "app_search_history_v1", "app_not_interested_v1",
                        "app_downloads_v1", "app_listens_v1", "app_playlists_v1"};
  std::vector<std::optional<std::string>> before;
  for (const char* k : keys) before.push_back(stored(k));

  const Track other{"youtube", "other", "t", "a", std::nullopt, 1, ""};
  // Every change must report an error. The two sync imports carry an empty document, which would
  // clear the list if it were applied, so they show a wrongly accepted change most plainly.
  const std::vector<std::pair<const char*, std::function<bool()>>> changes = {
      {"follow", [] { return follow_artist("youtube", "New", std::nullopt).has_value(); }},
      {"unfollow", [] { return unfollow_artist("youtube", "Kept").has_value(); }},
      {"remember query", [] { return remember_search_query("new").has_value(); }},
      {"forget query", [] { return forget_search_query("kept query").has_value(); }},
      {"not interested", [] { return mark_not_interested("youtube", "new").has_value(); }},
      {"remember download", [&] { return remember_download(other).has_value(); }},
      {"forget download", [] { return forget_download("youtube", "kept").has_value(); }},
      {"record listen", [] { return record_listen("x", 1).has_value(); }},
      {"create playlist", [] { return create_playlist("new").has_value(); }},
      {"add to playlist", [&] { return add_track_to_playlist(p->id, other).has_value(); }},
      {"delete playlist", [&] { return delete_playlist(p->id).has_value(); }},
      {"sync playlists", [] { return sync_import("playlists", "").has_value(); }},
      {"sync favourites", [] { return sync_import("favorites", "").has_value(); }},
      {"like", [&] { return like_tracks({other}).has_value(); }},
  };
  {
    // Lives only in this block: the comparisons after it read the store and need SELECT back.
    FailingReads failing;
    // Shows that writing still works, so the lists below stay intact because the changes stopped
    // at the failed read, not because the save was blocked.
    ASSERT_TRUE(set_setting("probe", "writes still work"));
    for (const auto& [name, change] : changes) EXPECT_FALSE(change()) << name;
    // Readers that never fail answer empty instead.
    EXPECT_TRUE(followed_artists()->empty());
    // Unlike followed_artists, the summary passes the read failure on as an error.
    EXPECT_FALSE(stats_summary());
  }
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(stored(keys[i]), before[i]) << keys[i];
  EXPECT_EQ(favorite_tracks()->size(), 1u);
  EXPECT_EQ(*get_setting("probe"), std::optional<std::string>("writes still work"));
}

}  // namespace
}  // namespace zevo::core::api
