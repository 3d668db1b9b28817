// The player bar's pure rules, the cover tint, the time texts and the
// heatmap cache.
#include "ui/player_screens/player_bar_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "toolkit/async/tests/async_fixture.h"
#include "toolkit/async/timer.h"
#include "ui/base/app_ports.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/helpers/player_time.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/common/theme_colors/panel_tint.h"
#include "ui/player_screens/cover_tint.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/player_screens.h"
#include "ui/player_screens/seek_bar.h"
#include "ui/player_screens/track_heatmap_cache.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The source is fixed to "youtube", so the caches under test file a track under "youtube:" and its
// id: track("a") is looked up as "youtube:a".
core::Track track(std::string id, double seconds = 200) {
  return {"youtube", std::move(id), "Title", "Artist", std::nullopt, seconds, "/t.mp3"};
}

// formatPlayerTime gives an empty text for zero, negative, infinite and NaN input, where
// formatSeekSeconds gives "0:00"; 0.3 s is already a time, so both print "0:00" for it. Minutes
// never roll over into hours: 4500 s is "75:00".
TEST(PlayerTime, FormattersRoundOrTruncateAsTheirScreensAsk) {
  struct Case {
    double seconds;
    const char* player;
    const char* seekSeconds;
  };
  const Case cases[] = {
      {0, "", "0:00"},          {-5, "", "0:00"},          {INFINITY, "", "0:00"},
      {NAN, "", "0:00"},        {0.3, "0:00", "0:00"},     {59.5, "1:00", "1:00"},
      {61, "1:01", "1:01"},     {600.4, "10:00", "10:00"}, {83.6, "1:24", "1:24"},
      {3600, "60:00", "60:00"}, {4500, "75:00", "75:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatPlayerTime(c.seconds), c.player) << c.seconds;
    EXPECT_EQ(formatSeekSeconds(c.seconds), c.seekSeconds) << c.seconds;
  }
  // formatSeekTime truncates where the two above round: 187.9 s stays "3:07", while rounding would
  // give "3:08".
  EXPECT_EQ(formatSeekTime(microseconds(187'900'000)), "3:07");
  EXPECT_EQ(formatSeekTime(microseconds(-1)), "0:00");
  EXPECT_EQ(formatSeekTime(microseconds(0)), "0:00");
  EXPECT_EQ(formatSeekTime(std::chrono::minutes(75)), "75:00");
}

TEST(BeatPulse, TheBeatAndItsSwell) {
  // At time 0 the expected pulse is 0.89 × (0.32 × sin 0.4 + 0.68) = 0.89 × 0.8046 ≈ 0.716. The
  // formula pins the exact value, the line after it guards the formula itself against a slip.
  const PulseSample start = beatPulse(true, 0);
  EXPECT_NEAR(start.pulse, 0.89 * (0.32 * std::sin(0.4) + 0.68), 1e-9);
  EXPECT_NEAR(start.pulse, 0.716, 0.001);
  EXPECT_NEAR(start.level, 0.897, 0.001);
  // About 0.244 s in, the pulse has dropped from 0.716 to 0.094, while the level only sinks from
  // 0.897 to 0.634.
  const PulseSample half = beatPulse(true, 0.5 / 2.05);
  EXPECT_NEAR(half.pulse, 0.094, 0.001);
  EXPECT_NEAR(half.level, 0.634, 0.001);
  // With the flag off the sample is exactly the default one whatever the time, and a NaN time
  // gives the same even with the flag on, so no NaN can reach the drawing.
  for (double t : {0.0, 0.3, 7.5, 1e6}) EXPECT_EQ(beatPulse(false, t), PulseSample{});
  EXPECT_EQ(beatPulse(true, NAN), PulseSample{});
  // Steps of 0.37 s give 55 samples up to 19.98 s, which fall at differing points of the beat; the
  // level keeps its floor of 0.32 and the pulse its ceiling of 1.
  for (double t = 0; t < 20; t += 0.37) {
    const PulseSample s = beatPulse(true, t);
    EXPECT_GE(s.level, 0.32);
    EXPECT_LE(s.pulse, 1);
  }
  // The step is held between 0.004 and 0.08: a long gap of 0.2 counts as 0.08, a tiny one of 0.001
  // as 0.004, and 0.016 passes unchanged.
  EXPECT_EQ(pulseTickStep(0.2), 0.08);
  EXPECT_EQ(pulseTickStep(0.001), 0.004);
  EXPECT_EQ(pulseTickStep(0.016), 0.016);
  EXPECT_EQ(pulseSmoothing(0.004, false), 0.08);
  // With the flag on, 0.016 gives 0.224, a rate of 14; at that rate 0.08 would give 1.12, so the
  // result is capped at 1, which keeps a smoothed value from overshooting its target.
  EXPECT_NEAR(pulseSmoothing(0.016, true), 0.224, 1e-12);
  EXPECT_EQ(pulseSmoothing(0.08, true), 1);
}

TEST(PlayerBarGeometry, ScrubZoneFractionsAndHoverTimes) {
  // The flag shifts 16 from one number to the other while their sum stays 56.
  EXPECT_EQ(scrubZone(false), (ScrubZone{38, 18}));
  EXPECT_EQ(scrubZone(true), (ScrubZone{22, 34}));
  struct Case {
    double x, width, fraction;
  };
  // The line is inset by 8 at both ends, so x = 632 in a width of 1264 is (632 − 8) / (1264 − 16)
  // = 0.5, and positions outside the line clamp to 0 or 1. A width of 16 leaves a line of no
  // length and must still give a finite fraction; a NaN position counts as 0.
  const Case cases[] = {{8, 1264, 0},    {1256, 1264, 1}, {632, 1264, 0.5}, {-40, 1264, 0},
                        {2000, 1264, 1}, {8, 16, 0},      {9, 16, 1},       {NAN, 984, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(barFraction(c.x, c.width), c.fraction) << c.x;
  // Half of the line is half of the 200 s. Without the flag, a pointer position or a duration
  // there is no time to show, which is told apart from a time of 0.
  EXPECT_EQ(hoverTimeMs(true, 632, 1264, 200'000), 100'000);
  EXPECT_EQ(hoverTimeMs(false, 632, 1264, 200'000), std::nullopt);
  EXPECT_EQ(hoverTimeMs(true, std::nullopt, 1264, 200'000), std::nullopt);
  EXPECT_EQ(hoverTimeMs(true, 632, 1264, 0), std::nullopt);
}

TEST(PlayerBarProgress, DurationsValuesAndThresholds) {
  // A positive duration from the first argument wins over the track's own (180 s against 10 s);
  // zero or none falls back to the track's seconds. A track length of 0.4 ms or a negative one
  // comes out as 0, which the functions below take as an unknown duration.
  EXPECT_EQ(effectiveDurationMs(microseconds(180'000'000), track("a", 10)), 180'000);
  EXPECT_EQ(effectiveDurationMs(microseconds(0), track("a", 212.4)), 212'400);
  EXPECT_EQ(effectiveDurationMs(std::nullopt, track("a", 0.0004)), 0);
  EXPECT_EQ(effectiveDurationMs(std::nullopt, track("a", -3)), 0);
  EXPECT_EQ(effectiveDurationMs(std::nullopt, std::nullopt), 0);

  // The position is clamped to the track before it is divided, and an unknown duration gives an
  // empty bar instead of a division by zero.
  EXPECT_EQ(barProgress(50'000, 200'000, std::nullopt), (BarProgress{0.25, 50'000}));
  EXPECT_EQ(barProgress(250'000, 200'000, std::nullopt), (BarProgress{1, 200'000}));
  EXPECT_EQ(barProgress(-5, 200'000, std::nullopt), (BarProgress{0, 0}));
  EXPECT_EQ(barProgress(50'000, 0, std::nullopt), (BarProgress{0, 0}));
  // A given fraction overrides the position: 0.6 of 200 s is 120 s, although the position says 50
  // s.
  EXPECT_EQ(barProgress(50'000, 200'000, 0.6), (BarProgress{0.6, 120'000}));

  // A change of 0.00005 is too small to count and one of 0.0002 is enough. Leaving or reaching
  // exactly 0 counts however small the step, so a return to the start is not swallowed by the
  // threshold.
  EXPECT_FALSE(progressChanged(0.5, 0.50005));
  EXPECT_TRUE(progressChanged(0.5, 0.5002));
  EXPECT_TRUE(progressChanged(0, 0.00001));
  EXPECT_TRUE(progressChanged(0.00001, 0));
  EXPECT_FALSE(progressChanged(0, 0));

  // The fraction is clamped first, so 1.5 seeks to the end and not past it. With no duration there
  // is no target at all, since 0 would be a real seek to the start.
  EXPECT_EQ(seekTargetMs(240'000, 0.25), 60'000);
  EXPECT_EQ(seekTargetMs(240'000, 1.5), 240'000);
  EXPECT_EQ(seekTargetMs(0, 0.5), std::nullopt);
}

TEST(PlayerBarProgress, CarBurstsAndBestMoment) {
  // From the first fraction to the second, a fall of 0.0006 starts a burst and 0.0004 does not,
  // while ending one takes a rise of 0.0031, with 0.0029 still too little. Moves between these
  // limits answer none.
  EXPECT_EQ(carScrubMove(0.5, 0.4994), CarScrub::startBurst);
  EXPECT_EQ(carScrubMove(0.5, 0.4996), CarScrub::none);
  EXPECT_EQ(carScrubMove(0.5, 0.5031), CarScrub::endBurst);
  EXPECT_EQ(carScrubMove(0.5, 0.5029), CarScrub::none);
  // The release has a coarser limit than the move: a fall of 0.0041 bursts, one of 0.0039 does
  // not.
  EXPECT_TRUE(carReleaseBursts(0.5, 0.4959));
  EXPECT_FALSE(carReleaseBursts(0.5, 0.4961));

  // Seconds become fractions of the duration in milliseconds: 83,600 / 200,000 = 0.418 and 110,000
  // / 200,000 = 0.55.
  auto best = bestMomentFractions(true, 83.6, 110, 200'000);
  ASSERT_TRUE(best);
  EXPECT_NEAR(best->start, 0.418, 1e-12);
  EXPECT_NEAR(best->end, 0.55, 1e-12);
  // A span that is empty or runs backwards, a cleared flag or a missing duration gives no best
  // moment; a span reaching beyond the track, as −10 to 500 s in the last case, is cut to the
  // whole bar.
  EXPECT_FALSE(bestMomentFractions(true, 110, 110, 200'000));
  EXPECT_FALSE(bestMomentFractions(true, 120, 110, 200'000));
  EXPECT_FALSE(bestMomentFractions(false, 10, 110, 200'000));
  EXPECT_FALSE(bestMomentFractions(true, 10, 110, 0));
  EXPECT_EQ(bestMomentFractions(true, -10, 500, 200'000), (BestMoment{0, 1}));
}

TEST(PlayerBarVolume, IconsAndWheelSteps) {
  // Muting wins over the stored volume, and a volume above 1 is shown as full.
  EXPECT_EQ(shownVolume(0.7, true), 0);
  EXPECT_EQ(shownVolume(1.4, false), 1);
  // The "off" icon already covers 0.001, so a volume that is not quite zero can look silent.
  EXPECT_EQ(volumeIcon(0.001), "volume_off");
  EXPECT_EQ(volumeIcon(0.2), "volume_down");
  EXPECT_EQ(volumeIcon(0.48), "volume_up");
  // Only the direction of the wheel counts, not its distance: 3 and 4 both move the volume by
  // 0.05. A positive vertical delta lowers it, a positive horizontal one raises it, and no
  // movement gives no step.
  EXPECT_EQ(volumeWheelStep(0, 3), -0.05);
  EXPECT_EQ(volumeWheelStep(0, -3), 0.05);
  EXPECT_EQ(volumeWheelStep(4, 0), 0.05);
  EXPECT_EQ(volumeWheelStep(-4, 1), -0.05);
  EXPECT_EQ(volumeWheelStep(0, 0), std::nullopt);
}

TEST(PlayerBarColors, FillBorderAndSplitByTheme) {
  ThemeContext ctx;
  ctx.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  ctx.presetId = "obsidian_violet";
  const auto& s = ctx.theme.colors;
  // With no active background and no cover tint the bar takes the theme's own surface colour.
  BarColors plain = barColors(ctx, false, std::nullopt);
  EXPECT_EQ(plain.fill, surfaceContainerColor(ctx));
  EXPECT_EQ(plain.border, s.outline.withOpacity(0.24));
  EXPECT_EQ(plain.split, kit::mix(kWhite, s.primary, 0.26).withOpacity(0.036));

  const Color tint(0xFF335577u);
  ctx.backgroundActive = true;
  ctx.vivid = true;
  // The tint replaces the surface colour as the fill, and a vivid background lets more through:
  // opacity 0.44 here against 0.68 once vivid is off.
  BarColors vivid = barColors(ctx, true, tint);
  EXPECT_EQ(vivid.fill, tint.withOpacity(0.44));
  EXPECT_EQ(vivid.border, kWhite.withOpacity(0.13));
  EXPECT_EQ(vivid.split.alpha(), kit::mix(kWhite, s.primary, 0.26).withOpacity(0.062).alpha());
  ctx.vivid = false;
  EXPECT_EQ(barColors(ctx, true, tint).fill, tint.withOpacity(0.68));
  EXPECT_EQ(barColors(ctx, false, tint).border, kWhite.withOpacity(0.10));
  // With the flag off the fill's opacity is 0.64 where it was 0.68 with it on; only the alpha is
  // compared, so the colour under it is left open.
  EXPECT_EQ(barColors(ctx, false, tint).fill.alpha(), Color(0).withOpacity(0.64).alpha());

  ThemeContext mono;
  mono.theme = selectAppTheme("violet", "amoled_mono", std::nullopt);
  mono.presetId = "amoled_mono";
  const auto& m = mono.theme.colors;
  // The mono preset mixes its split from tertiary and primary at 0.32, where the violet one starts
  // from white at 0.26.
  EXPECT_EQ(barColors(mono, false, std::nullopt).split,
            kit::mix(m.tertiary, m.primary, 0.32).withOpacity(0.09));
}

// The player menus' surface: a red base at 10 %, 15 % (an active
// background) or 20 % (a vivid one) over a grey surface container; their
// card border: the base at 38 % over white, the result at 18 %, radius 18
// unless given.
TEST(PanelTint, BaseColourOverTheSurfaceContainerByBackground) {
  // The grey container is 16 in each channel and the base is pure red. At 10 % red is 25.5 + 14.4
  // ≈ 40 and green 14.4; at 15 % red is 38.25 + 13.6 ≈ 52; at 20 % red is 51 + 12.8 ≈ 64 and green
  // 12.8. Had the base kept its half alpha, the red would come out lower.
  ThemeContext ctx;
  ctx.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  ctx.theme.colors.surfaceContainer = Color(0xFF101010u);
  ctx.appBaseColor = Color(0x80FF0000u);  // made opaque first
  struct Case {
    bool active, vivid;
    int red, green;
  } cases[] = {{false, false, 40, 14}, {true, false, 52, 14}, {true, true, 64, 13}};
  for (const Case& k : cases) {
    ctx.backgroundActive = k.active;
    ctx.vivid = k.vivid;
    const Color c = panelTint(ctx);
    EXPECT_EQ(c.alpha(), 255) << k.active << k.vivid;
    EXPECT_NEAR(c.red(), k.red, 1) << k.active << k.vivid;
    EXPECT_NEAR(c.green(), k.green, 1) << k.active << k.vivid;
    EXPECT_EQ(c.green(), c.blue());
  }
  // Red at 38 % over white leaves red at 255 and green at 0.62 × 255 ≈ 158; the opacity of 18 % is
  // an alpha of about 46.
  const PanelCardShape card = panelCardDecoration(ctx);
  EXPECT_EQ(card.radius, 18);
  EXPECT_EQ(card.border.red(), 255);
  EXPECT_NEAR(card.border.green(), 158, 1);
  EXPECT_NEAR(card.border.alpha(), 46, 1);
  EXPECT_EQ(panelCardDecoration(ctx, 12).radius, 12);
  // Without a profile or cover colour the base is the theme's primary.
  ctx.appBaseColor.reset();
  // Both flags go off again, so the primary's share is back at 10 % over the container's 16.
  ctx.backgroundActive = ctx.vivid = false;
  const Color primary = ctx.theme.colors.primary.opaque();
  EXPECT_NEAR(panelTint(ctx).red(), 0.1 * primary.red() + 0.9 * 16, 1);
}

TEST(SeekBarRules, PositionThinningAndDuration) {
  // Positions are thinned by the 200 ms slot they fall in, not by their distance from the last one
  // passed: 1010 is in slot 5, 1210 in slot 6 and 1400 in slot 7. So 1400 passes only 190 ms after
  // 1210, while 1390, still in slot 6, does not.
  SeekPositionFilter f;
  std::vector<int> passed;
  for (int ms : {1010, 1150, 1190, 1210, 1390, 1400})
    if (f.pass(milliseconds(ms), 200)) passed.push_back(ms);
  EXPECT_EQ(passed, (std::vector<int>{1010, 1210, 1400}));
  // A new interval lets the next position through, although 1400 and 1420 share one 50 ms slot.
  EXPECT_TRUE(f.pass(milliseconds(1420), 50));

  // Even a 5 µs duration from the player wins over the track's 212.4 s; with neither known the
  // result is zero, not an empty value.
  EXPECT_EQ(seekBarDuration(microseconds(5), 212.4), microseconds(5));
  EXPECT_EQ(seekBarDuration(std::nullopt, 212.4), microseconds(212'400'000));
  EXPECT_EQ(seekBarDuration(std::nullopt, 0), microseconds(0));
}

TEST(CoverTint, WeightedMeanOfSaturatedMidTonesMadeDark) {
  // With no pixel that counts there is no colour, rather than black.
  EXPECT_FALSE(averageArtworkColor({}));
  EXPECT_FALSE(averageArtworkColor(std::vector<uint32_t>(400, 0x10FF0000u)))
      << "transparent pixels count not";
  // A red picture: its hue, saturation 0.56 at most, lightness 0.115.
  const auto red = averageArtworkColor(std::vector<uint32_t>(48 * 48, 0xFFFF0000u));
  ASSERT_TRUE(red);
  const kit::Hsl hsl = kit::toHsl(*red);
  EXPECT_NEAR(hsl.h, 0, 1);
  EXPECT_NEAR(hsl.s, 0.56, 0.02);
  EXPECT_NEAR(hsl.l, 0.115, 0.01);
  EXPECT_EQ(red->alpha(), 255);
  // Grey pixels weigh 0.18 against a saturated blue's 1.83: the mean leans
  // to the blue.
  std::vector<uint32_t> mixed(256, 0xFF808080u);
  // A quarter of the pixels is blue: 64 × 1.83 ≈ 117 outweighs 192 × 0.18 ≈ 35.
  for (int i = 0; i < 256; i += 4) mixed[i] = 0xFF2050E0u;
  EXPECT_NEAR(kit::toHsl(*averageArtworkColor(mixed)).h, kit::toHsl(Color(0xFF2050E0u)).h, 8);
  // A grey picture keeps no saturation.
  EXPECT_NEAR(kit::toHsl(*averageArtworkColor(std::vector<uint32_t>(64, 0xFF808080u))).s, 0, 0.01);
  EXPECT_EQ(coverTint(Color(0x80FF0000u)).alpha(), 255);
  // A path without a host is accepted as a picture's address; another scheme or an empty text is
  // not.
  EXPECT_TRUE(isSampleableImageUrl("/avatars/u1.png"));
  EXPECT_FALSE(isSampleableImageUrl("ftp://x/y.png"));
  EXPECT_FALSE(isSampleableImageUrl(""));
}

TEST(TrackMatchKey, SourceAndIdElseArtistTitleAndRoundedDuration) {
  // Source and id alone decide the key when both are present, so a changed title still matches the
  // same track.
  core::Track t{"youtube", "abc", "Title", "Artist", std::nullopt, 200.5, ""};
  EXPECT_EQ(trackMatchKey(t), "youtube:abc");
  core::Track renamed = t;
  renamed.title = "Another";
  EXPECT_EQ(trackMatchKey(renamed), trackMatchKey(t));
  t.id.clear();
  EXPECT_EQ(trackMatchKey(t), "artist|title|201");
  // An id without a source is not enough, so this track falls back to the text key too. The texts
  // are trimmed and put in lower case, and 200.6 s rounds to 201, which makes it equal to the
  // track above.
  core::Track spaced{"", "x", "  TITLE ", " ARTIST  ", std::nullopt, 200.6, ""};
  EXPECT_EQ(trackMatchKey(spaced), "artist|title|201");
  // Lower case has to work beyond ASCII, or Cyrillic titles differing only in case would get
  // separate keys.
  core::Track cyrillic{"local", "", "Холодный Свет", "Артист", std::nullopt, 61.4, ""};
  EXPECT_EQ(trackMatchKey(cyrillic), "артист|холодный свет|61");
}

TEST(SideTab, ADisabledPanelRemembersTheTabAndAShownModeNotifiesNobody) {
  MemorySettings settings;
  DesktopNavState nav(settings);
  // While the panel is disabled, choosing a tab writes only lastSideMode; sideMode stays none and
  // the listener is not called.
  nav.rightSideEnabled = false;
  int notified = 0;
  auto sub = nav.listen([&] { ++notified; });
  nav.setSideTab(DesktopSideMode::lyrics);
  EXPECT_EQ(nav.sideMode, DesktopSideMode::none) << "the panel stays closed";
  EXPECT_EQ(nav.lastSideMode, DesktopSideMode::lyrics);
  EXPECT_EQ(notified, 0);
  nav.rightSideEnabled = true;
  nav.setSideMode(DesktopSideMode::none);  // opens the last mode
  EXPECT_EQ(nav.sideMode, DesktopSideMode::lyrics);
  // The count is taken after the panel has opened, so the check covers just the repeated choice of
  // the tab already shown.
  const int before = notified;
  nav.setSideTab(DesktopSideMode::lyrics);
  EXPECT_EQ(notified, before);
}

// Gives each test its own cache over a fake fetch on virtual time. The fetch reads the fixture's
// fields through `this`, so a test steers later answers by changing `failing` or `answer`; the
// cache is declared last and so is destroyed before the fields its fetch uses.
class HeatmapCache : public kit::test::VirtualTimeTest {
 protected:
  std::vector<std::string> asked;
  bool failing = false;
  std::optional<core::TrackHeatmap> answer = core::TrackHeatmap{{0.5f}, 10, 20, ""};
  TrackHeatmapCache cache{[this](core::Track t) -> kit::Task<std::optional<core::TrackHeatmap>> {
    // Noted before the wait, so a request counts even if it fails later.
    asked.push_back(t.id);
    co_await kit::delay(milliseconds(5));
    // Read after the 5 ms, so the value at the end of the request decides, not the one at its
    // start.
    if (failing) throw std::runtime_error("no network");
    co_return answer;
  }};
  // Runs one lookup to its end by moving the virtual clock in 1 ms steps, at most 100; the fake
  // fetch needs 5 of them and an answer already kept needs no waiting for the fetch.
  std::optional<core::TrackHeatmap> look(const std::string& id) {
    auto f = kit::start(cache.lookup(track(id)));
    for (int i = 0; i < 100 && !f.ready(); ++i) {
      clock_.advance(milliseconds(1));
      clock_.settle();
    }
    // The future is passed as a parameter, which the coroutine's frame owns, instead of a capture,
    // which would belong to the lambda object.
    return kit::block_on([](auto fut) -> kit::Task<std::optional<core::TrackHeatmap>> {
      co_return co_await std::move(fut);
    }(std::move(f)));
  }
};

TEST_F(HeatmapCache, OneRequestPerKeyAndNoHeatmapIsKept) {
  auto a = kit::start(cache.lookup(track("a")));
  // Started before the clock moves, so the first request is still waiting; the second lookup joins
  // it and `asked` holds a single "a".
  auto b = kit::start(cache.lookup(track("a")));
  EXPECT_TRUE(cache.inFlight("youtube:a"));
  clock_.advance(milliseconds(10));
  clock_.settle();
  ASSERT_TRUE(a.ready() && b.ready());
  EXPECT_EQ(asked, (std::vector<std::string>{"a"}));

  // An answer without a heatmap is a result like any other: the two lookups add one request,
  // making two with the one for "a".
  answer.reset();
  EXPECT_EQ(look("none"), std::nullopt);
  EXPECT_EQ(look("none"), std::nullopt);
  EXPECT_EQ(asked.size(), 2u) << "a kept no-heatmap answer is not asked again";
  // The outer optional says whether an entry is kept, the inner one whether the track has a
  // heatmap.
  ASSERT_TRUE(cache.cached("youtube:none"));
  EXPECT_FALSE(cache.cached("youtube:none")->has_value());
}

TEST_F(HeatmapCache, AFailureIsAskedAgainAfterFiveMinutes) {
  failing = true;
  // A failure reaches the caller as no heatmap, not as an exception, and the second lookup is
  // answered without a request while the failure is fresh.
  EXPECT_EQ(look("f"), std::nullopt);
  EXPECT_EQ(look("f"), std::nullopt);
  EXPECT_EQ(asked.size(), 1u);
  // The five minutes are counted on the virtual clock from after the failure, so its term is over
  // by the next lookup.
  clock_.advance(std::chrono::minutes(5));
  clock_.settle();
  failing = false;
  EXPECT_TRUE(look("f").has_value());
  EXPECT_EQ(asked.size(), 2u);
  // The success replaces the failure and is kept: the count stays at 2.
  EXPECT_TRUE(look("f").has_value());
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(HeatmapCache, SixtyFiveEntriesThenTheOldestGoes) {
  for (int i = 0; i < 65; ++i) look("k" + std::to_string(i));
  EXPECT_EQ(cache.size(), 65u);
  // Reading k0 here does not renew it: it is still the oldest entry and the one dropped when "new"
  // arrives.
  EXPECT_TRUE(cache.cached("youtube:k0"));
  look("new");
  EXPECT_EQ(cache.size(), 65u);
  EXPECT_FALSE(cache.cached("youtube:k0"));
  EXPECT_TRUE(cache.cached("youtube:k1"));
  EXPECT_TRUE(cache.cached("youtube:new"));
}

// Signing out forgets the heatmaps of the tracks the last user played.
TEST_F(HeatmapCache, SigningOutForgetsTheProcesssHeatmaps) {
  ShellSlots slots;
  installPlayerScreens(slots);
  // This is the process-wide cache, not the fixture's own, so its fetch is replaced here and
  // cleared at the end of the test. The fake answers at once, so block_on needs no step of the
  // virtual clock.
  trackHeatmapCache().setFetch([](core::Track) -> kit::Task<std::optional<core::TrackHeatmap>> {
    co_return core::TrackHeatmap{{0.5f}, 10, 20, ""};
  });
  kit::block_on(trackHeatmapCache().lookup(track("played")));
  ASSERT_TRUE(trackHeatmapCache().cached("youtube:played"));
  kit::block_on(resetUserState());
  EXPECT_FALSE(trackHeatmapCache().cached("youtube:played"));
  EXPECT_EQ(trackHeatmapCache().size(), 0u);
  trackHeatmapCache().setFetch({});
}

// The one way the player screens open a track's album: nothing for a track
// with neither title nor id; inside the shell the album tab (the tab shown
// before remembered, the expanded player collapsed); outside it the pushed
// album page.
TEST(OpenTrackAlbum, NothingForABlankTrackTheAlbumTabInTheShellAPushedPageElsewhere) {
  // The album page factory and the push hook are shared by the whole process, so both are copied
  // before they are replaced. The stub page builds no view, as only the navigation state is
  // checked.
  ShellPageFactory& page = shellSlots().pageFor(DesktopNavTab::album);
  const ShellPageFactory keptPage = page;
  page = [](const ShellPageArgs&) -> kit::ViewPtr { return nullptr; };
  auto& push = pushedCataloguePages().albumOf;
  const auto keptPush = push;
  std::vector<std::string> pushed;
  push = [&pushed](const core::Track& t) { pushed.push_back(t.id); };
  struct Case {
    std::string title, id;
    bool inShell;
    DesktopNavTab tab;  // the shell's tab afterwards
    std::size_t pushes;
  } cases[] = {
      {"  ", " \t", true, DesktopNavTab::player, 0},  // blank: nothing
      {"  ", " \t", false, DesktopNavTab::player, 0},
      {"Night Drive", "1001", true, DesktopNavTab::album, 0},
      {"", "1001", true, DesktopNavTab::album, 0},  // an id is enough
      {"Night Drive", "", false, DesktopNavTab::player, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title + "|" + k.id + (k.inShell ? " in the shell" : " elsewhere"));
    MemorySettings settings;
    DesktopNavState nav{settings};
    // Two tabs are selected in turn, so that previousTab can turn out as player only if opening
    // the album recorded the tab it left.
    nav.select(DesktopNavTab::home);
    nav.select(DesktopNavTab::player);
    nav.setPlayerExpanded(true);
    // One list serves all cases and is emptied for each, so the pushes are counted per case.
    pushed.clear();
    core::Track t = track(k.id);
    t.title = k.title;
    openTrackAlbum(k.inShell ? &nav : nullptr, t);
    EXPECT_EQ(nav.tab, k.tab);
    EXPECT_EQ(pushed.size(), k.pushes);
    if (k.tab == DesktopNavTab::album) {
      EXPECT_EQ(nav.previousTab, DesktopNavTab::player);
      EXPECT_FALSE(nav.playerExpanded);
      ASSERT_TRUE(nav.albumTrack);
      EXPECT_EQ(nav.albumTrack->id, k.id);
    }
  }
  // Put back for the tests that follow; the replaced hook refers to the local `pushed` and must
  // not outlive it.
  page = keptPage;
  push = keptPush;
}

// Signing out forgets the cover tints of the last user's tracks; a
// sampling still running then is answered with none and keeps nothing.
TEST(CoverTints, SigningOutForgetsThemAndASamplingInFlightKeepsNothing) {
  ShellSlots slots;
  installPlayerScreens(slots);
  kit::ImageCache memory{50, 64u << 20};
  testing::FakeCovers covers;
  ArtworkImages images{memory, covers.source()};
  // The shared pointer is set to a local object, so it is cleared again at the end of the test.
  ArtworkImages::setShared(&images);
  const std::string played = "https://c/tint-played.png", late = "https://c/tint-late.png";
  covers.files[played] = testing::fixturePng(64, 64, 0.85, 0.1, 0.1);
  covers.files[late] = testing::fixturePng(64, 64, 0.1, 0.2, 0.9);
  // The outer optional tells whether the callback came, the inner one whether it brought a colour;
  // a plain optional could not tell "no answer yet" from "answered with none".
  std::optional<std::optional<Color>> first, held;
  coverTints().request(played, [&](std::optional<Color> c) { first = c; });
  testing::runUntil([&] { return first.has_value(); });
  ASSERT_TRUE(first && *first);
  EXPECT_TRUE(coverTints().cached(played));

  // Held before the request, so its read cannot finish before the sign-out.
  covers.hold(late);
  coverTints().request(late, [&](std::optional<Color> c) { held = c; });
  // The second read is that of the held picture: once it is counted, the sampling is under way
  // when the state is reset.
  testing::runUntil([&] { return images.reads() == 2; });
  kit::block_on(resetUserState());
  EXPECT_FALSE(coverTints().cached(played));
  EXPECT_EQ(coverTints().size(), 0u);
  ASSERT_TRUE(held) << "the waiting bar was left without an answer";
  EXPECT_FALSE(*held);
  // The old sampling ends once its picture is decoded and kept in memory.
  const std::size_t decoded = memory.size();
  covers.release(late);
  // The growth of the memory cache shows that the old sampling has its picture. Draining the main
  // context then runs what is still queued, without which the check for a late colour could pass
  // too early.
  testing::runUntil([&] { return memory.size() > decoded; });
  ASSERT_GT(memory.size(), decoded);
  kit::drain_main_context();
  EXPECT_FALSE(coverTints().cached(late)) << "a colour from before the sign-out came back";
  ArtworkImages::setShared(nullptr);
}

}  // namespace
}  // namespace zevo::ui
