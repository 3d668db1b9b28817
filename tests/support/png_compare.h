#pragma once
// PNG comparison for headless rendering tests: two images match when they
// have the same size and at most `max_differing_pixels` pixels differ by more
// than `channel_tolerance` in some channel (A, R, G, B, 0..255, premultiplied
// as Cairo keeps them). On a mismatch a diff image is written: differing
// pixels red, the rest a faint grey copy of the expected image.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace zevo::test {

struct PngCompareOptions {
  int channel_tolerance = 0;
  size_t max_differing_pixels = 0;
  // Where the diff image goes on a mismatch; empty: beside the actual image
  // as "<actual>.diff.png" for file comparisons, none for surfaces.
  std::filesystem::path diff_path;
};

struct PngCompareResult {
  bool match = false;
  bool size_mismatch = false;
  size_t differing_pixels = 0;
  int max_channel_delta = 0;
  std::filesystem::path diff_image;  // written on a mismatch, else empty
  std::string message;               // what differs, for the test log

  explicit operator bool() const { return match; }
};

// Compares two PNG files. A file that can't be read is a mismatch whose
// message says so.
PngCompareResult compare_png_files(const std::filesystem::path& expected,
                                   const std::filesystem::path& actual,
                                   const PngCompareOptions& opts = {});

// Compares two image surfaces (any Cairo image format; RGB24 counts as opaque).
PngCompareResult compare_surfaces(cairo_surface_t* expected, cairo_surface_t* actual,
                                  const PngCompareOptions& opts = {});

// For golden tests: compares `actual` with the PNG at `golden`. When the
// environment variable ZEVO_UPDATE_GOLDENS is 1 the golden is (re)written
// from `actual` instead and the check passes. On a mismatch the actual image
// is saved as "<golden name>.actual.png" and the diff as
// "<golden name>.diff.png" in `out_dir` (a test's temp dir or the build tree),
// and both are copied to build/test-shots/goldens/, which outlives the
// test's temporary folder.
::testing::AssertionResult matches_golden(cairo_surface_t* actual,
                                          const std::filesystem::path& golden,
                                          const std::filesystem::path& out_dir,
                                          const PngCompareOptions& opts = {});

// Copies `file` (a failing golden's actual or diff image) into
// build/test-shots/goldens/; the copy's path, or empty when it could not.
std::filesystem::path keep_failed_golden_image(const std::filesystem::path& file);

}  // namespace zevo::test
