#include "ui/shell/frame/app_theme_scope.h"

#include "toolkit/ui/views.h"
#include "ui/app/shell_colors.h"
#include "ui/common/theme/app_scheme.h"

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

ShellColors shellColorsFrom(const ColorScheme& s) {
  ShellColors c;
  c.surface = s.surface.argb;
  c.surfaceContainerLow = s.surfaceContainerLow.argb;
  c.surfaceContainer = s.surfaceContainer.argb;
  c.surfaceContainerHigh = s.surfaceContainerHigh.argb;
  c.surfaceContainerHighest = s.surfaceContainerHighest.argb;
  c.onSurface = s.onSurface.argb;
  c.onSurfaceVariant = s.onSurfaceVariant.argb;
  c.outline = s.outline.argb;
  c.outlineVariant = s.outlineVariant.argb;
  c.primary = s.primary.argb;
  c.onPrimary = s.onPrimary.argb;
  c.primaryContainer = s.primaryContainer.argb;
  c.onPrimaryContainer = s.onPrimaryContainer.argb;
  c.error = s.error.argb;
  c.onError = s.onError.argb;
  return c;
}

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
  return kit::provide(ThemeScopeValue{theme},
                      kit::provide(shellColorsFrom(theme.theme.colors), std::move(child)));
}

}  // namespace zevo::ui
