/*
 * Keeps the published rectangle of the wave band in step with scrolling, through the shared
 * headerScrollState(). A full measurement reads laid-out render nodes, so it runs from a
 * zero-delay timer; it also stores the band's scroll-independent top, from which scrollChanged()
 * computes later positions by arithmetic alone. When the band's opacity falls to 0.01 or less, the
 * published state is cleared until it shows again. A successful first measurement triggers a
 * rebuild, in which build() can leave the drawing to the backdrop.
 */
#include "ui/home/scroll_fade_header.h"

#include <cmath>

#include "toolkit/async/timer.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/helpers/header_scroll_state.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/home/home_rules.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

class ScrollFadeHeaderView : public kit::StatefulView {
 public:
  explicit ScrollFadeHeaderView(ScrollFadeHeaderArgs a) : args(a) {}
  ScrollFadeHeaderArgs args;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// A clear from inside a frame (a page leaving) waits for the frame's end.
FramePhaseHooks deferredClear() {
  FramePhaseHooks h;
  h.inFrame = [] { return true; };
  h.addPostFrameCallback = [](std::function<void()> fn) {
    // The timer holds itself until it fired.
    auto timer = std::make_shared<kit::Timer>();
    *timer = kit::Timer::once(kit::Duration(0), [fn, timer]() mutable {
      // The timer and this closure hold each other through the shared pointer; the reset drops the
      // closure's share and so ends the cycle.
      fn();
      timer.reset();
    });
  };
  return h;
}

// Answers that no frame is running and leaves the callback hook unset, so it suits only a clear
// that may take effect at once.
FramePhaseHooks immediateClear() {
  FramePhaseHooks h;
  h.inFrame = [] { return false; };
  return h;
}

class ScrollFadeHeaderState : public kit::State<ScrollFadeHeaderView> {
 public:
  void initState() override {
    listen();
    qualitySub_ = uiPreferences().animationQuality.listen([this] { scheduleMeasure(); });
    scheduleMeasure();
  }
  void didUpdateView(const ScrollFadeHeaderView& old) override {
    // Only another notifier object calls for new subscriptions. A change of active or full needs
    // none; the measurement below republishes a visible band with the new value of full.
    if (old.args.inView != view().args.inView || old.args.offset != view().args.offset) listen();
    scheduleMeasure();
  }
  void dispose() override {
    inViewSub_.cancel();
    offsetSub_.cancel();
    qualitySub_.cancel();
    // Cancelled before the clear, so that a measurement still waiting cannot publish the rectangle
    // of a band that is gone.
    timer_.cancel();
    headerScrollState().clearHeaderScrollState(deferredClear());
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // A rebuild may come with a moved band, so it is measured again. This does not loop:
    // setMeasured() rebuilds only when its flag changes.
    scheduleMeasure();
    // The window's backdrop layer draws the wave at the published rectangle
    // once it is mounted; until then the band keeps drawing it in place.
    const bool backdropDraws = measured_ && bool(shellSlots().homeAmbient);
    ViewPtr content;
    if (!backdropDraws) {
      const ThemeContext& theme = themeContextOf(ctx);
      AnimatedDecorTileOptions decor;
      decor.active = view().args.active;
      decor.intensity = theme.vivid ? 1.26 : 1.0;
      decor.amplitude = 1.02;
      decor.centre = 0.5;
      decor.spacing = 0.12;
      decor.enabled = view().args.inView;
      decor.theme = decorThemeOf(theme);
      content = animatedDecorTile(decor);
    } else {
      // The enclosing box keeps its key and its 80 px height, so the band can still be measured
      // while the backdrop draws.
      content = kit::sizedBox(std::nullopt, std::nullopt);
    }
    return kit::keyed(key_, kit::sizedBox(std::nullopt, 80, content));
  }

 private:
  void listen() {
    // Cancelled before the null checks: if the new args carry no notifier, nothing below would
    // replace the old subscription.
    inViewSub_.cancel();
    offsetSub_.cancel();
    if (view().args.inView) inViewSub_ = view().args.inView->listen([this] { scrollChanged(); });
    if (view().args.offset) offsetSub_ = view().args.offset->listen([this] { scrollChanged(); });
  }
  // Without notifiers the band counts as unscrolled and in view.
  double offset() const { return view().args.offset ? view().args.offset->value() : 0; }
  bool inView() const { return view().args.inView ? view().args.inView->value() : true; }
  double opacity() const { return heroBandOpacity(offset(), inView()); }

