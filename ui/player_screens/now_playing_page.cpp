/*
 * Draws the now-playing page: an invitation to start playback when there is no track, otherwise a
 * column of artwork, title row, seek bar and transport, with lyrics beside or under it.
 * NowPlayingState follows the player through subscriptions and rebuilds on its changes, and a size
 * probe feeds the window size into the pure function nowPlayingLayout. On wide windows the lyrics
 * motion drives a smaller builder that moves between two precomputed layouts, so its ticks need no
 * rebuild of the whole page. Heatmap answers come back later and are matched against the current
 * track's key.
 */
#include "ui/player_screens/now_playing_page.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/tracks/like_button.h"
#include "ui/lyrics/lyrics_panel.h"
#include "ui/lyrics/now_playing_lyrics.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/cover_tint.h"
#include "ui/player_screens/now_playing_menu.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/seek_bar.h"
#include "ui/player_screens/size_probe.h"
#include "ui/player_screens/track_heatmap_cache.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using Micros = std::chrono::microseconds;
using namespace std::chrono_literals;

// Needs both the user's smooth setting and a theme context that does not switch animations off. It
// gates the artwork's shadow and scale, not the cross-fade.
bool smoothAnimations(const ThemeContext& theme) {
  return uiPreferences().animationQuality.value() == kit::AnimationQuality::smooth &&
         !animationsDisabled(theme);
}

// The transport row's round button: an a × a box, the icon s high, a dot
// under it while active.
ViewPtr transportButton(const ThemeContext& theme, std::string glyph, kit::Color color,
                        std::string tooltip, double a, double s, std::function<void()> onTap,
                        bool active = false) {
  const auto& sc = theme.theme.colors;
  const kit::Color primary = kc(sc.primary), hoverTint = kc(sc.onSurface.withOpacity(0.08));
  return kit::tooltip(
      std::move(tooltip),
      hoverScale(
          {0.9, 1.0, 0, true},
          hoverBuilder(
              [=](bool hovered) {
                kit::BoxDecoration bg;
                bg.shape = kit::BoxShape::circle;
                if (hovered) bg.color = hoverTint;
                kit::Children layers{kit::center(kit::icon(glyph, {.size = s, .color = color}))};
                if (active) {
                  kit::BoxDecoration dot;
                  dot.shape = kit::BoxShape::circle;
                  dot.color = primary;
                  // Half the dot's 3.5 px width is taken off the middle: in a 36 px button it runs
                  // from 16.25 to 19.75, centred on 18.
                  layers.push_back(kit::positioned({.left = a / 2 - 1.75, .bottom = 3},
                                                   kit::sizedBox(3.5, 3.5, kit::decorated(dot))));
                }
                kit::Gestures g;
                // Makes the whole square take clicks, the empty room around the glyph included.
                g.behavior = kit::HitBehavior::opaque;
                g.onTap = onTap;
                return kit::gestureDetector(
                    std::move(g),
                    kit::sizedBox(
                        a, a,
                        kit::decorated(bg, kit::stack(std::move(layers), kit::Alignment::center(),
                                                      kit::StackFit::expand))));
              },
              "pointer")));
}

