/*
 * Checks rendered images pixel by pixel and turns the outcome into a test assertion. Golden checks
 * and file comparisons both load PNGs and end in compare_surfaces, which does the pixel work. Both
 * inputs are first redrawn as ARGB32, so one 32-bit read serves whatever format they came in. A
 * golden that fails leaves its images in the caller's folder, and copies are then kept in a folder
 * shared by the test runs.
 */
#include "tests/support/png_compare.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace zevo::test {

namespace {

// Cairo surfaces are reference counted, so the deleter drops one reference. Surfaces in an error
// state are objects too and are released the same way.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// An ARGB32 copy of any image surface, so both sides read the same way.
Surface to_argb(cairo_surface_t* src) {
  int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(out.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Drawing may still be pending inside Cairo; the flush completes it before pixel() reads the
  // bytes directly.
  cairo_surface_flush(out.get());
  return out;
}

Surface load_png(const std::filesystem::path& p, std::string& error) {
  // On failure Cairo returns a surface in an error state rather than null, so the status has to be
  // asked. Callers get null instead and can test the pointer.
  Surface s(cairo_image_surface_create_from_png(p.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
    error = fmt::format("can't read {}: {}", p.string(), cairo_status_to_string(cairo_surface_status(s.get())));
    return nullptr;
  }
  return s;
}

// Rows lie a stride apart, which may be more than four bytes times the width. The word is in
// native byte order with alpha in the top eight bits, and y is widened before multiplying so that
// the offset can't overflow an int.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  uint32_t v;
  std::memcpy(&v, row + x * 4, 4);
  return v;
}

void set_pixel(cairo_surface_t* s, int x, int y, uint32_t v) {
  unsigned char* row = cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  std::memcpy(row + x * 4, &v, 4);
}

}  // namespace

PngCompareResult compare_surfaces(cairo_surface_t* expected_in, cairo_surface_t* actual_in,
                                  const PngCompareOptions& opts) {
  PngCompareResult res;
  if (!expected_in || !actual_in || cairo_surface_get_type(expected_in) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_get_type(actual_in) != CAIRO_SURFACE_TYPE_IMAGE) {
    res.message = "not an image surface";
    return res;
  }
  Surface expected = to_argb(expected_in), actual = to_argb(actual_in);
  int w = cairo_image_surface_get_width(expected.get()), h = cairo_image_surface_get_height(expected.get());
  int aw = cairo_image_surface_get_width(actual.get()), ah = cairo_image_surface_get_height(actual.get());
  // This returns before a diff surface exists, so a size mismatch has no diff image and its pixel
  // counts stay zero.
  if (w != aw || h != ah) {
    res.size_mismatch = true;
    res.message = fmt::format("size differs: expected {}x{}, actual {}x{}", w, h, aw, ah);
    return res;
  }
  Surface diff(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_surface_flush(diff.get());
  int first_x = -1, first_y = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t e = pixel(expected.get(), x, y), a = pixel(actual.get(), x, y);
      // A pixel's difference is that of its worst channel, not a sum. For 0xff102030 against
      // 0xff102833 the channels differ by 3, 8, 0 and 0, so delta is 8: accepted at a tolerance of
      // 8, counted at 7.
      int delta = 0;
      for (int shift = 0; shift < 32; shift += 8)
        delta = std::max(delta, std::abs(static_cast<int>((e >> shift) & 0xff) - static_cast<int>((a >> shift) & 0xff)));
      res.max_channel_delta = std::max(res.max_channel_delta, delta);
      if (delta > opts.channel_tolerance) {
        // The old count is zero only once, so this keeps the first difference in reading order:
        // the topmost row, then the leftmost pixel in it.
        if (res.differing_pixels++ == 0) first_x = x, first_y = y;
        set_pixel(diff.get(), x, y, 0xffff0000u);
      } else {
        // A faint grey of the expected pixel's luminance.
        uint32_t r = (e >> 16) & 0xff, g = (e >> 8) & 0xff, b = e & 0xff;
        // Weights of 3, 6 and 1 give 0 to 255; a quarter of that plus 160 lands between 160
        // (black) and 223 (white), pale enough for the red to stand out.
        uint32_t l = (r * 3 + g * 6 + b) / 10 / 4 + 160;
        set_pixel(diff.get(), x, y, 0xff000000u | (l << 16) | (l << 8) | l);
      }
    }
  }
  // The pixels were written behind Cairo's back, so it must be told before the surface is used to
  // write the PNG.
  cairo_surface_mark_dirty(diff.get());
  res.match = res.differing_pixels <= opts.max_differing_pixels;
  if (!res.match) {
    res.message = fmt::format("{} pixels differ by more than {} (allowed {}); largest channel difference {}; first at ({}, {})",
                              res.differing_pixels, opts.channel_tolerance, opts.max_differing_pixels,
                              res.max_channel_delta, first_x, first_y);
    if (!opts.diff_path.empty()) {
      // A failed write changes only the report: the verdict stands and diff_image stays empty.
      if (cairo_surface_write_to_png(diff.get(), opts.diff_path.c_str()) == CAIRO_STATUS_SUCCESS) {
        res.diff_image = opts.diff_path;
        res.message += "; diff image " + opts.diff_path.string();
      }
    }
  }
  return res;
}

