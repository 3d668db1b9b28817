/*
 * Draws a harness's view tree into an in-memory picture and compares that with the stored PNG of
 * the given name.
 */
#pragma once
// The settings tests' goldens (ui/settings/tests/golden) of a harness's root.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/png_compare.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/player_screens/tests/screen_harness.h"

namespace zevo::ui::test {

inline ::testing::AssertionResult settingsGolden(ScreenHarness& h, const std::string& name) {
  // Pumped first, so that changes made just before the call are in the picture.
  h.pump();
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(h.size.width), int(h.size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  h.root.render(cr.get(), h.size);
  // The name comes without its extension: "a" is compared with a.png.
  return zevo::test::matches_golden(
      img.get(),
      std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/settings/tests/golden" / (name + ".png"),
      h.tmp.path(), {24, 400, {}});
}

}  // namespace zevo::ui::test
