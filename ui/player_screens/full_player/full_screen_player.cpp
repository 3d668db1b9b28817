/*
 * Shows the full-screen player as a translucent route whose page can be pulled down, shrunk and
 * closed. Drags on the header and the artwork and overscroll from the column all feed one offset;
 * on release the page either pops or eases back, and a shared progress notifier carries the same
 * offset to the route's scrim. Player, theme and overlay changes arrive through subscriptions that
 * rebuild the page, and each build reads the current track again. Commands to the player run as
 * spawned tasks, while late answers reach the page through weak pointers. Installing connects the
 * page, the compact bar, the lyrics tab and the room state to the shell.
 */
#include "ui/player_screens/full_player/full_screen_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "toolkit/async/clock.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/painting/blur.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/tracks/like_button.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/downloads/download_button.h"
#include "ui/library/wave_streak_badge.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/equalizer_entry.h"
#include "ui/player_screens/full_player/compact_player_bar.h"
#include "ui/player_screens/full_player/full_player_rules.h"
#include "ui/player_screens/full_player/full_player_seek_bar.h"
#include "ui/player_screens/full_player/lyrics_tab.h"
#include "ui/player_screens/full_player/play_toggle_button.h"
#include "ui/player_screens/full_player/player_tabs.h"
#include "ui/player_screens/full_player/room_button.h"
#include "ui/player_screens/marquee_title.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/side_panel/queue_row.h"
#include "ui/player_screens/sleep_timer_sheet.h"
#include "ui/shell/ambient/ambient_env.h"
#include "ui/shell/ambient/ambient_mount.h"
#include "ui/shell/ambient/app_background_image.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/search/search_fields.h"
#include "ui/social/room_session.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

const kit::CurvePtr& easeOutCubic() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}
const kit::CurvePtr& routeCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.16, 1.0, 0.3, 1.0);
  return c;
}

// The sleep entry's label with the end as local wall time.
std::string fullPlayerSleepLabel(const PlayerController* c) {
  std::optional<std::pair<int, int>> endsAt;
  std::optional<int> tracks;
  if (c) {
    tracks = c->sleepAfterTracks();
    if (auto at = c->sleepEndsAt()) {
      // The sleep end is on the toolkit's clock, so the seconds left are added to the wall clock
      // to get a local time. With 90 s left at 23:59:10 the pair is {0, 0}; an end already past
      // counts as now.
      const auto left = std::chrono::duration_cast<std::chrono::seconds>(*at - kit::clock().now());
      const std::time_t end = std::time(nullptr) + std::max<std::int64_t>(0, left.count());
      std::tm local{};
      localtime_r(&end, &local);
      endsAt = std::make_pair(local.tm_hour, local.tm_min);
    }
  }
  // A timed end wins: the track count is passed on when there is no end time.
  return sleepTimerLabel(endsAt, endsAt ? std::nullopt : tracks);
}

ViewPtr iconButton(std::string icon, double size, double iconSize, kit::Color colour,
                   std::string tip, std::function<void()> onTap,
                   std::optional<kit::Color> fill = std::nullopt) {
  kit::BoxDecoration d;
  d.color = fill.value_or(kit::kTransparent);
  d.shape = kit::BoxShape::circle;
  ViewPtr body = kit::sizedBox(
      size, size,
      kit::decorated(d, kit::center(kit::icon(icon, {.size = iconSize, .color = colour}))));
  // An empty handler leaves the button drawn but not pressable, which is how callers show a
  // disabled one.
  if (onTap) body = pressable(std::move(onTap), body);
  return tip.empty() ? body : kit::tooltip(std::move(tip), body);
}

// A new artwork grows from 0.96 to its size while the switcher fades it in.
class EnterScale : public kit::StatefulView {
 public:
  explicit EnterScale(ViewPtr c) : child(std::move(c)) {}
  ViewPtr child;
  class S : public kit::State<EnterScale> {
   public:
    // The animation belongs to the state, so it plays once for each mounted instance; a rebuild
    // with the same state does not start it again.
    void initState() override {
      controller_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), 280ms);
      sub_ = controller_->listen([this] {
        if (mounted()) setState();
      });
      controller_->forward(0.0);
    }
    // With tickers off or animations disabled the value jumps to the end, otherwise the child
    // could stay at its starting size.
    void didChangeDependencies() override {
      if (!kit::tickersEnabled(context()) || kit::mediaOf(context()).disableAnimations)
        controller_->setValue(1);
    }
    void dispose() override {
      // The listener is cancelled before the controller it listens to is destroyed.
      sub_.cancel();
      controller_.reset();
    }
    ViewPtr build(kit::BuildContext&) override {
      const double t = easeOutCubic()->transform(controller_->value());
      // At the end the child is returned bare, without a transform around it. Before that an eased
      // value of 0.5 gives a scale of 0.98.
      if (t >= 1) return view().child;
      const double s = 0.96 + 0.04 * t;
      return kit::transform(kit::Transform2D::scaling(s, s), view().child);
    }

   private:
    std::unique_ptr<kit::AnimationController> controller_;
    kit::Subscription sub_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};
ViewPtr enterScale(ViewPtr child) {
  return std::make_shared<EnterScale>(std::move(child));
}

