/*
 * Opens a mix either on the shell's tab, when navigation exists, or as a pushed page that is drawn
 * here. The page state owns a model, listens to it and rebuilds on each change; play, save and
 * retry taps run coroutines in the state's task scope. The list scrolls under a header whose
 * height and fades are computed from the scroll offset, with the back arrow and the refresh
 * indicator above both. The state subscribes before it starts the model and unsubscribes before it
 * stops it.
 */
#include "ui/home/mix_route_page.h"

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/painting/gradient.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/home/home_cards.h"
#include "ui/home/home_view_helpers.h"
#include "ui/home/pull_refresh.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/home_palette.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {

// A compact window decides height and cover before the width is looked at, while the radius
// follows the width alone: compact at 340 px gives 212, 104 and 18. Exactly 360 px no longer
// counts as narrow.
MixRouteHeaderSize mixRouteHeaderSize(bool compactWindow, double width) {
  const bool narrow = width < 360;
  const double radius = narrow ? 18 : 22;
  if (compactWindow) return {212, 104, radius};
  if (narrow) return {256, 116, radius};
  return {292, 148, radius};
}

// Overscroll at the top (a negative offset) counts as zero, so the header does not grow past its
// expanded height. With 292 expanded and 118 scrolled the height is 174, and open is (174 - 56) /
// 236 = 0.5.
MixRouteHeaderExtent mixRouteHeaderExtent(double expanded, double scrolled) {
  const double range = std::max(0.0, expanded - kMixRouteBarHeight);
  // std::clamp needs an upper bound not below the lower one, hence the max. An expanded height
  // under 56 yields a fixed 56 px bar, and the zero range then gives open 0 instead of a division
  // by zero.
  const double height = std::clamp(expanded - std::max(0.0, scrolled), kMixRouteBarHeight,
                                   std::max(expanded, kMixRouteBarHeight));
  return {height, range > 0 ? (height - kMixRouteBarHeight) / range : 0.0};
}

void openMixPage(DesktopNavState* nav, const Mix& mix,
                 std::shared_ptr<const MixPageModel::Deps> deps) {
  // Shell navigation wins, and deps are not used there. The mix travels as a std::any, so whoever
  // takes it out has to ask for exactly Mix.
  if (nav) {
    nav->openCollection(std::any(mix), "mix:" + mix.key);
    return;
  }
  NavigatorPort* n = appPorts().navigator;
  // Without a ready navigator or without deps the call does nothing. The page's state dereferences
  // deps in initState, so a null must stop here.
  if (!n || !n->ready() || !deps) return;
  n->pushPage([mix, deps] { return std::make_shared<MixRoutePage>(mix, deps); });
}

