/*
 * Draws small cairo surfaces of known colours and checks how the comparison helpers count
 * differing pixels, apply a channel tolerance and a pixel budget, and report failures. The later
 * tests go through PNG files in a temp folder: first a pair with its diff image, then a golden
 * that is missing, written by an update run, matched and finally mismatched. Sizes are small
 * enough for the expected counts to be worked out by hand.
 */
#include "tests/support/png_compare.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/temp_dir.h"

namespace zevo::test {
namespace {

// Lets a unique_ptr hold the reference that cairo's create functions hand to their caller, so a
// surface goes even when an ASSERT leaves the test early.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// A w×h image filled with one colour, optionally with a block of another.
Surface image(int w, int h, double r, double g, double b, int block = 0, double br = 0) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(s.get());
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  if (block > 0) {
    // Only red changes in the block. It sits in the top left corner, so the image's first pixel is
    // part of it, which the diff image check below relies on.
    cairo_set_source_rgb(cr, br, g, b);
    cairo_rectangle(cr, 0, 0, block, block);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // Pixels may be read straight from memory later, and cairo asks for a flush before that.
  cairo_surface_flush(s.get());
  return s;
}

TEST(PngCompare, ToleranceAndPixelBudget) {
  auto base = image(20, 10, 0.5, 0.5, 0.5);
  auto near = image(20, 10, 0.51, 0.5, 0.5);       // red off by ~3
  auto block = image(20, 10, 0.5, 0.5, 0.5, 2, 1);  // 4 pixels far off
  struct Case {
    cairo_surface_t* actual;
    int tolerance;
    size_t budget;
    bool match;
    size_t differing;
  } cases[] = {
      {base.get(), 0, 0, true, 0},  {near.get(), 0, 0, false, 200}, {near.get(), 3, 0, true, 0},
      {block.get(), 3, 3, false, 4}, {block.get(), 3, 4, true, 4},
  };
  // The near image differs in all 20x10 = 200 pixels at tolerance 0 and in none at 3. The block's
  // 2x2 = 4 pixels fail a budget of 3 and pass one of 4, so the budget is inclusive, and the count
  // is reported even on a match.
  for (const auto& c : cases) {
    auto r = compare_surfaces(base.get(), c.actual, {.channel_tolerance = c.tolerance, .max_differing_pixels = c.budget});
    EXPECT_EQ(r.match, c.match) << r.message;
    EXPECT_EQ(r.differing_pixels, c.differing) << r.message;
  }
}

TEST(PngCompare, SizeMismatchFails) {
  auto a = image(10, 10, 0, 0, 0), b = image(10, 11, 0, 0, 0);
  auto r = compare_surfaces(a.get(), b.get());
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.size_mismatch);
  EXPECT_NE(r.message.find("10x10"), std::string::npos);
}

TEST(PngCompare, RgbAndArgbCompareAlike) {
  auto argb = image(4, 4, 0.2, 0.4, 0.6);
  // RGB24 leaves the top byte of each pixel undefined where ARGB32 holds alpha, so that byte must
  // not count as a difference.
  Surface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4));
  cairo_t* cr = cairo_create(rgb.get());
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
  cairo_paint(cr);
  cairo_destroy(cr);
  EXPECT_TRUE(compare_surfaces(argb.get(), rgb.get()));
}

TEST(PngCompare, FilesAndDiffImage) {
  TempDir dir;
  auto a = image(8, 8, 1, 1, 1), b = image(8, 8, 1, 1, 1, 3, 0);
  cairo_surface_write_to_png(a.get(), (dir / "a.png").c_str());
  cairo_surface_write_to_png(b.get(), (dir / "b.png").c_str());
  EXPECT_TRUE(compare_png_files(dir / "a.png", dir / "a.png"));
  auto r = compare_png_files(dir / "a.png", dir / "b.png");
  ASSERT_FALSE(r);
  // The 3x3 black block on white gives 9 pixels.
  EXPECT_EQ(r.differing_pixels, 9u);
  EXPECT_EQ(r.diff_image, (dir / "b.png").string() + ".diff.png");
  Surface diff(cairo_image_surface_create_from_png(r.diff_image.c_str()));
  ASSERT_EQ(cairo_surface_status(diff.get()), CAIRO_STATUS_SUCCESS);
  const unsigned char* px = cairo_image_surface_get_data(diff.get());
  uint32_t first;
  // cairo stores a pixel as a native-endian 32-bit word, so it is copied out whole instead of
  // being read byte by byte; alpha is the top byte, then red.
  std::memcpy(&first, px, 4);
  EXPECT_EQ(first, 0xffff0000u);  // a differing pixel is red

  // A file that can't be read gives a failed result with a message, not a crash or a match.
  auto missing = compare_png_files(dir / "a.png", dir / "none.png");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.message.find("none.png"), std::string::npos);
  write_file(dir / "junk.png", "not a png");
  EXPECT_FALSE(compare_png_files(dir / "a.png", dir / "junk.png"));
}

TEST(PngCompare, GoldenUpdateThenCheck) {
  TempDir dir;
  auto img = image(6, 6, 0.1, 0.2, 0.3);
  auto golden = dir / "goldens" / "scene.png";
  // Neither the golden nor its folder exists yet, so the update run below has to create both.
  EXPECT_FALSE(matches_golden(img.get(), golden, dir.path()));
  {
    EnvGuard update("ZEVO_UPDATE_GOLDENS", "1");
    EXPECT_TRUE(matches_golden(img.get(), golden, dir.path()));
  }
  // Holds the variable off for the rest of the test even if the caller's environment sets it; in
  // update mode the mismatch below would pass.
  EnvGuard no_update("ZEVO_UPDATE_GOLDENS", std::nullopt);
  EXPECT_TRUE(matches_golden(img.get(), golden, dir.path()));
  auto other = image(6, 6, 0.9, 0.2, 0.3);
  auto r = matches_golden(other.get(), golden, dir.path());
  EXPECT_FALSE(r);
  // The names come from the golden's stem, and the files go to the folder given as third argument,
  // not beside the golden.
  EXPECT_TRUE(std::filesystem::exists(dir / "scene.actual.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "scene.diff.png"));
}

}  // namespace
}  // namespace zevo::test
