/*
 * Shows a track's lyrics as a side panel or, when large, in the full player, and keeps the playing
 * line in view. LyricsViewCore holds the loaded result and the current line; this state turns its
 * hooks and the playback position into scrolling, and its result into a synced list, plain text or
 * a message. Scrolling is put off to a frame callback, since line positions come from the list's
 * layout. One scroll controller serves both text forms, and its movement drives the flags that
 * control layering and the edge fade.
 */
#include "ui/lyrics/lyrics_panel.h"

#include <any>
#include <chrono>
#include <cmath>
#include <optional>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/selectable_text.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/window_controller.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/motion/scroll_layer_wrapper.h"
#include "ui/common/painters/layout_boxes.h"
#include "ui/lyrics/lyrics_playback.h"
#include "ui/lyrics/lyrics_view_core.h"
#include "ui/lyrics/lyrics_view_parts.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// How long a wheel or drag over the lines keeps playback from moving them.
constexpr std::int64_t kFollowPauseMs = 4000;

class LyricsPanelState : public kit::State<LyricsPanel> {
 public:
  void initState() override {
    // The hooks are set before core_.start so that no call from the loading is missed. The first
    // line is reached by a jump, as there is no earlier position worth animating from.
    core_.hooks.firstLine = [this](int i) { afterFrame([this, i] { scrollToLine(i, true); }); };
    core_.hooks.shown = [this](bool synced) {
      if (!synced)
        afterFrame([this] {
          // Plain text has no current line to go to, so it starts from its top.
          if (scroll_->hasContentDimensions()) scroll_->jumpTo(scroll_->minScrollExtent());
        });
    };
    // Without a playback the lyrics are still shown; they just do not follow.
    if (LyricsPlayback* p = lyricsPlaybackOrNull())
      positionSub_ = p->onPosition([this](double pos) { onPosition(pos); });
    scrollSub_ = scroll_->listen([this] { onScrollMoved(); });
    wheelSub_ = kit::wheelScrollActive().listen([this] { updateScrollSettled(); });
    core_.start(view().track);
  }

  void didUpdateView(const LyricsPanel& old) override {
    // A changed track object with the same match key is the same song, so its text and scroll
    // position are kept.
    if (trackMatchKey(old.track) == trackMatchKey(view().track)) return;
    // Forgets the last manual scroll, so that it does not hold back the following in the new song.
    core_.lastUserScrollMs = LyricsViewCore::kNever;
    if (scroll_->hasContentDimensions()) scroll_->jumpTo(0);
    core_.trackChanged(view().track);
  }

  void dispose() override {
    // These callbacks hold a plain this pointer, so they have to be cut off before the state goes
    // away.
    positionSub_.cancel();
    scrollSub_.cancel();
    wheelSub_.cancel();
    core_.stop();
  }

  ViewPtr build(kit::BuildContext& ctx) override;

 private:
  void onPosition(double position) {
    if (!mounted()) return;
    // Hidden to the tray or minimized: nothing is shown, so nothing moves.
    WindowController* window = WindowController::installed();
    // Returning before the current line is updated means the first position after the window is
    // shown again brings the line up to date.
    if (window && !window->isVisible()) return;
    const std::optional<int> i = core_.lineAt(position);
    if (!i) return;
    // Has to be read before updateCurrentLine, which moves the current line.
    const bool first = core_.currentLine() < 0;
    // The lines follow the current line themselves; the panel stays.
    core_.updateCurrentLine(false, position);
    if (*i < 0) return;
    // The first line ignores the pause. Otherwise a wheel at 10,000 ms holds the panel through
    // 14,000, and a position at 14,001 scrolls again; the highlight moves on in the meantime.
    if (!first && lyricsNowMs() - core_.lastUserScrollMs <= kFollowPauseMs) return;
    // In an unfocused window the lines jump, which spares the frames of an animation.
    const bool jump = first || (window && !window->focused.value());
    afterFrame([this, line = *i, jump] { scrollToLine(line, jump); });
  }

