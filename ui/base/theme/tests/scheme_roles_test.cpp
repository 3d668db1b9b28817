#include "ui/base/theme/scheme_roles.h"

#include <gtest/gtest.h>

#include "ui/base/theme/app_scheme.h"

namespace zevo::ui {
namespace {

// A palette with roles, a member of its own and a role-named member of
// another type.
struct MixedPalette {
  std::uint32_t primary = 0, onSurface = 0, surfaceContainerHighest = 0, outlineVariant = 0;
  std::uint32_t border = 7;
  double error = 0.5;
};

TEST(SchemeRoles, CopiesEveryNamedRoleAndLeavesTheRest) {
  const kit::ColorScheme s = selectAppScheme("violet", "obsidian_violet", std::nullopt);
  MixedPalette p;
  copySchemeRoles(s, p);
  EXPECT_EQ(p.primary, s.primary.argb);
  EXPECT_EQ(p.onSurface, s.onSurface.argb);
  EXPECT_EQ(p.surfaceContainerHighest, s.surfaceContainerHighest.argb);
  EXPECT_EQ(p.outlineVariant, s.outlineVariant.argb);
  EXPECT_EQ(p.border, 7u);
  EXPECT_EQ(p.error, 0.5);
}

}  // namespace
}  // namespace zevo::ui