  // Merges requests into one waiting measurement and moves it out of the running build, whose
  // layout is not done yet. The weak pointer covers a state destroyed before the timer fires.
  void scheduleMeasure() {
    if (measureScheduled_) return;
    measureScheduled_ = true;
    auto weak = weakThis<ScrollFadeHeaderState>();
    timer_ = kit::Timer::once(kit::Duration(0), [weak] {
      auto s = weak.lock();
      if (!s) return;
      // Lowered before measure(), so that a rebuild caused by it can schedule the next one.
      s->measureScheduled_ = false;
      if (s->mounted()) s->measure();
    });
  }

  void clear() {
    cleared_ = true;
    lastOffset_ = offset();
    headerScrollState().clearHeaderScrollState(immediateClear());
  }

  void setMeasured(bool m) {
    if (measured_ != m) setState([&] { measured_ = m; });
  }

  void measure() {
    kit::Element* area = shellContentAreaKey().currentElement();
    kit::Element* band = key_.currentElement();
    kit::RenderNode* areaNode = area ? area->renderNode() : nullptr;
    kit::RenderNode* bandNode = band ? band->renderNode() : nullptr;
    // Without both nodes there is no rectangle to give, so the band goes back to drawing in place.
    if (!areaNode || !bandNode) {
      setMeasured(false);
      clear();
      return;
    }
    const double d = offset(), a = opacity();
    // A faded band is still measured the first time, because measured_ decides who draws; after
    // that only a visible one is.
    if (a > 0.01 || !measured_) {
      // No width means no usable layout yet; the state stays as it is until a later request.
      if (areaNode->size().width <= 0 || bandNode->size().width <= 0) return;
      const kit::Rect r = bandNode->rectIn(areaNode);
      const HeaderRect rect = heroBandRect(r.left, r.top, r.width(), r.height(),
                                           areaNode->size().width, a, view().args.full);
      left_ = rect.left;
      right_ = rect.right;
      height_ = rect.height;
      // Scrolling cancels out here: at offset 30 with the band at 50 this is 80, and at offset 40
      // the top follows as 80 - 40 = 40.
      contentTop_ = d + r.top;
      if (a > 0.01) {
        cleared_ = false;
        lastOffset_ = d;
        headerScrollState().publishHeaderRect(rect);
      } else {
        clear();
      }
      setMeasured(true);
    } else if (!cleared_) {
      clear();
    }
  }

  void scrollChanged() {
    if (!mounted()) return;
    const double d = offset(), a = opacity();
    if (a > 0.01) {
      const bool wasCleared = cleared_;
      cleared_ = false;
      if (contentTop_ && measured_) {
        const bool atTop = d <= 0.5;
        // Steps under 3 px are skipped, but they add up since lastOffset_ stays: from 20, an
        // offset of 22 is dropped and 23 is published. Near the top and after a clear no step is
        // skipped, so the resting place is exact.
        if (!wasCleared && !atTop && lastOffset_ && std::fabs(d - *lastOffset_) < 3) return;
        lastOffset_ = d;
        HeaderRect rect;
        rect.top = *contentTop_ - d;
        rect.height = height_;
        rect.left = left_;
        rect.right = right_;
        rect.opacity = a;
        rect.full = view().args.full;
        headerScrollState().publishHeaderRect(rect);
        // In mid-scroll the computed rectangle is enough; at the top or on reappearing the real
        // layout is measured as well.
        if (!wasCleared && !atTop) return;
      }
      scheduleMeasure();
    } else if (!cleared_) {
      clear();
    }
  }

  kit::GlobalKey key_;
  bool measured_ = false, measureScheduled_ = false, cleared_ = false;
  std::optional<double> lastOffset_, contentTop_;
  double height_ = 0, left_ = 0, right_ = 0;
  kit::Subscription inViewSub_, offsetSub_, qualitySub_;
  kit::Timer timer_;
};

std::unique_ptr<kit::StateBase> ScrollFadeHeaderView::createState() const {
  return std::make_unique<ScrollFadeHeaderState>();
}

}  // namespace

ViewPtr scrollFadeHeader(ScrollFadeHeaderArgs args) {
  return std::make_shared<ScrollFadeHeaderView>(args);
}

}  // namespace zevo::ui
