/*
 * Builds the compact bar from two stateful views. CompactBarState rebuilds when the media item
 * changes and lays out artwork, texts and buttons, while BarProgressState rebuilds on playback
 * positions, so a position update redraws the strip without rebuilding the bar. Presses on the
 * strip go through scrubTo, which keeps a provisional fraction, and commitSeek, which sends the
 * seek on release. Horizontal drags on the panel collect in dragOffset_ until release picks a
 * skip. Both states subscribe in initState and cancel in dispose, since their listeners capture
 * the state itself.
 */
#include "ui/player_screens/full_player/compact_player_bar.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "toolkit/plugins/haptics.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/helpers/player_time.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/full_player/full_player_rules.h"
#include "ui/player_screens/full_player/full_screen_player.h"
#include "ui/player_screens/full_player/play_toggle_button.h"
#include "ui/player_screens/marquee_title.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/size_probe.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using Micros = std::chrono::microseconds;
using namespace std::chrono_literals;

// The controller's duration when known, else the media item's, else zero.
Micros effectiveDuration(PlayerController& c) {
  // A reported duration of zero counts as unknown, so the item's own value gets its turn. A final
  // result of zero blocks scrubbing, because scrubFractionAt refuses it.
  if (auto d = c.duration(); d && d->count() > 0) return *d;
  if (auto item = c.mediaSession().item.value(); item && item->durationMs && *item->durationMs > 0)
    return std::chrono::milliseconds(*item->durationMs);
  return Micros{0};
}

// A rounded track with a fill of `fraction` of its width: a gradient from
// primary to tertiary with the monochrome preset, else plain primary.
class LinePainter : public kit::Painter {
 public:
  LinePainter(double f, kit::Color track, kit::Color from, kit::Color to)
      : f_(f), track_(track), from_(from), to_(to) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // Half the height limits the radius, so the 2.5 px line gets 1.25 and the 5 px one 2.5, and
    // the ends stay semicircles.
    const double r = std::min(3.0, size.height / 2);
    auto rounded = [&](double w) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
      cairo_arc(cr, w - r, size.height - r, r, 0, M_PI / 2);
      cairo_arc(cr, r, size.height - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
    };
    cairo_set_source_rgba(cr, track_.r, track_.g, track_.b, track_.a);
    rounded(size.width);
    cairo_fill(cr);
    const double w = size.width * std::clamp(f_, 0.0, 1.0);
    if (w <= 0) return;
    cairo_save(cr);
    // The full-width rounded shape is drawn again under a clip of width w. The left end stays
    // round even when w is smaller than the corner radius, where a rounded shape only w wide would
    // fold over itself.
    cairo_rectangle(cr, 0, 0, w, size.height);
    cairo_clip(cr);
    // The gradient spans the filled part, not the whole track, so its end colour sits at the
    // fill's edge. The 1 px minimum keeps its two end points apart when w is tiny.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, std::max(w, 1.0), 0);
    cairo_pattern_add_color_stop_rgba(g, 0, from_.r, from_.g, from_.b, from_.a);
    cairo_pattern_add_color_stop_rgba(g, 1, to_.r, to_.g, to_.b, to_.a);
    cairo_set_source(cr, g);
    rounded(size.width);
    cairo_fill(cr);
    // cairo_set_source holds its own reference, so this drops only the one from creation; the
    // restore then removes the clip.
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    auto& o = static_cast<const LinePainter&>(old);
    return o.f_ != f_ || !(o.track_ == track_) || !(o.from_ == from_) || !(o.to_ == to_);
  }

 private:
  double f_;
  kit::Color track_, from_, to_;
};

class BarProgress : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

