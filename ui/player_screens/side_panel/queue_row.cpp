/*
 * Turns a set of row options into a track row and supplies the small text, tap and message pieces
 * that the side panel's lists share. The row's state holds just two hover flags; pointer enter and
 * exit flip them through setState, and the next build picks colours, underline and trailing
 * element from the flags and the options. Taps go to the callbacks in the options, while the track
 * menu is opened by the row itself. The free functions after the row keep no state of their own.
 */
#include "ui/player_screens/side_panel/queue_row.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/motion/phase_drivers.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_model.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using namespace std::chrono_literals;

// An empty string counts as blank too, since the search then also ends in npos. Just these four
// characters are skipped, so a no-break space counts as text.
bool blank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

class QueueRowState : public kit::State<QueueRow> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const QueueRowOptions& o = view().options;
    const PanelColors p = panelColorsOf(ctx);
    const bool current = o.isCurrent;
    const kit::Color titleColour = current ? p.onPrimaryContainer : p.onSurface;
    const kit::Color secondary =
        current ? p.onPrimaryContainer.withOpacity(0.8) : p.onSurfaceVariant;
    // Being current wins over hover: the playing row keeps its fill under the pointer, and there
    // hover changes the trailing element instead.
    const kit::Color background = current    ? p.primaryContainer
                                  : hovered_ ? p.glass
                                             : kit::kTransparent;

    ViewPtr art;
    // A missing artwork and an empty string both lead to the placeholder. The same view is handed
    // over as errorView, so a failed load looks like a track without artwork.
    if (o.track.artwork && !o.track.artwork->empty()) {
      art = networkArtwork(*o.track.artwork, {.size = 42, .errorView = artPlaceholder(p)});
    } else {
      art = artPlaceholder(p);
    }
    art = kit::sizedBox(42, 42, kit::clipRRect(kit::BorderRadius::circular(10), art));

    kit::TextStyle title;
    title.size = 13.5;
    title.weight = 600;
    title.color = titleColour;
    // The flag alone is not enough. It can still be true when the row stops being current, because
    // the region that resets it is then no longer built.
    if (current && titleHovered_) title.underline = true;
    ViewPtr titleView = kit::text(o.track.title, title, {.maxLines = 1, .softWrap = false});
    // Without this wrapper the title is plain text and a tap on it belongs to the row's own onTap.
    if (current && o.onTitleTap) {
      titleView = kit::tooltip(
          i18n::translate("Открыть альбом"),
          kit::mouseRegion({.onEnter =
                                [weak = weakThis<QueueRowState>()](const kit::PointerEvent&) {
                                  // The weak pointer lets a late pointer event find the state gone
                                  // and do nothing.
                                  if (auto s = weak.lock()) s->setTitleHovered(true);
                                },
                            .onExit =
                                [weak = weakThis<QueueRowState>()](const kit::PointerEvent&) {
                                  if (auto s = weak.lock()) s->setTitleHovered(false);
                                },
                            .cursor = "pointer"},
                           pressable(o.onTitleTap, titleView)));
    }
    kit::Children lines{titleView};
    // A blank artist adds no line at all, so the column centres the title alone instead of leaving
    // a gap under it.
    if (!blank(o.track.artist)) {
      kit::TextStyle artist;
      artist.size = 12;
      artist.color = secondary;
      ViewPtr a = kit::text(o.track.artist, artist, {.maxLines = 1, .softWrap = false});
      if (o.onArtistTap) a = pressable(o.onArtistTap, a);
      lines.push_back(a);
    }

    ViewPtr trailing;
    // The order of the branches is the priority: the menu button replaces the bars as well as the
    // duration. If the formatted duration is empty, trailing stays null.
    if (hovered_) {
      trailing = kit::tooltip(
          i18n::translate("Ещё"),
          pressable(
              [this] { openMenu(); },
              kit::sizedBox(
                  30, 30, kit::center(kit::icon("more_horiz", {.size = 18, .color = secondary})))));
    } else if (current) {
      trailing = queueEqBars(
          {.active = o.playing, .colour = p.monochrome ? p.tertiary : p.onPrimaryContainer});
    } else if (std::string d = formatPlayerTime(o.track.duration_sec); !d.empty()) {
      kit::TextStyle time;
      time.size = 12;
      // Digits of equal width keep the durations aligned from row to row.
      time.tabularFigures = true;
      time.color = secondary;
      trailing = kit::text(d, time, {.maxLines = 1, .softWrap = false});
    }

    kit::Children cells{
        art, kit::sizedBox(10, std::nullopt),
        kit::expanded(
            kit::column(std::move(lines), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                           .crossAxisAlignment = kit::CrossAxisAlignment::start}))};
    // The gap is added together with the element, so a row with nothing to trail gives the full
    // remaining width to the text.
    if (trailing) {
      cells.push_back(kit::sizedBox(6, std::nullopt));
      cells.push_back(trailing);
    }
    // With the artwork as the tallest cell the height is 6 + 42 + 6 = 54, which leaves 1 px above
    // and below inside the 56 px list item. Larger padding or artwork must be matched in
    // kQueueItemExtent.
    ViewPtr content = kit::padding(
        kit::EdgeInsets::symmetric(8, 6),
        kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    // Just the fill is animated; text colours switch at once. The content is captured by value
    // because the builder runs again for later frames, after this build has returned, and it
    // reuses the same child each time.
    ViewPtr surface = kit::animatedValue<kit::Color>(
        background, {.duration = 200ms},
        [content](kit::BuildContext&, const kit::Color& c) -> ViewPtr {
          kit::BoxDecoration d;
          d.color = c;
          d.borderRadius = kit::BorderRadius::circular(16);
          return kit::decorated(d, content);
        });

    kit::Gestures g;
    // Opaque makes the gaps between the cells answer to taps as well.
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = o.onTap;
    g.onSecondaryTap = [this] { openMenu(); };
    return kit::mouseRegion({.onEnter =
                                 [weak = weakThis<QueueRowState>()](const kit::PointerEvent&) {
                                   if (auto s = weak.lock()) s->setHovered(true);
                                 },
                             .onExit =
                                 [weak = weakThis<QueueRowState>()](const kit::PointerEvent&) {
                                   if (auto s = weak.lock()) s->setHovered(false);
                                 },
                             .cursor = "pointer"},
                            kit::gestureDetector(std::move(g), surface));
  }

 private:
  // Sets no size of its own: the 42 px box in build sizes it and rounds its corners.
  static ViewPtr artPlaceholder(const PanelColors& p) {
    return kit::colored(
        p.surfaceContainerHighest,
        kit::center(kit::icon("music_note", {.size = 20, .color = p.onSurfaceVariant})));
  }
  void setHovered(bool on) {
    // Repeated events with the same value cause no rebuild, and an unmounted state is left alone.
    if (on == hovered_ || !mounted()) return;
    setState([&] { hovered_ = on; });
  }
  void setTitleHovered(bool on) {
    if (on == titleHovered_ || !mounted()) return;
    setState([&] { titleHovered_ = on; });
  }
  void openMenu() {
    if (!mounted()) return;
    // The track is read when the menu opens, so it is the one the view holds then.
    showTrackMenu(context(), {.track = view().options.track});
  }

  bool hovered_ = false;
  bool titleHovered_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> QueueRow::createState() const {
  return std::make_unique<QueueRowState>();
}