// The large artwork: a click plays or pauses, the wheel steps the volume.
ViewPtr nowPlayingArtwork(const ThemeContext& theme, PlayerController* c,
                          const std::string& trackKey, const std::optional<std::string>& address,
                          double size, bool playing, double decode = 0) {
  const auto& s = theme.theme.colors;
  const double radius = nowPlayingArtworkRadius(size);
  const bool decorated = smoothAnimations(theme);
  const auto quality = uiPreferences().animationQuality.value();
  const auto switchTime = quality == kit::AnimationQuality::off      ? 0ms
                          : quality == kit::AnimationQuality::smooth ? 210ms
                                                                     : 110ms;
  ViewPtr content;
  // The picture is requested at `decode` px when that is above 0, otherwise at the drawn size,
  // with 384 as the upper limit. The page passes the full artwork size, so the request stays the
  // same while the artwork shrinks beside the lyrics.
  if (isUsableArtworkUrl(address)) {
    // The key follows the address, so the switcher below fades when the picture changes and leaves
    // it alone when two tracks share one cover.
    content = kit::keyed(
        kit::Key("art_" + *address),
        kit::padding(
            0.5,
            kit::clipRRect(
                kit::BorderRadius::circular(std::max(0.0, radius - 0.5)),
                networkArtwork(*address, {.size = std::min(decode > 0 ? decode : size, 384.0)}))));
  } else {
    // Without a usable address the key follows the track, so two tracks without covers still count
    // as different content.
    content = kit::keyed(
        kit::Key("noart_" + trackKey),
        kit::center(kit::icon("music_note", {.size = 0.3 * size,
                                             .color = kc(s.onSurfaceVariant.withOpacity(0.55))})));
  }
  if (switchTime.count() > 0)
    content = kit::animatedSwitcher(content, {switchTime, easeOutCubic()});
  kit::BoxDecoration box;
  box.color = kc(s.surfaceContainerHigh);
  box.borderRadius = kit::BorderRadius::circular(radius);
  if (decorated) box.boxShadow.push_back({kit::Color{0, 0, 0, 0.28}, {0, 12}, 24, 0});
  kit::BoxDecoration border;
  border.borderRadius = kit::BorderRadius::circular(radius);
  border.border = kit::BorderSide{kc(s.onSurface.withOpacity(0.08)), 1};
  // The border is a layer of its own above the picture, since a border on the box behind would be
  // covered by it. It ignores the pointer so that clicks and the wheel reach the artwork.
  ViewPtr view = kit::sizedBox(
      size, size,
      kit::decorated(
          box, kit::stack({kit::fill(kit::clipRRect(kit::BorderRadius::circular(radius), content)),
                           kit::fill(kit::ignorePointer(true, kit::decorated(border)))},
                          kit::Alignment::center(), kit::StackFit::expand)));
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  // `playing` is the state at build time, so the view must be rebuilt when playback starts or
  // stops, or a click would repeat the last command.
  g.onTap = [c, playing] {
    if (c) kit::spawn(quietly(playing ? c->pause() : c->play()));
  };
  kit::PointerHandlers wheel;
  wheel.onSignal = [c](const kit::PointerEvent& e, kit::PointerSignalResolver&) {
    if (!c || e.phase != kit::PointerPhase::scroll) return;
    // A scroll with positive y lowers the volume by 0.05 and one with negative y raises it. The
    // clamp holds the ends: 0.98 goes to 1.0, not 1.03.
    const double step = e.scrollDelta.y >= 0 ? -0.05 : 0.05;
    kit::spawn(quietly(c->setVolume(std::clamp(c->volume.value() + step, 0.0, 1.0))));
  };
  view = kit::keyed(
      kit::Key("np_artwork"),
      kit::mouseRegion({.cursor = "pointer"},
                       kit::listener(std::move(wheel), kit::gestureDetector(std::move(g), view))));
  if (decorated) view = kit::animatedScale(playing ? 1.0 : 0.975, view, {260ms, easeOutCubic()});
  return kit::repaintBoundary(view);
}

