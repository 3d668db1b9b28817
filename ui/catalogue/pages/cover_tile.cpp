/*
 * Draws a wide card from the caller's options and keeps only passing state itself: hover, measured
 * width, artwork tint and pulse phase. The width arrives through a report during layout, the tint
 * through a cache lookup or a background task, and both lead to a rebuild when they change later.
 * Ticking is decided in one place, syncTicking, which the lifecycle methods and the quality
 * listener call whenever one of its inputs may have changed. The track card wraps the same view:
 * it compares its track with the player's current one, stores two flags, and turns them into the
 * options of a plain card.
 */
#include "ui/catalogue/pages/cover_tile.h"

#include <chrono>
#include <memory>

#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/width_report.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/painters/playback_decorations.h"
#include "ui/common/theme_colors/shared_artwork_accents.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using namespace std::chrono_literals;

// The halo's box around the play button: the ring grows by up to 12 px.
constexpr double kHaloRoom = 14;

// The default accent lookup, used when the options bring no accentOf. It converts the app's colour
// type to the toolkit's and passes a missing colour on as none. The url is taken by value so that
// it lives in the coroutine's frame across the wait.
kit::Task<std::optional<kit::Color>> programAccent(std::string url) {
  std::optional<Color> c = co_await artworkAccentColor(std::move(url));
  if (!c) co_return std::nullopt;
  co_return kit::Color::fromARGB(c->argb);
}

