// The playback decorations: the wave progress line's layout cases, the
// bars' levels, the pulse ring's growth and fade, frames under a moving
// phase, values that are not numbers, and a golden sheet.
#include "ui/common/painters/playback_decorations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "toolkit/ui/tests/golden.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::PainterSheet;
using Kind = WaveProgressLayout::Kind;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const kit::Color kPlayed = kit::Color::fromARGB(0xFFD0BCFF),
                 kRest = kit::Color::fromARGB(0x5AE6E0E9),
                 kSegment = kit::Color::fromARGB(0xFFEADDFF);

// Holds the three segment fields the cases check as a plain aggregate, so the table can write its
// expected segments as {x0, x1, kind}.
struct Seg {
  double x0, x1;
  Kind kind;
};

std::vector<Seg> segmentsOf(const WaveProgressLayout& l) {
  std::vector<Seg> out;
  for (const auto& s : l.segments) out.push_back({s.x0, s.x1, s.kind});
  return out;
}

// The arguments fill the painter's inputs by position. The phase goes in as a pointer, so setting
// the notifier later changes what an existing painter draws; the frame test below relies on that.
WaveProgressPainter wave(double progress, const kit::ValueNotifier<double>* phase,
                         bool animate = true, std::optional<BestMoment> best = std::nullopt,
                         bool dragging = false) {
  return WaveProgressPainter({progress, phase, animate, kPlayed, kRest, kSegment, best, dragging});
}

// The painter's picture of a box, as bytes.
std::vector<unsigned char> pixels(const kit::Painter& p, kit::Size size) {
  // The data pointer belongs to the surface, so `img` has to live until the returned vector has
  // copied its bytes.
  const kit::CairoSurface img = zevo::ui::testing::paintAlone(p, size);
  const unsigned char* d = cairo_image_surface_get_data(img.get());
  return {d, d + cairo_image_surface_get_stride(img.get()) * int(size.height)};
}

}  // namespace

// In a box 400 px wide, progress 0.1 puts the thumb at 40; the wave stops 6.5 px before it, at
// 33.5, and the rest line starts 6.5 px after it, at 46.5. A moment from 0.5 to 0.6 spans 200 to
// 240, and its neighbours stay 3.5 px away, at 196.5 and 243.5. At both ends the thumb's centre is
// held 2 px inside the box, while the 6.5 px gaps still count from 0 and 400.
TEST(WaveProgress, LayoutCases) {
  struct Case {
    const char* what;
    double progress;
    std::optional<BestMoment> best;
    bool dragging;
    std::optional<double> waveEnd;
    // A moment from 0.5 to 0.505 is 2 px wide and leaves one unbroken rest line. A moment behind
    // the thumb, 80 to 120 with the thumb at 280, adds no segment either.
    std::vector<Seg> segments;
    double thumbCentre, thumbWidth;
  } cases[] = {
      {"start", 0, {}, false, {}, {{6.5, 400, Kind::rest}}, 2, 4},
      {"end", 1, {}, false, 393.5, {}, 398, 4},
      {"best moment ahead",
       0.1,
       BestMoment{0.5, 0.6},
       false,
       33.5,
       {{46.5, 196.5, Kind::rest}, {200, 240, Kind::best}, {243.5, 400, Kind::rest}},
       40,
       4},
      {"best moment of 2 px",
       0.1,
       BestMoment{0.5, 0.505},
       false,
       33.5,
       {{46.5, 400, Kind::rest}},
       40,
       4},
      {"best moment behind the thumb",
       0.7,
       BestMoment{0.2, 0.3},
       false,
       273.5,
       {{286.5, 400, Kind::rest}},
       280,
       4},
      {"dragging", 0.5, {}, true, 193.5, {{206.5, 400, Kind::rest}}, 200, 5.5},
      // Drawn as progress 0 and a moment from 0: it starts right after the thumb.
      {"not a number",
       kNaN,
       BestMoment{kNaN, 0.5},
       false,
       {},
       {{6.5, 200, Kind::best}, {203.5, 400, Kind::rest}},
       2,
       4},
  };
  for (const Case& c : cases) {
    const WaveProgressLayout l =
        WaveProgressPainter::layout(c.progress, {400, 30}, c.best, c.dragging);
    EXPECT_EQ(l.waveEnd.has_value(), c.waveEnd.has_value()) << c.what;
    if (l.waveEnd && c.waveEnd) {
      EXPECT_DOUBLE_EQ(*l.waveEnd, *c.waveEnd) << c.what;
    }
    const std::vector<Seg> got = segmentsOf(l);
    // Ends the test on a size mismatch, because the loop below uses positions in the actual list
    // to index the expected one.
    ASSERT_EQ(got.size(), c.segments.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].x0, c.segments[i].x0) << c.what << " " << i;
      EXPECT_DOUBLE_EQ(got[i].x1, c.segments[i].x1) << c.what << " " << i;
      EXPECT_EQ(got[i].kind, c.segments[i].kind) << c.what << " " << i;
    }
    EXPECT_DOUBLE_EQ((l.thumb.left + l.thumb.right) / 2, c.thumbCentre) << c.what;
    EXPECT_DOUBLE_EQ(l.thumb.right - l.thumb.left, c.thumbWidth) << c.what;
    // Dragging enlarges the thumb from 4 by 20 to 5.5 by 24, while the gaps beside it stay at 6.5
    // px.
    EXPECT_DOUBLE_EQ(l.thumb.bottom - l.thumb.top, c.dragging ? 24 : 20) << c.what;
  }
}

