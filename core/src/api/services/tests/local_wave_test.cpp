// The device's wave over many favourites: what it draws its seeds from (a
// followed artist's first favourite, in the order shown, counts twice) and
// what it holds meanwhile: a few seeds, never a key or a record of each
// favourite. Each test runs in a process of its own (ctest runs one
// test per process), so the heap a test reads is its own.
#include "core/src/api/services/local_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "core/src/api/bodies.h"
#include "core/src/api/library/favorites.h"
#include "tests/support/fake_provider.h"
#include "tests/support/heap_sampler.h"
#include "tests/support/temp_dir.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using test::FakeProvider;

class LocalWave : public ::testing::Test {
 protected:
  void SetUp() override {
    install_providers({yt, std::make_shared<FakeProvider>("soundcloud", "SoundCloud")});
    ASSERT_TRUE(api::init_library((dir / "data").string()));
  }
  // Waits until the wave asked for related tracks `n` times.
  bool asked(int n) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (yt->calls("related") < n && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(1ms);
    return yt->calls("related") >= n;
  }
  // Likes 20,000 tracks of a few hundred artists, titled by `title`.
  static void likeMany(const std::function<std::string(int)>& title) {
    std::vector<Track> favourites;
    for (int i = 0; i < 20'000; ++i)
      favourites.push_back(Track{"youtube", "v" + std::to_string(100'000 + i), title(i),
                                 "Band " + std::to_string(i % 389), std::nullopt, 200, ""});
    ASSERT_TRUE(api::like_tracks(favourites));
  }
  // Makes a wave, after a listing (what it leaves behind, the titles the
  // core remembers and SQLite's page cache, stays whatever the wave does):
  // how much the heap rose while the first lookup waited and at the most.
  struct Rise {
    size_t during = 0, most = 0, start = 0;
    Result<std::vector<Track>> wave;
  };
  Rise waveRise() {
    Rise r;
    EXPECT_TRUE(api::favorite_tracks());
    test::HeapSampler heap;
    auto wave = std::async(std::launch::async, [] { return api::make_wave(); });
    const bool waiting = asked(1);
    std::this_thread::sleep_for(300ms);
    const size_t now = test::heap_in_use();
    r.start = heap.before();
    r.during = now - std::min(now, heap.before());
    r.most = heap.stop();
    r.wave = wave.get();
    EXPECT_TRUE(waiting) << "the wave never asked for related tracks";
    return r;
  }

  test::TempDir dir;
  std::shared_ptr<FakeProvider> yt = std::make_shared<FakeProvider>("youtube", "YouTube");
};

TEST_F(LocalWave, AFollowedArtistsFirstFavouriteInTheShownOrderIsDrawnTwice) {
  // Newest first, unless the user's order names them: then after the rest.
  const struct {
    const char* name;
    std::vector<std::string> order;
    std::vector<std::string> seeds;  // sorted
  } cases[] = {
      {"newest first", {}, {"a", "b", "b", "c"}},
      {"the order names the newest", {"youtube:b"}, {"a", "a", "b", "c"}},
      {"the order names both", {"youtube:b", "youtube:a"}, {"a", "b", "b", "c"}},
  };
  ASSERT_TRUE(api::like_tracks({Track{"youtube", "a", "A", "X", std::nullopt, 1, ""}}));
  ASSERT_TRUE(api::like_tracks({Track{"youtube", "b", "B", "X", std::nullopt, 1, ""}}));
  ASSERT_TRUE(api::like_tracks({Track{"youtube", "c", "C", "Y", std::nullopt, 1, ""}}));
  ASSERT_TRUE(api::follow_artist("youtube", "X", std::nullopt));
  ASSERT_TRUE(api::follow_artist("youtube", "Nobody", std::nullopt));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lists::save_favorite_order(c.order));
    const int before = yt->calls("related");
    (void)api::make_wave();
    auto asked = yt->arguments("related");
    asked.erase(asked.begin(), asked.begin() + before);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, c.seeds);
  }
}

TEST_F(LocalWave, ItDrawsAtMostSixSeedsOfManyFavouritesAndHoldsOnlyTheirKeys) {
  likeMany([](int i) { return "A song with a title of some length " + std::to_string(i); });
  yt->set_latency("related", 2s);
  const Rise rise = waveRise();
  const size_t during = rise.during, most = rise.most;
  std::set<std::string> seeds;
  for (const auto& id : yt->arguments("related")) seeds.insert(id);
  EXPECT_EQ(seeds.size(), 6u);
  std::printf("heap %zu bytes at the start, at most %zu more, %zu more while the lookups wait\n",
              rise.start, most, during);
  // The records of 20,000 favourites take some 8 MB and, made from their
  // rows, 18 at the most; their keys about 2.
  EXPECT_LT(during, size_t{4} << 20);
  EXPECT_LT(most, size_t{8} << 20);
}

// The favourites among the found tracks are looked up once the lookups
// answered, so the wave holds nothing of each favourite while they wait.
TEST_F(LocalWave, WhileItsLookupsWaitItHoldsNoKeyOfTheFavourites) {
  likeMany([](int) { return "Song"; });
  // Every seed's related tracks: one favourite and one more track.
  yt->set_related("*",
                  FakeProvider::Tracks{FakeProvider::track("youtube", "v100007", "Song", "Band 7"),
                                       FakeProvider::track("youtube", "new", "New", "Band")});
  yt->set_latency("related", 1s);
  const Rise rise = waveRise();
  // 20,000 keys take some 2 MB.
  EXPECT_LT(rise.during, size_t{512} << 10);
  ASSERT_TRUE(rise.wave);
  ASSERT_EQ(rise.wave->size(), 1u);
  EXPECT_EQ((*rise.wave)[0].id, "new");
}

// The related tracks of a favourite whose provider answers too few fall
// back on what its row names (here its artist, searched on every provider),
// though no listing remembered it.
TEST_F(LocalWave, TheRelatedTracksOfAFavouriteFallBackOnItsRowsNames) {
  ASSERT_TRUE(api::like_tracks({Track{"youtube", "seed", "Song", "Band", std::nullopt, 1, ""}}));
  yt->set_related("seed", std::unexpected(FakeProvider::network("down")));
  auto sc = std::make_shared<FakeProvider>("soundcloud", "SoundCloud");
  sc->set_search("Band", FakeProvider::tracks("soundcloud", {"z"}));
  install_providers({yt, sc});
  auto related = api::related_tracks("youtube", "seed");
  ASSERT_TRUE(related) << related.error().display();
  ASSERT_EQ(related->size(), 1u);
  EXPECT_EQ((*related)[0].key(), "soundcloud:z");
}

}  // namespace
}  // namespace zevo::core
