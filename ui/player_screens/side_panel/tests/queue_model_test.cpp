// The queue panel's arithmetic and search, and the similar-tracks cache.
#include "ui/player_screens/side_panel/queue_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/player_screens/side_panel/similar_cache.h"

namespace zevo::ui {
namespace {

using core::Track;

// The fixed source and the given id make the key, so t("a", ...) has the key "youtube:a".
Track t(std::string id, std::string title, std::string artist) {
  return Track{"youtube", std::move(id), std::move(title), std::move(artist), {}, 100, "u"};
}

TEST(PlayerTime, RoundsHalvesAwayAndEmptiesWhatIsNotATime) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in;
    const char* out;
  } cases[] = {{0, ""},       {-5, ""},         {inf, ""},      {std::nan(""), ""},
               {61, "1:01"},  {600.4, "10:00"}, {59.5, "1:00"}, {0.3, "0:00"},
               {0.5, "0:01"}, {3600, "60:00"},  {89.5, "1:30"}};
  for (const auto& c : cases) EXPECT_EQ(formatPlayerTime(c.in), c.out) << c.in;
}

// An index outside the list moves to its nearest end: 9 of 5 becomes 4, with nothing after it.
// With tracks to follow, the item count is three more than their number (4 gives 7, 8 gives 11);
// with none it is 4, also for an empty queue.
TEST(QueueModel, ClampsTheCurrentIndexAndCountsWhatFollows) {
  struct Case {
    std::optional<int> index;
    int length, current, upcoming, items;
  } cases[] = {{std::nullopt, 5, 0, 4, 7},
               {9, 5, 4, 0, 4},
               {-2, 5, 0, 4, 7},
               {2, 1, 0, 0, 4},
               {0, 0, 0, 0, 4},
               {3, 12, 3, 8, 11}};
  for (const auto& c : cases) {
    const int cur = clampedQueueIndex(c.index, c.length);
    EXPECT_EQ(cur, c.current) << c.length;
    EXPECT_EQ(upcomingCount(c.length, cur), c.upcoming) << c.length;
    EXPECT_EQ(queueListItemCount(upcomingCount(c.length, cur)), c.items) << c.length;
  }
}

TEST(QueueModel, SearchFindsPlayedAndCurrentTracksByTitleOrArtistInAnyCase) {
  const std::vector<Track> loaded{t("a", "Midnight City", "M83"), t("b", "Холодный Свет", "Артист"),
                                  t("c", "Roygbiv", "Boards of Canada"),
                                  t("d", "Midnight City", "Cover Band")};
  EXPECT_EQ(queueSearchKey("   "), "");
  // Trimming and lower-casing both apply, and the casing has to work beyond ASCII.
  EXPECT_EQ(queueSearchKey("  СВЕТ "), "свет");
  auto hits = searchLoadedQueue(loaded, queueSearchKey("MIDNIGHT"));
  ASSERT_EQ(hits.size(), 2u);
  // The first member of a hit is the position in the loaded list, not the rank among the hits.
  EXPECT_EQ(hits[0].first, 0);
  EXPECT_EQ(hits[1].first, 3);  // the second copy keeps its own position
  hits = searchLoadedQueue(loaded, queueSearchKey("свет"));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].second.id, "b");
  EXPECT_EQ(searchLoadedQueue(loaded, queueSearchKey("canada")).size(), 1u);
  EXPECT_TRUE(searchLoadedQueue(loaded, queueSearchKey("zzz")).empty());
  EXPECT_EQ(upperCased("Похожее на «Night»"), "ПОХОЖЕЕ НА «NIGHT»");
}

TEST(SimilarCache, HoldsThirtySevenListsAndDropsTheOldestFirstEvenForAPresentKey) {
  SimilarTracksCache cache;
  // Fills the cache exactly, k0 to k36, without dropping anything.
  for (int i = 0; i < 37; ++i)
    cache.store("k" + std::to_string(i), {t(std::to_string(i), "x", "y")});
  EXPECT_EQ(cache.size(), 37u);
  // The 38th key pushes out k0, which leaves k1 to k36 and then "new".
  cache.store("new", {});
  EXPECT_EQ(cache.size(), 37u);
  EXPECT_EQ(cache.find("k0"), nullptr);
  ASSERT_NE(cache.find("new"), nullptr);
  EXPECT_TRUE(cache.find("new")->empty());  // an empty answer is kept too
  // A present key with 37 entries: the oldest still goes, the key keeps
  // its place and takes the new list.
  cache.store("k5", {t("z", "fresh", "y")});
  // k1 went and nothing was added, so 37 becomes 36. The order is now k2, k3, k4, k5, which puts
  // k5 at index 3.
  EXPECT_EQ(cache.size(), 36u);
  EXPECT_EQ(cache.find("k1"), nullptr);
  EXPECT_EQ(cache.keys().front(), "k2");
  EXPECT_EQ(cache.keys()[3], "k5");
  EXPECT_EQ(cache.find("k5")->front().title, "fresh");
}

}  // namespace
}  // namespace zevo::ui
