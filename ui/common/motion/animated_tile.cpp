/*
 * Each new index restarts one controller from 0 to 1, and every value it reports rebuilds the tile
 * through animatedTileFrame, which depends on nothing but its arguments. Only the incoming child
 * is drawn; the one it replaces is dropped in the same update, not faded out.
 */
#include "ui/common/motion/animated_tile.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/content_switch.h"

namespace zevo::ui {

// Reduced quality ignores the configured time: 135 ms becomes 75. A negative time is raised to 0,
// which ContentSwitch::play takes as a jump to rest.
kit::Duration animatedTileDuration(const MotionGate& gate, kit::Duration configured) {
  if (!gate.allowed()) return kit::Duration{0};
  if (gate.reduced()) return std::chrono::milliseconds(75);
  return std::max(kit::Duration{0}, configured);
}

AnimatedTileFrame animatedTileFrame(const AnimatedTileOptions& o, kit::AnimationQuality quality,
                                    int direction, double t) {
  if (t >= 1) return {};
  static const kit::CurvePtr slide = std::make_shared<kit::Cubic>(0.16, 1.0, 0.3, 1.0);
  AnimatedTileFrame f;
  f.opacity = 0.04 + 0.96 * kit::curves::easeOutCubic()->transform(t);
  if (quality == kit::AnimationQuality::smooth) {
    // A NaN would pass through std::clamp unchanged, so non-finite distances become 0 first. The
    // default 14 is cut to 12, so dx starts at 12 for direction 1 and at -12 for -1.
    const double distance =
        std::isfinite(o.slideDistance) ? std::clamp(o.slideDistance, 0.0, 12.0) : 0;
    const double dx = distance * direction * (1 - slide->transform(t));
    // Offsets below a hundredth of a pixel stay 0, which lets build drop the clip and transform
    // before the fade ends.
    if (std::abs(dx) >= 0.01) f.dx = dx;
  }
  return f;
}

namespace {

class AnimatedTileState : public kit::State<AnimatedTile> {
 public:
  void initState() override { switch_.init(*this, view().options.duration); }
  void didChangeDependencies() override { switch_.dependenciesChanged(context()); }
  void didUpdateView(const AnimatedTile& old) override {
    // A new child under the same index is shown in place, without a new run or key.
    if (view().options.index == old.options.index) return;
    direction_ = view().options.index < old.options.index ? -1 : 1;
    // A fresh key per switch keeps the old content's state from being taken over; going back to an
    // earlier index also starts anew.
    content_ = kit::GlobalKey();
    switch_.play(animatedTileDuration(switch_.gate(), view().options.duration));
  }
  void dispose() override { switch_.dispose(); }
  kit::ViewPtr build(kit::BuildContext&) override {
    const AnimatedTileFrame f =
        animatedTileFrame(view().options, switch_.gate().quality, direction_, switch_.value());
    // The content moves between the shifted and the resting form under its
    // global key, keeping its state.
    kit::ViewPtr content = kit::keyed(content_, kit::repaintBoundary(view().child));
    if (f.dx != 0)
      content = kit::clipRect(kit::transform(kit::Transform2D::translation(f.dx, 0), content));
    return kit::opacity(f.opacity, content);
  }

 private:
  ContentSwitch switch_;
  kit::GlobalKey content_;
  int direction_ = 1;
};

}  // namespace

std::unique_ptr<kit::StateBase> AnimatedTile::createState() const {
  return std::make_unique<AnimatedTileState>();
}

kit::ViewPtr animatedTile(AnimatedTileOptions options, kit::ViewPtr child) {
  return std::make_shared<AnimatedTile>(options, std::move(child));
}

}  // namespace zevo::ui
