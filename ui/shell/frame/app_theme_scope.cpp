#include "ui/shell/frame/app_theme_scope.h"

#include "toolkit/ui/views.h"
#include "ui/app/shell_colors.h"
#include "ui/common/theme/app_scheme.h"
#include "ui/common/theme/scheme_roles.h"

namespace zevo::ui {
namespace {

struct ThemeScopeValue {
  ThemeContext ctx;
  bool operator==(const ThemeScopeValue& o) const {
    return ctx.theme == o.ctx.theme && ctx.presetId == o.ctx.presetId &&
           ctx.appBaseColor == o.ctx.appBaseColor && ctx.backgroundActive == o.ctx.backgroundActive &&
           ctx.vivid == o.ctx.vivid && ctx.disableAnimations == o.ctx.disableAnimations;
  }
};

}  // namespace

const ThemeContext& themeContextOf(kit::BuildContext& ctx) {
  static const ThemeContext fallback = [] {
    ThemeContext t;
    t.theme = appThemeFromScheme(selectAppScheme("violet", "obsidian_violet", std::nullopt));
    t.presetId = "obsidian_violet";
    return t;
  }();
  const ThemeScopeValue* v = kit::watch<ThemeScopeValue>(ctx);
  return v ? v->ctx : fallback;
}

kit::ViewPtr provideAppTheme(const ThemeContext& theme, kit::ViewPtr child) {
  ShellColors colors;
  copySchemeRoles(theme.theme.colors, colors);
  return kit::provide(ThemeScopeValue{theme}, kit::provide(colors, std::move(child)));
}

}  // namespace zevo::ui