  // The scroll view's activity: a scroll starts with the first move under an
  // activity (an animation, a fling, a wheel glide) and ends at the first
  // frame after a move that finds none running.
  void onScrollMoved() {
    if (!mounted()) return;
    // A jumpTo moves the list without an activity, so it does not count as a scroll here.
    if (!scrolling_ && scroll_->isScrolling()) {
      scrolling_ = true;
      updateScrollSettled();
    }
    if (scrolling_ && !endCheckPending_) {
      endCheckPending_ = true;
      afterFrame([this] {
        // Cleared first, so that the call to onScrollMoved below can queue the next check. This
        // repeats frame by frame until the activity ends, with at most one check waiting.
        endCheckPending_ = false;
        if (scroll_->isScrolling()) {
          onScrollMoved();
          return;
        }
        scrolling_ = false;
        updateScrollSettled();
      });
    }
  }

  // Settled unless a scroll other than a smooth wheel glide runs; the edge
  // fade stands aside during any scroll, wheel glides included.
  void updateScrollSettled() {
    if (!mounted()) return;
    const bool wheel = kit::wheelScrollActive().value();
    // A drag or animation gives settled false and moving true; a wheel glide gives true for both;
    // at rest settled is true and moving false.
    settled_->set(scrolling_ ? wheel : true);
    moving_->set(scrolling_ || wheel);
  }

  void afterFrame(std::function<void()> fn) {
    if (!mounted()) return;
    // The callback holds the state weakly and runs only while it is mounted. That is why callers
    // may capture a plain this in the function they pass.
    std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
    kit::schedulerOf(context()).scheduleFrameCallback([weak, fn = std::move(fn)](kit::FrameTime) {
      if (auto s = weak.lock(); s && s->mounted()) fn();
    });
  }

  // Puts the middle of the line about a third of the way down the view. In the side panel, a line
  // at 1000 with height 40 in a 600 high view gives 1020 - 600 * 0.34 = 816, then limited to the
  // scrollable range.
  void scrollToLine(int i, bool jump) {
    const auto span = lines_->itemSpan(i);
    if (!span || !scroll_->hasContentDimensions()) return;
    const kit::Rect r{0, span->top, 1, span->top + span->height};
    const double anchor = view().large ? 0.35 : 0.34;
    double target = r.top + r.height() / 2 - scroll_->viewportDimension() * anchor;
    target = std::clamp(target, scroll_->minScrollExtent(), scroll_->maxScrollExtent());
    // Moves under 2 pixels are dropped, so small layout differences do not start an animation.
    if (std::abs(target - scroll_->pixels()) < 2) return;
    const kit::AnimationQuality q = animationQualityOf(context());
    if (!jump && q != kit::AnimationQuality::off) {
      // The shorter time serves the reduced quality; with animations off the list jumps instead.
      const int ms = q == kit::AnimationQuality::smooth ? (view().large ? 300 : 240) : 130;
      scroll_->animateTo(target, std::chrono::milliseconds(ms), kit::curves::easeOutCubic());
    } else {
      scroll_->jumpTo(target);
    }
  }

