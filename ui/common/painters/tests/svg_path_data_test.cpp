// The path data parser's command table, its tokens and its errors, and the
// service marks drawn from the built-in data.
#include "ui/common/painters/svg_path_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/common/painters/service_marks.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using K = PathSegment::Kind;

namespace {

PathSegment move(double x, double y) {
  return {K::move, {x, y}};
}
PathSegment line(double x, double y) {
  return {K::line, {x, y}};
}
// Arguments follow the order of SVG's C command, with the end point last, while PathSegment stores
// the end before the two control points.
PathSegment cubic(kit::Offset c1, kit::Offset c2, kit::Offset end) {
  return {K::cubic, end, c1, c2};
}
// A close carries the start of its contour as its end, because that is where the current point
// returns. In the table, l1 1 after z therefore runs from (0, 0) to (1, 1).
PathSegment close(double x, double y) {
  return {K::close, {x, y}};
}
// The control points keep their defaults. expectSegments compares c1 and c2 for every kind, so the
// parser has to leave them alone in segments that are not cubic.
PathSegment arc(double rx, double ry, double rotation, bool large, bool clockwise,
                kit::Offset end) {
  PathSegment s{K::arc, end};
  s.radii = {rx, ry};
  s.rotationDegrees = rotation;
  s.largeArc = large;
  s.clockwise = clockwise;
  return s;
}

void expectSegments(const std::vector<PathSegment>& got, const std::vector<PathSegment>& want) {
  // The loop indexes both vectors by got's size, so unequal sizes must stop here. ASSERT leaves
  // only this helper, and the caller goes on with its next row.
  ASSERT_EQ(got.size(), want.size());
  auto near = [](kit::Offset a, kit::Offset b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
  };
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_TRUE(near(got[i].end, want[i].end)) << got[i].end.x << "," << got[i].end.y;
    EXPECT_TRUE(near(got[i].c1, want[i].c1)) << got[i].c1.x << "," << got[i].c1.y;
    EXPECT_TRUE(near(got[i].c2, want[i].c2)) << got[i].c2.x << "," << got[i].c2.y;
    EXPECT_NEAR(got[i].radii.width, want[i].radii.width, 1e-9);
    EXPECT_NEAR(got[i].radii.height, want[i].radii.height, 1e-9);
    EXPECT_EQ(got[i].rotationDegrees, want[i].rotationDegrees);
    EXPECT_EQ(got[i].largeArc, want[i].largeArc);
    EXPECT_EQ(got[i].clockwise, want[i].clockwise);
  }
}

}  // namespace