class NowPlayingView : public kit::StatefulView {
 public:
  explicit NowPlayingView(DesktopNavState* n) : nav(n) {}
  DesktopNavState* nav;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds what outlives a build: the bound player, the lyrics motion, the heatmap of the current
// track and the last known size. Callbacks handed to other objects hold it weakly and check that
// it is still mounted before they rebuild it.
class NowPlayingState : public kit::State<NowPlayingView> {
 public:
  void initState() override {
    auto weak = weakThis<NowPlayingState>();
    // Made before the player is bound, because the item listener passes track changes on to it.
    // The first syncTrack comes after binding, since the currentTrack hook reads controller_.
    lyrics_ = std::make_unique<NowPlayingLyrics>(
        kit::schedulerOf(context()),
        NowPlayingLyrics::Hooks{.mounted = [weak] { return weak.lock() && weak.lock()->mounted(); },
                                .rebuild =
                                    [weak] {
                                      if (auto s = weak.lock(); s && s->mounted()) s->setState();
                                    },
                                .currentTrack = [weak]() -> std::optional<core::Track> {
                                  auto s = weak.lock();
                                  return s && s->controller_ ? s->controller_->currentTrack()
                                                             : std::nullopt;
                                },
                                .nextTrack = [weak]() -> std::optional<core::Track> {
                                  auto s = weak.lock();
                                  if (!s || !s->controller_) return std::nullopt;
                                  const auto i = s->controller_->currentIndex();
                                  const auto& window = s->controller_->loadedWindow();
                                  // The last track of the loaded window has no next one: with
                                  // three tracks, index 2 gives nothing, and index 1 gives the
                                  // track at 2.
                                  if (!i || *i + 1 >= int(window.size())) return std::nullopt;
                                  return window[size_t(*i + 1)];
                                }});
    bindController(playerController());
    lyrics_->syncTrack(true);
  }
  void didUpdateView(const NowPlayingView&) override { bindController(playerController()); }
  // Player callbacks are cut off first, then pending heatmap lookups, and the lyrics go last, so
  // that neither can call into a half-dismantled state.
  void dispose() override {
    for (auto& s : subs_) s.cancel();
    scope_.cancel();
    lyrics_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // Checked on each build as well as on view updates, so a replaced or removed player is noticed
    // before its track is read.
    bindController(playerController());
    const ThemeContext& theme = themeContextOf(ctx);
    // Before the probe has reported, the media size stands in, so the first build does not lay out
    // for a width of 0.
    if (size_.width <= 0) size_ = kit::mediaOf(ctx).size;
    auto weak = weakThis<NowPlayingState>();
    ViewPtr body;
    const auto t = controller_ ? controller_->currentTrack() : std::nullopt;
    syncHeatmap(t);
    if (!controller_ || !t) {
      body = emptyState(theme);
    } else {
      body = trackLayout(theme, *t);
    }
    return sizeProbe(
        [weak](kit::Size s) {
          auto self = weak.lock();
          if (!self || s == self->size_) return;
          // The size is stored at once, so a build for another reason already uses it. The rebuild
          // itself waits for a zero timer instead of running inside the probe's callback, and an
          // equal size ends the exchange above.
          self->size_ = s;
          self->sizeTimer_ = kit::Timer::once(0ms, [weak] {
            if (auto st = weak.lock(); st && st->mounted()) st->setState();
          });
        },
        kit::sizedBox(std::nullopt, std::nullopt, body));
  }

 private:
  // Binding the same player again does nothing, which makes the call in build() cheap. The old
  // subscriptions go before the pointer changes, and a null player leaves the page with none.
  void bindController(PlayerController* c) {
    if (c == controller_) return;
    for (auto& s : subs_) s.cancel();
    subs_.clear();
    controller_ = c;
    if (!c) return;
    subs_.push_back(c->mediaSession().item.listen([this] {
      if (lyrics_) lyrics_->syncTrack();
      setState();
    }));
    // The starting value is read directly, and the stream then reports changes. Repeats of the
    // known value are dropped below to save a rebuild.
    playing_ = c->activePlayerView().playing();
    subs_.push_back(c->playingStream().listen([this](const bool& p) {
      if (p == playing_) return;
      setState([&] { playing_ = p; });
    }));
    subs_.push_back(c->shuffle.listen([this] { setState(); }));
    subs_.push_back(c->loopModeStream().listen([this](const RepeatMode&) { setState(); }));
  }

  // Called from build(), so it must cost little when nothing changed: the stored key ends it
  // early. A new key first clears the old heatmap, so the seek bar does not show one track's map
  // on another.
  void syncHeatmap(const std::optional<core::Track>& t) {
    std::optional<std::string> key;
    if (t) key = TrackHeatmapCache::keyOf(*t);
    if (key == heatmapKey_) return;
    heatmapKey_ = key;
    heatmap_.reset();
    // A NaN duration is let through by its own test, because NaN > 0 is false. Zero and negative
    // durations get no lookup.
    if (!t || !(t->duration_sec > 0 || std::isnan(t->duration_sec))) return;
    // A cached map is set without setState, since the build that is running will use it.
    if (auto known = trackHeatmapCache().cached(*key)) {
      heatmap_ = *known;
      return;
    }
    auto weak = weakThis<NowPlayingState>();
    trackHeatmapCache().lookupThen(scope_, *t,
                                   [weak, key = *key](std::optional<core::TrackHeatmap> answer) {
                                     auto self = weak.lock();
                                     // A late answer for a track that is no longer current is
                                     // dropped by its key, so quick skipping can't show a stale
                                     // map.
                                     if (!self || !self->mounted() || self->heatmapKey_ != key)
                                       return;
                                     self->setState([&] { self->heatmap_ = std::move(answer); });
                                   });
  }

