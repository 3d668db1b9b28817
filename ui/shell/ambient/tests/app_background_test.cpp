// The app background and the player backdrop: the cover colour they resolve
// and publish (stale answers dropped), the fade on the animation clock, no
// frames while nothing changes, and frames compared to goldens.
#include "ui/shell/ambient/app_background.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/shell/ambient/ambient_mount.h"
#include "ui/shell/ambient/app_background_image.h"
#include "ui/shell/ambient/cover_art.h"
#include "ui/shell/ambient/tests/ambient_fixture.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using testing_ambient::AmbientHarness;

// The first value is the surface colour that the plain background must show unchanged; the pixel
// checks below spell it out as 0xFF07070B.
const AmbientScheme kScheme{0xFF07070B, 0xFF9B7BFF, 0xFF281E4C, 0xFFE8B9D5, true};

// Built from the source directory, so the goldens are found whatever directory the test runs in.
fs::path golden(const char* name) {
  return fs::path(ZEVO_SOURCE_DIR) / "ui/shell/ambient/tests/golden" / name;
}

// Reads one pixel of an ARGB32 surface. The flush completes pending drawing before the memory is
// touched, and rows are found by the stride in bytes, which may be larger than width * 4. Colours
// are stored premultiplied, so just an opaque pixel reads as its plain 0xAARRGGBB value. The point
// must lie inside the image.
std::uint32_t pixelAt(cairo_surface_t* img, int x, int y) {
  cairo_surface_flush(img);
  const unsigned char* data = cairo_image_surface_get_data(img);
  return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(img) +
                                                 x * 4);
}

class AppBackgroundTest : public ::testing::Test {
 protected:
  // Draws a frame right away, so the background has been built and has made its colour request
  // before the test looks.
  void mount(std::optional<std::string> art) {
    h.root.setView(appBackground(kit::sizedBox(0, 0), std::move(art), kScheme, &h.env));
    h.frame(size);
  }
  // Runs frames until the root asks for no more. The limit of 80 frames of 16 ms is 1280 ms,
  // nearly twice the 650 ms fade, so an animation that does not end fails the following idle()
  // check instead of hanging the test.
  void settle() {
    for (int i = 0; i < 80 && h.root.needsFrame(); ++i) h.advance(size, 16);
  }
  // Checks the three ways in which work could still be scheduled: a frame wanted by the root, a
  // frame wanted by the clock and a running clock timer.
  bool idle() {
    return !h.root.needsFrame() && !h.clock.framePending() && !h.clock.timerInterval();
  }

  AmbientHarness h;
  kit::Size size{320, 200};
};

// Leaves the artwork empty, so the picture has to come from the URL given to the background.
ProfileTheme trackTheme(bool vivid = true) {
  ProfileTheme t;
  t.mode = ProfileThemeMode::track;
  t.vivid = vivid;
  return t;
}

TEST_F(AppBackgroundTest, PublishesTheCoverColourAndDropsStaleAnswers) {
  h.theme.set(trackTheme(false));  // not vivid: glows only, no cover image to load
  mount("https://covers/a.jpg");
  ASSERT_EQ(h.accents.waiting.size(), 1u);
  // The track changes before the colour of the first cover arrives.
  h.root.setView(
      appBackground(kit::sizedBox(0, 0), std::string("https://covers/b.jpg"), kScheme, &h.env));
  h.frame(size);
  ASSERT_EQ(h.accents.waiting.size(), 2u);
  // answer() takes the oldest request, so this is the one for a.jpg. It also stores the colour in
  // the cache, which the last part of the test relies on.
  h.accents.answer(0xFFAA3322);  // for a.jpg: no longer current
  h.frame(size);
  // Publishing here would tint the app with the colour of the previous track.
  EXPECT_EQ(h.cover.value(), std::nullopt);
  h.accents.answer(0xFF2255AA);
  h.frame(size);
  EXPECT_EQ(h.cover.value(), 0xFF2255AAu);
  // A cached colour is published at once: during the build, so on the
  // next frame.
  h.root.setView(
      appBackground(kit::sizedBox(0, 0), std::string("https://covers/a.jpg"), kScheme, &h.env));
  h.frame(size);
  h.advance(size, 16);
  EXPECT_EQ(h.cover.value(), 0xFFAA3322u);
  // The lookup of a.jpg hit the cache, so no third request was made.
  EXPECT_TRUE(h.accents.waiting.empty());
}