// Holds everything the page's gestures share. dragOffset_ is the one measure of the pull, closing_
// is set once and not cleared, and the drag, scroll and raw pointer paths all finish in
// settleDrag.
class FullPlayerState : public kit::State<FullScreenPlayer> {
 public:
  void initState() override {
    focus_ = std::make_shared<kit::FocusNode>();
    focus_->onKey = [this](const kit::KeyEvent& e) { return onKey(e); };
    // Focus is asked for at once, so that the keyboard shortcuts work without a click on the page
    // first.
    focus_->requestFocus();
    scroll_ = std::make_shared<kit::ScrollController>();
    handoff_ = std::make_shared<PullHandoff>(this);
    returning_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()), 240ms);
    subs_.push_back(returning_->listen([this] { onReturnTick(); }));
    // The tabs get a pointer to overlay_, while this page draws what it holds, so a new revision
    // has to rebuild the page.
    subs_.push_back(overlay_.revision.listen([this] {
      if (mounted()) setState();
    }));
    subs_.push_back(appProfileTheme().listen([this] {
      if (!mounted()) return;
      // Forced, because a theme change leaves the artwork address as it was and an unforced
      // refresh would stop at the address check.
      if (profileThemeHasBackground(appProfileTheme().value())) refreshArtworkAccent(true);
      setState();
    }));
    if (PlayerController* c = playerController()) {
      subs_.push_back(c->mediaSession().item.listen([this] {
        if (!mounted()) return;
        // Run before the rebuild, so the build already sees the accent that belongs to the new
        // item, or none.
        refreshArtworkAccent(false);
        setState();
      }));
      playing_ = c->activePlayerView().playing();
      // The listener above covers changes; this call covers the item already playing when the page
      // opens.
      refreshArtworkAccent(false);
      subs_.push_back(c->playingStream().listen([this](const bool& on) {
        if (on != playing_ && mounted()) setState([&] { playing_ = on; });
      }));
    }
  }

  void dispose() override {
    // A press held while the page goes away must not leave 2× behind.
    if (holding_) {
      holding_ = false;
      if (PlayerController* c = playerController()) kit::spawn(quietly(c->setDoubleSpeed(false)));
    }
    // Cancelled before returning_ is destroyed, since one of these subscriptions listens to it.
    for (auto& s : subs_) s.cancel();
    returning_.reset();
    overlay_.clear();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const PanelColors p = panelColorsOf(ctx);
    const kit::MediaData& media = kit::mediaOf(ctx);
    const double w = media.size.width, h = media.size.height;
    screenHeight_ = h;
    const FullPlayerLayout l = fullPlayerLayout(w, h, w);
    PlayerController* c = playerController();
    // Read once per build and kept in a member, so the header, title, artwork and controls of one
    // build all show the same track.
    track_ = c ? c->currentTrack() : std::nullopt;
    const std::optional<MediaItem> item = c ? c->mediaSession().item.value() : std::nullopt;

    ViewPtr body = l.wide ? wideLayout(ctx, p, l, w, h, item) : narrowLayout(ctx, p, l, w, h, item);
    kit::BoxDecoration sheet;
    sheet.color = p.surface;
    const ProfileTheme theme = appProfileTheme().value();
    // The backdrop lies under the page and lets pointers through, so it cannot take drags or taps
    // meant for the controls above it.
    if (profileThemeHasBackground(theme)) {
      ViewPtr backdrop =
          appBackgroundImage({.artworkUrl = artworkUrl(item),
                              .tint = artworkAccent_,
                              .theme = theme,
                              .baseColor = themeContextOf(ctx).theme.colors.surface.argb,
                              .scheme = currentAmbientScheme()});
      body = kit::stack({kit::fill(kit::ignorePointer(true, backdrop)), kit::fill(body)},
                        kit::Alignment::topLeft(), kit::StackFit::expand);
    }
    ViewPtr content = kit::keyed(kit::Key("player_sheet_bg"), kit::decorated(sheet, body));
    // A pull of half a pixel or less is drawn as rest, without clipping or transforms. Beyond that
    // the top corners are rounded and the page shrinks about its top centre as it moves down.
    if (dragOffset_ > 0.5) {
      const double s = pulledScale(dragOffset_, h);
      content = kit::clipRRect(kit::BorderRadius::only(32, 32, 0, 0), content);
      content = kit::transform(
          kit::Transform2D::translation(0, dragOffset_) * kit::Transform2D::scaling(s, s), content,
          kit::Alignment::topCenter());
    }
    kit::Children layers{kit::fill(content)};
    // Drawn outside the pulled content, so the overlay stays in its corner while the page moves.
    if (overlay_.builder) {
      layers.push_back(kit::positioned({.right = 14, .bottom = 14 + media.insets.bottom},
                                       overlay_.builder(ctx)));
    }
    // Weak: the router may call these once more after the page went away.
    kit::PointerHandlers raw;
    auto weak = weakThis<FullPlayerState>();
    // Raw moves keep pointerVelocity_ current; endVelocity and the scroll handoff use it when a
    // release reports no speed of its own.
    raw.onMove = [weak](const kit::PointerEvent& e) {
      if (auto s = weak.lock()) s->trackPointer(e);
    };
    raw.onUp = [weak](const kit::PointerEvent&) {
      if (auto s = weak.lock()) s->pointerReleased(s->pointerVelocity_);
    };
    // A cancelled pointer settles with zero speed, so the distance pulled decides alone.
    raw.onCancel = [weak](const kit::PointerEvent&) {
      if (auto s = weak.lock()) s->pointerReleased(0);
    };
    return kit::focus(focus_, kit::listener(std::move(raw),
                                            kit::stack(std::move(layers), kit::Alignment::topLeft(),
                                                       kit::StackFit::expand)));
  }

  // ---- pull-down ----
  void setDragOffset(double x) {
    // The offset stays between 0 and kMaxDragOffset, and a change under 0.05 px is dropped to save
    // a rebuild.
    const double next = std::clamp(x, 0.0, kMaxDragOffset);
    if (std::abs(next - dragOffset_) < 0.05) return;
    setState([&] { dragOffset_ = next; });
    // The scrim lives in the route, outside this page, and learns of the pull through this
    // notifier.
    if (auto& d = view().options.dragProgress) d->set(dragProgressOf(next));
  }
  // Does nothing without a pull or once the page is closing, so the several release paths may all
  // call it.
  void settleDrag(double v) {
    if (closing_ || dragOffset_ <= 0) return;
    if (settleCloses(dragOffset_, v)) {
      close();
      return;
    }
    // The start of the return is frozen here, because dragOffset_ itself changes with every tick.
    releaseOffset_ = dragOffset_;
    returning_->forward(0.0);
  }
  // Scales the frozen offset down: 100 px with an eased value of 0.75 leaves 25 px. It bypasses
  // setDragOffset, whose 0.05 px threshold could swallow the last small step to zero.
  void onReturnTick() {
    if (!mounted() || !returning_) return;
    const double offset = releaseOffset_ * (1 - easeOutCubic()->transform(returning_->value()));
    setState([&] { dragOffset_ = offset; });
    if (auto& d = view().options.dragProgress) d->set(dragProgressOf(offset));
  }
  void close() {
    // Latched so that a second call, such as Escape pressed during the exit animation, does not
    // pop the route beneath as well.
    if (closing_) return;
    closing_ = true;
    if (kit::NavigatorState* n = kit::navigatorOf(context())) n->pop();
  }
  // A velocity needs two events, so the first one just stores its time and height.
  void trackPointer(const kit::PointerEvent& e) {
    if (lastPointerMs_)
      pointerVelocity_ = trackedPointerVelocity(pointerVelocity_, e.position.y - lastPointerY_,
                                                e.timeMs - *lastPointerMs_);
    lastPointerMs_ = e.timeMs;
    lastPointerY_ = e.position.y;
  }
  void pointerReleased(double v) {
    // One release can reach the page both as a gesture end and as a raw pointer up. When the
    // gesture end has already started the return, this check keeps the raw one from starting it
    // again.
    if (dragOffset_ > 0 && !returning_->isAnimating()) settleDrag(v);
    pointerVelocity_ = 0;
  }
  // The return is stopped first, or its next tick would overwrite the offset the finger has just
  // set.
  void dragStep(double dy) {
    returning_->stop();
    setDragOffset(dragOffset_ + dampedDragStep(dragOffset_, dy));
  }
  // Falls back on the speed tracked from raw moves when the gesture reports exactly zero.
  double endVelocity(const kit::DragEndDetails& d) const {
    return d.velocity.y != 0 ? d.velocity.y : pointerVelocity_;
  }

  // The scrolling column hands what it cannot take to the pull-down.
  class PullHandoff : public kit::OverscrollHandoff {
   public:
    explicit PullHandoff(FullPlayerState* s) : s_(s) {}
    // Scrolling back up spends the pull before the column moves: with 30 px pulled, a delta of 50
    // returns 30 as taken. Other cases return 0 and leave the delta to the column.
    double preScroll(double delta) override {
      if (s_->closing_ || s_->dragOffset_ <= 0 || delta <= 0) return 0;
      s_->returning_->stop();
      const double taken = std::min(delta, s_->dragOffset_);
      s_->setDragOffset(s_->dragOffset_ - taken);
      return taken;
    }
    // A negative delta grows the pull against rising resistance: 10 px adds 9.2 px at rest, but
    // 4.6 px once the page is 520 px down.
    void overscroll(double delta) override {
      if (s_->closing_ || delta >= 0) return;
      s_->returning_->stop();
      s_->setDragOffset(s_->dragOffset_ + (-delta) * 0.92 / (s_->dragOffset_ / 520 + 1));
    }
    void release(double velocity) override {
      // The scroll velocity runs opposite to the pull, hence the sign change; pointerVelocity_
      // already counts downward as positive and is used as it is.
      if (s_->dragOffset_ > 0) s_->settleDrag(velocity != 0 ? -velocity : s_->pointerVelocity_);
      s_->pointerVelocity_ = 0;
    }

   private:
    FullPlayerState* s_;
  };

  double dragOffset() const { return dragOffset_; }

 private:
  // Returns true for the keys it acts on. Releases and repeats in any other phase than down pass
  // through.
  bool onKey(const kit::KeyEvent& e) {
    if (e.phase != kit::KeyPhase::down) return false;
    const bool ctrl = e.modifiers & (kit::kModControl | kit::kModMeta);
    const bool alt = e.modifiers & kit::kModAlt;
    PlayerController* c = playerController();
    // Tested before the controller, so the page can be closed without a player. F needs to come
    // without Ctrl, Meta or Alt, which leaves combinations such as Ctrl+F to others.
    if (e.key == kit::keys::kEscape || ((e.key == 'f' || e.key == 'F') && !ctrl && !alt)) {
      close();
      return true;
    }
    if (!c) return false;
    if (e.key == ' ' && !ctrl && !alt) {
      kit::spawn(quietly(c->activePlayerView().playing() ? c->pause() : c->play()));
      return true;
    }
    // Ctrl and Meta count alike; a plain arrow is not handled here.
    if (ctrl && (e.key == kit::keys::kLeft || e.key == kit::keys::kRight)) {
      kit::spawn(quietly(e.key == kit::keys::kRight ? c->skipNext() : c->skipPrevious()));
      return true;
    }
    return false;
  }

  // ---- layouts ----
  ViewPtr narrowLayout(kit::BuildContext& ctx, const PanelColors& p, const FullPlayerLayout& l,
                       double w, double h, const std::optional<MediaItem>& item) {
    // The column is at most 560 px wide including its paddings: a 400 px window with a padding of
    // 20 leaves 360 px.
    const double column = std::min(w, 560.0) - 2 * l.padding;
    const bool tall = h >= 560;
    // Compact height is tested first and wins over the tall case, here and in the gap below the
    // artwork.
    const double g = l.compactHeight ? 14 : tall ? 18 : 10;
    kit::Children items{
        header(p, l, true),
        kit::sizedBox(std::nullopt, tall ? 12 : 6),
        kit::center(artwork(p, l.artwork, item)),
        kit::sizedBox(std::nullopt, l.compactHeight ? 16
                                    : tall          ? 24
                                                    : 12),
        titleRow(ctx, p, l, w, item),
        kit::sizedBox(std::nullopt, g),
        seekBar(column),
        kit::sizedBox(std::nullopt, g),
        controls(p, column, l.compactHeight),
        kit::sizedBox(std::nullopt, tall ? 26 : 16),
        playerTabs(
            {.initialTab = view().options.initialTab, .overlay = &overlay_, .width = column})};
    ViewPtr col =
        kit::column(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    // The paddings are added back to the width, so the children get exactly the column that
    // seekBar uses to map taps onto the track.
    return scrolling(kit::align(
        kit::Alignment::topCenter(),
        kit::sizedBox(column + 2 * l.padding, std::nullopt,
                      kit::padding(kit::EdgeInsets::only(l.padding, 0, l.padding, 28), col))));
  }

  ViewPtr wideLayout(kit::BuildContext& ctx, const PanelColors& p, const FullPlayerLayout& l,
                     double w, double, const std::optional<MediaItem>& item) {
    // What is left of the window after the paddings, the artwork and the gap: 1000 - 2 * 24 - 380
    // - 20 = 552. The 20 must match the gap in the row below, or taps on the seek bar would map to
    // the wrong place.
    const double column = w - 2 * l.padding - l.artwork - 20;
    // The right column scrolls by itself, while the header and the artwork stay in place.
    ViewPtr right = scrolling(kit::padding(
        kit::EdgeInsets::only(0, 0, 0, 16),
        kit::column(
            {titleRow(ctx, p, l, w, item), kit::sizedBox(std::nullopt, 10), seekBar(column),
             kit::sizedBox(std::nullopt, 10), controls(p, column, l.compactHeight),
             kit::sizedBox(std::nullopt, 18),
             playerTabs(
                 {.initialTab = view().options.initialTab, .overlay = &overlay_, .width = column})},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch})));
    return kit::padding(
        kit::EdgeInsets::only(l.padding, 2, l.padding, 8),
        kit::column(
            {header(p, l, false), kit::sizedBox(std::nullopt, 6),
             kit::expanded(kit::row(
                 {kit::sizedBox(l.artwork, std::nullopt, kit::center(artwork(p, l.artwork, item))),
                  kit::sizedBox(20, std::nullopt), kit::expanded(right)},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

  // The two layouts are not shown together, so one controller and one handoff serve both.
  ViewPtr scrolling(ViewPtr child) {
    return kit::scrollView(std::move(child),
                           {.controller = scroll_, .dragWithMouse = true, .overscroll = handoff_});
  }

  ViewPtr header(const PanelColors& p, const FullPlayerLayout& l, bool narrow) {
    kit::Children row{iconButton("keyboard_arrow_down", l.button, 28, p.onSurface,
                                 translate("Свернуть"), [this] { close(); }),
                      kit::sizedBox(6, std::nullopt), kit::spacer()};
    RoomButtonLook room{.size = l.button,
                        .iconSize = 24,
                        .icon = p.onSurfaceVariant,
                        .tonal = p.secondaryContainer,
                        .onTonal = p.onSecondaryContainer,
                        .primary = p.primary,
                        .onPrimary = p.onPrimary,
                        .badge = p.error,
                        .onBadge = p.onError};
    row.push_back(fullPlayerRoomButton(roomSession(), room, translate("Слушать вместе"), [this] {
      if (mounted()) showRoomSheet(context());
    }));
    // The streak badge appears while the player is in wave mode, and is flexible so that it can
    // give way in a narrow header.
    if (PlayerController* c = playerController(); c && c->waveMode())
      row.push_back(kit::flexible(
          kit::padding(kit::EdgeInsets::symmetric(4, 0),
                       kit::keyed(kit::Key("full_player_streak"), waveStreakBadge()))));
    if (track_) {
      row.push_back(
          kit::keyed(kit::Key("full_player_more"),
                     iconButton("more_vert", l.button, 24, p.onSurface, translate("Ещё"), [this] {
                       // The track is checked again at the tap, since a player event may have
                       // cleared it after the button was built and openTrackMenu dereferences it.
                       if (track_ && mounted()) openTrackMenu();
                     })));
    }
    kit::Children parts;
    if (narrow) {
      kit::BoxDecoration handle;
      handle.color = p.onSurfaceVariant.withOpacity(0.38);
      handle.borderRadius = kit::BorderRadius::circular(2);
      parts.push_back(kit::padding(kit::EdgeInsets::only(0, 4, 0, 2),
                                   kit::center(kit::sizedBox(36, 4, kit::decorated(handle)))));
    }
    parts.push_back(
        kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    kit::Gestures g;
    g.behavior = kit::HitBehavior::translucent;
    // Taking hold of the page stops its return, so the drag goes on from wherever the page is at
    // that moment.
    g.onVerticalDragStart = [this](const kit::DragStartDetails&) { returning_->stop(); };
    g.onVerticalDragUpdate = [this](const kit::DragUpdateDetails& u) { dragStep(u.delta.y); };
    g.onVerticalDragEnd = [this](const kit::DragEndDetails& d) { settleDrag(endVelocity(d)); };
    // A cancelled drag still has to settle, or the page would stay half pulled.
    g.onDragCancel = [this] { settleDrag(0); };
    return kit::gestureDetector(
        std::move(g),
        kit::column(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

  ViewPtr artwork(const PanelColors& p, double size, const std::optional<MediaItem>& item) {
    // The corner radius follows the size within limits: 300 px gives 34.5, 400 px would give 46
    // and is held at 40, and 150 px is raised to 18.
    const double r = std::clamp(0.115 * size, 18.0, 40.0);
    const std::optional<std::string> url = artworkUrl(item);
    // The switcher's key. A change of item cross-fades to a new picture, while a new address for
    // the same item id does not replay the entrance.
    const std::string key = item ? item->id : track_ ? track_->id : "empty";
    // The picture already decoded for the bar shows at once; the sharper
    // copy lays itself over it once it loads.
    ViewPtr picture = upgradingCoverImage(url, r);
    picture = kit::animatedSwitcher(
        kit::keyed(kit::Key(key), enterScale(kit::sizedBox(size, size, picture))),
        {.duration = 280ms, .curve = easeOutCubic()});
    ViewPtr badge = doubleSpeedBadge();
    ViewPtr inner = kit::clipRRect(
        kit::BorderRadius::circular(r),
        kit::stack({kit::fill(picture),
                    kit::positioned({.left = 0, .top = 12, .right = 0}, kit::center(badge))},
                   kit::Alignment::topLeft(), kit::StackFit::expand));
    // The shadow eases between its playing and paused forms.
    const kit::Color playingShadow = shadowColour(p, true), pausedShadow = shadowColour(p, false);
    // Eases the shadow's offset from 8 to 16 and its next size from 14 to 34 as playback starts.
    // The picture is built outside and captured, so the frames of the animation reuse it.
    ViewPtr block = kit::animatedValue<double>(
        playing_ ? 1.0 : 0.0, {.duration = 320ms, .curve = easeOutCubic()},
        [r, inner, playingShadow, pausedShadow](kit::BuildContext&, const double& t) -> ViewPtr {
          kit::BoxDecoration deco;
          deco.borderRadius = kit::BorderRadius::circular(r);
          deco.boxShadow = {kit::BoxShadow{
              kit::Color::lerp(pausedShadow, playingShadow, t), {0, 8 + 8 * t}, 14 + 20 * t, 0}};
          return kit::decorated(deco, inner);
        });
    block = kit::animatedScale(playing_ ? 1.0 : 0.95, kit::sizedBox(size, size, block),
                               {.duration = 320ms, .curve = easeOutCubic()});
    // The picture follows the finger at 0.3 of its travel, given as a share of the size: a 100 px
    // swipe on 300 px is 0.1, or 30 px. It tracks without delay during the swipe and takes 220 ms
    // to return once the offset is zero.
    block =
        kit::animatedSlide({0.3 * swipeOffset_ / std::max(size, 1.0), 0}, block,
                           {.duration = swipeOffset_ == 0 ? 220ms : 0ms, .curve = easeOutCubic()});
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onHorizontalDragUpdate = [this](const kit::DragUpdateDetails& u) {
      setState(
          [&] { swipeOffset_ = std::clamp(swipeOffset_ + u.delta.x, -kSwipeLimit, kSwipeLimit); });
    };
    g.onHorizontalDragEnd = [this](const kit::DragEndDetails& d) {
      // The step is worked out before the offset is reset below; a positive step goes to the next
      // track, a negative one to the previous, and zero lets the picture slide back.
      const int step = artworkSwipeStep(swipeOffset_, d.velocity.x);
      if (PlayerController* c = playerController(); c && step != 0)
        kit::spawn(quietly(step > 0 ? c->skipNext() : c->skipPrevious()));
      setState([&] { swipeOffset_ = 0; });
    };
    g.onVerticalDragStart = [this](const kit::DragStartDetails&) { returning_->stop(); };
    g.onVerticalDragUpdate = [this](const kit::DragUpdateDetails& u) { dragStep(u.delta.y); };
    g.onVerticalDragEnd = [this](const kit::DragEndDetails& d) {
      const double v = endVelocity(d);
      // The artwork has a fling rule of its own that can close the page; when that does not apply,
      // the release settles like one on the header.
      if (artworkFlingCloses(dragOffset_, v)) {
        close();
      } else {
        settleDrag(v);
      }
    };
    // A cancel may end a swipe or a pull, so both are undone.
    g.onDragCancel = [this] {
      if (swipeOffset_ != 0) setState([&] { swipeOffset_ = 0; });
      settleDrag(0);
    };
    g.onLongPress = [this](const kit::TapDetails&) { hold(true); };
    g.onLongPressEnd = [this] { hold(false); };
    // Ends the double speed too when the press is cancelled rather than released. hold ignores the
    // call if no press was active.
    g.onTapCancel = [this] { hold(false); };
    return kit::gestureDetector(std::move(g), block);
  }

  // Repeated calls with the same state stop here, so a press end followed by a cancel sends one
  // command. holding_ also tells dispose whether it has to restore the speed.
  void hold(bool on) {
    if (on == holding_) return;
    holding_ = on;
    if (PlayerController* c = playerController()) kit::spawn(quietly(c->setDoubleSpeed(on)));
  }

  static ViewPtr doubleSpeedBadge() {
    PlayerController* c = playerController();
    if (!c) return kit::sizedBox(0, 0);
    // Listens to doubleSpeed directly, so the badge fades without a page rebuild. It stays in the
    // tree at zero opacity and ignores pointers, leaving the press to the artwork below.
    return kit::listenableBuilder(c->doubleSpeed, [c](kit::BuildContext&) -> ViewPtr {
      kit::TextStyle s;
      s.size = 14;
      s.weight = 800;
      s.color = kit::kWhite;
      kit::BoxDecoration pill;
      pill.color = kit::kBlack.withOpacity(0.55);
      pill.borderRadius = kit::BorderRadius::circular(999);
      return kit::ignorePointer(
          true,
          kit::animatedOpacity(
              c->doubleSpeed.value() ? 1.0 : 0.0,
              kit::decorated(
                  pill, kit::padding(
                            kit::EdgeInsets::symmetric(12, 6),
                            kit::row({kit::icon("fast_forward", {.size = 18, .color = kit::kWhite}),
                                      kit::sizedBox(4, std::nullopt), kit::text("2×", s)},
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                      .mainAxisSize = kit::MainAxisSize::min}))),
              {.duration = 150ms}));
    });
  }

  ViewPtr titleRow(kit::BuildContext& ctx, const PanelColors& p, const FullPlayerLayout& l,
                   double W, const std::optional<MediaItem>& item) {
    kit::TextStyle title;
    // W is the width of the window, not of the column; below 345 px the smaller title wins over
    // the compact-height size.
    title.size = W < 345 ? 20 : (l.compactHeight ? 21 : 24);
    title.weight = 800;
    title.color = p.onSurface;
    kit::TextStyle artist;
    artist.size = W < 345 ? 14.5 : 16;
    artist.weight = 500;
    artist.color = p.onSurfaceVariant;
    ViewPtr t = marqueeTitle({.text = item ? item->title : "", .style = title});
    ViewPtr a = kit::text(item ? item->artist : "", artist, {.maxLines = 1, .softWrap = false});
    DesktopNavState* nav = view().options.nav;
    if (track_) {
      // The handlers get a copy, so a tap opens the album or artist of the track shown in this
      // build even if the player has moved on.
      const core::Track tr = *track_;
      // Closed first: a page pushed where no shell is around stays on top.
      if (canOpenTrackAlbum(tr))
        t = pressable(
            [this, nav, tr] {
              close();
              openTrackAlbum(nav, tr);
            },
            t);
      a = pressable(
          [this, nav, tr] {
            // close reads the context, so a tap that arrives after the page has gone is dropped.
            if (!mounted()) return;
            close();
            openArtistFor(nav, tr);
          },
          a);
    }
    // Without a track the handler is null and the icon is faded to 0.38, so the button keeps its
    // place in the row but cannot be pressed.
    ViewPtr hide =
        iconButton("block", l.button, l.icon, p.onSurfaceVariant.withOpacity(track_ ? 1.0 : 0.38),
                   translate("Не интересно"),
                   track_ ? std::function<void()>([this] { confirmHideFromWave(); }) : nullptr);
    ViewPtr heart = likeButton({.track = track_,
                                .iconSize = l.icon,
                                .buttonSize = l.button,
                                .palette = likeButtonPalette(themeContextOf(ctx))});
    return kit::row(
        {kit::expanded(kit::column({t, kit::sizedBox(std::nullopt, 3), a},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::start})),
         kit::sizedBox(6, std::nullopt), hide, heart},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // The address is part of the key, so a new track replaces the slot's state and starts a new
  // heatmap request.
  ViewPtr seekBar(double width) {
    const std::string url = track_ ? track_->url : "";
    return kit::keyed(kit::Key("sn" + url), seekBarSlot(track_, width));
  }

  // Button sizes follow the column width a within limits. At 360 px the side buttons get 45, the
  // skip buttons 54, and the play button 84.6, which is cut to 84, or to 70 when the height is
  // compact.
  ViewPtr controls(const PanelColors& p, double a, bool compactHeight) {
    PlayerController* c = playerController();
    const double s = std::clamp(0.125 * a, 34.0, 46.0);
    const double k = std::clamp(0.15 * a, 40.0, 56.0);
    const double play = std::clamp(0.235 * a, 54.0, compactHeight ? 70.0 : 84.0);
    // Rebuilds on the shuffle value alone, so toggling it redraws this button and not the page. A
    // blank of the same size stands in when there is no player.
    ViewPtr shuffle =
        c ? kit::listenableBuilder(
                c->shuffle,
                [c, s, p](kit::BuildContext&) -> ViewPtr {
                  const bool on = c->shuffle.value();
                  return iconButton(
                      "shuffle", s, std::clamp(s * 0.54, 19.0, 23.0),
                      on ? p.onSecondaryContainer : p.onSurfaceVariant, translate("Вперемешку"),
                      [c] { kit::spawn(quietly(c->toggleShuffle())); },
                      on ? std::optional<kit::Color>(p.secondaryContainer) : std::nullopt);
                })
          : kit::sizedBox(s, s);
    const double ki = std::clamp(0.57 * k, 22.0, 32.0);
    ViewPtr prev = iconButton(
        "skip_previous", k, ki, p.onSecondaryContainer, "",
        [c] {
          if (c) kit::spawn(quietly(c->skipPrevious()));
        },
        p.secondaryContainer);
    ViewPtr next = iconButton(
        "skip_next", k, ki, p.onSecondaryContainer, "",
        [c] {
          if (c) kit::spawn(quietly(c->skipNext()));
        },
        p.secondaryContainer);
    ViewPtr toggle = playToggleButton(play);
    // A blank box replaces the button when there is no track, so that the row keeps five cells and
    // its even spacing.
    ViewPtr download = track_ ? downloadButton({.track = track_, .size = s}) : kit::sizedBox(s, s);
    return kit::row({shuffle, prev, toggle, next, download},
                    {.mainAxisAlignment = kit::MainAxisAlignment::spaceBetween,
                     .crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // The media item's picture comes first and the track's second; an empty string counts as missing
  // in both.
  std::optional<std::string> artworkUrl(const std::optional<MediaItem>& item) const {
    if (item && item->artUri && !item->artUri->empty()) return item->artUri;
    if (track_ && track_->artwork && !track_->artwork->empty()) return track_->artwork;
    return std::nullopt;
  }

  // The accent of the current artwork, asked only while the profile theme
  // has a background, at most once per address; a late answer for an
  // artwork no longer shown is dropped.
  void refreshArtworkAccent(bool force) {
    PlayerController* c = playerController();
    const std::optional<MediaItem> item = c ? c->mediaSession().item.value() : std::nullopt;
    // Refreshed before artworkUrl is called, because that method falls back on track_ when the
    // item has no picture.
    if (c) track_ = c->currentTrack();
    const std::optional<std::string> url = artworkUrl(item);
    if (!force && url == lastArtworkUrl_) return;
    // Stored even if no accent is asked for below: it marks the artwork now shown, and a late
    // answer is compared with it.
    lastArtworkUrl_ = url;
    if (!profileThemeHasBackground(appProfileTheme().value()) || !isUsableImageUrl(url)) {
      if (artworkAccent_) setState([&] { artworkAccent_.reset(); });
      return;
    }
    AccentSource& source = accentSource();
    // A cached colour is applied at once, which avoids a moment without an accent; an equal one
    // causes no rebuild.
    if (auto hit = source.cached ? source.cached(*url) : std::nullopt) {
      if (hit != artworkAccent_) setState([&] { artworkAccent_ = hit; });
      return;
    }
    // The old accent belongs to the previous artwork, so it is cleared before the wait for the new
    // one.
    if (artworkAccent_) setState([&] { artworkAccent_.reset(); });
    if (!source.request) return;
    auto weak = weakThis<FullPlayerState>();
    // The answer holds the page weakly and carries its own copy of the address, so it can arrive
    // after the page has gone or has moved to another track.
    source.request(*url, [weak, url](std::optional<std::uint32_t> colour) {
      auto s = weak.lock();
      if (!s || !s->mounted() || !colour || s->lastArtworkUrl_ != url) return;
      s->setState([&] { s->artworkAccent_ = colour; });
    });
  }

  // A source set in the ambient environment wins over the default one.
  static AccentSource& accentSource() {
    AmbientEnv& env = ambientEnv();
    return env.accents ? *env.accents : artworkAccentSource();
  }

  // The artwork's shadow: the accent (else the theme's colours) while the
  // profile theme has a background, black otherwise.
  kit::Color shadowColour(const PanelColors& p, bool playing) const {
    const ProfileTheme theme = appProfileTheme().value();
    if (!profileThemeHasBackground(theme)) return kit::kBlack.withOpacity(playing ? 0.42 : 0.20);
    // The first colour present wins: the artwork's accent, the theme's colour, the theme's accent,
    // and at last the palette's primary.
    std::optional<std::uint32_t> c = artworkAccent_;
    if (!c) c = theme.color;
    if (!c) c = theme.accent;
    // The alpha bits are forced on, so a value stored without them, such as 0x00336699, becomes
    // 0xFF336699 before the opacity is applied.
    const kit::Color base = c ? kit::Color::fromARGB(*c | 0xFF000000u) : p.primary;
    return base.withOpacity(playing ? 0.30 : 0.12);
  }

  // The track menu with the player's own entries; the sleep label is read
  // each time the menu opens.
  void openTrackMenu() {
    // Requires track_ to be set; the header button checks this before it calls.
    TrackMenuRequest request{.track = *track_};
    auto weak = weakThis<FullPlayerState>();
    // The menu may outlive the page, so each entry holds the page weakly and does nothing once it
    // is unmounted.
    request.extraActions.push_back({"bedtime", fullPlayerSleepLabel(playerController()), [weak] {
                                      if (auto s = weak.lock(); s && s->mounted())
                                        openSleepTimer(s->context());
                                    }});
    request.extraActions.push_back({"equalizer", translate("Эквалайзер"), [weak] {
                                      if (auto s = weak.lock(); s && s->mounted())
                                        openEqualizer(s->context());
                                    }});
    showTrackMenu(context(), std::move(request));
  }

  void confirmHideFromWave() {
    if (!track_ || !mounted()) return;
    const ThemeContext& theme = themeContextOf(context());
    std::string message = translate("Трек «{t}» больше не будет попадаться в «Моей волне».");
    // The name is put in after translation, because the placeholder may stand elsewhere in another
    // language. A text without the placeholder is shown as it is.
    if (auto at = message.find("{t}"); at != std::string::npos)
      message.replace(at, 3, track_->title);
    kit::Future<bool> asked =
        showConfirmDialog(context(), dialogPalette(theme), layoutMetricsOf(context()),
                          {.title = translate("Скрыть трек из волны?"), .message = message});
    // The track is copied now, so the one named in the question is the one that gets hidden even
    // if playback moves on while the dialog is open.
    kit::spawn(hideAfterConfirm(weakThis<FullPlayerState>(), std::move(asked), *track_));
  }
  // The notice waits for the mark; the skip comes either way.
  static kit::Task<void> hideAfterConfirm(std::weak_ptr<FullPlayerState> weak,
                                          kit::Future<bool> asked, core::Track t) {
    // Starts as a no, so a dialog that fails with an exception hides nothing.
    bool confirmed = false;
    try {
      confirmed = co_await std::move(asked);
    } catch (...) {
    }
    // Fetched after the wait, since the dialog may have stayed open for a long time.
    PlayerController* c = playerController();
    if (!confirmed || !c) co_return;
    std::string said = "Понял, в волне больше не попадётся";
    try {
      co_await c->hideFromWave(t);
    } catch (...) {
      // A failed write changes the notice and does not end the task, so the code below still runs.
      said = libraryWriteFailureText("not interested", std::current_exception(), "Не получилось");
    }
    // The page may have been closed meanwhile; then the notice is dropped and the skip still goes
    // out.
    if (auto s = weak.lock(); s && s->mounted()) showAppSnackBar(s->context(), translate(said));
    co_await quietly(c->skipNext());
  }

  std::shared_ptr<kit::FocusNode> focus_;
  std::shared_ptr<kit::ScrollController> scroll_;
  std::shared_ptr<PullHandoff> handoff_;
  std::unique_ptr<kit::AnimationController> returning_;
  // Filled by the tabs and drawn by build in the lower right corner; dispose clears it.
  OverlaySlot overlay_;
  std::vector<kit::Subscription> subs_;
  std::optional<core::Track> track_;
  // The address last looked at by refreshArtworkAccent; it stops repeated requests and exposes
  // late answers.
  std::optional<std::string> lastArtworkUrl_;
  std::optional<std::uint32_t> artworkAccent_;
  bool playing_ = false;
  // dragOffset_ is the pull now on screen in pixels, releaseOffset_ the pull at the moment of
  // release, from which the return is computed.
  double dragOffset_ = 0, releaseOffset_ = 0, screenHeight_ = 1;
  double pointerVelocity_ = 0;
  std::optional<double> lastPointerMs_;
  double lastPointerY_ = 0;
  bool closing_ = false;
  // Horizontal travel of the current artwork swipe, kept within kSwipeLimit on both sides and zero
  // at rest.
  double swipeOffset_ = 0;
  bool holding_ = false;
};

// The translucent route: a scrim that follows the route animation and the
// pull-down, and the page faded, slid up 6 % and scaled from 0.97.
class FullPlayerRoute : public kit::Route {
 public:
  explicit FullPlayerRoute(FullScreenPlayerOptions o) : options_(std::move(o)) {
    transitionDuration = 420ms;
    reverseTransitionDuration = 300ms;
  }

 protected:
  std::vector<kit::OverlayEntryPtr> createEntries() override {
    // The route's entries keep this builder, so a strong pointer to the route inside it would make
    // a cycle that keeps both alive.
    std::weak_ptr<kit::Route> weak = shared_from_this();
    auto options = options_;
    auto page = std::make_shared<kit::OverlayEntry>(
        [weak, options](kit::BuildContext&) -> ViewPtr {
          auto route = weak.lock();
          // An empty box is drawn while there is no animation to follow, either because it has not
          // been created or because the route is gone.
          if (!route || !route->animation()) return kit::sizedBox(0, 0);
          return kit::listenableBuilder(
              *route->animation(), [weak, options](kit::BuildContext&) -> ViewPtr {
                auto r = weak.lock();
                if (!r || !r->animation()) return kit::sizedBox(0, 0);
                const double v = r->animation()->value();
                const double a = routeCurve()->transform(v);
                // The fade finishes at 78 % of the animation, ahead of the slide and the scaling:
                // at v = 0.39 its input is already 0.5.
                const double fade = easeOutCubic()->transform(std::clamp(v / 0.78, 0.0, 1.0));
                // Has its own listener on the pull, so a drag redraws the scrim without rebuilding
                // the page. Fully open it is 0.46 black; at a progress of 1 it thins to 0.46 *
                // 0.15 = 0.069. It ignores pointers, so it takes no taps.
                ViewPtr scrim = kit::ignorePointer(
                    true,
                    kit::listenableBuilder(*options.dragProgress, [a, options](kit::BuildContext&) {
                      const double p = options.dragProgress->value();
                      return kit::colored(kit::kBlack.withOpacity(
                          std::clamp(a * 0.46 * (1 - p * 0.85), 0.0, 0.46)));
                    }));
                const double scale = 0.97 + 0.03 * a;
                ViewPtr pageView = std::make_shared<FullScreenPlayer>(options);
                if (options.nav) pageView = desktopNavScope(options.nav, 0, pageView);
                pageView = kit::opacity(
                    fade, kit::fractionalTranslation(
                              {0, 0.06 * (1 - a)},
                              kit::transform(kit::Transform2D::scaling(scale, scale), pageView)));
                return kit::stack({kit::fill(scrim), kit::fill(pageView)},
                                  kit::Alignment::topLeft(), kit::StackFit::expand);
              });
        },
        false, true);
    return {page};
  }
  // Keeps the page beneath painted, since it shows through the scrim and above a page that is
  // pulled down.
  bool opaque() const override { return false; }

 private:
  FullScreenPlayerOptions options_;
};

}  // namespace

std::unique_ptr<kit::StateBase> FullScreenPlayer::createState() const {
  return std::make_unique<FullPlayerState>();
}

void openFullScreenPlayer(kit::BuildContext& ctx, int initialTab, DesktopNavState* nav) {
  kit::NavigatorState* navigator = kit::navigatorOf(ctx);
  if (!navigator) return;
  FullScreenPlayerOptions o;
  // Created here and shared: the page writes the pull into it and the route's scrim reads it. The
  // route dereferences it without a check, so it must be set before the push.
  o.dragProgress = std::make_shared<kit::ValueNotifier<double>>(0.0);
  o.initialTab = initialTab;
  // The caller's nav wins; without one it is looked up from the opening context, while that is
  // still at hand.
  o.nav = nav ? nav : desktopNavOf(ctx);
  navigator->push(std::make_shared<FullPlayerRoute>(std::move(o)));
}

// Fills the shell's slots with functions that build or open things on demand, so nothing of the
// player page is created here.
void installFullScreenPlayer(ShellSlots& slots) {
  setPlayerLyricsBuilder(playerLyricsTab);
  slots.fullPlayer = [](kit::BuildContext& ctx, DesktopNavState* nav) {
    openFullScreenPlayer(ctx, 0, nav);
  };
  slots.pushedPagePlayerBar = [] { return compactPlayerBar(); };
  // The desktop bar's "Слушать вместе" follows the process's room session.
  playerBarRoomSource() = [] {
    RoomSession& room = roomSession();
    // Static, because the returned value carries a pointer to it that has to stay valid after the
    // call. The two notifiers are merged on the first call and reused by later ones.
    static const kit::MergedListenable changes = kit::merge({&room.state, &room.unreadCount});
    return PlayerBarRoom{&changes, room.inRoom(), room.unreadCount.value()};
  };
  // The sidebar's "Слушать вместе" follows the same room.
  slots.roomIndicator = playerBarRoomSource();
}

}  // namespace zevo::ui