  void playMyWave() {
    // The flag blocks a second start while the first is under way, and emptyState() shows a
    // spinner for as long as it is set.
    if (startingWave_ || !controller_) return;
    setState([&] { startingWave_ = true; });
    auto weak = weakThis<NowPlayingState>();
    startWaveThen(weak, [weak] {
      auto self = weak.lock();
      if (self->mounted()) self->setState([&] { self->startingWave_ = false; });
    });
  }

  ViewPtr emptyState(const ThemeContext& theme) {
    const auto& s = theme.theme.colors;
    const double w = size_.width, h = size_.height;
    const double side = emptyPictureSide(w, h);
    kit::BoxDecoration pic;
    pic.color = kc(s.surfaceContainerHigh);
    pic.border = kit::BorderSide{kc(s.onSurface.withOpacity(0.09)), 1};
    pic.borderRadius = kit::BorderRadius::circular(28);
    kit::TextStyle title;
    title.size = 26;
    title.weight = 800;
    title.letterSpacing = -0.6;
    title.color = kc(s.onSurface);
    kit::TextStyle hint;
    hint.size = 14;
    hint.color = kc(s.onSurfaceVariant);
    kit::TextStyle label;
    label.size = 14;
    label.weight = 700;
    label.color = kc(s.onPrimary);
    const bool waiting = startingWave_;
    ViewPtr icon = waiting ? kit::sizedBox(18, 18, spinner(kc(s.onPrimary), 2.2))
                           : kit::icon("play_arrow", {.size = 22, .color = kc(s.onPrimary)});
    kit::BoxDecoration button;
    button.color = kc(waiting ? s.primary.withOpacity(0.6) : s.primary);
    button.borderRadius = kit::BorderRadius::circular(999);
    auto weak = weakThis<NowPlayingState>();
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // No tap handler is set while a start is pending or without a player, so the button is drawn
    // but does nothing.
    if (!waiting && controller_) {
      g.onTap = [weak] {
        if (auto self = weak.lock(); self && self->mounted()) self->playMyWave();
      };
    }
    ViewPtr wave = kit::keyed(
        kit::Key("np_my_wave"),
        hoverScale(
            {0.95, 1.03, 0, !waiting},
            kit::mouseRegion(
                {.cursor = waiting ? "" : "pointer"},
                kit::gestureDetector(
                    std::move(g),
                    kit::decorated(
                        button, kit::padding(
                                    kit::EdgeInsets::symmetric(24, 15),
                                    kit::row({icon, kit::sizedBox(8, std::nullopt),
                                              kit::text(translate("Моя волна"), label)},
                                             {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min})))))));
    ViewPtr column = kit::column(
        {kit::sizedBox(
             side, side,
             kit::decorated(pic, kit::center(kit::icon(
                                     "music_note", {.size = 0.4 * side, .color = kc(s.outline)})))),
         kit::sizedBox(std::nullopt, 24),
         kit::text(translate("Ничего не играет"), title, {.align = kit::TextAlign::center}),
         kit::sizedBox(std::nullopt, 8),
         kit::text(translate("Включите любой трек или запустите свою волну"), hint,
                   {.align = kit::TextAlign::center}),
         kit::sizedBox(std::nullopt, 22), wave},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center,
         .mainAxisSize = kit::MainAxisSize::min});
    // The 52 px taken off the height are the 24 above and 28 below. In a 700 px window the content
    // is at least 648 high and sits centred, and in a low window it scrolls.
    return kit::scrollView(kit::padding(
        kit::EdgeInsets::only(28, 24, 28, 28),
        kit::constrained({0, kit::kInfinity, std::max(0.0, h - 52), kit::kInfinity},
                         kit::center(kit::constrained({0, 440, 0, kit::kInfinity}, column)))));
  }