class BarProgressState : public kit::State<BarProgress> {
 public:
  void initState() override {
    if (PlayerController* c = playerController()) {
      // The starting position is read directly, so the line has a value before the stream delivers
      // one. Without a controller at this moment, this state subscribes to nothing later either.
      position_ = c->position();
      sub_ = c->positionStream().listen([this](const Micros& at) {
        if (!mounted()) return;
        setState([&] { position_ = at; });
      });
    }
  }
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const PanelColors p = panelColorsOf(ctx);
    PlayerController* c = playerController();
    const Micros d = c ? effectiveDuration(*c) : Micros{0};
    double f = 0;
    // A scrub in progress overrides the played position, so stream updates, which are still stored
    // in position_, cannot move the line under the finger.
    if (scrub_) {
      f = *scrub_;
    } else {
      const auto dms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
      const auto pms = std::chrono::duration_cast<std::chrono::milliseconds>(position_).count();
      // 30 s into a 120 s track gives 0.25. A duration under 1 ms leaves f at 0, which keeps zero
      // out of the division.
      if (dms >= 1) f = std::clamp(double(pms) / double(dms), 0.0, 1.0);
    }
    const kit::Color track = p.onSurface.withOpacity(0.08);
    const kit::Color to = p.monochrome ? p.tertiary : p.primary;
    // Pressing thickens the line from 2.5 to 5 px over 120 ms. Only the height is animated; f is
    // captured as it is, so the fill follows the finger at once.
    ViewPtr line = kit::animatedValue<double>(
        scrub_ ? 5.0 : 2.5, {.duration = 120ms},
        [f, track, p, to](kit::BuildContext&, const double& h) -> ViewPtr {
          return kit::sizedBox(
              std::nullopt, h,
              kit::customPaint(std::make_shared<LinePainter>(f, track, p.primary, to), {0, h}));
        });
    kit::Children layers{kit::positioned({.left = 0, .top = 0, .right = 0}, line),
                         kit::sizedBox(std::nullopt, 16)};
    if (scrub_) {
      kit::TextStyle t;
      t.size = 11;
      t.weight = 700;
      t.color = p.onPrimary;
      kit::BoxDecoration bubble;
      bubble.color = p.primary;
      bubble.borderRadius = kit::BorderRadius::circular(6);
      // A 200 s track at 0.25 shows 50 s, the same product that commitSeek sends.
      const Micros at{std::llround(double(d.count()) * f)};
      layers.push_back(kit::positioned(
          {.left = scrubBubbleLeft(width_, f), .top = 7, .width = 48},
          kit::keyed(kit::Key("compact_bar_bubble"),
                     kit::decorated(bubble,
                                    kit::padding(kit::EdgeInsets::symmetric(0, 1),
                                                 kit::center(kit::text(formatSeekTime(at), t)))))));
    }
    kit::PointerHandlers h;
    // The handlers hold a weak reference, so a pointer event that arrives after the state is gone
    // does nothing.
    auto weak = weakThis<BarProgressState>();
    h.onDown = [weak](const kit::PointerEvent& e) {
      if (auto s = weak.lock()) s->scrubTo(e.localPosition.x);
    };
    // Moves count only once a press has set scrub_, so a hovering mouse, or a press refused for
    // lack of a duration, changes nothing.
    h.onMove = [weak](const kit::PointerEvent& e) {
      if (auto s = weak.lock(); s && s->scrub_) s->scrubTo(e.localPosition.x);
    };
    h.onUp = [weak](const kit::PointerEvent&) {
      if (auto s = weak.lock()) s->commitSeek();
    };
    // A cancelled press drops the fraction without seeking, and the line goes back to position_.
    h.onCancel = [weak](const kit::PointerEvent&) {
      if (auto s = weak.lock(); s && s->mounted() && s->scrub_)
        s->setState([&] { s->scrub_.reset(); });
    };
    // Drags on the strip are its own: the bar's swipe and tap stay out.
    kit::Gestures claim;
    claim.behavior = kit::HitBehavior::opaque;
    claim.onHorizontalDragUpdate = [](const kit::DragUpdateDetails&) {};
    claim.onTap = [] {};
    return kit::keyed(
        kit::Key("compact_bar_progress"),
        sizeProbe(
            [weak](kit::Size s) {
              // Stored without asking for a rebuild; later presses and the next build read it.
              // Until the first report width_ is 0 and scrubFractionAt refuses presses.
              if (auto st = weak.lock()) st->width_ = s.width;
            },
            kit::listener(std::move(h),
                          kit::gestureDetector(std::move(claim), kit::stack(std::move(layers))),
                          kit::HitBehavior::opaque)));
  }

 private:
  void scrubTo(double x) {
    PlayerController* c = playerController();
    if (!c || !mounted()) return;
    const auto f = scrubFractionAt(x, width_, effectiveDuration(*c));
    // An empty result keeps the last fraction. An equal one skips the rebuild, as when the finger
    // moves on beyond either end and the fraction stays clamped at 0 or 1.
    if (f && f != scrub_) setState([&] { scrub_ = f; });
  }
  void commitSeek() {
    if (!scrub_ || !mounted()) return;
    PlayerController* c = playerController();
    // The fraction is copied before the reset clears it. The reset comes ahead of the controller
    // check, so the bubble goes away even when there is nothing to seek.
    const double f = *scrub_;
    setState([&] { scrub_.reset(); });
    if (!c) return;
    kit::haptics::selection_click();
    const Micros to{std::llround(double(effectiveDuration(*c).count()) * f)};
    kit::spawn(quietly(c->seek(to)));
  }

  kit::Subscription sub_;
  Micros position_{0};
  // Set only while a press is scrubbing; its presence also selects the thick line and the bubble.
  std::optional<double> scrub_;
  double width_ = 0;
};