namespace {

using kit::ViewPtr;
constexpr double kBarHeight = kMixRouteBarHeight;

class MixRouteState : public kit::State<MixRoutePage> {
 public:
  void initState() override {
    model_ = std::make_unique<MixPageModel>(*view().deps, view().mix);
    sub_ = model_->listen([this] { setState(); });
    refresh_ = std::make_unique<PullRefresh>([this] { return model_->reload(true); });
    model_->start();
  }
  void dispose() override {
    // The pull-down goes first, as its callback reaches into the model. The listener is cancelled
    // before stop(), so nothing the model announces while stopping can call setState on a page
    // being disposed.
    refresh_.reset();
    sub_.cancel();
    model_->stop();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const HomePalette p = homePalette(theme);
    const LayoutMetrics metrics = layoutMetricsOf(ctx);
    const MixRouteHeaderSize size = mixRouteHeaderSize(isCompactWindow(metrics), metrics.width());
    const bool narrow = metrics.width() < 360;
    auto weak = weakThis<MixRouteState>();
    PageShellHooksOptions hooks;
    // This hook holds the state weakly, so a call after the page is gone returns an empty list
    // rather than reading a dead model.
    hooks.tracks = [weak] {
      auto s = weak.lock();
      return s ? s->model_->tracks : std::vector<Track>{};
    };
    hooks.builder = [this, p, size, narrow](
                        kit::BuildContext& inner,
                        const std::shared_ptr<TrackSelection>& selection) -> ViewPtr {
      // The list starts under the expanded header, which shrinks over it.
      std::vector<ViewPtr> col{kit::sizedBox(std::nullopt, size.height),
                               kit::sizedBox(std::nullopt, 16),
                               kit::padding(kit::EdgeInsets::symmetric(16, 0), buttons(p, narrow)),
                               kit::sizedBox(std::nullopt, 12)};
      trackArea(inner, p, selection, col);
      ViewPtr body = kit::scrollView(
          kit::column(std::move(col), {.direction = kit::Axis::vertical,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min}),
          {.controller = scroll_, .overscroll = refresh_->handoff()});
      // The header has its own listener on the scroll controller, so scrolling redraws it without
      // building the track list again. The copied shared pointer keeps the controller alive for
      // that builder.
      auto scroll = scroll_;
      ViewPtr head = kit::listenableBuilder(*scroll, [this, p, size, scroll](kit::BuildContext&) {
        return header(p, size, scroll->pixels());
      });
      kit::BuildContext* at = &inner;
      // Later children lie on top. The back arrow is a layer of its own because the header ignores
      // pointers, and an arrow inside it could not be tapped.
      return kit::stack(
          {kit::fill(body), kit::positioned({.left = 0, .top = 0, .right = 0}, head),
           kit::positioned({.left = 0, .top = 0, .right = 0}, backButton(at, p)),
           kit::positioned({.left = 0, .top = 0, .right = 0},
                           refresh_->indicator(p.primary, p.surfaceHigh, kBarHeight))},
          kit::Alignment::topLeft(), kit::StackFit::expand);
    };
    return kit::keyed(kit::Key("mix_route_page"),
                      kit::colored(p.surfaceLow, selectablePage(std::move(hooks))));
  }

 private:
  void run(kit::Task<void> t) { scope_.spawn(std::move(t)); }

  ViewPtr backButton(kit::BuildContext* at, const HomePalette& p) {
    ViewPtr back = kit::tooltip(
        i18n::translate("Назад"),
        homeTap(
            [at] {
              if (at->mounted()) leavePushedPage(*at);
            },
            kit::sizedBox(40, 40,
                          kit::center(kit::icon("arrow_back", {.size = 22, .color = p.onSurface}))),
            "mix_route_back"));
    // The 8 px above the 40 px button centre it in the 56 px bar (8 + 40 + 8).
    return kit::padding(kit::EdgeInsets::only(8, 8, 0, 0),
                        kit::align(kit::Alignment::topLeft(), back));
  }

