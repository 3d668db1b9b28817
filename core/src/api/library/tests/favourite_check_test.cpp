// The like check and the toggle with many favourites: each reads the rows
// in place and copies none of them out (every like button on screen asks).
// Each test runs in a process of its own (ctest runs one test per process),
// so the heap a test reads is its own.
#include <gtest/gtest.h>

#include "contract/wire.h"
#include "core/components/db/library.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/tests/library_fixture.h"
#include "tests/support/heap_sampler.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

// The most the heap rose while `work` ran.
template <class Work>
size_t heap_rise(Work work) {
  test::HeapSampler heap;
  work();
  return heap.stop();
}

class FavouriteCheck : public OpenLibrary {};

TEST_F(FavouriteCheck, ALikeCheckAndAToggleCopyNoRowOfManyFavourites) {
  {
    std::vector<Track> favourites;
    for (int i = 0; i < 20'000; ++i)
      favourites.push_back(Track{"youtube", "v" + std::to_string(100'000 + i),
                                 "A song with a title of some length " + std::to_string(i),
                                 "A band with a longer name " + std::to_string(i % 389),
                                 "https://i.ytimg.com/vi/v" + std::to_string(i) + "/hqdefault.jpg",
                                 200, ""});
    ASSERT_TRUE(like_tracks(favourites));
  }
  const struct {
    const char* source;
    const char* id;
    bool liked;
  } cases[] = {
      {"youtube", "v100000", true},
      {"youtube", "v119999", true},
      {"soundcloud", "v100000", false},
      {"youtube", "v120000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + ":" + c.id);
    std::optional<bool> liked;
    // 20,000 rows copied out take some 12 MB; the pages SQLite reads for
    // them about 2.
    EXPECT_LT(heap_rise([&] { liked = *is_favorite(c.source, c.id); }), size_t{4} << 20);
    EXPECT_EQ(liked, c.liked);
  }
  // A toggle checks the same way: off, and on again.
  const Track t{"youtube", "v100007", "A song", "A band", std::nullopt, 200, ""};
  std::optional<bool> now;
  EXPECT_LT(heap_rise([&] { now = *toggle_favorite(t); }), size_t{4} << 20);
  EXPECT_EQ(now, false);
  EXPECT_FALSE(*is_favorite("youtube", "v100007"));
  EXPECT_EQ(toggle_favorite(t), true);
  EXPECT_TRUE(*is_favorite("youtube", "v100007"));
}

// The favourites are listed newest first in their index's order: no sort
// holds every row (its memory would stay in the core thread's arena).
TEST_F(FavouriteCheck, ManyFavouritesAreListedWithoutSortingTheirRows) {
  {
    std::vector<Track> favourites;
    for (int i = 0; i < 20'000; ++i)
      favourites.push_back(Track{"youtube", "v" + std::to_string(100'000 + i),
                                 "A song with a title of some length " + std::to_string(i),
                                 "A band " + std::to_string(i % 389), std::nullopt, 200, ""});
    ASSERT_TRUE(like_tracks(favourites));
  }
  {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    auto plan =
        lib->db().connection().prepare("EXPLAIN QUERY PLAN " + std::string(db::kFavoritesList));
    ASSERT_TRUE(plan);
    std::string steps;
    while (*plan->step()) steps += plan->column_text(3) + "\n";
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
  }
  // A listing remembers none of the names (nearly 3 MB with 20,000); once
  // its room is known from the first one, it holds its answer and little
  // more (sorted in memory, the rows took some 2 MB more).
  {
    wire::HeapWriter out;
    ASSERT_TRUE(favorite_tracks_into(out));
  }
  EXPECT_EQ(remembered_track_info("youtube:v100000"), std::nullopt);
  wire::HeapWriter out;
  const size_t rise = heap_rise([&] { ASSERT_TRUE(favorite_tracks_into(out)); });
  EXPECT_LT(rise, out.size() + (size_t{1} << 20));
}

}  // namespace
}  // namespace zevo::core::api
