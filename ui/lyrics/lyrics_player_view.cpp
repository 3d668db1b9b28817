/*
 * Shows the lyrics of one track inside a scroll view that an ancestor provides, with the loading
 * and line state held in a LyricsViewCore. Player positions go into the core, whose current-line
 * listenable restyles single lines, while the state scrolls the new line into place unless the
 * user has just scrolled. Each build either publishes an options bar into the page's slot or
 * withdraws it, depending on whether there are lyrics to show. Callbacks that can outlive the view
 * hold a weak pointer and check that it is still mounted.
 */
#include "ui/lyrics/lyrics_player_view.h"

#include <any>
#include <chrono>
#include <cmath>
#include <tuple>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/scrolling/render_viewport.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/matching/text_match.h"
#include "ui/lyrics/lyrics_playback.h"
#include "ui/lyrics/lyrics_view_core.h"
#include "ui/lyrics/lyrics_view_parts.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

constexpr std::int64_t kFollowPauseMs = 3000;

class PlayerLyricsViewState : public kit::State<PlayerLyricsView> {
 public:
  void initState() override {
    // The hooks are set before start() below, so whatever the load reports finds them in place.
    core_.hooks.shown = [this](bool synced) {
      const int line = core_.currentLine();
      if (!synced || line < 0) return;
      // The line can be measured only once it is laid out, hence the wait for a frame. If the
      // current line has changed by then, this jump is stale and is dropped.
      afterFrame([this, line] {
        if (core_.currentLine() == line) scrollToLine(line, std::chrono::milliseconds(0));
      });
    };
    core_.hooks.nothingElse = [this] {
      if (mounted()) kit::showSnackBar(context(), translate("Других вариантов текста не нашлось"));
    };
    // Subscribed once, here. With no playback at this moment positionSub_ stays empty and
    // onPosition is not called.
    if (LyricsPlayback* p = lyricsPlaybackOrNull())
      positionSub_ = p->onPosition([this](double pos) { onPosition(pos); });
    core_.start(view().track);
  }
  void didUpdateView(const PlayerLyricsView& old) override {
    // The match keys are compared, not the objects: a new Track with the same key keeps the lyrics
    // already loaded.
    if (trackMatchKey(old.track) != trackMatchKey(view().track)) core_.trackChanged(view().track);
  }
  void dispose() override {
    // Positions stop first, so none reaches the core after it is stopped.
    positionSub_.cancel();
    core_.stop();
    withdraw();
  }
  ViewPtr build(kit::BuildContext& ctx) override;

 private:
  void onPosition(double position) {
    if (!mounted()) return;
    // Read before the update, because the step from no line to a first line does not scroll here;
    // moving the view on needs a line both before and after.
    const int before = core_.currentLine();
    if (!core_.lineAt(position)) return;
    // The lines follow the current line themselves; the view stays.
    core_.updateCurrentLine(false, position);
    const int i = core_.currentLine();
    if (i < 0 || before < 0) return;
    // Following rests for 3000 ms after the user's own scroll, the end included: a scroll at 10000
    // still holds at 13000 and no longer at 13001. The highlighted line has already been updated
    // above, so only the scrolling waits.
    if (lyricsNowMs() - core_.lastUserScrollMs <= kFollowPauseMs) return;
    afterFrame([this, i] { scrollToLine(i, std::chrono::milliseconds(420)); });
  }

  // Runs fn in a frame callback, and only if the state is still alive and mounted then. That is
  // why the callers may capture a raw `this` in fn. The first check comes before context() is
  // used.
  void afterFrame(std::function<void()> fn) {
    if (!mounted()) return;
    std::weak_ptr<PlayerLyricsViewState> weak = weakThis<PlayerLyricsViewState>();
    kit::schedulerOf(context()).scheduleFrameCallback([weak, fn = std::move(fn)](kit::FrameTime) {
      if (auto s = weak.lock(); s && s->mounted()) fn();
    });
  }