PngCompareResult compare_png_files(const std::filesystem::path& expected, const std::filesystem::path& actual,
                                   const PngCompareOptions& opts) {
  PngCompareResult res;
  Surface e = load_png(expected, res.message);
  if (!e) return res;
  Surface a = load_png(actual, res.message);
  if (!a) return res;
  PngCompareOptions o = opts;
  if (o.diff_path.empty()) o.diff_path = actual.string() + ".diff.png";
  return compare_surfaces(e.get(), a.get(), o);
}

::testing::AssertionResult matches_golden(cairo_surface_t* actual, const std::filesystem::path& golden,
                                          const std::filesystem::path& out_dir, const PngCompareOptions& opts) {
  const char* update = std::getenv("ZEVO_UPDATE_GOLDENS");
  if (update && std::string_view(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    if (cairo_surface_write_to_png(actual, golden.c_str()) != CAIRO_STATUS_SUCCESS)
      return ::testing::AssertionFailure() << "can't write golden " << golden;
    return ::testing::AssertionSuccess() << "golden rewritten";
  }
  std::string error;
  Surface expected = load_png(golden, error);
  if (!expected)
    return ::testing::AssertionFailure() << error << " (run with ZEVO_UPDATE_GOLDENS=1 to create it)";
  std::string stem = golden.stem().string();
  PngCompareOptions o = opts;
  // Replaces any diff_path the caller set: the golden "home.png" gives "home.diff.png" in out_dir.
  o.diff_path = out_dir / (stem + ".diff.png");
  PngCompareResult r = compare_surfaces(expected.get(), actual, o);
  if (r) return ::testing::AssertionSuccess();
  auto actual_path = out_dir / (stem + ".actual.png");
  cairo_surface_write_to_png(actual, actual_path.c_str());
  auto failure = ::testing::AssertionFailure() << golden.filename().string() << ": " << r.message
                                               << "; actual image " << actual_path.string();
  // diff_image is empty after a size mismatch or a failed write; keeping an empty path returns
  // empty, so nothing is added to the message.
  for (const auto& image : {actual_path, r.diff_image})
    if (auto kept = keep_failed_golden_image(image); !kept.empty())
      failure << "; kept as " << kept.string();
  return failure;
}

std::filesystem::path keep_failed_golden_image(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return {};
  const std::filesystem::path dir = std::filesystem::path(ZEVO_TEST_SHOTS_DIR) / "goldens";
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path kept = dir / file.filename();
  // Copying a file onto itself would fail, so one already in the folder is returned as it is. When
  // no copy exists yet this sets ec, but copy_file sets it anew, so the result below reflects the
  // copy alone.
  if (std::filesystem::equivalent(file, kept, ec)) return kept;
  std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? std::filesystem::path{} : kept;
}

}  // namespace zevo::test