  void openOptionsMenu(kit::BuildContext& buttonCtx, const std::string& title) {
    if (menuOpen_) return;
    kit::RenderNode* node = buttonCtx.renderNode();
    if (!node) return;
    std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
    const auto& shown = core_.result();
    const LyricsMenuLook look{.style = LyricsMenuStyle::panel,
                              .synced = shown && !shown->synced.empty()};
    std::vector<kit::MenuItem> items = lyricsMenuItems(
        core_.menu(title), look, lyricsColorsOf(buttonCtx), [weak](LyricsMenuAction a) {
          if (auto s = weak.lock(); s && s->mounted()) s->core_.perform(a);
        });
    // Set before the menu opens, so the controls stay emphasised while the pointer is over the
    // menu. Both the failed opening and the route's completion have to clear it, or the guard
    // above would block later openings.
    setState([&] { menuOpen_ = true; });
    kit::RoutePtr route = kit::showMenu(buttonCtx, node->rectIn(nullptr), std::move(items),
                                        lyricsMenuOptions(buttonCtx, LyricsMenuStyle::panel));
    if (!route) {
      setState([&] { menuOpen_ = false; });
      return;
    }
    route->onComplete = [weak](const std::any&) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->menuOpen_ = false; });
    };
  }

  // The heading of the shown state (the menu's title).
  std::string heading() const {
    // The source name is added only when there are lines or text to credit.
    const auto& r = core_.result();
    if (!r || r->isEmpty()) return translate("Текст песни");
    if (r->instrumental && r->synced.empty()) return translate("Инструментал — без слов");
    return translate(r->synced.empty() ? "Текст" : "Синхронизировано") + " · " + core_.sourceName();
  }

  ViewPtr syncedList(kit::BuildContext& ctx, const LyricsColors& colors);
  ViewPtr plainText(const LyricsColors& colors);
  ViewPtr controls(const LyricsColors& colors);

  bool menuOpen_ = false, hovered_ = false;
  // Filled by the list as it measures its lines and read by scrollToLine, so the same object has
  // to go to each list that is built.
  std::shared_ptr<kit::MeasuredListGeometry> lines_ = std::make_shared<kit::MeasuredListGeometry>();
  std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
  kit::Subscription positionSub_, scrollSub_, wheelSub_;
  bool scrolling_ = false, endCheckPending_ = false;
  std::shared_ptr<kit::ValueNotifier<bool>> settled_ =
      std::make_shared<kit::ValueNotifier<bool>>(false);
  std::shared_ptr<kit::ValueNotifier<bool>> moving_ =
      std::make_shared<kit::ValueNotifier<bool>>(false);
  // Declared last, so it is destroyed first, while the scroll controller and line geometry its
  // hooks use still exist.
  LyricsViewCore core_{*this, {.lead = kLyricsPanelLead, .promoteTimedPlain = true}};
};

// Only the lines in view are built, each on its own layer, and a line is
// built again only when its shade changes: a new current line repaints the
// two lines whose state changed, not the list.
ViewPtr LyricsPanelState::syncedList(kit::BuildContext& ctx, const LyricsColors& colors) {
  const bool large = view().large;
  const int count = int(core_.result()->synced.size());
  std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
  const bool smooth = animationQualityOf(ctx) == kit::AnimationQuality::smooth;
  const LineLook look = panelLineLook(large, colors);
  const kit::EdgeInsets tilePad =
      large ? kit::EdgeInsets::only(10, 10, 22, 10) : kit::EdgeInsets::only(6, 6, 8, 6);
  auto stateOf = [weak](int i) {
    auto s = weak.lock();
    // A panel that is gone or has no result gives a harmless default, since this may run after the
    // lyrics were replaced.
    if (!s || !s->core_.result()) return LyricLineState::upcoming;
    return lyricLineState(s->core_.result()->synced, s->core_.currentLine(), i);
  };
  auto tile = [weak, look, large, smooth, tilePad, stateOf](kit::BuildContext&, int i) -> ViewPtr {
    auto s = weak.lock();
    // The list can still ask for an index of the previous, longer text; an empty box stands in for
    // it.
    if (!s || !s->core_.result() || i >= int(s->core_.result()->synced.size()))
      return kit::sizedBox(0, 0);
    // Shared and constant, so the nested builders copy a pointer and the line is split once for
    // each tile built.
    auto parts = std::make_shared<const std::vector<std::string>>(
        lyricLineParts(s->core_.result()->synced[size_t(i)].text));
    ViewPtr shaded = kit::selector<LyricLineState>(
        s->core_.currentLineListenable(), [stateOf, i] { return stateOf(i); },
        [look, parts, large, smooth, tilePad](kit::BuildContext&, const LyricLineState& st) {
          return hoverBuilder(
              [look, st, parts, large, smooth, tilePad](bool hovered) {
                ViewPtr content = lyricLineContent(look, st, *parts, hovered);
                // Only single-part lines in the large view grow, and only at smooth quality.
                if (large && parts->size() == 1 && smooth)
                  content = kit::animatedScale(st == LyricLineState::active ? 1.05 : 1.0, content,
                                               {.duration = std::chrono::milliseconds(220),
                                                .curve = kit::curves::easeOutCubic()});
                kit::BoxDecoration d;
                d.borderRadius = kit::BorderRadius::circular(14);
                if (large && hovered) d.color = look.text.withOpacity(0.04);
                return kit::decorated(
                    d, kit::padding(tilePad, kit::align(kit::Alignment::centerLeft(), content)));
              },
              "pointer");
        });
    kit::Gestures g;
    // Opaque, so a tap on the padding or beside a short line also seeks to it.
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [weak, i] {
      if (auto st = weak.lock(); st && st->mounted()) st->core_.seekToLine(i, true);
    };
    return kit::keyed(s->core_.lineKey(i),
                      kit::repaintBoundary(kit::gestureDetector(std::move(g), shaded)));
  };
  // Lines not built yet count at their measured height in the upcoming
  // shade, so the list's extent and a line's place are known before it is.
  auto estimate = [weak, look, tilePad](int i, double width) {
    auto s = weak.lock();
    if (!s || !s->core_.result() || i >= int(s->core_.result()->synced.size())) return 0.0;
    // Uses the tile's own padding and line look. If the two differed, scrollToLine would aim at
    // the wrong place for lines not built yet.
    return tilePad.vertical() +
           lyricLineContentHeight(look, LyricLineState::upcoming,
                                  lyricLineParts(s->core_.result()->synced[size_t(i)].text),
                                  width - tilePad.horizontal());
  };
  kit::ScrollOptions so;
  so.controller = scroll_;
  ViewPtr list = kit::measuredListView(count, tile,
                                       {.padding = large ? kit::EdgeInsets::only(8, 40, 12, 110)
                                                         : kit::EdgeInsets::only(12, 12, 12, 52),
                                        .estimate = estimate,
                                        .geometry = lines_},
                                       so);
  // A wheel or a drag over the list holds the following for 4 s.
  kit::PointerHandlers h;
  h.onSignal = [weak](const kit::PointerEvent&, kit::PointerSignalResolver&) {
    if (auto s = weak.lock()) s->core_.lastUserScrollMs = lyricsNowMs();
  };
  h.onMove = [weak](const kit::PointerEvent& e) {
    // Moving the pointer without a pressed button is mere hovering and does not hold the
    // following. The panel's own scrolling does not pass through here, so it cannot pause itself.
    if (e.buttons != 0)
      if (auto s = weak.lock()) s->core_.lastUserScrollMs = lyricsNowMs();
  };
  // Another track, generation or text form changes the key, so the list is built anew and not
  // updated in place with another text's lines.
  return kit::keyed(
      kit::Key("synced|" + core_.trackKey() + "|" + std::to_string(core_.generation())),
      kit::listener(std::move(h), list, kit::HitBehavior::translucent));
}

