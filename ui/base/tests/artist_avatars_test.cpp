/*
 * Checks the order in which an artist's picture is looked for: followed artists, then the stored
 * cache, then a provider lookup whose result, even a miss, is cached. The fixture's sources read
 * its public-to-the-test fields when called, so a test can change them after building
 * ArtistAvatars. The lookups list records each provider call, and its size shows whether the cache
 * answered.
 */
#include "ui/base/artist_avatars.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/async/clock.h"
#include "toolkit/async/combinators.h"
#include "toolkit/async/timer.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

class Avatars : public ::testing::Test {
 protected:
  // The lambdas capture the fixture, so an ArtistAvatars built from them must not be used after
  // the test ends.
  ArtistAvatars::Sources sources() {
    ArtistAvatars::Sources s;
    s.followedArtists = [this]() -> kit::Task<std::vector<native::FollowedArtist>> {
      if (followedFails) throw std::runtime_error("db locked");
      co_return followed;
    };
    s.artistInfo = [this](std::string name) -> kit::Task<native::ArtistInfo> {
      lookups.push_back(name);
      if (lookupTakes > kit::Duration{0}) co_await kit::delay(lookupTakes);
      native::ArtistInfo info;
      info.name = name;
      // A name absent from provider leaves avatar_url at its default, which serves as a miss.
      if (auto it = provider.find(name); it != provider.end()) info.avatar_url = it->second;
      co_return info;
    };
    return s;
  }
  MemorySettings store;
  std::vector<native::FollowedArtist> followed;
  bool followedFails = false;
  std::map<std::string, std::string> provider;
  std::vector<std::string> lookups;
  kit::Duration lookupTakes{0};
};

TEST_F(Avatars, FollowedArtistWinsIgnoringCase) {
  // Upper-case Cyrillic against the lower-case request shows that case folding goes beyond ASCII.
  // The cached URL differs, so the result tells which source won.
  followed.push_back({"soundcloud", "МУЗА", std::string("https://a/followed")});
  store.values[kArtistAvatarCacheKey] = R"({"муза": "https://a/cached"})";
  ArtistAvatars a(store, sources());
  EXPECT_EQ(kit::block_on(a.resolve("муза")), "https://a/followed");
  EXPECT_TRUE(lookups.empty());
}

TEST_F(Avatars, MissesAreRememberedAcrossRuns) {
  {
    ArtistAvatars a(store, sources());
    EXPECT_EQ(kit::block_on(a.resolve("Nobody")), std::nullopt);
  }
  EXPECT_EQ(lookups.size(), 1u);
  EXPECT_EQ(parseAvatarCache(store.values[kArtistAvatarCacheKey]).at("Nobody"), std::nullopt);
  followedFails = true;  // a failing followed list goes on to the cache
  // A second object over the same store stands for the next run: what it knows about Nobody can
  // come only from the stored text.
  ArtistAvatars next(store, sources());
  EXPECT_EQ(kit::block_on(next.resolve("Nobody")), std::nullopt);
  EXPECT_EQ(lookups.size(), 1u) << "not looked up again";
  EXPECT_EQ(kit::block_on(next.resolve("nobody")), std::nullopt);
  EXPECT_EQ(lookups.size(), 2u) << "the cache compares names exactly";
}

TEST_F(Avatars, RequestPublishesPendingThenTheUrl) {
  provider["Muse"] = "https://a/muse";
  ArtistAvatars a(store, sources());
  std::vector<AvatarMap> seen;
  auto sub = a.map.listen([&] { seen.push_back(a.map.value()); });
  kit::block_on(a.request("Muse"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].at("Muse"), std::nullopt);
  EXPECT_EQ(seen[1].at("Muse"), "https://a/muse");
  // The name is already in the map, so no second lookup is made.
  kit::block_on(a.request("Muse"));
  EXPECT_EQ(lookups.size(), 1u);
}

TEST_F(Avatars, SlowLookupTimesOutAndCachesNothing) {
  kit::VirtualClock clock;
  // In force before the task is spawned, so that both the delay and the timeout run on virtual
  // time.
  kit::ClockOverride o(clock);
  lookupTakes = 20s;
  ArtistAvatars a(store, sources());
  bool failed = false;
  kit::spawn([](ArtistAvatars& av, bool& f) -> kit::Task<void> {
    try {
      co_await av.resolve("Slow");
    } catch (const kit::TimeoutError&) {
      f = true;
    }
  }(a, failed));
  // The lookup needs 20 s, so at 15 s only the timeout can have ended the wait.
  clock.advance(15s);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(store.values.contains(kArtistAvatarCacheKey));
}

TEST(AvatarCache, UnreadableTextGivesAnEmptyMap) {
  EXPECT_TRUE(parseAvatarCache("not json").empty());
  EXPECT_TRUE(parseAvatarCache("[1,2]").empty());
  auto m = parseAvatarCache(serializeAvatarCache({{"A", "u"}, {"B", std::nullopt}}));
  EXPECT_EQ(m.at("A"), "u");
  EXPECT_EQ(m.at("B"), std::nullopt);
}

}  // namespace
}  // namespace zevo::ui
