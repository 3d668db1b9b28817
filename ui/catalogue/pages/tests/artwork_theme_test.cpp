// Artwork schemes: one computation for every asker of an address, the 64
// newest kept, a picture that cannot be read kept as nothing, and the
// theme that a subtree gets from a scheme.
#include "ui/catalogue/pages/artwork_theme.h"

#include <gtest/gtest.h>

#include <map>

#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"

namespace zevo::ui {
namespace {

// Address → pixels; an unknown address cannot be read. Answers wait until
// release() while held.
struct FakePictures {
  // Read after the gate, so a picture added while loads are held is still found.
  std::map<std::string, std::vector<std::uint32_t>> pictures;
  // Counted before the gate and before the picture is looked up, so held and failed loads count
  // too.
  std::map<std::string, int> loads;
  // Set it before asking for a scheme to make loads wait; completing it lets them go on.
  std::optional<kit::Completer<void>> gate;

  // The loader keeps a pointer to this object, so declare the pictures before the ArtworkSchemes
  // that uses them: they are then destroyed after it.
  ArtworkSchemes::Loader loader() {
    return [this](std::string address) { return serve(this, std::move(address)); };
  }
  // A static coroutine with its arguments by value: they live in the coroutine's frame, so a
  // waiting load does not depend on the lambda that started it.
  static kit::Task<ArtworkSchemes::Pixels> serve(FakePictures* self, std::string address) {
    ++self->loads[address];
    if (self->gate) {
      auto wait = self->gate->future();
      co_await std::move(wait);
    }
    auto it = self->pictures.find(address);
    // nullopt stands for a picture that cannot be read, which is different from one with no
    // pixels.
    if (it == self->pictures.end()) co_return std::nullopt;
    co_return it->second;
  }
};

// A square of 4096 equal pixels, so the scheme depends on one colour: 0xFFD01010 is opaque, red
// 0xD0, green and blue 0x10.
std::vector<std::uint32_t> field(std::uint32_t argb) {
  return std::vector<std::uint32_t>(64 * 64, argb);
}

// Runs main-context work until the future is ready, at most 1000 turns, then takes its value. The
// future is passed to the inner coroutine as a parameter so that it lives in that coroutine's
// frame.
template <class T>
T settle(kit::Future<T> f) {
  for (int i = 0; i < 1000 && !f.ready(); ++i) kit::drain_main_context();
  EXPECT_TRUE(f.ready());
  return kit::block_on(
      [](kit::Future<T> f) -> kit::Task<T> { co_return co_await std::move(f); }(std::move(f)));
}

TEST(ArtworkSchemes, TwoAskersShareOneComputationAndTheSchemeIsKept) {
  FakePictures pics;
  pics.pictures["https://c/red.png"] = field(0xFFD01010);
  pics.gate.emplace();
  ArtworkSchemes schemes(pics.loader());
  auto first = schemes.scheme("https://c/red.png");
  auto second = schemes.scheme("https://c/red.png");
  // Lets the load start and stop at the gate. The address is then in flight but not cached, the
  // state in which a second asker has to join the first.
  kit::drain_main_context();
  EXPECT_TRUE(schemes.inFlight("https://c/red.png"));
  EXPECT_FALSE(schemes.cached("https://c/red.png"));
  pics.gate->complete();
  const auto a = settle(std::move(first)), b = settle(std::move(second));
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  // Computed again straight from the same pixels, so a shared result that is wrong for both askers
  // would be noticed.
  EXPECT_EQ(*a, kit::darkSchemeFromImage(field(0xFFD01010)));
  EXPECT_EQ(pics.loads["https://c/red.png"], 1);
  EXPECT_EQ(schemes.cached("https://c/red.png"), a);
  EXPECT_EQ(settle(schemes.scheme("https://c/red.png")), a) << "answered from the cache";
  EXPECT_EQ(pics.loads["https://c/red.png"], 1);
  EXPECT_EQ(ArtworkSchemes::keyOf("https://c/red.png"), "https://c/red.png|dark");
}

TEST(ArtworkSchemes, APictureThatCannotBeReadKeepsNothingAndIsTriedAgain) {
  FakePictures pics;
  ArtworkSchemes schemes(pics.loader());
  const std::string url = "https://c/later.png";
  EXPECT_FALSE(settle(schemes.scheme(url)));
  EXPECT_FALSE(schemes.cached(url));
  EXPECT_FALSE(schemes.inFlight(url));
  // A failure must not take one of the places in the cache.
  EXPECT_EQ(schemes.size(), 0u);
  pics.pictures[url] = field(0xFF1040D0);
  EXPECT_TRUE(settle(schemes.scheme(url)));
  // One failed load and one that worked: the failure was not remembered as an answer.
  EXPECT_EQ(pics.loads[url], 2);
}

TEST(ArtworkSchemes, TheSixtyFifthPictureDropsTheLeastRecentlyUsed) {
  FakePictures pics;
  ArtworkSchemes schemes(pics.loader());
  auto url = [](int i) { return "https://c/p" + std::to_string(i) + ".png"; };
  // One address more than the 64 places. Each scheme is settled before the next is asked for, so
  // age in the cache follows the index.
  for (int i = 0; i < 65; ++i) {
    // Gives each picture its own red: 40 for the first, 64 * 3 + 40 = 232 for the last. The value
    // stays below 256, so it cannot run into the alpha bits.
    pics.pictures[url(i)] = field(0xFF000000u | std::uint32_t(i * 3 + 40) << 16 | 0x2040);
    if (i == 64) {
      // Looking a scheme up counts as use. Without this hit p0 would be the oldest and would go;
      // with it p1 is dropped when p64 comes in.
      EXPECT_TRUE(schemes.cached(url(0))) << "a hit makes p0 the newest";
    }
    ASSERT_TRUE(settle(schemes.scheme(url(i))));
  }
  EXPECT_EQ(schemes.size(), ArtworkSchemes::kCapacity);
  EXPECT_TRUE(schemes.cached(url(0)));
  EXPECT_FALSE(schemes.cached(url(1)));
  EXPECT_TRUE(schemes.cached(url(64)));
}

TEST(ArtworkSchemes, TheSubtreeKeepsTheSurroundingSurface) {
  ThemeContext base;
  base.theme = appThemeFromScheme(
      kit::darkSchemeFromSeed(kit::ArgbColor(0xFF8B6CFFu), kit::SchemeVariant::vibrant));
  base.presetId = "midnight";
  // A green picture against a violet base, so the two primaries are sure to differ and the checks
  // below can tell which one was taken.
  const kit::ColorScheme picture = kit::darkSchemeFromImage(field(0xFF10A040));
  const ThemeContext shown = artworkThemeContext(base, picture);
  EXPECT_EQ(shown.theme.colors.surface, base.theme.colors.surface);
  EXPECT_EQ(shown.theme.colors.primary, picture.primary);
  EXPECT_NE(shown.theme.colors.primary, base.theme.colors.primary);
  // The mixed theme is no longer the preset "midnight", so it must not carry that id.
  EXPECT_TRUE(shown.presetId.empty());
}

}  // namespace
}  // namespace zevo::ui