ViewPtr LyricsPanelState::plainText(const LyricsColors& colors) {
  const bool large = view().large;
  kit::TextStyle t;
  t.weight = 500;
  t.size = large ? 18.5 : 15.5;
  t.height = large ? 1.72 : 1.62;
  t.color = colors.text.withOpacity(large ? 0.86 : 0.90);
  kit::SelectableTextOptions select;
  select.selectionColor = colors.primary.withOpacity(0.32);
  select.copyLabel = translate("Копировать");
  select.selectAllLabel = translate("Выделить все");
  select.menu = lyricsMenuOptions(context(), LyricsMenuStyle::panel);
  kit::ScrollOptions so;
  so.controller = scroll_;
  return kit::keyed(
      kit::Key("plain|" + core_.trackKey() + "|" + std::to_string(core_.generation())),
      kit::scrollView(kit::padding(large ? kit::EdgeInsets::only(10, 36, 14, 72)
                                         : kit::EdgeInsets::only(14, 10, 14, 48),
                                   kit::selectableText(core_.result()->plain, t, select)),
                      so));
}

ViewPtr LyricsPanelState::controls(const LyricsColors& colors) {
  std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
  LyricsControlsModel m;
  // An open menu or a running refresh keeps the controls emphasised after the pointer has left.
  m.emphasised = hovered_ || menuOpen_ || core_.refreshing();
  m.refreshing = core_.refreshing();
  // Offset and tempo shift timed lines, so plain text shows neither label.
  if (core_.synced()) {
    m.offsetLabel = lyricsOffsetLabel(core_.offset());
    m.tempoLabel = lyricsTempoLabel(core_.tempo());
  }
  m.onResetOffset = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->core_.resetOffset();
  };
  m.onResetTempo = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->core_.resetTempo();
  };
  // The title is taken when the controls are built, so the menu shows the heading of the state
  // that was on screen.
  m.onOpenMenu = [weak, title = heading()](kit::BuildContext& buttonCtx) {
    if (auto s = weak.lock(); s && s->mounted()) s->openOptionsMenu(buttonCtx, title);
  };
  m.onHover = [weak](bool on) {
    // Repeated reports of the same hover state do not cause a rebuild.
    if (auto s = weak.lock(); s && s->mounted() && s->hovered_ != on)
      s->setState([&] { s->hovered_ = on; });
  };
  m.buttonKey = "desktop_lyrics_options_btn";
  return lyricsControls(m, colors, LyricsControlsSize::panel);
}

