/*
 * Carries a ThemeContext down the view tree: provideThemeContext wraps it in a value type private
 * to this code, and themeContextOf watches for that type from below.
 */
#include "ui/common/theme_colors/theme_scope.h"

#include "toolkit/ui/widgets/views.h"
#include "ui/base/theme/app_scheme.h"

namespace zevo::ui {
namespace {

struct ThemeScopeValue {
  ThemeContext ctx;
  // A field added to ThemeContext must be compared here too, or contexts differing only in it
  // count as equal.
  bool operator==(const ThemeScopeValue& o) const {
    return ctx.theme == o.ctx.theme && ctx.presetId == o.ctx.presetId &&
           ctx.appBaseColor == o.ctx.appBaseColor &&
           ctx.backgroundActive == o.ctx.backgroundActive && ctx.vivid == o.ctx.vivid &&
           ctx.disableAnimations == o.ctx.disableAnimations;
  }
};

}  // namespace

const ThemeContext& themeContextOf(kit::BuildContext& ctx) {
  // Static, so the returned reference stays valid after the call.
  static const ThemeContext fallback = [] {
    ThemeContext t;
    t.theme = appThemeFromScheme(selectAppScheme("violet", "obsidian_violet", std::nullopt));
    t.presetId = "obsidian_violet";
    return t;
  }();
  const ThemeScopeValue* v = kit::watch<ThemeScopeValue>(ctx);
  return v ? v->ctx : fallback;
}

kit::ViewPtr provideThemeContext(const ThemeContext& theme, kit::ViewPtr child) {
  return kit::provide(ThemeScopeValue{theme}, std::move(child));
}

}  // namespace zevo::ui
