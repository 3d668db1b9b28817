#include "ui/shell/frame/app_snack_bar.h"

#include "toolkit/ui/overlays/navigator.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

kit::OverlayEntryPtr showAppSnackBar(kit::BuildContext& ctx, std::string text,
                                     kit::Duration duration) {
  return showAppSnackBar(ctx, std::move(text), {}, {}, duration);
}

kit::OverlayEntryPtr showAppSnackBar(kit::BuildContext& ctx, std::string text,
                                     std::string actionLabel, std::function<void()> onAction,
                                     kit::Duration duration) {
  const AppTheme& theme = themeContextOf(ctx).theme;
  const SnackBarStyle& s = theme.snackBar;
  kit::SnackBarOptions o;
  o.duration = duration;
  o.actionLabel = std::move(actionLabel);
  o.onAction = std::move(onAction);
  o.background =
      kit::Color::fromARGB(s.background.value_or(theme.colors.surfaceContainerHighest).argb);
  if (s.shape) o.radius = s.shape->radius;
  // The toolkit's default family is the app font; fontconfig finds the
  // fallbacks per character (naming the emoji font would take digits from it).
  o.style.size = s.text.size.value_or(14);
  o.style.weight = s.text.weight.value_or(400);
  o.style.color = kit::Color::fromARGB(s.text.color.value_or(theme.colors.onSurface).argb);
  return kit::showSnackBar(ctx, std::move(text), std::move(o));
}

}  // namespace zevo::ui