  // The track column a wide: artwork, title row, seek bar, transport.
  ViewPtr trackColumn(const ThemeContext& theme, const core::Track& t, double a, double decode) {
    // Needs a bound player, which build() has checked before it chooses the track layout. `a` is
    // the width drawn now and `decode` the size to request the picture at, or 0 to use `a`.
    const auto& s = theme.theme.colors;
    const std::optional<MediaItem> item = controller_->mediaSession().item.value();
    // The media session's picture wins over the track's own, which is used when the session has no
    // item or the item has no picture.
    std::optional<std::string> artwork = item && item->artUri ? item->artUri : t.artwork;
    const std::string key = TrackHeatmapCache::keyOf(t);
    DesktopNavState* nav = view().nav;

    kit::Children col{nowPlayingArtwork(theme, controller_, key, artwork, a, playing_, decode),
                      kit::sizedBox(std::nullopt, 18)};
    if (controller_->waveMode()) {
      kit::TextStyle w;
      w.size = 10.5;
      w.weight = 700;
      w.letterSpacing = 1.1;
      w.color = kc(s.primary.withOpacity(0.88));
      col.push_back(
          kit::keyed(kit::Key("np_wave_label"),
                     kit::text(translate("МОЯ ВОЛНА"), w, {.maxLines = 1, .upperCase = true})));
      col.push_back(kit::sizedBox(std::nullopt, 4));
    }
    // Title and artist links.
    kit::Children meta{nowPlayingTitleLink(theme, t.title, a >= 260 ? 22 : 19, canOpenTrackAlbum(t),
                                           [nav, t] { openTrackAlbum(nav, t); })};
    if (!trimmed(t.artist).empty()) {
      meta.push_back(kit::sizedBox(std::nullopt, 3));
      meta.push_back(nowPlayingArtistLink(theme, t.artist, [nav, t] { openArtistFor(nav, t); }));
    }
    // Source and id together form the key, so a new track fades in even when its title and artist
    // read the same. An ordinary rebuild of the same track does not fade.
    ViewPtr metaBlock = kit::keyed(
        kit::Key("np_meta_" + t.source + "_" + t.id),
        kit::column(std::move(meta), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                      .mainAxisSize = kit::MainAxisSize::min}));
    const auto quality = uiPreferences().animationQuality.value();
    if (quality != kit::AnimationQuality::off)
      metaBlock = kit::animatedSwitcher(
          metaBlock, {quality == kit::AnimationQuality::smooth ? 210ms : 110ms, easeOutCubic()});
    col.push_back(kit::row(
        {kit::expanded(kit::align(kit::Alignment::centerLeft(), metaBlock)),
         kit::sizedBox(8, std::nullopt),
         likeButton(
             {.track = t, .iconSize = 19, .buttonSize = 34, .palette = likeButtonPalette(theme)}),
         kit::sizedBox(2, std::nullopt), nowPlayingMoreButton(theme, controller_, t, nav)},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    col.push_back(kit::sizedBox(std::nullopt, 14));
    // Keeps the seek bar's frequent repaints from repainting the artwork and title above it.
    col.push_back(kit::repaintBoundary(
        seekBar({.controller = controller_, .track = t, .heatmap = heatmap_})));
    col.push_back(kit::sizedBox(std::nullopt, 8));
    col.push_back(transportControls(controller_, t, playing_));
    // The global key lets the column keep its state when it moves to another place in the tree, as
    // it does when wrappers around it come and go. It may therefore be in the tree just once at a
    // time.
    return kit::keyed(
        metaKey_, kit::sizedBox(a, std::nullopt,
                                kit::column(std::move(col),
                                            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})));
  }

