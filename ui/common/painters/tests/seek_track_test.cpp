// The seek bar's track: best-moment segment minimum and cut, the played
// part's minimum, the thumb, values that are not numbers, and the golden.
#include <gtest/gtest.h>

#include <limits>

#include "ui/common/painters/seek_track_painter.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The segment is shown only when end > start, so the default 0..0, a reversed pair and a NaN end
// (every ordered comparison with NaN is false) leave showSegment off. A test that needs the flag
// on for such values must set it itself.
SeekTrackInputs inputs(double progress, double start = 0, double end = 0, double thumb = 0) {
  SeekTrackInputs in;
  in.progress = progress;
  in.thickness = 4;
  in.trackColour = kit::Color::fromARGB(0x33FFFFFF);
  in.progressColour = kit::Color::fromARGB(0xFFB69DF8);
  in.showSegment = end > start;
  in.segmentStart = start;
  in.segmentEnd = end;
  in.segmentColour = kit::Color::fromARGB(0xFFFFD54F);
  in.thumbRadius = thumb;
  in.thumbColour = kit::kWhite;
  return in;
}

}  // namespace

TEST(SeekTrack, SegmentAndPlayedPartTable) {
  // On a 300 px track, 0.50..0.501 is only 0.3 px and is raised to 6. From 0.99 those 6 px would
  // reach 303, so 3 remain, and from 0.999 only 0.3 px would remain, so nothing is drawn. Progress
  // 0.001 is 0.3 px and gives nothing, while 0.002 is 0.6 px and is raised to the thickness, 4.
  struct Case {
    const char* name;
    SeekTrackInputs in;
    // An empty value means the part must be absent. segmentLeft is read only beside segmentLength,
    // so a row sets both or neither.
    std::optional<double> segmentLeft, segmentLength, playedWidth;
  } cases[] = {
      {"segment 0.50..0.501 is 6 long", inputs(0, 0.5, 0.501), 150, 6, std::nullopt},
      {"segment from 0.99 is cut at the end", inputs(0, 0.99, 1.0), 297, 3, std::nullopt},
      {"segment under 0.5 px after the cut is not drawn", inputs(0, 0.999, 1.0), std::nullopt,
       std::nullopt, std::nullopt},
      {"reversed segment is not drawn", inputs(0, 0.6, 0.4), std::nullopt, std::nullopt,
       std::nullopt},
      {"progress 0.001 draws no played part", inputs(0.001), std::nullopt, std::nullopt,
       std::nullopt},
      {"progress 0.002 draws a bar as long as the track is thick", inputs(0.002), std::nullopt,
       std::nullopt, 4},
      {"progress 0.5", inputs(0.5), std::nullopt, std::nullopt, 150},
      {"progress beyond 1 stops at the end", inputs(1.7), std::nullopt, std::nullopt, 300},
      {"progress not a number draws as 0", inputs(kNaN), std::nullopt, std::nullopt, std::nullopt},
      {"segment end not a number", inputs(0, 0.2, kNaN), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeekTrackInputs in = c.in;
    // Forced on because inputs() has already cleared it for the reversed, NaN and zero-length
    // rows. Those rows must be refused by seekTrackGeometry itself, not by the flag.
    in.showSegment = true;
    const auto g = seekTrackGeometry(in, {300, 18});
    ASSERT_TRUE(g);
    // The 4 px track is centred in the 18 px height: (18 - 4) / 2 = 7, down to 11.
    EXPECT_EQ(g->track, (kit::Rect{0, 7, 300, 11}));
    EXPECT_EQ(g->segment.has_value(), c.segmentLength.has_value());
    // EXPECT_EQ does not stop the test, so both sides are checked again before either optional is
    // dereferenced.
    if (g->segment && c.segmentLength) {
      EXPECT_NEAR(g->segment->left, *c.segmentLeft, 1e-9);
      EXPECT_NEAR(g->segment->width(), *c.segmentLength, 1e-9);
    }
    EXPECT_EQ(g->played.has_value(), c.playedWidth.has_value());
    if (g->played && c.playedWidth) {
      EXPECT_NEAR(g->played->width(), *c.playedWidth, 1e-9);
    }
  }
  // Without showSegment there is no segment.
  SeekTrackInputs hidden = inputs(0, 0.2, 0.4);
  hidden.showSegment = false;
  EXPECT_FALSE(seekTrackGeometry(hidden, {300, 18})->segment);
  // A box with no width gives no geometry at all, not a geometry with empty parts.
  EXPECT_FALSE(seekTrackGeometry(inputs(0.5), {0, 18}));
}

TEST(SeekTrack, ThumbFollowsTheProgress) {
  EXPECT_FALSE(seekTrackGeometry(inputs(0.5, 0, 0, 0), {300, 18})->thumb);
  EXPECT_FALSE(seekTrackGeometry(inputs(0.5, 0, 0, 0.2), {300, 18})->thumb);
  // The thumb's centre is 0.5 × 300 = 150 across and half of 18 down. NaN falls back to 0 and 3 is
  // held at 300, as for the played part.
  EXPECT_EQ(seekTrackGeometry(inputs(0.5, 0, 0, 5.5), {300, 18})->thumb, (kit::Offset{150, 9}));
  EXPECT_EQ(seekTrackGeometry(inputs(kNaN, 0, 0, 5.5), {300, 18})->thumb, (kit::Offset{0, 9}));
  EXPECT_EQ(seekTrackGeometry(inputs(3, 0, 0, 5.5), {300, 18})->thumb, (kit::Offset{300, 9}));
}

TEST(SeekTrack, Golden) {
  // Six rows 20 px apart end at 4 + 5 × 20 + 18 = 122, inside the 128 px sheet. The 10 px side
  // margins are wider than the 5.5 px thumb radius, which matters at progress 0 and 1, where the
  // thumb is centred on the track's end.
  zevo::ui::testing::PainterSheet sheet(320, 128, kit::Color::fromARGB(0xFF1C1B1F));
  double y = 4;
  for (const SeekTrackInputs& in :
       {inputs(0.3, 0.5, 0.501), inputs(0.3, 0.99, 1.0), inputs(0.002, 0.2, 0.45, 5.5),
        inputs(0.62, 0.55, 0.7, 5.5), inputs(kNaN, 0.1, 0.3, 5.5), inputs(1, 0, 0, 5.5)}) {
    sheet.cell(10, y, {300, 18}, SeekTrackPainter(in));
    y += 20;
  }
  EXPECT_TRUE(sheet.matches("seek_track"));
}