std::unique_ptr<kit::StateBase> BarProgress::createState() const {
  return std::make_unique<BarProgressState>();
}

class CompactBar : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

class CompactBarState : public kit::State<CompactBar> {
 public:
  void initState() override {
    if (PlayerController* c = playerController()) {
      sub_ = c->mediaSession().item.listen([this] {
        if (mounted()) setState();
      });
    }
  }
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    PlayerController* c = playerController();
    const std::optional<MediaItem> item = c ? c->mediaSession().item.value() : std::nullopt;
    if (!c || !item) return kit::sizedBox(0.0, 0.0);
    const PanelColors p = panelColorsOf(ctx);
    const double W = kit::mediaOf(ctx).size.width;
    const CompactBarMetrics m = compactBarMetrics(W, isCompactWindow(layoutMetricsOf(ctx)));

    ViewPtr tile =
        kit::colored(p.surfaceContainerHigh,
                     kit::center(kit::icon(
                         "music_note", {.size = m.artwork * 0.45, .color = p.onSurfaceVariant})));
    ViewPtr thumb = tile;
    // The icon tile stays beneath the artwork in the stack, so it shows wherever the image does
    // not cover it.
    if (item->artUri && !item->artUri->empty())
      thumb = kit::stack(
          {kit::fill(tile), kit::fill(networkArtwork(*item->artUri, {.size = m.artwork}))},
          kit::Alignment::topLeft(), kit::StackFit::expand);
    thumb = kit::sizedBox(m.artwork, m.artwork,
                          kit::clipRRect(kit::BorderRadius::circular(m.artworkRadius), thumb));
    // The item id in the key tells the switcher that the track changed; a rebuild for the same id
    // keeps the key. The "a" and "t" prefixes keep the artwork's key and the texts' key apart.
    ViewPtr art = kit::animatedSwitcher(kit::keyed(kit::Key("a" + item->id), thumb),
                                        {.duration = 220ms, .curve = easeOutCubic()});

    kit::TextStyle title;
    title.size = m.artistSize + 2;
    title.weight = 700;
    title.color = p.onSurface;
    kit::Children lines{marqueeTitle({.text = item->title, .style = title})};
    if (!item->artist.empty()) {
      kit::TextStyle a;
      a.size = m.artistSize;
      a.color = p.onSurfaceVariant;
      lines.push_back(kit::sizedBox(std::nullopt, 1));
      lines.push_back(kit::text(item->artist, a, {.maxLines = 1, .softWrap = false}));
    }
    ViewPtr texts = kit::animatedSwitcher(
        kit::keyed(kit::Key("t" + item->id),
                   kit::align(kit::Alignment::centerLeft(),
                              kit::column(std::move(lines),
                                          {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                           .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                           .mainAxisSize = kit::MainAxisSize::min}))),
        {.duration = 220ms});