ViewPtr queueRow(QueueRowOptions options) {
  return std::make_shared<QueueRow>(std::move(options));
}

kit::TextStyle captionStyle(kit::BuildContext& ctx) {
  kit::TextStyle s;
  s.size = 11;
  s.weight = 700;
  s.letterSpacing = 1.0;
  s.color = panelColorsOf(ctx).outline;
  return s;
}

// An empty onTap would still give the hand cursor and an opaque area, which is why the row tests
// its optional callbacks before wrapping a text.
ViewPtr pressable(std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

ViewPtr sectionCaption(std::string text) {
  // The builder puts off the colour lookup until there is a context. It can run more than once, so
  // the lambda owns the text and passes it on without moving it.
  return kit::builder([text = std::move(text)](kit::BuildContext& ctx) -> ViewPtr {
    return kit::padding(
        kit::EdgeInsets::only(10, 10, 10, 4),
        kit::text(upperCased(text), captionStyle(ctx), {.maxLines = 1, .softWrap = false}));
  });
}

ViewPtr relatedFailure(kit::BuildContext& ctx, std::function<void()> onRetry) {
  const PanelColors p = panelColorsOf(ctx);
  kit::TextStyle s;
  s.size = 13.5;
  s.color = p.onSurfaceVariant;
  kit::TextStyle label;
  label.size = 14;
  label.weight = 600;
  label.color = p.onSecondaryContainer;
  kit::BoxDecoration tonal;
  tonal.color = p.secondaryContainer;
  tonal.borderRadius = kit::BorderRadius::circular(20);
  // The column takes its minimum height so that the centring has room to work; at full height the
  // message would start at the top.
  return kit::center(kit::padding(
      24, kit::column(
              {kit::text(i18n::translate("Не удалось подобрать похожие треки"), s,
                         {.align = kit::TextAlign::center}),
               kit::sizedBox(std::nullopt, 12),
               pressable(std::move(onRetry),
                         kit::decorated(
                             tonal, kit::padding(kit::EdgeInsets::symmetric(24, 10),
                                                 kit::text(i18n::translate("Повторить"), label))))},
              {.crossAxisAlignment = kit::CrossAxisAlignment::center,
               .mainAxisSize = kit::MainAxisSize::min})));
}

ViewPtr panelMessage(std::string text, double size, int weight, kit::BuildContext& ctx) {
  const PanelColors p = panelColorsOf(ctx);
  kit::TextStyle s;
  s.size = size;
  s.weight = weight;
  // The weight also picks the colour: 600 and above reads as a heading in onSurface, while the
  // lyrics tab's hint, passed with 400, gets the quieter onSurfaceVariant.
  s.color = weight >= 600 ? p.onSurface : p.onSurfaceVariant;
  return kit::center(
      kit::padding(24, kit::text(std::move(text), s, {.align = kit::TextAlign::center})));
}

}  // namespace zevo::ui