  // The tabs' scroll view shows line i at 0.35 of its viewport.
  void scrollToLine(int i, std::chrono::milliseconds duration) {
    // Without a key, a built element or a render node for the line there is nothing to measure,
    // and the call does nothing.
    const kit::GlobalKey* key = core_.findLineKey(i);
    kit::Element* line = key ? key->currentElement() : nullptr;
    kit::RenderNode* node = line ? line->renderNode() : nullptr;
    if (!node) return;
    kit::RenderViewportBase* viewport = nullptr;
    // The scroll view belongs to the host, so it is found by walking up from the line to the
    // nearest viewport.
    for (kit::RenderNode* n = node->parent(); n && !viewport; n = n->parent())
      viewport = dynamic_cast<kit::RenderViewportBase*>(n);
    kit::ScrollController* scroll = viewport ? viewport->controller() : nullptr;
    // Before the first layout the controller has no extents to clamp against.
    if (!scroll || !scroll->hasContentDimensions()) return;
    const kit::Rect r = node->rectIn(viewport);
    // r is relative to the viewport, so the current offset is added back. With offset 500, line
    // top 300, line height 40 and viewport 600 the target is 500 + 300 + 20 - 210 = 610, which
    // puts the line's middle 210 below the viewport's top.
    double target = scroll->pixels() + r.top + r.height() / 2 - scroll->viewportDimension() * 0.35;
    // The first and last lines cannot reach that height; the clamp stops them at the ends of the
    // content.
    target = std::clamp(target, scroll->minScrollExtent(), scroll->maxScrollExtent());
    if (duration.count() == 0)
      scroll->jumpTo(target);
    else
      scroll->animateTo(target, duration, kit::curves::easeOutCubic());
  }

  // Builds the options bar's model from the core and hands the page a builder for it. Called from
  // build, so it runs often and has to be cheap when nothing visible has changed.
  void publish() {
    LyricsBarSlot* slot = view().optionsBar;
    if (!slot) return;
    std::weak_ptr<PlayerLyricsViewState> weak = weakThis<PlayerLyricsViewState>();
    LyricsControlsModel m;
    m.emphasised = menuOpen_ || core_.refreshing();
    m.refreshing = core_.refreshing();
    // Plain lyrics have no timing to shift or stretch, so both labels stay unset.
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
    m.onOpenMenu = [weak](kit::BuildContext& buttonCtx) {
      if (auto s = weak.lock(); s && s->mounted()) s->openOptionsMenu(buttonCtx);
    };
    m.buttonKey = "mobile_lyrics_options_btn";
    // These four values are what can change in the bar. The callbacks are left out of the
    // comparison: they reach the state through the weak pointer, so those in an already published
    // builder keep working.
    auto key = std::make_tuple(m.emphasised, m.refreshing, m.offsetLabel, m.tempoLabel);
    if (published_ && key == lastKey_) return;
    lastKey_ = key;
    auto builder = std::make_shared<const std::function<ViewPtr(kit::BuildContext&)>>(
        [m](kit::BuildContext& ctx) -> ViewPtr {
          return clampedTextScaleView(
              lyricsControls(m, lyricsColorsOf(ctx), LyricsControlsSize::player), 0.85, 1.08);
        });
    published_ = builder;
    // publish runs during a build, and setting the slot may notify listeners, so that waits for a
    // frame callback. The builder is compared again there: a withdraw or a newer publish in
    // between makes this one void.
    afterFrame([this, builder] {
      if (published_ == builder && view().optionsBar) view().optionsBar->set(builder);
    });
  }

  void withdraw() {
    LyricsBarSlot* slot = view().optionsBar;
    // Clearing published_ first also voids a publish still waiting for its frame, and lets the
    // next publish through even when its key equals lastKey_.
    LyricsBarSlot::Builder mine = std::exchange(published_, nullptr);
    if (!slot || !mine) return;
    // A bar published by a newer view in the meantime stays.
    if (slot->current() == mine) slot->set(nullptr);
  }

  void openOptionsMenu(kit::BuildContext& buttonCtx) {
    // A second tap while the menu is open is ignored; menuOpen_ also keeps the bar emphasised
    // meanwhile.
    if (menuOpen_) return;
    kit::RenderNode* node = buttonCtx.renderNode();
    if (!node) return;
    std::weak_ptr<PlayerLyricsViewState> weak = weakThis<PlayerLyricsViewState>();
    const auto& shown = core_.result();
    const LyricsMenuLook look{.style = LyricsMenuStyle::player,
                              .synced = shown && !shown->synced.empty(),
                              .speedScaled = shown && shown->speedScaled};
    auto items = lyricsMenuItems(core_.menu(core_.sourceName()), look, lyricsColorsOf(buttonCtx),
                                 [weak](LyricsMenuAction a) {
                                   if (auto s = weak.lock(); s && s->mounted()) s->core_.perform(a);
                                 });
    setState([&] { menuOpen_ = true; });
    kit::RoutePtr route = kit::showMenu(buttonCtx, node->rectIn(nullptr), std::move(items),
                                        lyricsMenuOptions(buttonCtx, LyricsMenuStyle::player));
    // No route means that onComplete will never run, so the flag has to be taken back here or the
    // menu could not be opened again.
    if (!route) {
      setState([&] { menuOpen_ = false; });
      return;
    }
    // Runs however the menu ends; the result is not needed, since the items act through their own
    // callback.
    route->onComplete = [weak](const std::any&) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->menuOpen_ = false; });
    };
  }

  ViewPtr lines(kit::BuildContext& ctx, const LyricsColors& colors);

  bool menuOpen_ = false;
  LyricsBarSlot::Builder published_;
  std::tuple<bool, bool, std::optional<std::string>, std::optional<std::string>> lastKey_;
  kit::Subscription positionSub_;
  LyricsViewCore core_{*this, {.lead = kPlayerLyricsLead, .promoteTimedPlain = false}};
};