class CoverTileView : public kit::StatefulView {
 public:
  explicit CoverTileView(CoverTileOptions o) : options(std::move(o)) {}
  CoverTileOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class CoverTileState : public kit::State<CoverTileView> {
 public:
  // Ticking is not started here, because canAnimate also depends on the two flags that
  // didChangeDependencies reads from the context. The quality listener rebuilds as well as
  // resyncing, since build picks the animated or the still button from the same check.
  void initState() override {
    resolveTint();
    if (const auto* q = env().quality)
      qualitySub_ = q->listen([this] {
        if (!mounted()) return;
        syncTicking();
        setState();
      });
  }

  // Both values are stored in fields so that canAnimate can also be asked outside build, for
  // example from the quality listener.
  void didChangeDependencies() override {
    animationsOff_ = kit::mediaOf(context()).disableAnimations;
    tickers_ = kit::tickersEnabled(context());
    syncTicking();
    kit::State<CoverTileView>::didChangeDependencies();
  }

  void didUpdateView(const CoverTileView& old) override {
    if (old.options.active != view().options.active) syncTicking();
    if (old.options.artwork != view().options.artwork) resolveTint();
  }

  // The clock holds this state by its raw address, so the subscription ends while the card is out
  // of the tree. activate subscribes again if the card is still active and allowed to animate.
  void deactivate() override { stopTicking(); }
  void activate() override { syncTicking(); }

  // The clock subscription is keyed by this object and must be gone before the object is. The
  // accent task and the width timer hold it only weakly, and are cancelled here as well.
  void dispose() override {
    stopTicking();
    qualitySub_.cancel();
    widthTimer_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const CoverTileOptions& o = view().options;
    const ThemeContext& theme = themeContextOf(ctx);
    const ShellColors& c = shellColorsOf(ctx);
    // Until the first width report arrives, the window's width stands in. A card 400 wide in a
    // window 900 wide therefore starts with the wide sizes and changes to the narrow ones after
    // the report.
    const double width = width_ > 0 ? width_ : kit::mediaOf(ctx).size.width;
    const CoverTileSizes s = coverTileSizes(width);
    const bool animate = canAnimate();
    const kit::Color primary = argb(c.primary);
    // A container colour of zero counts as not set, and the primary colour is used instead.
    const kit::Color container = argb(c.primaryContainer ? c.primaryContainer : c.primary);
    // The artwork's accent is only mixed in at 28 percent, so the card stays close to the theme: a
    // channel of 100 in the container and 200 in the tint gives 128.
    const kit::Color accent = tint_ ? kit::Color::lerp(container, *tint_, 0.28) : container;

    // Artwork, or the icon on its box.
    const kit::BorderRadius artRadius = o.circular ? kit::BorderRadius::circular(s.artwork / 2)
                                                   : kit::BorderRadius::circular(s.radius);
    kit::BoxDecoration box;
    box.color = o.circular ? primary.withOpacity(0.16) : argb(c.surfaceContainerHighest);
    box.borderRadius = artRadius;
    box.boxShadow = {kit::BoxShadow{
        primary.withOpacity(o.active ? 0.42 : 0.18), {0, 4}, o.active ? 18.0 : 10.0, 0}};
    // The icon is built first because it serves twice: alone when there is no usable address, and
    // as the error view when the image fails to load.
    ViewPtr art = kit::center(
        shellIcon(o.icon, s.artwork * 0.46, o.circular ? primary : argb(c.onSurfaceVariant)));
    if (isUsableImageUrl(o.artwork))
      art = networkArtwork(*o.artwork, {.size = s.artwork, .errorView = art});
    ViewPtr artwork = kit::decorated(
        box, kit::clipRRect(artRadius, kit::sizedBox(s.artwork, s.artwork, std::move(art))));

    kit::TextStyle title;
    title.size = s.title;
    title.weight = 800;
    title.color = argb(c.onSurface);
    kit::TextStyle sub =
        title.withSize(s.subtitle).withWeight(500).withColor(argb(c.onSurfaceVariant));
    kit::Children texts{kit::text(o.title, title, {.maxLines = 1, .ellipsis = true})};
    if (!o.subtitle.empty()) {
      texts.push_back(kit::sizedBox(std::nullopt, 2));
      texts.push_back(kit::text(o.subtitle, sub, {.maxLines = 1, .ellipsis = true}));
    }
    // The text column takes the width left over by the artwork and the buttons, which is what
    // makes the one-line title and subtitle end in an ellipsis instead of pushing the buttons out.
    kit::Children line{artwork, kit::sizedBox(s.gap, std::nullopt),
                       kit::expanded(kit::column(
                           std::move(texts), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                              .mainAxisSize = kit::MainAxisSize::min}))};
    if (o.onMore) {
      kit::Gestures more;
      // The whole 36 by 36 box takes the tap, not just the smaller glyph in its centre.
      more.behavior = kit::HitBehavior::opaque;
      more.onTap = o.onMore;
      line.push_back(kit::tooltip(
          i18n::translate("Ещё"),
          kit::mouseRegion({.cursor = "pointer"},
                           kit::gestureDetector(
                               std::move(more),
                               kit::sizedBox(36, 36,
                                             kit::center(shellIcon("more_horiz", 22,
                                                                   argb(c.onSurfaceVariant))))))));
    }
    line.push_back(kit::sizedBox(6, std::nullopt));
    line.push_back(o.onPlay ? playButton(c, s.play, animate)
                            : shellIcon("chevron_right", 26, argb(c.onSurfaceVariant)));

    AnimatedDecorTileOptions decor;
    decor.glows = true;
    decor.boosted = true;
    decor.intensity = 1;
    decor.amplitude = 1;
    decor.centre = 0.5;
    decor.spacing = 0.13;
    decor.baseColour = accent;
    decor.active = o.active;
    decor.theme = decorThemeOf(theme);
    decor.env = view().options.env;
    kit::BoxDecoration card;
    card.color = argb(hovered_ ? c.surfaceContainerHigh : c.surfaceContainer);
    card.borderRadius = kit::BorderRadius::circular(22);
    card.border = kit::BorderSide{accent.withOpacity(o.active ? 0.55 : 0.25), 1};
    // The backdrop fills the stack behind the padded row. The clip uses the same radius of 22 as
    // the card, so the backdrop follows the rounded corners.
    ViewPtr body = kit::decorated(
        card, kit::clipRRect(
                  kit::BorderRadius::circular(22),
                  kit::stack({kit::fill(animatedDecorTile(std::move(decor))),
                              kit::padding(kit::EdgeInsets::symmetric(14, 12),
                                           kit::row(std::move(line),
                                                    {.crossAxisAlignment =
                                                         kit::CrossAxisAlignment::center}))})));
    kit::Gestures g;
    g.onTap = o.onTap;
    // The wrapper drops the tap details that the options' callback does not take. It is set only
    // when there is a callback, because calling an empty std::function throws.
    if (o.onLongPress) g.onLongPress = [fn = o.onLongPress](const kit::TapDetails&) { fn(); };
    g.onSecondaryTap = o.onSecondaryTap;
    kit::HoverOptions hover;
    hover.cursor = "pointer";
    hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
    hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
    // The report wraps the whole card, so the sizes follow the card's own width and not that of an
    // inner part.
    return widthReport(
        [this](double w) { widthChanged(w); },
        kit::mouseRegion(std::move(hover), kit::gestureDetector(std::move(g), std::move(body))));
  }