ViewPtr LyricsPanelState::build(kit::BuildContext& ctx) {
  const bool large = view().large;
  const LyricsColors colors = lyricsColorsOf(ctx);
  std::weak_ptr<LyricsPanelState> weak = weakThis<LyricsPanelState>();
  auto refresh = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->core_.reload(true);
  };
  if (core_.loading())
    return kit::center(lyricsSpinner(large ? 24 : 32, large ? 2.2 : 3, colors.primary));
  const auto& r = core_.result();
  const bool nothing = !r || r->isEmpty();
  // A failed load replaces the view only when there is nothing to show; lyrics already present
  // stay, even if a later refresh failed.
  if (core_.failed() && nothing)
    return lyricsMessage({.text = translate("Сервис текстов сейчас недоступен — попробуй позже"),
                          .icon = large ? "music_note" : "",
                          .large = large,
                          .refresh = refresh,
                          .refreshing = core_.refreshing()},
                         colors);
  ViewPtr body;
  bool text = false;  // synced lines or plain text, not a message
  if (nothing) {
    body = lyricsMessage({.text = translate("Текст для этой песни не нашёлся"),
                          .icon = large ? "lyrics" : "",
                          .large = large,
                          .refresh = refresh,
                          .refreshing = core_.refreshing()},
                         colors);
  } else if (r->instrumental && r->synced.empty() && trimText(r->plain).empty()) {
    body = lyricsMessage({.text = translate("Инструментал — без слов"),
                          .icon = large ? "music_note" : "",
                          .large = large,
                          .instrumental = true},
                         colors);
  } else if (!r->synced.empty()) {
    body = syncedList(ctx, colors);
    text = true;
  } else {
    body = plainText(colors);
    text = true;
  }
  // The large view returns from this branch, so the options button is added only to the side
  // panel.
  if (large) {
    const kit::AnimationQuality q = animationQualityOf(ctx);
    if (!text || q == kit::AnimationQuality::off) return body;
    // Faded edges in the panel's surface colour; over the app's own
    // background picture they would show as bands, so there the lines fade
    // out through a mask while they stand still, and have a layer of their
    // own while they scroll.
    if (!isAppBackgroundActive()) return lyricsEdgeFade(body, colors.surface);
    ViewPtr layered =
        kit::keyed(kit::Key("lyrics_scroll_layer"), scrollLayerWrapper(settled_, body));
    // The builder shares ownership of the notifier, and it reuses the same layered view: a change
    // of moving_ switches the fade without building the lyrics again.
    std::shared_ptr<const kit::ValueNotifier<bool>> moving = moving_;
    return kit::keyed(kit::Key("lyrics_edge_fade"),
                      kit::listenableBuilder(*moving, [moving, layered](kit::BuildContext&) {
                        return edgeFadeBox(layered,
                                           moving->value() ? EdgeFade::bypass : EdgeFade::on);
                      }));
  }
  // The controls come after the body and so lie over it, also over the "not found" and
  // instrumental messages.
  return kit::stack(
      {kit::fill(body), kit::positioned({.right = 10, .bottom = 10}, controls(colors))},
      kit::Alignment::topLeft(), kit::StackFit::expand);
}

}  // namespace

std::unique_ptr<kit::StateBase> LyricsPanel::createState() const {
  return std::make_unique<LyricsPanelState>();
}

kit::ViewPtr lyricsPanel(const core::Track& track, bool large) {
  // The match key in the view key gives another song a fresh state, and the prefix keeps the two
  // sizes from sharing one.
  return kit::keyed(kit::Key((large ? "np_lyr_" : "side_lyr_") + trackMatchKey(track)),
                    std::make_shared<LyricsPanel>(track, large));
}

}  // namespace zevo::ui