// One line in its shade: the first part large, further parts smaller
// below it; it grows a little and moves right while current.
ViewPtr playerLine(const std::vector<std::string>& parts, LyricLineState st, double large,
                   double medium, const LyricsColors& colors) {
  // The current line is fully opaque, lines still to come have 0.45 and past ones 0.28, so what
  // was sung recedes furthest.
  const bool active = st == LyricLineState::active;
  const double opacity = active ? 1.0 : st == LyricLineState::past ? 0.28 : 0.45;
  kit::TextStyle main;
  main.size = large;
  main.weight = 800;
  main.height = parts.size() > 1 ? 1.26 : 1.28;
  main.color = colors.text.withOpacity(opacity);
  // parts must hold at least one entry, as front() is read unchecked.
  kit::Children rows{kit::text(parts.front(), main)};
  for (size_t k = 1; k < parts.size(); ++k) {
    kit::TextStyle more;
    more.size = medium;
    more.weight = 700;
    more.height = 1.28;
    more.color = active ? colors.secondaryText.withOpacity(0.9)
                        : colors.text.withOpacity(st == LyricLineState::past ? 0.24 : 0.38);
    rows.push_back(kit::sizedBox(std::nullopt, 3));
    rows.push_back(kit::text(parts[k], more));
  }
  const auto ease = kit::curves::easeOutCubic();
  // The tree has the same shape in every state, so a change of state animates scale and padding
  // from their old values: 0.98 to 1.03, and left padding 4 to 8, over 280 ms.
  return kit::animatedScale(
      active ? 1.03 : 0.98,
      kit::animatedPadding(
          active ? kit::EdgeInsets::only(8, 6, 8, 6) : kit::EdgeInsets::only(4, 6, 8, 6),
          kit::align(
              kit::Alignment::centerLeft(),
              kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min})),
          {.duration = std::chrono::milliseconds(280), .curve = ease}),
      {.duration = std::chrono::milliseconds(280), .curve = ease});
}

ViewPtr PlayerLyricsViewState::lines(kit::BuildContext& ctx, const LyricsColors& colors) {
  // Needs a result with synced lines; build checks both before it calls this.
  const auto& ls = core_.result()->synced;
  const double narrow = kit::mediaOf(ctx).size.width < 345;
  const auto& text = themeContextOf(ctx).theme.text;
  // A width under 345 takes 18 instead of the theme's size. Further parts are 0.82 of that: 14.76
  // for 18, 18.04 for the fallback of 22.
  const double large = narrow ? 18.0 : text[TextRole::titleLarge].size.value_or(22);
  const double medium = 0.82 * large;
  std::weak_ptr<PlayerLyricsViewState> weak = weakThis<PlayerLyricsViewState>();
  kit::Children tiles;
  // Looks the result up at each call instead of capturing it, because a selector can ask after the
  // core has replaced or dropped its result; without one the line counts as upcoming.
  auto stateOf = [weak](int i) {
    auto s = weak.lock();
    if (!s || !s->core_.result()) return LyricLineState::upcoming;
    return lyricLineState(s->core_.result()->synced, s->core_.currentLine(), i);
  };
  for (int i = 0; i < int(ls.size()); ++i) {
    // Split once per build and shared, so a change of shade does not split or copy the text again.
    auto parts =
        std::make_shared<const std::vector<std::string>>(lyricLineParts(ls[size_t(i)].text));
    // Each line follows the current line alone: a new line rebuilds the
    // two lines whose shade changed.
    ViewPtr content = kit::selector<LyricLineState>(
        core_.currentLineListenable(), [stateOf, i] { return stateOf(i); },
        [parts, large, medium, colors](kit::BuildContext&, const LyricLineState& st) {
          return playerLine(*parts, st, large, medium, colors);
        });
    kit::Gestures g;
    // Opaque, so a tap on the empty space beside the words also seeks.
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [weak, i] {
      if (auto s = weak.lock(); s && s->mounted()) s->core_.seekToLine(i, false);
    };
    // The key comes from the core, which is how scrollToLine later finds this line's element
    // through findLineKey.
    tiles.push_back(kit::keyed(
        core_.lineKey(i),
        kit::mouseRegion({.cursor = "pointer"},
                         kit::gestureDetector(std::move(g), kit::repaintBoundary(content)))));
  }
  tiles.push_back(kit::sizedBox(std::nullopt, 52));
  // A drag of more than 1.5 px holds the following for 3 s.
  kit::PointerHandlers h;
  // Shared by both handlers, and empty until the first press.
  auto lastY = std::make_shared<std::optional<double>>();
  h.onDown = [lastY](const kit::PointerEvent& e) { *lastY = e.position.y; };
  h.onMove = [weak, lastY](const kit::PointerEvent& e) {
    if (e.buttons == 0 || !*lastY) return;
    // Measured from the previous event, not from the press: steps of 1 px do not count however
    // many there are, one step of 2 px does.
    if (std::abs(e.position.y - **lastY) > 1.5)
      if (auto s = weak.lock()) s->core_.lastUserScrollMs = lyricsNowMs();
    *lastY = e.position.y;
  };
  // A new track or generation changes the key, so the old lines are discarded with their
  // animations instead of being restyled into the new ones.
  return kit::keyed(
      kit::Key("synced|" + core_.trackKey() + "|" + std::to_string(core_.generation())),
      kit::listener(
          std::move(h),
          kit::column(std::move(tiles), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min}),
          kit::HitBehavior::translucent));
}