TEST(WaveProgress, TheWaveFadesAtBothEndsAndTravelsWithThePhase) {
  EXPECT_DOUBLE_EQ(WaveProgressPainter::waveOffset(0, 200, 0), 0);
  EXPECT_DOUBLE_EQ(WaveProgressPainter::waveOffset(200, 200, 0.3), 0);
  // Full amplitude from 10 px in: a quarter wavelength (6.5 px) is its peak
  // after the phase moved by a quarter.
  EXPECT_NEAR(WaveProgressPainter::waveOffset(26 + 6.5, 200, 0), 3.2, 1e-9);
  // At x = 26, one whole wavelength in, phase 0 would give zero. Phase 0.25 brings the crest here
  // from 32.5, so a growing phase moves the wave towards the start.
  EXPECT_NEAR(WaveProgressPainter::waveOffset(26, 200, 0.25), 3.2, 1e-9);
}

TEST(WaveProgress, FramesFollowThePhaseOnlyWhileAnimating) {
  kit::ValueNotifier<double> phase{0.1};
  const kit::Size box{300, 30};
  for (bool animate : {true, false}) {
    const WaveProgressPainter p = wave(0.8, &phase, animate);
    // The first round leaves the phase at 0.6, so it is set back here. The same painter draws both
    // pictures.
    phase.set(0.1);
    const auto first = pixels(p, box);
    phase.set(0.6);
    const auto second = pixels(p, box);
    EXPECT_EQ(first == second, !animate) << animate;
  }
  // A phase that is not a number is drawn as phase 0.
  phase.set(kNaN);
  const auto nan = pixels(wave(0.8, &phase), box);
  phase.set(0);
  EXPECT_EQ(nan, pixels(wave(0.8, &phase), box));
  // So is a progress that is not a number: as progress 0.
  EXPECT_EQ(pixels(wave(kNaN, &phase), box), pixels(wave(0, &phase), box));
  // Infinity is not clamped to the end of the line; it is drawn as progress 0, like NaN.
  EXPECT_EQ(pixels(wave(std::numeric_limits<double>::infinity(), &phase), box),
            pixels(wave(0, &phase), box));
}