  // The pinned header at a scroll of `scrolled` px: it shrinks from its
  // expanded height to the 56 px bar, its cover and texts fading out as the
  // bar's one-line title fades in. Drags on it reach the list below.
  ViewPtr header(const HomePalette& p, const MixRouteHeaderSize& size, double scrolled) {
    const MixRouteHeaderExtent e = mixRouteHeaderExtent(size.height, scrolled);
    const MixPageModel& m = *model_;
    const Mix& mix = m.mix();
    kit::BoxDecoration d;
    d.gradient = kit::LinearGradient{kit::Alignment::topLeft(),
                                     kit::Alignment::bottomRight(),
                                     {p.primary.withOpacity(0.55), p.surfaceLow},
                                     {}};
    // Just the 148 px cover is over 120, so it goes with a title of 28; the 116 and 104 px covers
    // go with 23.
    std::vector<ViewPtr> text{
        kit::text(mix.tag, homeText(12, 800, p.primary), {.maxLines = 1, .upperCase = true}),
        kit::sizedBox(std::nullopt, 4),
        kit::text(mix.title, homeText(size.cover > 120 ? 28 : 23, 900, p.onSurface),
                  {.maxLines = 2}),
        kit::sizedBox(std::nullopt, 4),
        kit::text(mix.subtitle, homeText(13, 400, p.onSurfaceVariant), {.maxLines = 2})};
    const std::string meta = mixMetaLine(m.tracks);
    if (!meta.empty()) {
      text.push_back(kit::sizedBox(std::nullopt, 6));
      text.push_back(
          kit::keyed(kit::Key("mix_route_meta"),
                     kit::text(meta, homeText(12.5, 600, p.onSurfaceVariant), {.maxLines = 1})));
    }
    ViewPtr block =
        kit::column(std::move(text), {.direction = kit::Axis::vertical,
                                      .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                      .mainAxisSize = kit::MainAxisSize::min});
    // The expanded content keeps its full height and is cut from below, so
    // it slides up under the bar rather than squeezing.
    ViewPtr expanded = kit::sizedBox(
        std::nullopt, size.height,
        kit::padding(kit::EdgeInsets::only(16, kBarHeight, 16, 16),
                     kit::align(kit::Alignment::bottomLeft(),
                                kit::row({mixCover(mix, m.tracks, size.cover, size.radius, p),
                                          kit::sizedBox(16, std::nullopt), kit::expanded(block)},
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::end}))));
    std::vector<ViewPtr> layers{
        kit::fill(kit::decorated(d)),
        kit::fill(kit::colored(p.surfaceContainer.withOpacity(1 - e.open)))};
    // Anchored to the bottom at full height: in a header of 174 px the top 118 px of a 292 px
    // block fall outside the clip. At open 0 this block is not built and at 1 the bar title is
    // not; in between both are there, with opacities that add up to 1.
    if (e.open > 0)
      layers.push_back(
          kit::positioned({.left = 0, .right = 0, .bottom = 0}, kit::opacity(e.open, expanded)));
    // The left inset of 56 clears the back arrow, which ends at 8 + 40 = 48 px.
    if (e.open < 1)
      layers.push_back(kit::positioned(
          {.left = 56, .top = 0, .right = kCaptionButtonsWidth, .height = kBarHeight},
          kit::opacity(1 - e.open,
                       kit::align(kit::Alignment::centerLeft(),
                                  kit::keyed(kit::Key("mix_route_bar_title"),
                                             kit::text(mix.title, homeText(17, 800, p.onSurface),
                                                       {.maxLines = 1}))))));
    return kit::ignorePointer(
        true,
        kit::keyed(
            kit::Key("mix_route_header"),
            kit::clipRect(kit::sizedBox(
                std::nullopt, e.height,
                kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand)))));
  }

  ViewPtr buttons(const HomePalette& p, bool narrow) {
    MixPageModel& m = *model_;
    const bool has = !m.tracks.empty();
    const double h = narrow ? 44 : 50;
    // Without tracks both buttons keep their place but get muted colours and no action; `filled`
    // matters only when there is something to play.
    auto wide = [&](const char* icon, const std::string& label, bool filled, const char* key,
                    std::function<void()> fn) {
      const kit::Color fill = !has ? p.surfaceHigh : filled ? p.primary : p.secondaryContainer;
      const kit::Color ink = !has ? p.onSurfaceVariant : filled ? p.onPrimary : p.onSurface;
      return homeTap(
          has ? std::move(fn) : nullptr,
          kit::decorated(
              homeBox(fill, 999),
              kit::sizedBox(
                  std::nullopt, h,
                  kit::center(kit::row(
                      {kit::icon(icon, {.size = 20, .color = ink}), kit::sizedBox(8, std::nullopt),
                       kit::text(label, homeText(14, 700, ink), {.maxLines = 1})},
                      {.mainAxisSize = kit::MainAxisSize::min})))),
          key);
    };
    ViewPtr play = wide("play_arrow", i18n::translate("Слушать"), true, "mix_route_play",
                        [this] { run(model_->playFrom(0)); });
    ViewPtr shuffle = wide("shuffle", i18n::translate("Перемешать"), false, "mix_route_shuffle",
                           [this] { run(model_->playFrom(0, true)); });
    // Off while a save runs, so repeated taps cannot start a second one from here. A finished save
    // leaves the button active: saved_ changes the icon and the tooltip, not what the tap does.
    const bool canSave = has && !m.saving;
    ViewPtr saveIcon =
        m.saving ? kit::icon("progress_activity", {.size = 20, .color = p.primary})
                 : kit::icon(saved_ ? "check" : "library_add",
                             {.size = 22, .color = canSave ? p.onSurface : p.onSurfaceVariant});
    ViewPtr save = kit::tooltip(
        i18n::translate(saved_ ? "Сохранено" : "Сохранить как плейлист"),
        homeTap(canSave ? std::function<void()>([this] { run(saveAgain()); }) : nullptr,
                kit::decorated(homeBox(p.secondaryContainer.withOpacity(canSave ? 1 : 0.5), 16),
                               kit::sizedBox(h, h, kit::center(saveIcon))),
                "mix_route_save"));
    return kit::row({kit::expanded(play), kit::sizedBox(10, std::nullopt), kit::expanded(shuffle),
                     kit::sizedBox(10, std::nullopt), save});
  }

  void trackArea(kit::BuildContext& ctx, const HomePalette& p,
                 const std::shared_ptr<TrackSelection>& selection, std::vector<ViewPtr>& col) {
    const MixPageModel& m = *model_;
    // Tracks are tested before loading, so a reload that still has tracks keeps the list on
    // screen. The spinner needs an empty list and a running load; an empty list with no load gets
    // the retry view.
    if (!m.tracks.empty()) {
      TrackListOptions o;
      o.tracks = m.tracks;
      o.selection = selection;
      // The row index goes straight to the model, so the list has to be given the model's tracks
      // in their own order, unfiltered.
      o.onTap = [this](int i) { run(model_->playFrom(i)); };
      col.push_back(trackListView(o, trackListPalette(themeContextOf(ctx))));
      const bool selecting = selection && selection->hasSelection();
      col.push_back(kit::sizedBox(std::nullopt, selecting ? 96 : 32));
      return;
    }
    if (!m.loading) {
      col.push_back(mixEmptyState(
          p, m.mix().icon, [this] { run(model_->reload(true)); }, "mix_route_retry"));
      return;
    }
    col.push_back(kit::padding(
        40,
        kit::column({kit::icon("progress_activity", {.size = 28, .color = p.primary}),
                     kit::sizedBox(std::nullopt, 12),
                     kit::text(i18n::translate("Подбираем треки…"),
                               homeText(13.5, 500, p.onSurfaceVariant))},
                    {.direction = kit::Axis::vertical, .mainAxisSize = kit::MainAxisSize::min})));
  }

  // The weak pointer is taken before the wait and checked after it, since the page may close while
  // the playlist is being saved. savedPlaylistId is empty after a failure, so the mark is set on
  // success alone; a later failed save does not take it back.
  kit::Task<void> saveAgain() {
    auto weak = weakThis<MixRouteState>();
    co_await model_->save();
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    if (s->model_->savedPlaylistId) s->setState([&] { s->saved_ = true; });
  }

  std::unique_ptr<MixPageModel> model_;
  std::unique_ptr<PullRefresh> refresh_;
  std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
  kit::Subscription sub_;
  bool saved_ = false;  // once set, for the page's life
  // Destroyed first, being the last member, so running coroutines go before the model they use.
  kit::TaskScope scope_;
};

}  // namespace

std::unique_ptr<kit::StateBase> MixRoutePage::createState() const {
  return std::make_unique<MixRouteState>();
}

}  // namespace zevo::ui
