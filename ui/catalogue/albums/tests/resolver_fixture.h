#pragma once
// An album resolver on scripted neighbours, a virtual clock and a private
// cache file; the outside catalogues point at a loopback address that
// refuses connections unless a test serves them.

#include <gtest/gtest.h>

#include "tests/support/fake_service.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "ui/catalogue/albums/album_resolver.h"
#include "ui/catalogue/albums/tests/album_fakes.h"

namespace zevo::ui::test {

class ResolverTest : public ::testing::Test {
 protected:
  ResolverTest()
      : itunes_("ZEVO_ITUNES_URL", refused()),
        deezer_("ZEVO_DEEZER_URL", refused()),
        music_("ZEVO_YT_MUSIC_URL", refused()) {}
  ~ResolverTest() override {
    // Lets every chain the resolver started end before its parts go.
    for (int i = 0; i < 20; ++i) {
      clock_.advance(std::chrono::seconds(30));
      zevo::test::pump_until([] { return false; }, 2);
    }
  }

  static std::string refused() {
    static const std::string url = zevo::test::FakeService::refusing_base_url();
    return url;
  }

  // Runs the main loop (real I/O, posted work) without moving virtual time.
  bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    return zevo::test::pump_until(
        [&] {
          clock_.settle();
          return done();
        },
        ms);
  }
  template <class T>
  T await(kit::Future<T> f) {
    auto shared = std::make_shared<kit::Future<T>>(std::move(f));
    EXPECT_TRUE(waitFor([&] { return shared->ready(); })) << "the answer never came";
    return kit::block_on([](std::shared_ptr<kit::Future<T>> s) -> kit::Task<T> {
      co_return co_await std::move(*s);
    }(shared));
  }
  template <class T>
  T await(kit::Task<T> t) {
    return await(kit::start(std::move(t)));
  }
  void advance(kit::Duration d) {
    clock_.advance(d);
    waitFor([] { return false; }, 5);
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  zevo::test::EnvGuard itunes_, deezer_, music_;
  zevo::test::TempDir dir_;
  FakeNative native_;
  FakeSources sources_;
  OutsideHttp http_;
  MusicSearch search_{http_, native_};
  AlbumCache cache_{AlbumCache::Options{.file = dir_ / kAlbumCacheFileName}, search_.conversion()};
  AlbumResolver resolver_{sources_, search_, cache_,
                          AlbumResolver::Options{.testEnvironment = [] { return false; }}};
};

}  // namespace zevo::ui::test
