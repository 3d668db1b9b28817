#pragma once
// What the player screens' view tests share: a preset's theme context, the
// texts a root shows, and a golden check of a whole root.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/png_compare.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui::test {

inline ThemeContext presetContext(const char* id) {
  ThemeContext ctx;
  const ThemePreset* p = findThemePreset(id);
  ctx.theme = appThemeFromScheme(presetScheme(*p));
  ctx.presetId = id;
  return ctx;
}

inline bool rootShows(kit::UiRoot& root, const std::string& text) {
  const auto all = kit::testing::textsOf(root);
  return std::find(all.begin(), all.end(), text) != all.end();
}

// `folder` below the source tree, e.g. "ui/player_screens/side_panel/tests/golden".
inline ::testing::AssertionResult rootMatchesGolden(kit::UiRoot& root, kit::Size size,
                                                    const std::string& folder,
                                                    const std::string& name,
                                                    const std::filesystem::path& out,
                                                    std::size_t maxPixels) {
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  return zevo::test::matches_golden(
      img.get(), std::filesystem::path(ZEVO_SOURCE_DIR) / folder / (name + ".png"), out,
      {24, maxPixels, {}});
}

}  // namespace zevo::ui::test