TEST_F(AppBackgroundTest, NoColourWorkOutsideImageModesOrUnderATestBinding) {
  // A value set by hand tells the two outcomes apart: it survives if the background leaves the
  // notifier alone and disappears if the background clears it.
  h.cover.set(0xFF123456);
  ProfileTheme colour;
  colour.mode = ProfileThemeMode::color;
  colour.color = 0xFF3366CC;
  h.theme.set(colour);
  mount("https://covers/a.jpg");
  EXPECT_TRUE(h.accents.waiting.empty());
  EXPECT_EQ(h.cover.value(), 0xFF123456u);  // kept outside image modes
  // The env reads this flag through a callback, so changing it after mounting takes effect at the
  // next build.
  h.testBinding = true;
  h.theme.set(trackTheme());
  h.frame(size);
  EXPECT_TRUE(h.accents.waiting.empty());
  EXPECT_EQ(h.cover.value(), std::nullopt);  // image mode, nothing resolvable: none
}

// Follows one mounted background from off to a colour and then to a second colour. Just the last
// change has something to fade from, so it is the one that must occupy the clock.
TEST_F(AppBackgroundTest, PlainWhenOffAndIdleOnceFadesEnd) {
  mount(std::nullopt);
  auto plain = h.frame(size);
  // The plain background is the surface colour exactly, without a tolerance, so even a faint glow
  // would fail here.
  EXPECT_EQ(pixelAt(plain.get(), 10, 10), 0xFF07070Bu);
  EXPECT_TRUE(idle());

  ProfileTheme colour;
  colour.mode = ProfileThemeMode::color;
  colour.color = 0xFF3366CC;
  colour.vivid = true;
  h.theme.set(colour);
  h.frame(size);
  EXPECT_NE(pixelAt(h.frame(size).get(), 40, 40), 0xFF07070Bu);
  settle();
  EXPECT_TRUE(idle());  // a new theme builds fresh layers: nothing to fade

  colour.color = 0xFFCC3366;  // the glow fades to the new colour on the clock
  // The mode stays the same and just the colour changes, so the existing glow is updated instead
  // of being built anew.
  h.theme.set(colour);
  h.frame(size);
  EXPECT_TRUE(h.clock.framePending());
  settle();
  // Once the fade has ended the background must let go of the clock, or an unchanging window would
  // keep drawing.
  EXPECT_TRUE(idle());
}

// Sets the quality in the env alone and leaves the clock's own configuration as it is, so the idle
// result shows that the background asks for no ticks. A single frame after the colour change has
// to be enough.
TEST_F(AppBackgroundTest, ReducedQualityJumpsWithoutTicking) {
  h.quality.set(kit::AnimationQuality::reduced);
  ProfileTheme colour;
  colour.mode = ProfileThemeMode::color;
  colour.color = 0xFF3366CC;
  h.theme.set(colour);
  mount(std::nullopt);
  colour.color = 0xFFCC3366;
  h.theme.set(colour);
  h.frame(size);
  EXPECT_TRUE(idle());
}

TEST_F(AppBackgroundTest, GoldenFramesOfTheFade) {
  zevo::test::TempDir tmp;
  h.theme.set(trackTheme());
  h.cover.set(std::nullopt);
  mount(std::nullopt);  // track mode, nothing playing: glows of the primary container
  auto still = h.frame(size);
  // The temporary directory is handed to the comparison together with the golden, so it has to
  // exist until the last comparison is done.
  EXPECT_TRUE(zevo::test::matches_golden(still.get(), golden("background_track_idle.png"),
                                         tmp.path(), {16, 60, {}}));

  ProfileTheme colour;
  colour.mode = ProfileThemeMode::color;
  colour.color = 0xFF2F80ED;
  colour.vivid = true;
  // Draws the first colour before the second is set. Without this frame there would be no earlier
  // glow to fade from and the golden would show the final colour.
  h.theme.set(colour);
  h.frame(size);
  colour.color = 0xFFEB5757;
  h.theme.set(colour);
  h.frame(size);
  h.advance(size, 16);
  h.advance(size, 100);  // partway through the 650 ms fade
  // The three steps add up to 216 ms, about a third of the fade, so the frame has to show a mix of
  // the two colours. Changing a step length changes the golden.
  auto mid = h.advance(size, 100);
  EXPECT_TRUE(zevo::test::matches_golden(mid.get(), golden("background_colour_fading.png"),
                                         tmp.path(), {16, 60, {}}));
}