 private:
  DecorTileEnv& env() const { return view().options.env ? *view().options.env : decorTileEnv(); }

  // Every condition has to hold: mounted, no test binding in force, quality not off, animations
  // not disabled by the media settings, and tickers enabled. An environment without a quality
  // source counts as smooth.
  bool canAnimate() const {
    const DecorTileEnv& e = env();
    const kit::AnimationQuality q = e.quality ? e.quality->value() : kit::AnimationQuality::smooth;
    return mounted() && !(e.testBinding && e.testBinding()) && q != kit::AnimationQuality::off &&
           !animationsOff_ && tickers_;
  }

  // Brings the clock subscription in line with the current state. It can be called any number of
  // times: ticking_ ensures one subscribe per start and one unsubscribe per stop.
  void syncTicking() {
    if (!canAnimate() || !view().options.active) {
      stopTicking();
      return;
    }
    if (ticking_) return;
    ticking_ = true;
    if (env().clock)
      env().clock->subscribe(
          this, [this] { tick(); }, true);
  }

  void stopTicking() {
    if (!ticking_) return;
    ticking_ = false;
    if (env().clock) env().clock->unsubscribe(this);
  }

  // Moves the halo's phase on by 1.55 times the clock's step: a step of 0.1 takes it from 0.65 to
  // 0.805. No setState is called, so a tick does not rebuild the card; the ring painter holds a
  // pointer to the notifier.
  void tick() {
    if (!mounted()) {
      stopTicking();
      return;
    }
    pulse_.set(pulse_.value() + (env().clock ? env().clock->dt() : 0) * 1.55);
  }

  // Finds the tint for the current artwork. No address clears it, a cached accent is used at once,
  // and otherwise a task asks for it. The cache is skipped when the options bring their own
  // accentOf, as its answers may differ from the cached ones.
  void resolveTint() {
    const std::optional<std::string> url = view().options.artwork;
    // Recorded before any return, so that an answer still on its way for an earlier artwork no
    // longer matches.
    tintUrl_ = url;
    if (!url || url->empty()) {
      tint_.reset();
      return;
    }
    if (!view().options.accentOf) {
      if (std::optional<Color> cached = cachedArtworkAccent(url)) {
        tint_ = kit::Color::fromARGB(cached->argb);
        return;
      }
    }
    auto accentOf = view().options.accentOf ? view().options.accentOf : programAccent;
    // The lambda captures nothing and gets all it needs as parameters. Parameters are kept in the
    // coroutine's frame, while captures would be gone with the lambda object once this call
    // returns.
    scope_.spawn([](std::weak_ptr<CoverTileState> weak, std::string url,
                    kit::Task<std::optional<kit::Color>> work) -> kit::Task<void> {
      std::optional<kit::Color> c;
      try {
        c = co_await std::move(work);
      } catch (...) {
        // A failed lookup is not an error for the card, which simply keeps the colour it has.
        co_return;
      }
      // The state is locked only after the wait, so a pending lookup does not keep a removed card
      // alive. An answer equal to the present tint is dropped too, which saves a rebuild.
      auto s = weak.lock();
      // A late answer for an artwork since replaced is dropped.
      if (!s || !s->mounted() || !c || s->tintUrl_ != url || s->tint_ == c) co_return;
      s->setState([&] { s->tint_ = c; });
    }(weakThis<CoverTileState>(), *url, accentOf(*url)));
  }