// The order of the cases matters: loading first, then failure, no lyrics and instrumental, and
// lyrics last. The cases without lyrics withdraw the bar; the bar is published once there is text
// to show.
ViewPtr PlayerLyricsViewState::build(kit::BuildContext& ctx) {
  const LyricsColors colors = lyricsColorsOf(ctx);
  std::weak_ptr<PlayerLyricsViewState> weak = weakThis<PlayerLyricsViewState>();
  auto refresh = [weak] {
    if (auto s = weak.lock(); s && s->mounted()) s->core_.reload(true);
  };
  const auto& r = core_.result();
  const bool nothing = !r || r->isEmpty();
  auto message = [&](const char* text, bool withButton) {
    withdraw();
    return kit::padding(
        kit::EdgeInsets::only(0, 0, 0, 8),
        lyricsMessage({.text = translate(text),
                       .refresh = withButton ? std::function<void()>(refresh) : nullptr,
                       .refreshing = core_.refreshing()},
                      colors));
  };
  if (core_.loading()) {
    withdraw();
    return kit::padding(24, kit::center(lyricsSpinner(24, 2.2, colors.primary)));
  }
  // A failure counts only when there is nothing to show; lyrics already in hand stay on screen.
  if (core_.failed() && nothing)
    return message("Сервис текстов сейчас недоступен — попробуй позже", true);
  if (nothing) return message("Текст для этой песни не нашёлся", true);
  // The instrumental message needs both texts empty: a result marked instrumental that still has
  // words shows them.
  if (r->instrumental && r->synced.empty() && trimText(r->plain).empty())
    return message("Инструментал — без слов", false);
  publish();
  if (!r->synced.empty()) return lines(ctx, colors);
  kit::TextStyle t;
  t.size = themeContextOf(ctx).theme.text[TextRole::titleMedium].size.value_or(16);
  t.weight = 600;
  t.height = 1.6;
  t.color = colors.text;
  // Keyed like the synced lines but with another prefix, so switching between the two kinds for
  // one track never reuses the other's subtree.
  return kit::keyed(
      kit::Key("plain|" + core_.trackKey() + "|" + std::to_string(core_.generation())),
      kit::column({kit::text(r->plain, t), kit::sizedBox(std::nullopt, 52)},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                   .mainAxisSize = kit::MainAxisSize::min}));
}

}  // namespace

// Setting the same builder again is silent. The field is changed before listeners are told, so
// current() already gives them the new one.
void LyricsBarNotifier::set(Builder builder) {
  if (builder == builder_) return;
  builder_ = std::move(builder);
  notify_listeners();
}

std::unique_ptr<kit::StateBase> PlayerLyricsView::createState() const {
  return std::make_unique<PlayerLyricsViewState>();
}

kit::ViewPtr playerLyricsView(const core::Track& track, LyricsBarSlot* optionsBar) {
  return std::make_shared<PlayerLyricsView>(track, optionsBar);
}

}  // namespace zevo::ui
