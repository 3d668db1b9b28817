// The real playback controller asks the album resolver for the playing
// track's album through its services seam: a track that stays current for
// 1.2 s is looked up once, tracks skipped within a second never are, and
// stop or sign-out cancels the scheduled lookup. Virtual clock.
#include <gtest/gtest.h>

#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/albums/tests/album_fakes.h"
#include "ui/player/tests/player_test_support.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;

// Records each prefetch request and passes it on to the real resolver. The resolver is held as a
// reference to a pointer, so the fixture can build this object while that pointer is still null
// and fill it in later.
class PrefetchingServices final : public FakeServices {
 public:
  explicit PrefetchingServices(AlbumResolver*& resolver) : resolver_(resolver) {}
  void prefetchAlbumFor(const std::optional<Track>& track) override {
    // A request without a track is recorded as "-", which is how the tests recognise a
    // cancellation.
    calls.push_back(track ? track->id : "-");
    resolver_->prefetchFor(track);
  }
  std::vector<std::string> calls;

 private:
  AlbumResolver*& resolver_;
};

class PlayerPrefetch : public PlayerTest {
 protected:
  PlayerPrefetch() {
    // The scripted album contains the requested track itself: asking for t3 gives an album of t3
    // and t3b.
    sources_.resolve = [this](const Track& t) {
      asked_.push_back(t.id);
      return serviceAlbum("Album of " + t.id, {t.id, t.id + "b"});
    };
    // Set before init, because prefetchAlbumFor dereferences this pointer without a null check.
    resolverPtr_ = &resolver_;
    run(c_.init());
  }
  std::vector<Track> queue(int n) {
    auto list = tracks(n);
    for (auto& t : list) t.url = "http://127.0.0.1:1/t/" + t.id;
    return list;
  }

  FakeNative native_;
  FakeSources sources_;
  OutsideHttp http_;
  MusicSearch search_{http_, native_};
  AlbumCache cache_{
      AlbumCache::Options{.file = std::filesystem::path("/nonexistent/zevo_album_cache_v2.json")},
      search_.conversion()};
  AlbumResolver resolver_{sources_, search_, cache_,
                          AlbumResolver::Options{.testEnvironment = [] { return false; }}};
  AlbumResolver* resolverPtr_ = nullptr;
  std::vector<std::string> asked_;
  FakeAudioEngine engine_;
  PrefetchingServices services_{resolverPtr_};
  // Declared last, so it is destroyed first, while the engine and services it refers to still
  // exist.
  PlayerController c_{engine_, services_};
};

TEST_F(PlayerPrefetch, OnlyATrackThatStaysCurrentIsLookedUp) {
  run(c_.playQueue(queue(4), 0));
  // Each track stays current for 1000 ms, short of the 1200 ms delay. Three skips from index 0 end
  // on t3.
  for (int i = 0; i < 3; ++i) {
    advanceMs(1000);
    run(c_.skipNext());
  }
  EXPECT_TRUE(asked_.empty()) << "tracks changing every second are never looked up";
  // 1250 ms is 50 ms past the delay, so just the lookup for t3 has come due.
  advanceMs(1250);
  ASSERT_EQ(asked_, (std::vector<std::string>{"t3"}));
  EXPECT_TRUE(resolver_.cachedFor(c_.currentTrack().value()));
  EXPECT_GE(services_.calls.size(), 4u);
}

TEST_F(PlayerPrefetch, StopAndSignOutCancelTheScheduledLookup) {
  run(c_.playQueue(queue(2), 0));
  advanceMs(500);
  run(c_.stop());
  EXPECT_EQ(services_.calls.back(), "-");
  // Together with the 500 ms before the stop this makes 2500 ms, well past the moment the lookup
  // would have run.
  advanceMs(2000);
  EXPECT_TRUE(asked_.empty());
  run(c_.playQueue(queue(2), 1));
  advanceMs(500);
  c_.resetForLogout();
  EXPECT_EQ(services_.calls.back(), "-");
  advanceMs(2000);
  EXPECT_TRUE(asked_.empty());
}

}  // namespace
}  // namespace zevo::ui::test
