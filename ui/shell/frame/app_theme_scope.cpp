/*
 * Puts the app theme and the shell colours derived from it above a child, and fades the colours
 * when the theme changes. The animated view's state keeps the two ends of the fade and a
 * controller; each tick rebuilds it, and the build passes the blended scheme through the same
 * providing function that a plain, unanimated theme uses. Theme and shell colours therefore stay
 * in step during a fade.
 */
#include "ui/shell/frame/app_theme_scope.h"

#include <cmath>
#include <memory>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/base/theme/scheme_roles.h"
#include "ui/shell/frame/shell_colors.h"

namespace zevo::ui {
namespace {

kit::ArgbColor lerpArgb(kit::ArgbColor a, kit::ArgbColor b, double t) {
  auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return kit::ArgbColor::fromARGB(ch(a.alpha(), b.alpha()), ch(a.red(), b.red()),
                                  ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

class AnimatedAppTheme : public kit::StatefulView {
 public:
  AnimatedAppTheme(ThemeContext t, bool i, kit::ViewPtr c)
      : theme(std::move(t)), instant(i), child(std::move(c)) {}
  ThemeContext theme;
  bool instant;
  kit::ViewPtr child;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class AnimatedAppThemeState : public kit::State<AnimatedAppTheme> {
 public:
  void initState() override {
    // Both ends start equal and the controller starts at its end, so the first theme appears
    // without a fade. The value is set before listening, so this does not trigger setState.
    from_ = to_ = view().theme.theme.colors;
    controller_ =
        std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), kThemeFade);
    controller_->setValue(1);
    sub_ = controller_->listen([this] { setState(); });
  }
  void didUpdateView(const AnimatedAppTheme&) override {
    const kit::ColorScheme& next = view().theme.theme.colors;
    // A rebuild with the same target colours leaves a running fade alone. Other theme changes
    // still show, because build reads the current view.
    if (next == to_) return;
    // Must come before to_ changes, since shown() blends towards it. A channel halfway from 0 to
    // 200 starts the next fade at 100, without a jump.
    from_ = shown();
    to_ = next;
    if (view().instant) {
      controller_->setValue(1);
    } else {
      controller_->forward(0.0);
    }
  }
  void dispose() override {
    // The listener captures this, so it is cancelled before the controller goes.
    sub_.cancel();
    controller_.reset();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    ThemeContext t = view().theme;
    t.theme.colors = shown();
    return provideAppTheme(t, view().child);
  }

 private:
  kit::ColorScheme shown() const {
    const double v = controller_->value();
    return v >= 1 ? to_ : lerpColorScheme(from_, to_, v);
  }
  kit::ColorScheme from_, to_;
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> AnimatedAppTheme::createState() const {
  return std::make_unique<AnimatedAppThemeState>();
}

}  // namespace

kit::ViewPtr provideAppTheme(const ThemeContext& theme, kit::ViewPtr child) {
  ShellColors colors;
  copySchemeRoles(theme.theme.colors, colors);
  return provideThemeContext(theme, kit::provide(colors, std::move(child)));
}

kit::ColorScheme lerpColorScheme(const kit::ColorScheme& a, const kit::ColorScheme& b, double t) {
  kit::ColorScheme out;
// A role missing from this list would keep its default value in every blended scheme, so a role
// added to the scheme needs a line here too.
#define ZEVO_LERP_ROLE(name) out.name = lerpArgb(a.name, b.name, t);
  ZEVO_LERP_ROLE(primary)
  ZEVO_LERP_ROLE(onPrimary)
  ZEVO_LERP_ROLE(primaryContainer)
  ZEVO_LERP_ROLE(onPrimaryContainer)
  ZEVO_LERP_ROLE(secondary)
  ZEVO_LERP_ROLE(onSecondary)
  ZEVO_LERP_ROLE(secondaryContainer)
  ZEVO_LERP_ROLE(onSecondaryContainer)
  ZEVO_LERP_ROLE(tertiary)
  ZEVO_LERP_ROLE(onTertiary)
  ZEVO_LERP_ROLE(tertiaryContainer)
  ZEVO_LERP_ROLE(onTertiaryContainer)
  ZEVO_LERP_ROLE(error)
  ZEVO_LERP_ROLE(onError)
  ZEVO_LERP_ROLE(errorContainer)
  ZEVO_LERP_ROLE(onErrorContainer)
  ZEVO_LERP_ROLE(surface)
  ZEVO_LERP_ROLE(onSurface)
  ZEVO_LERP_ROLE(surfaceDim)
  ZEVO_LERP_ROLE(surfaceBright)
  ZEVO_LERP_ROLE(surfaceContainerLowest)
  ZEVO_LERP_ROLE(surfaceContainerLow)
  ZEVO_LERP_ROLE(surfaceContainer)
  ZEVO_LERP_ROLE(surfaceContainerHigh)
  ZEVO_LERP_ROLE(surfaceContainerHighest)
  ZEVO_LERP_ROLE(onSurfaceVariant)
  ZEVO_LERP_ROLE(outline)
  ZEVO_LERP_ROLE(outlineVariant)
  ZEVO_LERP_ROLE(inverseSurface)
  ZEVO_LERP_ROLE(onInverseSurface)
  ZEVO_LERP_ROLE(inversePrimary)
  ZEVO_LERP_ROLE(shadow)
  ZEVO_LERP_ROLE(scrim)
  ZEVO_LERP_ROLE(surfaceTint)
  ZEVO_LERP_ROLE(surfaceVariant)
#undef ZEVO_LERP_ROLE
  return out;
}

kit::ViewPtr animatedAppTheme(const ThemeContext& theme, bool instant, kit::ViewPtr child) {
  return std::make_shared<AnimatedAppTheme>(theme, instant, std::move(child));
}

}  // namespace zevo::ui