  ViewPtr playButton(const ShellColors& c, double side, bool animate) {
    const CoverTileOptions& o = view().options;
    // The corner radius shows the state. With a side of 46 it is 23 at rest, a full circle, 16.56
    // while the card is hovered and 14.72 while active. Active wins over hovered.
    const double radius = side * (o.active ? 0.32 : hovered_ ? 0.36 : 0.5);
    // The curve's last control value lies above 1, so the radius runs a little past its target and
    // settles back. With animation off the duration is zero and the new shape appears at once.
    kit::ImplicitOptions shape{animate ? kit::Duration(240ms) : kit::Duration(0ms),
                               std::make_shared<kit::Cubic>(0.175, 0.885, 0.32, 1.275)};
    // Side and colour are captured by value because the builder runs later, when the colours
    // passed to this method may no longer be there.
    ViewPtr button = kit::animatedValue<double>(
        radius, shape, [side, fill = argb(c.primary)](kit::BuildContext&, const double& r) {
          kit::BoxDecoration d;
          d.color = fill;
          d.borderRadius = kit::BorderRadius::circular(r);
          return kit::decorated(d, kit::sizedBox(side, side));
        });
    // The key changes together with the icon, which lets the switcher tell the two glyphs apart
    // and blend between them.
    ViewPtr glyph = kit::keyed(
        kit::Key(o.active ? "pause" : "play"),
        shellIcon(o.active ? "pause" : "play_arrow", side * 0.52, argb(c.onPrimary), true));
    glyph = animate ? kit::animatedSwitcher(glyph, {.duration = 180ms}) : glyph;
    kit::Children layers;
    // The ring is added first so that it lies beneath the button and the glyph.
    if (o.active && animate)
      layers.push_back(kit::center(kit::customPaint(
          std::make_shared<PulseRingPainter>(&pulse_, argb(c.primary), side, radius),
          {side + kHaloRoom, side + kHaloRoom})));
    layers.push_back(kit::center(button));
    layers.push_back(kit::center(glyph));
    // The room for the halo is kept even when no ring is drawn, so starting playback does not
    // shift the row: a side of 46 takes 60, a side of 42 takes 56.
    ViewPtr face = kit::sizedBox(side + kHaloRoom, side + kHaloRoom,
                                 kit::stack(std::move(layers), kit::Alignment::center()));
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = o.onPlay;
    face = kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(tap), face));
    return o.playTooltip ? kit::tooltip(*o.playTooltip, face) : face;
  }

  void setHovered(bool h) {
    if (h != hovered_ && mounted()) setState([&] { hovered_ = h; });
  }

  // Changes below half a pixel are ignored, so 400.3 after 400 causes no rebuild, and neither does
  // an unbounded width.
  void widthChanged(double w) {
    if (!std::isfinite(w) || std::abs(w - width_) < 0.5) return;
    // Reported during layout: the rebuild waits for the next turn.
    auto weak = weakThis<CoverTileState>();
    widthTimer_ = kit::Timer::once(0ms, [weak, w] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->width_ = w; });
    });
  }

  kit::ValueNotifier<double> pulse_{0.65};
  bool hovered_ = false, ticking_ = false, animationsOff_ = false, tickers_ = true;
  std::optional<kit::Color> tint_;
  std::optional<std::string> tintUrl_;
  // Zero means that no width has been reported yet.
  double width_ = 0;
  kit::Subscription qualitySub_;
  kit::Timer widthTimer_;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> CoverTileView::createState() const {
  return std::make_unique<CoverTileState>();
}

// ---- the track card ----