TEST(NowPlayingBars, LevelsPlayingAndStill) {
  const double H = 16;
  // At rest the bars stand at 0.35, 0.65 and 0.42 of the height, for example 16 * 0.35 = 5.6.
  EXPECT_NEAR(NowPlayingBarsPainter::level(0, false, 0.7) * H, 5.6, 1e-9);
  EXPECT_NEAR(NowPlayingBarsPainter::level(1, false, 0.7) * H, 10.4, 1e-9);
  EXPECT_NEAR(NowPlayingBarsPainter::level(2, false, 0.7) * H, 6.72, 1e-9);
  for (double phase = 0; phase < 1; phase += 0.05)
    for (int j = 0; j < 3; ++j) {
      const double l = NowPlayingBarsPainter::level(j, true, phase);
      EXPECT_GE(l, 0.3 - 1e-12);
      EXPECT_LE(l, 1.0 + 1e-12);
    }
  // The first bar starts at the middle of the range 0.3 to 1.0.
  EXPECT_NEAR(NowPlayingBarsPainter::level(0, true, 0), 0.65, 1e-12);
  EXPECT_EQ(NowPlayingBarsPainter::level(1, true, kNaN), NowPlayingBarsPainter::level(1, true, 0));
}

TEST(PulseRing, GrowsOutOfTheButtonAndFades) {
  // Around a 40 px button the ring starts at 42 and grows towards 52, so 47, used at the end, is
  // the midpoint.
  const auto start = PulseRingPainter::ring(0, 40, 12);
  EXPECT_DOUBLE_EQ(start.side, 42);
  EXPECT_DOUBLE_EQ(start.radius, 12.7);
  EXPECT_DOUBLE_EQ(start.alpha, 0.52);
  EXPECT_TRUE(start.drawn);
  // One pulse lasts 1 / 0.35 of the phase; just before its end it is gone.
  const auto late = PulseRingPainter::ring(1 / 0.35 - 1e-4, 40, 12);
  // At 0.99997 of the pulse the ring still has a side but is no longer drawn.
  EXPECT_FALSE(late.drawn);
  EXPECT_LT(late.side, 52 + 1e-6);
  const auto next = PulseRingPainter::ring(1 / 0.35 + 1e-9, 40, 12);
  EXPECT_NEAR(next.side, 42, 1e-6) << "the next pulse starts over";
  EXPECT_EQ(PulseRingPainter::ring(kNaN, 40, 12).side, start.side);
  // Halfway the eased growth is past half.
  EXPECT_GT(PulseRingPainter::ring(0.5 / 0.35, 40, 12).side, 47);
}

TEST(PlaybackDecorations, GoldenSheet) {
  PainterSheet sheet(440, 250, kit::Color::fromARGB(0xFF141318));
  kit::ValueNotifier<double> phase{0.3}, bars{0.2}, ring{0.6};
  const kit::Size line{400, 30};
  sheet.cell(20, 10, line, wave(0, &phase));
  sheet.cell(20, 45, line, wave(0.1, &phase, true, BestMoment{0.5, 0.6}));
  sheet.cell(20, 80, line, wave(0.62, &phase, false, BestMoment{0.3, 0.4}, true));
  sheet.cell(20, 115, line, wave(1, &phase));
  sheet.cell(20, 150, line, wave(kNaN, &phase));
  const kit::Color tile = kit::Color::fromARGB(0xFF3A3540);
  sheet.cell(20, 200, {14.6, 16}, NowPlayingBarsPainter(&bars, true), tile);
  sheet.cell(50, 200, {14.6, 16}, NowPlayingBarsPainter(&bars, false), tile);
  // With 0.35 pulses per unit of phase, the four cells show 0, 0.245, 0.49 and 0.735 of a pulse.
  // They share one notifier, which is set before each cell.
  for (int i = 0; i < 4; ++i) {
    ring.set(i * 0.7);
    sheet.cell(100 + i * 70, 190, {48, 48}, PulseRingPainter(&ring, kPlayed, 40, 12));
  }
  EXPECT_TRUE(sheet.matches("playback_decorations"));
}