    kit::Gestures ng;
    ng.behavior = kit::HitBehavior::opaque;
    ng.onTap = [c] { kit::spawn(quietly(c->skipNext())); };
    ViewPtr next = kit::tooltip(
        i18n::translate("Следующий"),
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(ng),
                kit::sizedBox(m.next, m.next,
                              kit::center(kit::icon(
                                  "skip_next", {.size = m.next * 0.6, .color = p.onSurface}))))));

    ViewPtr row = kit::row({art, kit::sizedBox(m.gapAfterArtwork, std::nullopt),
                            kit::expanded(texts), kit::sizedBox(m.gapBeforePlay, std::nullopt),
                            playToggleButton(m.play), kit::sizedBox(2, std::nullopt), next},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    kit::BoxDecoration panelDeco;
    panelDeco.color = p.surfaceContainerHighest;
    panelDeco.borderRadius = kit::BorderRadius::circular(m.panelRadius);
    ViewPtr panel = kit::clipRRect(
        kit::BorderRadius::circular(m.panelRadius),
        kit::decorated(panelDeco, kit::padding(kit::EdgeInsets::only(m.padLeft, m.padTop,
                                                                     m.padRight, m.padBottom),
                                               row)));

    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [this] {
      if (mounted()) openFullScreenPlayer(context(), 0);
    };
    // The handler is installed only if a track exists at build time, and it asks again when it
    // fires, because the track or the controller may have changed since.
    if (c->currentTrack()) {
      g.onLongPress = [this](const kit::TapDetails&) {
        PlayerController* pc = playerController();
        if (!mounted() || !pc) return;
        if (auto t = pc->currentTrack()) showTrackMenu(context(), {.track = *t});
      };
    }
    // Deltas add to an offset that is already clamped, so movement beyond the limit is not
    // remembered: at 120, a further 50 right and then 10 back gives 110.
    g.onHorizontalDragUpdate = [this](const kit::DragUpdateDetails& u) {
      setDragOffset(dragOffset_ + u.delta.x);
    };
    g.onHorizontalDragEnd = [this](const kit::DragEndDetails& e) { release(e.velocity.x); };
    g.onDragCancel = [this] { setDragOffset(0); };
    panel = kit::gestureDetector(std::move(g), panel);
    // The panel moves a quarter of the drag, so the limit of 120 shows as 30 px. While the offset
    // is nonzero the duration is 0 and the panel keeps up with the finger; only the return to rest
    // is eased over 220 ms.
    const double shift = 0.25 * dragOffset_;
    panel = kit::animatedValue<double>(
        shift, {.duration = dragOffset_ == 0 ? 220ms : 0ms, .curve = easeOutCubic()},
        // Always a transform: the panel's gestures must survive a drag.
        [panel](kit::BuildContext&, const double& dx) {
          return kit::transform(kit::Transform2D::translation(dx, 0), panel);
        });
    // The progress strip lies over the panel and outside its transform, so it stays put while the
    // panel is swiped.
    ViewPtr bar = kit::stack(
        {panel, kit::positioned({.left = 20, .top = 0, .right = 20}, compactPlayerBarProgress())});
    return kit::keyed(
        kit::Key("compact_player_bar"),
        kit::padding(kit::EdgeInsets::only(m.sideMargin, 0, m.sideMargin, m.bottomMargin), bar));
  }

  double dragOffset() const { return dragOffset_; }

 private:
  void setDragOffset(double x) {
    const double next = std::clamp(x, -kCompactSwipeLimit, kCompactSwipeLimit);
    if (next != dragOffset_ && mounted()) setState([&] { dragOffset_ = next; });
  }
  void release(double velocity) {
    // The step is worked out before setDragOffset(0) clears the offset; resetting first would
    // leave only the velocity to decide. The reset also runs when no skip happens, which brings
    // the panel back.
    const int step = compactSwipeStep(dragOffset_, velocity);
    if (PlayerController* c = playerController(); c && step != 0) {
      kit::haptics::selection_click();
      kit::spawn(quietly(step > 0 ? c->skipNext() : c->skipPrevious()));
    }
    setDragOffset(0);
  }

  kit::Subscription sub_;
  double dragOffset_ = 0;
};

std::unique_ptr<kit::StateBase> CompactBar::createState() const {
  return std::make_unique<CompactBarState>();
}

}  // namespace

kit::ViewPtr compactPlayerBar() {
  return std::make_shared<CompactBar>();
}

kit::ViewPtr compactPlayerBarProgress() {
  return std::make_shared<BarProgress>();
}

}  // namespace zevo::ui
