// The process's accent front over the shared artwork loader (a fake byte
// source behind the real loader and decoder): one computation for two
// askers, nothing kept for a failed artwork, and the address and
// test-binding gates that ask nothing at all.
#include "ui/common/theme_colors/shared_artwork_accents.h"

#include <gtest/gtest.h>

#include "toolkit/ui/images/image_cache.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/tests/artwork_fixture.h"

namespace zevo::ui::testing {
namespace {

class SharedAccents : public ::testing::Test {
 protected:
  SharedAccents() { ArtworkImages::setShared(&images_); }
  ~SharedAccents() override {
    ArtworkImages::setShared(nullptr);
    setTestBinding(false);
  }
  template <class T>
  T settle(kit::Future<T> f) {
    runUntil([&] { return f.ready(); });
    return kit::block_on(
        [](kit::Future<T> f) -> kit::Task<T> { co_return co_await std::move(f); }(std::move(f)));
  }

  kit::ImageCache memory_{50, 64u << 20};
  FakeCovers covers_;
  ArtworkImages images_{memory_, covers_.source()};
};

TEST_F(SharedAccents, TwoAskersShareOneComputationAndTheColourIsKept) {
  const std::string url = "https://c/shared-red.png";
  covers_.files[url] = fixturePng(120, 120, 0.85, 0.1, 0.1);
  covers_.hold(url);
  auto first = kit::start(artworkAccentColor(url));
  auto second = kit::start(artworkAccentColor(url));
  runUntil([&] { return images_.reads() == 1; });
  EXPECT_FALSE(cachedArtworkAccent(url));
  covers_.release(url);
  const auto a = settle(std::move(first));
  const auto b = settle(std::move(second));
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(images_.reads(), 1);
  EXPECT_EQ(cachedArtworkAccent(url), a);
  // A later asker is answered from the cache.
  EXPECT_EQ(settle(kit::start(artworkAccentColor(url))), a);
  EXPECT_EQ(images_.reads(), 1);
}

TEST_F(SharedAccents, AnArtworkThatCannotBeReadKeepsNothingAndIsTriedAgain) {
  const std::string url = "https://c/missing-for-now.png";
  EXPECT_FALSE(settle(kit::start(artworkAccentColor(url))));
  EXPECT_FALSE(cachedArtworkAccent(url));
  EXPECT_FALSE(sharedArtworkAccents().inFlight(url));
  covers_.files[url] = fixturePng(64, 64, 0.1, 0.3, 0.9);
  EXPECT_TRUE(settle(kit::start(artworkAccentColor(url))));
  EXPECT_TRUE(cachedArtworkAccent(url));
}

TEST_F(SharedAccents, GatesAskNothing) {
  const std::string fine = "https://c/gated.png";
  covers_.files[fine] = fixturePng(64, 64);
  const std::optional<std::string> refused[] = {std::nullopt, "", "ftp://c/gated.png",
                                                "/tmp/gated.png", "data:image/png;base64,AAAA"};
  for (const auto& url : refused) {
    EXPECT_FALSE(settle(kit::start(artworkAccentColor(url.value_or(""))))) << url.value_or("none");
    EXPECT_FALSE(cachedArtworkAccent(url)) << url.value_or("none");
  }
  setTestBinding(true);
  EXPECT_FALSE(settle(kit::start(artworkAccentColor(fine))));
  EXPECT_EQ(images_.reads(), 0);
  // A colour computed before a test binding is not handed out under one.
  setTestBinding(false);
  ASSERT_TRUE(settle(kit::start(artworkAccentColor(fine))));
  setTestBinding(true);
  EXPECT_FALSE(cachedArtworkAccent(fine));
}

}  // namespace
}  // namespace zevo::ui::testing