  // The track column and, while the track has lyrics, the lyrics column:
  // beside it on wide windows (sliding and fading in while the artwork
  // shrinks aside), under it on narrow ones.
  ViewPtr trackLayout(const ThemeContext& theme, const core::Track& t) {
    const double w = size_.width, h = size_.height;
    const NowPlayingLayout l = nowPlayingLayout(w, h);
    // With animations off by either route the page jumps between its two arrangements instead of
    // moving.
    const bool still = uiPreferences().animationQuality.value() == kit::AnimationQuality::off ||
                       animationsDisabled(theme);
    const bool shown = lyrics_ && lyrics_->shown();
    // Made once per build; the motion's ticks only place it.
    ViewPtr lyricsView = lyricsPanel(t, true);
    if (!l.wide) {
      const double art = shown ? l.artWithLyrics : l.art;
      kit::Children col{trackColumn(theme, t, art, 0)};
      if (shown) {
        col.push_back(kit::sizedBox(std::nullopt, 22));
        col.push_back(kit::constrained({0, 520, 0, kit::kInfinity},
                                       kit::sizedBox(std::nullopt, l.lyricsHeight, lyricsView)));
      }
      // Both paddings add up to 40 px vertically, 12 + 28 or 16 + 24, so the column fills at least
      // the window and is centred when it is shorter.
      return kit::scrollView(kit::padding(
          shown ? kit::EdgeInsets::only(20, 12, 20, 28) : kit::EdgeInsets::only(24, 16, 24, 24),
          kit::constrained(
              {0, kit::kInfinity, std::max(0.0, h - 40), kit::kInfinity},
              kit::center(kit::column(std::move(col),
                                      {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                       .mainAxisSize = kit::MainAxisSize::min})))));
    }
    const double art = l.art, side = l.side, gap = l.gap, content = l.content;
    const double lyricsHeight = l.lyricsHeight, left = l.left, right = l.right;
    const double artSmall = l.artSmall, centreShift = l.centreShift, sideShift = l.sideShift;
    auto weak = weakThis<NowPlayingState>();
    // Runs on each tick of the motion, outside build(), so it takes the numbers by value, holds
    // the state weakly and reads the theme from its own context.
    auto placed = [weak, t, lyricsView, still, shown, art, artSmall, content, lyricsHeight, left,
                   right, gap, centreShift, sideShift](kit::BuildContext& c) -> ViewPtr {
      auto self = weak.lock();
      const ThemeContext& theme = themeContextOf(c);
      // The lyrics object is gone after dispose(), and the motion and opacity below read from it.
      if (!self || !self->lyrics_) return kit::sizedBox(0, 0);
      // k is 0 for the centred artwork alone and 1 for the full lyrics arrangement. Without motion
      // it is one or the other, and with it the clamp keeps any overshoot out of the layout.
      const double k = still ? (shown ? 1.0 : 0.0) : std::clamp(self->lyrics_->size(), 0.0, 1.0);
      // Shrinks in step with k: from 410 to 390 px, k = 0.5 gives 400. The full `art` goes along
      // as the decode size, so the picture request does not change from tick to tick.
      const double width = art + (artSmall - art) * k;
      // Each column on its own layer while both show (the global key
      // keeps the track column's state as the layer comes and goes).
      ViewPtr trackPart = self->trackColumn(theme, t, width, art);
      if (k > 0.001) trackPart = kit::repaintBoundary(trackPart);
      // The left padding runs from the centred position to the one beside the lyrics. As soon as
      // lyrics take part, the box is at least as high as their column, because the positioned
      // layer does not add height to the stack.
      ViewPtr base = kit::sizedBox(
          content, std::nullopt,
          kit::constrained(
              {0, kit::kInfinity, k > 0.001 ? lyricsHeight : 0, kit::kInfinity},
              kit::align(kit::Alignment::centerLeft(),
                         kit::padding(kit::EdgeInsets::only(
                                          centreShift + (sideShift - centreShift) * k, 0, 0, 0),
                                      trackPart))));
      // Below this small threshold the lyrics are left out of the tree altogether, so a hidden
      // panel takes no layout or paint.
      if (k <= 0.001) return base;
      // Clicks pass the lyrics by until the motion is half done, so a barely visible line can't be
      // hit by accident.
      ViewPtr column = kit::ignorePointer(k < 0.5, kit::repaintBoundary(lyricsView));
      if (!still) column = kit::opacity(std::clamp(self->lyrics_->fade(), 0.0, 1.0), column);
      // The column starts 18 px to the right of its place and slides in: at k = 0.5 it is still 9
      // px off. Its fade is a separate value from the size motion.
      return kit::stack(
          {base, kit::positioned(
                     {.left = left + gap + (1 - k) * 18, .top = 0, .bottom = 0, .width = right},
                     kit::align(kit::Alignment::centerLeft(),
                                kit::sizedBox(right, lyricsHeight, column)))});
    };
    // Without motion a plain builder is enough; otherwise the motion's notifier rebuilds just this
    // part of the page.
    ViewPtr box = still ? kit::builder(placed) : kit::listenableBuilder(lyrics_->motion(), placed);
    return kit::scrollView(
        kit::padding(kit::EdgeInsets::only(side, 16, side, 24),
                     kit::constrained({0, kit::kInfinity, std::max(0.0, h - 40), kit::kInfinity},
                                      kit::center(box))));
  }

