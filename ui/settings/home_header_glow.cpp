/*
 * Draws the animated band of light behind the home header, in a layer of its own. A change in the
 * header's scroll rectangle, the profile theme or the animation quality rebuilds the view and
 * schedules a measurement. The measurement finds where the content area starts within this layer,
 * and the build adds that offset to the header's rectangle to place the band. Until both a visible
 * rectangle and a measured offset exist, an empty box is returned.
 */
#include "ui/settings/home_header_glow.h"

#include <memory>
#include <optional>

#include "toolkit/async/timer.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/base/theme/theme_preset.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/helpers/header_scroll_state.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

std::optional<double> homeGlowLevel(const std::optional<HeaderRect>& rect, bool vivid,
                                    bool background) {
  // Nearly transparent or very flat headers give no level at all, so the caller can skip the band
  // instead of animating one that is barely seen.
  if (!rect || rect->opacity <= 0.01 || rect->height <= 4) return std::nullopt;
  // Vivid wins when both flags are set. The result is not limited to 1: an opacity of 0.9 on a
  // vivid background gives 1.17.
  const double factor = vivid ? 1.3 : background ? 1.15 : 1.0;
  return rect->opacity * factor;
}

namespace {

// Used both as the clip layer's top and as the amount taken off the band's top. The two must stay
// equal, or the band shifts against the header.
constexpr double kClipTop = 58;

class GlowView : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

class GlowState : public kit::State<GlowView> {
 public:
  void initState() override {
    merged_ = std::make_unique<kit::MergedListenable>(std::vector<const kit::Listenable*>{
        &headerScrollState().rect(), &appProfileTheme(), &uiPreferences().animationQuality});
    // The callback is owned through merged_ by this state, so a strong pointer in it would form a
    // cycle and keep the state alive.
    auto weak = weakThis<GlowState>();
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock()) {
        s->setState();
        s->scheduleMeasure();
      }
    });
    // Nothing may change after the first build, and without this first measurement origin_ would
    // stay empty and the band hidden.
    scheduleMeasure();
  }
  void dispose() override {
    sub_.cancel();
    timer_.cancel();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const auto& rect = headerScrollState().rect().value();
    const auto level = homeGlowLevel(rect, isVividBackground(), isAppBackgroundActive());
    if (!level || !origin_) return kit::sizedBox(0.0, 0.0);
    const ThemeContext& theme = themeContextOf(ctx);
    const GradientColors g = backgroundGradientColors(theme.theme.colors, isVividBackground(),
                                                      isMonochromePreset(theme.presetId));
    AnimatedDecorTileOptions decor;
    decor.intensity = *level;
    decor.amplitude = 1.02;
    decor.centre = 0.5;
    decor.spacing = 0.12;
    decor.baseColour = kit::Color::fromARGB(g.highlight.argb);
    decor.secondColour = kit::Color::fromARGB(g.highlight2.argb);
    decor.glowColour = kit::Color::fromARGB(g.deep.argb);
    // The rectangle is relative to the content area. With that area 240 px to the right and a left
    // edge of 100, the highlight starts at 340 in this layer.
    decor.highlightStart = origin_->x + rect->left;
    decor.highlightEnd = origin_->x + rect->right;
    decor.active = rect->full;
    decor.theme = decorThemeOf(theme);
    // A top of 40 becomes -18 inside the clip layer, so the band's upper 18 px are cut off.
    const double top = origin_->y + rect->top;
    // The band lies in a layer that starts 58 px down, which clips its top.
    kit::ViewPtr band =
        kit::positioned({.left = 0, .top = top - kClipTop, .right = 0, .height = rect->height},
                        animatedDecorTile(std::move(decor)));
    return kit::stack(
        {kit::positioned({.left = 0, .top = kClipTop, .right = 0, .bottom = 0},
                         kit::clipRect(kit::stack({std::move(band)}, kit::Alignment::topLeft(),
                                                  kit::StackFit::expand)))},
        kit::Alignment::topLeft(), kit::StackFit::expand);
  }

 private:
  // The content area's corner in this layer, read after a frame.
  void scheduleMeasure() {
    // Several changes in a row share the one pending measurement.
    if (timer_.active()) return;
    auto weak = weakThis<GlowState>();
    timer_ = kit::Timer::once(kit::Duration(0), [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->measure();
    });
  }
  void measure() {
    kit::Element* area = shellContentAreaKey().currentElement();
    kit::RenderNode* areaNode = area ? area->renderNode() : nullptr;
    kit::RenderNode* self = context().renderNode();
    // The content area may not be on screen yet. The last offset is kept, and the next change
    // measures again.
    if (!areaNode || !self) return;
    // Both rectangles are taken in the same outermost space, so their difference is the area's
    // corner as seen from this layer.
    const kit::Rect a = areaNode->rectIn(nullptr), me = self->rectIn(nullptr);
    const kit::Offset o{a.left - me.left, a.top - me.top};
    // Differences of up to half a pixel are ignored, which spares rebuilds for rounding noise.
    // This setState schedules no new measurement, so the two cannot chase each other.
    if (!origin_ || std::abs(origin_->x - o.x) > 0.5 || std::abs(origin_->y - o.y) > 0.5)
      setState([&] { origin_ = o; });
  }

  std::optional<kit::Offset> origin_;
  std::unique_ptr<kit::MergedListenable> merged_;
  // Declared after merged_, so it is destroyed before the object it listens to.
  kit::Subscription sub_;
  kit::Timer timer_;
};

std::unique_ptr<kit::StateBase> GlowView::createState() const {
  return std::make_unique<GlowState>();
}

}  // namespace

kit::ViewPtr homeHeaderGlow() {
  return std::make_shared<GlowView>();
}

}  // namespace zevo::ui