class TrackCoverTileView : public kit::StatefulView {
 public:
  explicit TrackCoverTileView(core::Track t) : track(std::move(t)) {}
  core::Track track;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps whether its track is the current one and whether it is playing, and rebuilds the inner
// card only when one of the two changes, although the player may report far more often.
class TrackCoverTileState : public kit::State<TrackCoverTileView> {
 public:
  void initState() override {
    updateNowPlaying();
    if (ShellPlayback* p = playerControllerOrNull()) {
      playerSub_ = p->onChanged([this] {
        if (!mounted()) return;
        const bool wasCurrent = current_, wasPlaying = playing_;
        updateNowPlaying();
        if (current_ != wasCurrent || playing_ != wasPlaying) setState();
      });
    }
  }
  void didUpdateView(const TrackCoverTileView& old) override {
    const core::Track &a = old.track, &b = view().track;
    // These are the fields that the match in updateNowPlaying reads; a change of title or artwork
    // alone cannot alter the result.
    if (a.url != b.url || a.id != b.id || a.source != b.source) updateNowPlaying();
  }
  void dispose() override { playerSub_.cancel(); }

  ViewPtr build(kit::BuildContext&) override {
    const core::Track& t = view().track;
    auto weak = weakThis<TrackCoverTileState>();
    // The card keeps these callbacks, so they hold the state weakly and do nothing once it is
    // gone. They read the track and the flags when called, not when built.
    auto toggle = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->togglePlay();
    };
    auto menu = [weak] {
      if (auto s = weak.lock(); s && s->mounted())
        showTrackMenu(s->context(), {.track = s->view().track});
    };
    CoverTileOptions o;
    o.title = t.title;
    o.subtitle = t.artist;
    o.artwork = t.artwork;
    o.icon = "music_note";
    // A paused current track is not active: the card shows the play icon and has no halo, yet a
    // tap resumes it because current_ is still true.
    o.active = current_ && playing_;
    o.onTap = toggle;
    o.onPlay = toggle;
    o.onLongPress = menu;
    o.onSecondaryTap = menu;
    o.onMore = menu;
    o.playTooltip = i18n::translate(o.active ? "Пауза" : "Слушать");
    return coverTile(std::move(o));
  }

 private:
  // Matches by a non-empty url, or by source and id together, since an id alone could occur in two
  // sources. Reading p on the last line needs no null check: without a player there is no current
  // track and current_ is false.
  void updateNowPlaying() {
    ShellPlayback* p = playerControllerOrNull();
    const std::optional<core::Track> now = p ? p->currentTrack() : std::nullopt;
    const core::Track& t = view().track;
    current_ =
        now &&
        ((!now->url.empty() && now->url == t.url) ||
         (!now->source.empty() && !now->id.empty() && now->source == t.source && now->id == t.id));
    playing_ = current_ && p->playing();
  }

  // Looks the player up again on each tap, so a card built before the player existed can still
  // start its track.
  void togglePlay() {
    ShellPlayback* p = playerControllerOrNull();
    if (!p) return;
    if (!current_) {
      kit::spawn(p->playQueue({view().track}, 0));
    } else if (p->playing()) {
      kit::spawn(p->pause());
    } else {
      kit::spawn(p->play());
    }
  }

  bool current_ = false, playing_ = false;
  kit::Subscription playerSub_;
};

std::unique_ptr<kit::StateBase> TrackCoverTileView::createState() const {
  return std::make_unique<TrackCoverTileState>();
}

}  // namespace

CoverTileSizes coverTileSizes(double width) {
  // The values follow the field order of CoverTileSizes. All six are doubles, so reordering the
  // struct would mix them up without a compile error.
  if (width >= 560) return {58, 14, 14, 18.5, 13.5, 46};
  return {48, 12, 11, 16, 12.5, 42};
}

kit::ViewPtr coverTile(CoverTileOptions options) {
  return std::make_shared<CoverTileView>(std::move(options));
}

kit::ViewPtr trackCoverTile(core::Track track) {
  return std::make_shared<TrackCoverTileView>(std::move(track));
}

}  // namespace zevo::ui