  // Borrowed, not owned. bindController() is the one place that sets it, together with the
  // subscriptions that belong to it.
  PlayerController* controller_ = nullptr;
  std::unique_ptr<NowPlayingLyrics> lyrics_;
  kit::GlobalKey metaKey_;
  std::vector<kit::Subscription> subs_;
  bool playing_ = false;
  bool startingWave_ = false;
  // The key heatmap_ belongs to, or the one a lookup is running for. It is empty when there is no
  // track.
  std::optional<std::string> heatmapKey_;
  std::optional<core::TrackHeatmap> heatmap_;
  kit::Size size_{0, 0};
  kit::Timer sizeTimer_;
  // Ties the heatmap lookups to this state, so dispose() can cancel them.
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> NowPlayingView::createState() const {
  return std::make_unique<NowPlayingState>();
}

}  // namespace

// Depends on nothing but the window size, so equal sizes give equal layouts. The wide branch
// leaves artWithLyrics at its default, and the narrow one does so for the column widths and
// shifts.
NowPlayingLayout nowPlayingLayout(double w, double h) {
  NowPlayingLayout l;
  l.wide = w >= 860;
  if (l.wide) {
    // Height and width both limit the artwork: at 1280 × 800 the height allows 590, capped at 410,
    // and the width 460.8, so it is 410.
    l.art = std::clamp(std::min(std::clamp(h - 210, 190.0, 410.0), 0.36 * w), 190.0, 410.0);
    l.side = std::clamp(0.045 * w, 28.0, 76.0);
    l.gap = std::clamp(0.056 * w, 36.0, 88.0);
    // The room between the side margins, but not less than the artwork. At 1280 px the margins are
    // 57.6 each, which leaves 1164.8.
    l.content = std::max(l.art, w - 2 * l.side);
    l.lyricsHeight = std::clamp(h - 56, 300.0, 680.0);
    const double columns = std::max(120.0, l.content - l.gap);
    // The room without the gap is split 8 to 9. At 1280 px the gap is 71.68, which leaves 1093.12:
    // about 514.4 for the track and 578.7 for the lyrics, just under their cap of 580.
    l.left = columns * 8 / 17;
    l.right = std::min(580.0, columns * 9 / 17);
    // The artwork beside lyrics must also fit the left column. At 1280 × 800 the limits are 390,
    // 396.8 and about 514.4, so it is 390.
    l.artSmall =
        std::clamp(std::min({std::clamp(h - 210, 190.0, 390.0), 0.31 * w, l.left}), 190.0, 390.0);
    // Left offsets for the two ends of the motion. In the same example the lone artwork starts at
    // (1164.8 − 410) / 2 = 377.4, and beside lyrics it ends flush with the left column, at about
    // 124.4. The floor of 0 keeps the padding from going negative.
    l.centreShift = std::max(0.0, (l.content - l.art) / 2);
    l.sideShift = std::max(0.0, l.left - l.artSmall);
  } else {
    // A narrow window gives the artwork a larger share of the width: at 600 × 800 that is 396,
    // below the 410 the height allows.
    l.art = std::clamp(std::min(std::clamp(h - 210, 190.0, 410.0), 0.66 * w), 190.0, 410.0);
    // Smaller once lyrics follow underneath, to leave room for them: at 600 × 800 it is 272, with
    // 288 for the lyrics.
    l.artWithLyrics = std::clamp(std::min(0.34 * h, 0.62 * w), 180.0, 300.0);
    l.lyricsHeight = std::clamp(0.36 * h, 220.0, 320.0);
  }
  return l;
}

