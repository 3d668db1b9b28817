/*
 * Builds a titled row over a sideways list of cards and keeps its two arrow buttons in step with
 * the scroll position. Scrolling fires the controller's listener, which runs updateEdges(); that
 * compares the new edges with edges_ and rebuilds only on a change. An arrow's tap goes through
 * step(), which animates the same controller, so buttons and dragging reach the arrows by one
 * path. The edges can be read only once the list has a position and dimensions, so the first
 * reading is put off with a timer.
 */
#include "ui/home/home_section.h"

#include <memory>

#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/home/home_rules.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

class HomeSectionView : public kit::StatefulView {
 public:
  HomeSectionView(HomeSectionArgs a, HomePalette p) : args(std::move(a)), palette(p) {}
  HomeSectionArgs args;
  HomePalette palette;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class HomeSectionState : public kit::State<HomeSectionView> {
 public:
  void initState() override {
    controller_ = std::make_shared<kit::ScrollController>();
    sub_ = controller_->listen([this] { updateEdges(); });
    // Nothing has been built yet, so the controller has no position to read; the zero timer moves
    // the first reading past this call.
    scheduleEdges();
  }
  void didUpdateView(const HomeSectionView& old) override {
    // More or fewer cards change how far the list can scroll without any scrolling, so the
    // listener alone might leave the arrows outdated.
    if (old.args.itemCount != view().args.itemCount) scheduleEdges();
  }
  void dispose() override {
    // The scroll callback captures a plain `this`, so it has to be cancelled here; the timer
    // callbacks hold weak pointers instead.
    sub_.cancel();
    timer_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const HomeSectionArgs& a = view().args;
    const HomePalette& p = view().palette;
    const double t = carouselTextScale(kit::mediaOf(ctx).textScale);
    kit::TextStyle title;
    title.size = 20;
    title.weight = 800;
    title.letterSpacing = -0.3;
    title.color = p.onSurface;
    std::vector<ViewPtr> texts{kit::text(a.title, title, {.maxLines = 1})};
    if (a.subtitle && !a.subtitle->empty()) {
      kit::TextStyle s;
      s.size = 12.5;
      s.color = p.onSurfaceVariant;
      texts.push_back(kit::sizedBox(std::nullopt, 2));
      texts.push_back(kit::text(*a.subtitle, s, {.maxLines = 1}));
    }
    std::vector<ViewPtr> header{kit::expanded(
        kit::column(std::move(texts), {.direction = kit::Axis::vertical,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                       .mainAxisSize = kit::MainAxisSize::min}))};
    if (a.actionLabel && a.onAction) {
      kit::TextStyle l;
      l.size = 13.5;
      l.weight = 700;
      l.color = p.primary;
      kit::Gestures g;
      g.onTap = a.onAction;
      header.push_back(kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              g, kit::keyed(kit::Key("home_section_action"),
                            kit::row({kit::text(*a.actionLabel, l), kit::sizedBox(2, std::nullopt),
                                      kit::icon("chevron_right", {.size = 17, .color = p.primary})},
                                     {.mainAxisSize = kit::MainAxisSize::min})))));
    }
    // A list that can't move either way gets no arrows. If one way is open, both are drawn, the
    // blocked one in a fainter colour, so the header keeps its layout from one end to the other.
    if (edges_.back || edges_.forward) {
      header.push_back(kit::sizedBox(4, std::nullopt));
      header.push_back(arrow("chevron_left", "Предыдущий", edges_.back, -kCarouselStep));
      header.push_back(arrow("chevron_right", "Следующий", edges_.forward, kCarouselStep));
    }
    // With the default sizes each slot is 158 + 16 = 174 px wide, and the right padding of 16 in
    // the item callback leaves the card its 158.
    const double extent = a.itemWidth + a.gap;
    // Copied so that the list's callback doesn't depend on the args of a view that may have been
    // replaced.
    auto builder = a.itemBuilder;
    const double gap = a.gap;
    kit::ScrollOptions so;
    so.axis = kit::Axis::horizontal;
    so.controller = controller_;
    so.dragWithMouse = true;
    so.cacheExtent = a.cacheExtent;
    ViewPtr list = kit::listView(
        a.itemCount, extent,
        [builder, gap](kit::BuildContext&, int i) -> ViewPtr {
          return kit::padding(kit::EdgeInsets::only(0, 0, gap, 0),
                              kit::align(kit::Alignment::topLeft(), builder(i)));
        },
        so);
    return kit::column({kit::row(std::move(header)), kit::sizedBox(std::nullopt, 5),
                        kit::sizedBox(std::nullopt, carouselHeight(a.rowHeight, t),
                                      kit::padding(kit::EdgeInsets::only(3, 5, 3, 8), list))},
                       {.direction = kit::Axis::vertical,
                        .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                        .mainAxisSize = kit::MainAxisSize::min});
  }

 private:
  ViewPtr arrow(const char* iconName, const char* tooltip, bool enabled, double step) {
    const HomePalette& p = view().palette;
    kit::Gestures g;
    // `this->` is needed because the captured number hides the method of the same name. A disabled
    // arrow gets no tap handler at all.
    if (enabled) g.onTap = [this, step] { this->step(step); };
    return kit::tooltip(
        i18n::translate(tooltip),
        kit::mouseRegion(
            {.cursor = enabled ? "pointer" : ""},
            kit::gestureDetector(
                g, kit::keyed(
                       kit::Key(step < 0 ? "home_section_prev" : "home_section_next"),
                       kit::sizedBox(
                           30, 30,
                           kit::center(kit::icon(
                               iconName, {.size = 20,
                                          .color = enabled ? p.onSurface : p.outlineVariant})))))));
  }

  // pending_ holds the goal of the animation under way, so a second quick click counts from there
  // and not from the halfway position: from 0, two quick clicks aim at 360 and then 720 if the
  // list is long enough.
  void step(double d) {
    if (!controller_->hasPixels()) return;
    const double target =
        carouselStepTarget(pending_, controller_->pixels(), d, controller_->maxScrollExtent());
    pending_ = target;
    static const kit::CurvePtr curve = std::make_shared<kit::Cubic>(0.22, 1.0, 0.36, 1.0);
    controller_->animateTo(target, std::chrono::milliseconds(300), curve);
    auto weak = weakThis<HomeSectionState>();
    // The 320 ms outlast the 300 ms animation. The comparison keeps an earlier click's timer from
    // clearing a later goal: a timer for 360 leaves a pending 720 alone.
    clearTimer_ = kit::Timer::once(std::chrono::milliseconds(320), [weak, target] {
      if (auto s = weak.lock(); s && s->pending_ == target) s->pending_.reset();
    });
  }

  void scheduleEdges() {
    auto weak = weakThis<HomeSectionState>();
    timer_ = kit::Timer::once(kit::Duration(0), [weak] {
      if (auto s = weak.lock()) s->updateEdges();
    });
  }

  void updateEdges() {
    if (!mounted() || !controller_->hasPixels() || !controller_->hasContentDimensions()) return;
    const CarouselEdges e = carouselEdges(controller_->pixels(), controller_->maxScrollExtent());
    if (e == edges_) return;
    setState([&] { edges_ = e; });
  }

  std::shared_ptr<kit::ScrollController> controller_;
  kit::Subscription sub_;
  CarouselEdges edges_;
  std::optional<double> pending_;
  kit::Timer timer_, clearTimer_;
};

std::unique_ptr<kit::StateBase> HomeSectionView::createState() const {
  return std::make_unique<HomeSectionState>();
}

}  // namespace

ViewPtr homeSection(HomeSectionArgs args, const HomePalette& palette) {
  return std::make_shared<HomeSectionView>(std::move(args), palette);
}

}  // namespace zevo::ui
