#include "ui/common/controls/hover_scale.h"

#include <chrono>
#include <cmath>

#include "toolkit/ui/curves.h"
#include "toolkit/ui/gestures.h"
#include "toolkit/ui/implicit_animations.h"
#include "toolkit/ui/media.h"
#include "toolkit/ui/render_listener.h"
#include "toolkit/ui/views.h"

namespace zevo::ui {

HoverScaleTarget hoverScaleTarget(const HoverScaleOptions& o, bool pressed, bool hovered,
                                  bool animationsDisabled) {
  if (!o.enabled || animationsDisabled || o.quality == kit::AnimationQuality::off) return {};
  auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
  if (pressed) return {finite(o.pressedScale, 1), 0};
  if (hovered && o.quality == kit::AnimationQuality::smooth)
    return {finite(o.hoverScale, 1), finite(o.hoverLift, 0)};
  return {};
}

namespace {

class HoverScaleView : public kit::StatefulView {
 public:
  HoverScaleView(HoverScaleOptions o, kit::ViewPtr c) : options(o), child(std::move(c)) {}
  HoverScaleOptions options;
  kit::ViewPtr child;

  class S : public kit::State<HoverScaleView> {
   public:
    kit::ViewPtr build(kit::BuildContext& ctx) override {
      const HoverScaleOptions& o = view().options;
      const bool off = mediaOf(ctx).disableAnimations;
      if (!o.enabled || off || o.quality == kit::AnimationQuality::off) {
        pressed_ = hovered_ = false;
        return view().child;
      }
      const HoverScaleTarget target = hoverScaleTarget(o, pressed_, hovered_, off);
      static const kit::CurvePtr curve = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
      const kit::ImplicitOptions anim{std::chrono::milliseconds(140), curve};
      kit::ViewPtr child = view().child;
      auto shown = kit::animatedValue<double>(target.scale, anim, [=](kit::BuildContext&, const double& s) {
        return kit::animatedValue<double>(target.lift, anim, [=](kit::BuildContext&, const double& lift) {
          return kit::transform(kit::Transform2D::translation(0, lift) * kit::Transform2D::scaling(s, s), child);
        });
      });
      kit::PointerHandlers h;
      h.onDown = [this](const kit::PointerEvent& e) {
        downAt_ = e.position;
        set(true, hovered_);
      };
      h.onMove = [this](const kit::PointerEvent& e) {
        if (pressed_ && (e.position - downAt_).distance() > kHoverScalePressSlop) set(false, hovered_);
      };
      h.onUp = [this](const kit::PointerEvent&) { set(false, hovered_); };
      h.onCancel = [this](const kit::PointerEvent&) { set(false, hovered_); };
      kit::HoverOptions hover;
      hover.onEnter = [this](const kit::PointerEvent&) { set(pressed_, true); };
      hover.onExit = [this](const kit::PointerEvent&) { set(pressed_, false); };
      return kit::mouseRegion(std::move(hover), kit::listener(std::move(h), shown));
    }

   private:
    void set(bool pressed, bool hovered) {
      if (pressed == pressed_ && hovered == hovered_) return;
      setState([&] {
        pressed_ = pressed;
        hovered_ = hovered;
      });
    }
    bool pressed_ = false, hovered_ = false;
    kit::Offset downAt_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

// Rebuilds its child with whether the mouse is over it.
class HoverBuilder : public kit::StatefulView {
 public:
  HoverBuilder(std::function<kit::ViewPtr(bool)> b, std::string cursor)
      : build(std::move(b)), cursor(std::move(cursor)) {}
  std::function<kit::ViewPtr(bool)> build;
  std::string cursor;

  class S : public kit::State<HoverBuilder> {
   public:
    kit::ViewPtr build(kit::BuildContext&) override {
      kit::HoverOptions o;
      o.onEnter = [this](const kit::PointerEvent&) { setState([this] { hovered_ = true; }); };
      o.onExit = [this](const kit::PointerEvent&) { setState([this] { hovered_ = false; }); };
      o.cursor = view().cursor;
      return kit::mouseRegion(std::move(o), view().build(hovered_));
    }

   private:
    bool hovered_ = false;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr hoverScale(HoverScaleOptions options, kit::ViewPtr child) {
  return std::make_shared<HoverScaleView>(options, std::move(child));
}

kit::ViewPtr hoverBuilder(std::function<kit::ViewPtr(bool)> build, std::string cursor) {
  return std::make_shared<HoverBuilder>(std::move(build), std::move(cursor));
}

}  // namespace zevo::ui