TEST(SvgPathData, CommandTable) {
  // Extra pairs after M or m become lines, so m1 1 2 2 ends at (3, 3), while bare numbers after a
  // close begin a new contour with a move. S mirrors the last cubic's second control point about
  // the current point: from (2, 1) at (3, 0) it gives 2 × 3 - 2 = 4 and 2 × 0 - 1 = -1. Negative
  // arc radii lose their sign, and a skipped Q leaves its numbers to the command before it, here
  // as an implied line. Empty data is a success with no segments.
  struct Case {
    const char* data;
    std::vector<PathSegment> want;
  } cases[] = {
      {"M10 20 30 40 50 60", {move(10, 20), line(30, 40), line(50, 60)}},
      {"m1 1 2 2", {move(1, 1), line(3, 3)}},
      {"M1 2L3 4l1 1", {move(1, 2), line(3, 4), line(4, 5)}},
      {"M1 2H5h-1V7v1", {move(1, 2), line(5, 2), line(4, 2), line(4, 7), line(4, 8)}},
      {"M0 0h5v5h-5z l1 1",
       {move(0, 0), line(5, 0), line(5, 5), line(0, 5), close(0, 0), line(1, 1)}},
      {"M0 0L1 1Z 5 5", {move(0, 0), line(1, 1), close(0, 0), move(5, 5)}},
      {"M0 0L1 1z5 5 6 6", {move(0, 0), line(1, 1), close(0, 0), move(5, 5), line(6, 6)}},
      {"M1 1C2 2 3 3 4 4", {move(1, 1), cubic({2, 2}, {3, 3}, {4, 4})}},
      {"M1 1c1 0 2 1 3 3", {move(1, 1), cubic({2, 1}, {3, 2}, {4, 4})}},
      // S after L starts from the current point; after C or c it reflects.
      {"M0 0L2 0S4 2 6 0", {move(0, 0), line(2, 0), cubic({2, 0}, {4, 2}, {6, 0})}},
      {"M0 0C1 1 2 1 3 0S5 -1 6 0",
       {move(0, 0), cubic({1, 1}, {2, 1}, {3, 0}), cubic({4, -1}, {5, -1}, {6, 0})}},
      {"M0 0c1 1 2 1 3 0s2-1 3 0",
       {move(0, 0), cubic({1, 1}, {2, 1}, {3, 0}), cubic({4, -1}, {5, -1}, {6, 0})}},
      {"M0 0s1 1 2 0s1-1 2 0",
       {move(0, 0), cubic({0, 0}, {1, 1}, {2, 0}), cubic({3, -1}, {3, -1}, {4, 0})}},
      // Seven operands; only the end is relative.
      {"M1 1a.506.506 0 0 1 .171.325",
       {move(1, 1), arc(0.506, 0.506, 0, false, true, {1.171, 1.325})}},
      {"M0 0A-3 4 30 1 0 5 5", {move(0, 0), arc(3, 4, 30, true, false, {5, 5})}},
      {"M0 0a0 0 0 0 1 2 2", {move(0, 0), arc(0, 0, 0, false, true, {2, 2})}},
      // Numbers as SVG writes them; separators and Q/T letters are skipped.
      {"M-1.225-.46L.321.023", {move(-1.225, -0.46), line(0.321, 0.023)}},
      {"M1e1,2E-1 L+3.,4", {move(10, 0.2), line(3, 4)}},
      {"M1 1Q2 2L3 3", {move(1, 1), line(2, 2), line(3, 3)}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    auto got = parseSvgPathData(c.data);
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful parse.
    ASSERT_TRUE(got) << got.error();
    expectSegments(*got, c.want);
  }
}

TEST(SvgPathData, Tokens) {
  // No separator is needed where a sign or a second decimal point can only begin another number.
  EXPECT_EQ(svgPathTokens("-1.225-.46"), (std::vector<std::string_view>{"-1.225", "-.46"}));
  EXPECT_EQ(svgPathTokens(".321.023"), (std::vector<std::string_view>{".321", ".023"}));
  // A number holds one exponent, so the second e ends it. That e is no command and is dropped,
  // leaving 3 as its own token.
  EXPECT_EQ(svgPathTokens("M1e5e3 , 2."), (std::vector<std::string_view>{"M", "1e5", "3", "2."}));
  // An e without digits is not part of the number, a letter that is no command vanishes, and signs
  // or a point without digits yield no token.
  EXPECT_EQ(svgPathTokens("1e 5 x+-.z"), (std::vector<std::string_view>{"1", "5", "z"}));
}

TEST(SvgPathData, MalformedDataIsAnError) {
  // The rows cover numbers before any command, operands that run out or are cut off by a letter,
  // an arc with six of its seven operands, and a lone number after a close. 1e999 overflows a
  // double, whereas 2e9 is finite and is refused for its size alone.
  for (const char* bad : {"10 20", "M10", "M10 20L5", "M10 L20 20", "C1 2 3 4 5",
                          "M0 0A1 1 0 0 1 2", "M1e999 0", "M0 0L2e9 0", "M0 0 z 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseSvgPathData(bad));
    EXPECT_FALSE(pathFromSvgData(bad));
  }
}

TEST(ServiceMarks, BuiltInDataParsesAndStaysInItsSpan) {
  for (const char* d : {kGoogleMarkRedData, kGoogleMarkBlueData, kGoogleMarkYellowData,
                        kGoogleMarkGreenData, kTelegramPlaneData})
    EXPECT_TRUE(parseSvgPathData(d)) << d;
  // The plane: one closed contour inside its span.
  auto plane = parseSvgPathData(kTelegramPlaneData);
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->front().kind, K::move);
  EXPECT_EQ(plane->back().kind, K::close);
  for (const PathSegment& s : *plane) {
    // The two sides must differ: the first segment has to be a move, and no later one may be. With
    // the close at the back, this keeps the plane to one contour.
    EXPECT_NE(s.kind == K::move, &s != &plane->front());
    // Only cubics have meaningful control points, so other kinds repeat their end instead of
    // testing defaults that could lie outside the span. A cubic stays within the hull of its four
    // points, so bounding these bounds the curve as well.
    for (kit::Offset p :
         {s.end, s.kind == K::cubic ? s.c1 : s.end, s.kind == K::cubic ? s.c2 : s.end}) {
      EXPECT_GE(p.x, 4.5);
      EXPECT_LE(p.x, 17.6);
      EXPECT_GE(p.y, 7.2);
      EXPECT_LE(p.y, 18.0);
    }
  }
  EXPECT_TRUE(telegramPlanePath().contains({11.35, 12.62}) ||
              telegramPlanePath().contains({12, 12}));
  EXPECT_TRUE(googleMarkBluePath().contains({40, 24}));
  EXPECT_FALSE(googleMarkBluePath().contains({20, 24}));  // left of the crossbar
}

TEST(ServiceMarks, Golden) {
  using zevo::ui::testing::PainterSheet;
  PainterSheet sheet(460, 76, kit::Color::fromARGB(0xFF1C1B1F));
  const GoogleMarkPainter google;
  const TelegramMarkPainter badge(TelegramMarkStyle::badge, kit::kWhite);
  const TelegramMarkPainter plane(TelegramMarkStyle::plane, kit::Color::fromARGB(0xFFE6E1E5));
  double x = 6;
  // Three marks at each of three sizes, with 10 px gaps, bring x to 6 + 81 + 96 + 222 = 405. The
  // last cell, 34 wide, ends at 439 on the 460 px sheet, and its centred 22 px square leaves 6 px
  // free on either side.
  for (double s : {17.0, 22.0, 64.0}) {
    // The casts give the list a single element type, which cannot be deduced from pointers to
    // different painter classes.
    for (const kit::Painter* p :
         {static_cast<const kit::Painter*>(&google), static_cast<const kit::Painter*>(&badge),
          static_cast<const kit::Painter*>(&plane)}) {
      sheet.cell(x, 6, {s, s}, *p);
      x += s + 10;
    }
  }
  // A box wider than high draws in the centred square.
  sheet.cell(x, 6, {34, 22}, google, kit::Color::fromARGB(0xFF2B2930));
  EXPECT_TRUE(sheet.matches("service_marks"));
  // Nothing in an empty box.
  PainterSheet empty(4, 4, kit::kTransparent);
  empty.cell(0, 0, {0, 4}, google);
  empty.cell(0, 0, {4, -1}, badge);
  // One pixel serves both calls, as neither the zero width nor the negative height may leave paint
  // behind.
  EXPECT_EQ(zevo::ui::testing::pixel(empty.surface(), 1, 1).a, 0);
}