// Puts the backdrop with a cover and the one without side by side in a single image: two equal
// shares of the 320 px width, 160 px each.
TEST_F(AppBackgroundTest, PlayerBackdropGoldens) {
  zevo::test::TempDir tmp;
  h.testBinding = true;  // no cover loads: the tint and fade alone
  AppBackgroundImageInputs withCover;
  withCover.artworkUrl = "https://covers/a.jpg";
  withCover.tint = 0xFFEB5757;
  withCover.baseColor = 0xFF07070B;
  withCover.scheme = kScheme;
  withCover.env = &h.env;
  // Starts as a copy to keep the base colour, scheme and env, then drops the cover and tint so
  // that the colour has to come from the theme.
  AppBackgroundImageInputs fallback = withCover;
  fallback.artworkUrl.reset();
  fallback.tint.reset();
  fallback.theme.mode = ProfileThemeMode::color;
  fallback.theme.color = 0xFF2F80ED;
  h.root.setView(kit::colored(kit::Color::fromARGB(0xFF000000),
                              kit::row({kit::expanded(appBackgroundImage(withCover)),
                                        kit::expanded(appBackgroundImage(fallback))},
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
  h.frame(size);
  // The second frame is the one compared, after the first has mounted and laid out the view.
  auto img = h.frame(size);
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden("player_backdrops.png"), tmp.path(),
                                         {16, 60, {}}));
  // backdropTint() tries the theme's colour, then its accent, then the scheme's primary. Resetting
  // one source at a time brings out the next.
  EXPECT_EQ(backdropTint(fallback), 0xFF2F80EDu);
  fallback.theme.color.reset();
  fallback.theme.accent = 0xFF00AA88;
  EXPECT_EQ(backdropTint(fallback), 0xFF00AA88u);
  fallback.theme.accent.reset();
  EXPECT_EQ(backdropTint(fallback), kScheme.primary);
}

TEST_F(AppBackgroundTest, InstallerFillsTheAmbientSlots) {
  ShellSlots slots;
  installAmbientLayers(slots, &h.env);
  // Stops here if a slot was left unset, because slots are called below.
  ASSERT_TRUE(slots.appBackground && slots.appBackgroundActive && slots.snowOverlay);
  // The same installed callback answers false, then true, then false again, so it must read the
  // theme and quality from the env at the time of the call. An answer stored at installation would
  // stay at the first one.
  EXPECT_FALSE(slots.appBackgroundActive());
  h.theme.set(trackTheme());
  EXPECT_TRUE(slots.appBackgroundActive());
  h.quality.set(kit::AnimationQuality::reduced);
  EXPECT_FALSE(slots.appBackgroundActive());
  // Checks the concrete view type, since the slot returns a general view pointer. A null child and
  // no artwork must be accepted.
  EXPECT_NE(
      std::dynamic_pointer_cast<const AppBackground>(slots.appBackground(nullptr, std::nullopt)),
      nullptr);
  // The shell has to listen to the very notifier the env uses, so the address is compared.
  EXPECT_EQ(slots.profileThemeChanges, &h.theme);
}

// The answer has three states: empty means no tint, otherwise it carries the theme's vivid flag.
// Track mode tints even with nothing playing, while the pinned theme gives none although it is
// vivid, because its file URL makes no background.
TEST_F(AppBackgroundTest, ProfileTintFollowsBackgroundOrTrackMode) {
  ShellSlots slots;
  installAmbientLayers(slots, &h.env);
  ProfileTheme pinned;
  pinned.mode = ProfileThemeMode::pinned;
  pinned.artworkUrl = "file:///x.png";  // not https: no tint
  pinned.vivid = true;
  const std::pair<ProfileTheme, std::optional<bool>> cases[] = {{ProfileTheme{}, std::nullopt},
                                                                {trackTheme(true), true},
                                                                {trackTheme(false), false},
                                                                {pinned, std::nullopt}};
  for (const auto& [t, tint] : cases) {
    h.theme.set(t);
    EXPECT_EQ(slots.profileThemeTint(), tint) << toString(t.mode);
  }
}

// Covers which artwork survives. A pinned theme keeps its own https URL and otherwise takes the
// fallback, provided that is https too. If neither will do, the result is empty and no theme is
// drawn.
TEST(CoverArt, WhichThemeIsDrawn) {
  ProfileTheme pinned;
  pinned.mode = ProfileThemeMode::pinned;
  pinned.artworkUrl = "http://plain/a.jpg";
  const std::optional<std::string> https = "https://covers/pinned.jpg";
  EXPECT_EQ(coverArtTheme(pinned, https)->artworkUrl, https);
  EXPECT_EQ(coverArtTheme(pinned, std::string("http://plain/b.jpg")), std::nullopt);
  ProfileTheme own = pinned;
  own.artworkUrl = "https://covers/own.jpg";
  EXPECT_EQ(coverArtTheme(own, https)->artworkUrl, own.artworkUrl);
  ProfileTheme track = own;
  // The copy has an unusable http URL and a good fallback at hand, so just the mode can explain
  // the empty result.
  track.mode = ProfileThemeMode::track;
  track.artworkUrl = "http://plain/a.jpg";
  EXPECT_EQ(coverArtTheme(track, https), std::nullopt);  // only a pinned theme falls back
  ProfileTheme colourless;
  colourless.mode = ProfileThemeMode::color;
  EXPECT_EQ(coverArtTheme(colourless, https), std::nullopt);
  EXPECT_EQ(coverArtTheme(std::nullopt, https), std::nullopt);
}

// Lists the eight combinations of the three flags. Both the colour mode and vividness lower both
// ends of the range: a landscape picture goes from 0.14–0.66 to 0.08–0.52 when vivid and to
// 0.1–0.62 in colour mode.
TEST(CoverArt, OverlayRangesByShapeModeAndVividness) {
  struct Case {
    bool landscape, colour, vivid;
    double from, to;
  } cases[] = {{true, false, false, 0.14, 0.66}, {true, false, true, 0.08, 0.52},
               {true, true, false, 0.1, 0.62},   {true, true, true, 0.04, 0.44},
               {false, false, false, 0.1, 0.72}, {false, false, true, 0.06, 0.54},
               {false, true, false, 0.06, 0.68}, {false, true, true, 0.03, 0.48}};
  for (const Case& c : cases) {
    const auto [from, to] = coverArtOverlayRange(c.landscape, c.colour, c.vivid);
    EXPECT_DOUBLE_EQ(from, c.from);
    EXPECT_DOUBLE_EQ(to, c.to);
  }
}

TEST(CoverArt, ABlackColourThemePaintsItsDarkBaseBehindTheChild) {
  AmbientHarness h;
  ProfileTheme black;
  black.mode = ProfileThemeMode::color;
  black.color = 0xFF000000;
  h.root.setView(
      coverArt({.child = kit::sizedBox(0, 0), .theme = black, .scheme = kScheme, .env = &h.env}));
  auto img = h.frame({320, 200});
  // The base #060606 under its own overlay at the far corner; the grey glow
  // lifts the near corner a little, with no hue.
  const std::uint32_t far = pixelAt(img.get(), 318, 198) & 0xFFFFFFu;
  // One step of room above the base 0x06 allows for rounding when the layers are blended.
  EXPECT_GE(far & 0xFF, 0x06u);
  EXPECT_LE(far & 0xFF, 0x07u);
  // Equal red and blue show that black has not picked up a warm or cold cast.
  EXPECT_EQ((far >> 16) & 0xFF, far & 0xFF);
  const std::uint32_t near = pixelAt(img.get(), 2, 2) & 0xFFFFFFu;
  EXPECT_GT(near & 0xFF, 0x06u);
  EXPECT_EQ((near >> 16) & 0xFF, near & 0xFF);
  // Without a theme only the child shows.
  h.root.setView(kit::colored(
      kit::Color::fromARGB(0xFF112233),
      coverArt({.child = nullptr, .theme = std::nullopt, .scheme = kScheme, .env = &h.env})));
  img = h.frame({320, 200});
  // The parent's fill has to come through exactly. Alpha is masked off, so just the colour
  // channels count.
  EXPECT_EQ(pixelAt(img.get(), 160, 100) & 0xFFFFFFu, 0x112233u);
}

TEST(CoverArt, GoldensOfABlackColourAPinnedFallbackAndAPortraitVividColour) {
  zevo::test::TempDir tmp;
  AmbientHarness h;
  h.testBinding = true;  // no picture loads: glow and overlay alone
  ProfileTheme black;
  black.mode = ProfileThemeMode::color;
  black.color = 0xFF000000;
  ProfileTheme pinned;
  // Has no artwork of its own, so its shot depends on the https fallback; the accent gives it a
  // colour while pictures are not loaded.
  pinned.mode = ProfileThemeMode::pinned;
  pinned.accent = 0xFFEB5757;
  ProfileTheme blue;
  blue.mode = ProfileThemeMode::color;
  blue.color = 0xFF2F80ED;
  blue.vivid = true;
  struct Shot {
    ProfileTheme theme;
    std::optional<std::string> fallback;
    kit::Size size;
    const char* name;
  } shots[] = {{black, std::nullopt, {320, 200}, "cover_art_black.png"},
               {pinned, "https://covers/pinned.jpg", {320, 200}, "cover_art_pinned_fallback.png"},
               {blue, std::nullopt, {200, 320}, "cover_art_portrait_vivid.png"}};
  // One harness serves the shots in turn, so each setView() replaces the previous picture. The
  // view is drawn twice and the second frame is compared.
  for (const Shot& s : shots) {
    // The media size is set to match the frame size, so the 200 by 320 shot is portrait by both
    // measures.
    kit::MediaData media;
    media.size = s.size;
    h.root.setView(kit::mediaScope(media, coverArt({.child = kit::sizedBox(0, 0),
                                                    .theme = s.theme,
                                                    .fallbackArtwork = s.fallback,
                                                    .scheme = kScheme,
                                                    .env = &h.env})));
    h.frame(s.size);
    auto img = h.frame(s.size);
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden(s.name), tmp.path(), {16, 60, {}}))
        << s.name;
  }
}

}  // namespace
}  // namespace zevo::ui