// The smaller of the two shares counts: an 800 × 600 window gives 252 from its height, not 320
// from its width.
double emptyPictureSide(double w, double h) {
  return std::clamp(std::min(0.42 * h, 0.4 * w), 180.0, 260.0);
}

// Grows with the picture between two limits: 200 px gives the lower limit of 18, and 410 px gives
// 25.42.
double nowPlayingArtworkRadius(double size) {
  return std::clamp(size * 0.062, 18.0, 26.0);
}

// A missing address counts as unusable, which sends the artwork to its note icon.
bool isUsableArtworkUrl(const std::optional<std::string>& url) {
  return url && isSampleableImageUrl(*url);
}

kit::ViewPtr transportControls(PlayerController* c, std::optional<core::Track> track,
                               bool playing) {
  return kit::builder([c, track, playing](kit::BuildContext& ctx) -> ViewPtr {
    const ThemeContext& theme = themeContextOf(ctx);
    const auto& s = theme.theme.colors;
    const kit::Color muted = kc(s.onSurfaceVariant.withOpacity(0.72)), primary = kc(s.primary),
                     onSurface = kc(s.onSurface);
    // Turns a player method into a tap handler, so the four side buttons share one null check.
    // Without a player the row is still drawn and its buttons do nothing.
    auto run = [c](kit::Task<void> (PlayerController::*op)()) {
      return [c, op] {
        if (c) kit::spawn(quietly((c->*op)()));
      };
    };
    // Read once per build, and nothing here listens to the player. The caller has to build the row
    // again when shuffle, repeat or playback changes, as NowPlayingState does through its
    // subscriptions.
    const bool shuffle = c && c->shuffle.value();
    const RepeatMode mode = c ? c->repeatMode() : RepeatMode::off;
    // Repeating one track can come from the mode or from the player's answer for this track. It
    // takes precedence over repeating the queue, so the icon and tooltip show one state at a time.
    const bool one = mode == RepeatMode::one || (c && track && c->isRepeatingTrack(*track));
    const bool all = !one && mode == RepeatMode::all;
    kit::BoxDecoration disc;
    disc.shape = kit::BoxShape::circle;
    disc.color = onSurface;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [c, playing] {
      if (c) kit::spawn(quietly(playing ? c->pause() : c->play()));
    };
    ViewPtr play = kit::keyed(
        kit::Key("np_play"),
        kit::tooltip(
            translate(playing ? "Пауза" : "Играть"),
            hoverScale(
                {0.9, 1.04, 0, true},
                kit::mouseRegion(
                    {.cursor = "pointer"},
                    kit::gestureDetector(
                        std::move(g),
                        kit::sizedBox(
                            46, 46,
                            kit::decorated(disc, kit::center(kit::icon(
                                                     playing ? "pause" : "play_arrow",
                                                     {.size = 26, .color = kc(s.surface)})))))))));
    return kit::row(
        {transportButton(theme, "shuffle", shuffle ? primary : muted, translate("Вперемешку"), 36,
                         19, run(&PlayerController::toggleShuffle), shuffle),
         kit::sizedBox(10, std::nullopt),
         transportButton(theme, "skip_previous", onSurface, translate("Предыдущий"), 40, 28,
                         run(&PlayerController::skipPrevious)),
         kit::sizedBox(14, std::nullopt), play, kit::sizedBox(14, std::nullopt),
         transportButton(theme, "skip_next", onSurface, translate("Следующий"), 40, 28,
                         run(&PlayerController::skipNext)),
         kit::sizedBox(10, std::nullopt),
         transportButton(theme, one ? "repeat_one" : "repeat", one || all ? primary : muted,
                         translate(one   ? "Повтор трека"
                                   : all ? "Повтор очереди"
                                         : "Повтор"),
                         36, 19, run(&PlayerController::cycleRepeat), one || all)},
        {.mainAxisAlignment = kit::MainAxisAlignment::center,
         .crossAxisAlignment = kit::CrossAxisAlignment::center});
  });
}

// `nav` is kept as a plain pointer for the title and artist links and the menu, so it must outlive
// the page.
kit::ViewPtr nowPlayingPage(DesktopNavState* nav) {
  return std::make_shared<NowPlayingView>(nav);
}

}  // namespace zevo::ui
