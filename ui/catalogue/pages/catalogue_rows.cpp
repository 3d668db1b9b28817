#include "ui/catalogue/pages/catalogue_rows.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/track_list.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}
kit::Color ca(std::uint32_t v, double a) {
  kit::Color k = kit::Color::fromARGB(v);
  return k.withOpacity(k.a * a);
}

kit::TextStyle style(double size, int weight, std::uint32_t color) {
  return pageText(size, weight, color);
}

ViewPtr vertical(kit::Children children,
                 kit::CrossAxisAlignment cross = kit::CrossAxisAlignment::start) {
  return stackedColumn(std::move(children), cross);
}

ViewPtr tappable(Callback onTap, ViewPtr child, Callback onSecondary = nullptr) {
  return tappableArea(std::move(onTap), std::move(child), std::move(onSecondary));
}

// A view that follows the pointer: `build` is given whether it hovers.
class Hover : public kit::StatefulView {
 public:
  explicit Hover(std::function<ViewPtr(bool)> b, bool pointer = true)
      : build(std::move(b)), pointerCursor(pointer) {}
  std::function<ViewPtr(bool)> build;
  bool pointerCursor;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class HoverState : public kit::State<Hover> {
 public:
  ViewPtr build(kit::BuildContext&) override {
    kit::HoverOptions o;
    if (view().pointerCursor) o.cursor = "pointer";
    o.onEnter = [this](const kit::PointerEvent&) { set(true); };
    o.onExit = [this](const kit::PointerEvent&) { set(false); };
    return kit::mouseRegion(std::move(o), view().build(hovered_));
  }

 private:
  void set(bool h) {
    if (h != hovered_ && mounted()) setState([&] { hovered_ = h; });
  }
  bool hovered_ = false;
};

std::unique_ptr<kit::StateBase> Hover::createState() const {
  return std::make_unique<HoverState>();
}

ViewPtr hover(std::function<ViewPtr(bool)> build) {
  return std::make_shared<Hover>(std::move(build));
}

ViewPtr iconButton(std::string icon, std::string tooltip, double size, kit::Color color,
                   bool filled, Callback onTap) {
  return kit::tooltip(
      std::move(tooltip),
      tappable(
          std::move(onTap),
          kit::sizedBox(36, 36,
                        kit::center(kit::icon(std::move(icon),
                                              {.size = size, .color = color, .filled = filled})))));
}

class SpinnerPainter final : public kit::Painter {
 public:
  explicit SpinnerPainter(std::uint32_t color) : color_(color) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    const double r = std::min(size.width, size.height) / 2 - 2;
    if (!(r > 0)) return;
    const kit::Color k = c(color_);
    cairo_set_source_rgba(cr, k.r, k.g, k.b, k.a);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, size.width / 2, size.height / 2, r, -M_PI / 2, M_PI);
    cairo_stroke(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    return static_cast<const SpinnerPainter&>(old).color_ != color_;
  }

 private:
  std::uint32_t color_;
};

// A track row's artwork: the picture over a flat tile with a music note
// (a gradient in every row of a long list costs more than the rest of it).
ViewPtr rowArtwork(const CataloguePalette& p, const std::optional<std::string>& url) {
  constexpr double kSize = 44, kRadius = 8;
  kit::BoxDecoration tile;
  tile.color = c(p.placeholder);
  tile.borderRadius = kit::BorderRadius::circular(kRadius);
  kit::Children layers{kit::decorated(
      tile, kit::center(kit::icon("music_note", {.size = 18, .color = c(p.onSurfaceVariant)})))};
  if (isUsableImageUrl(url))
    layers.push_back(kit::fill(kit::clipRRect(kit::BorderRadius::circular(kRadius),
                                              networkArtwork(*url, {.size = kSize}))));
  return kit::sizedBox(
      kSize, kSize,
      kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand));
}

}  // namespace

CataloguePalette cataloguePalette(const ThemeContext& ctx) {
  const ColorScheme& s = ctx.theme.colors;
  CataloguePalette p;
  p.primary = s.primary.argb;
  p.onPrimary = s.onPrimary.argb;
  p.primaryContainer = s.primaryContainer.argb;
  p.onPrimaryContainer = s.onPrimaryContainer.argb;
  p.secondaryContainer = s.secondaryContainer.argb;
  p.onSecondaryContainer = s.onSecondaryContainer.argb;
  p.surface = s.surface.argb;
  p.onSurface = s.onSurface.argb;
  p.onSurfaceVariant = s.onSurfaceVariant.argb;
  p.outlineVariant = s.outlineVariant.argb;
  p.tertiary = s.tertiary.argb;
  p.rowHover = s.onSurface.withOpacity(0.06).argb;
  p.card = surfaceLowColor(ctx).argb;
  p.cardHover = surfaceMidColor(ctx).argb;
  p.placeholder = surfaceHighColor(ctx).argb;
  return p;
}

CataloguePalette cataloguePaletteOf(kit::BuildContext& ctx) {
  return cataloguePalette(themeContextOf(ctx));
}

kit::TextStyle pageText(double size, int weight, std::uint32_t color) {
  kit::TextStyle s;
  s.size = size;
  s.weight = weight;
  s.color = c(color);
  return s;
}

ViewPtr stackedColumn(kit::Children children, kit::CrossAxisAlignment cross) {
  return kit::column(std::move(children), {.direction = kit::Axis::vertical,
                                           .mainAxisAlignment = kit::MainAxisAlignment::center,
                                           .crossAxisAlignment = cross,
                                           .mainAxisSize = kit::MainAxisSize::min});
}

ViewPtr lazyPageList(kit::Children items, kit::EdgeInsets padding,
                     std::shared_ptr<kit::ScrollController> controller) {
  auto shared = std::make_shared<const kit::Children>(std::move(items));
  const int n = int(shared->size());
  return kit::measuredListView(
      n, [shared](kit::BuildContext&, int i) { return (*shared)[std::size_t(i)]; },
      {.padding = padding, .estimate = [](int, double) { return kTrackResultRowHeight; }},
      {.controller = std::move(controller), .scrollbar = true});
}

ViewPtr tappableArea(Callback onTap, ViewPtr child, Callback onSecondary) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  g.onSecondaryTap = std::move(onSecondary);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

// --- Track rows ---------------------------------------------------------------

ViewPtr trackResultRow(TrackResultRowOptions o) {
  return kit::builder([o = std::move(o)](kit::BuildContext& ctx) -> ViewPtr {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    return hover([o, p](bool hovered) -> ViewPtr {
      // The leading cell.
      ViewPtr lead;
      if (hovered) {
        lead = iconButton(o.isPlaying ? "pause" : "play_arrow",
                          i18n::translate(o.isPlaying ? "Пауза" : "Слушать"), 22,
                          c(o.isCurrent ? p.primary : p.onSurface), true, o.onPlayPause);
      } else if (o.isCurrent) {
        lead = kit::icon(o.isPlaying ? "equalizer" : "pause",
                         {.size = 20, .color = c(p.primary), .filled = true});
      } else {
        kit::TextStyle n = style(14, 500, p.onSurfaceVariant);
        n.tabularFigures = true;
        lead = kit::text(std::to_string(o.number), n,
                         {.align = kit::TextAlign::center, .maxLines = 1});
      }
      std::optional<std::string> art = o.track.artwork;
      if (!art || art->empty()) art = o.fallbackArtwork;
      // The title and the artist line.
      kit::TextStyle title =
          style(15, o.isCurrent ? 700 : 600, o.isCurrent ? p.primary : p.onSurface);
      const std::string artist = trimText(o.track.artist);
      ViewPtr artistLine;
      kit::TextStyle muted = style(13, 400, p.onSurfaceVariant);
      if (artist.empty()) {
        artistLine = kit::text(i18n::translate("Неизвестный"), muted, {.maxLines = 1});
      } else if (o.onArtist) {
        Callback onArtist = o.onArtist;
        artistLine = hover([artist, muted, p, onArtist](bool h) {
          kit::TextStyle s = muted;
          if (h) {
            s.color = c(p.onSurface);
            s.underline = true;
          }
          return tappable(onArtist, kit::text(artist, s, {.maxLines = 1}));
        });
      } else {
        artistLine = kit::text(artist, muted, {.maxLines = 1});
      }
      kit::TextStyle time = style(13, 400, p.onSurfaceVariant);
      time.tabularFigures = true;
      const bool showHeart = o.isLiked || hovered;
      ViewPtr heart =
          iconButton("favorite", i18n::translate(o.isLiked ? "Убрать из любимого" : "В любимые"),
                     20, c(o.isLiked ? p.primary : p.onSurfaceVariant), o.isLiked, o.onLike);
      ViewPtr more = iconButton("more_horiz", i18n::translate("Ещё"), 20,
                                ca(p.onSurfaceVariant, hovered ? 1.0 : 0.45), false, o.onMore);
      kit::Children cells{
          kit::sizedBox(36, 36, kit::center(lead)),
          kit::sizedBox(10, std::nullopt),
          rowArtwork(p, art),
          kit::sizedBox(12, std::nullopt),
          kit::expanded(vertical({kit::text(o.track.title, title, {.maxLines = 1}),
                                  kit::sizedBox(std::nullopt, 2), artistLine})),
          kit::opacity(showHeart ? 1.0 : 0.0, heart),
          kit::sizedBox(56, std::nullopt,
                        kit::align(kit::Alignment::centerRight(),
                                   kit::text(formatTrackTime(o.track.duration_sec), time,
                                             {.align = kit::TextAlign::end, .maxLines = 1}))),
          kit::sizedBox(4, std::nullopt),
          more};
      kit::BoxDecoration bg;
      if (o.isCurrent) {
        bg.color = ca(p.primaryContainer, 0.55);
      } else if (hovered) {
        bg.color = c(p.rowHover);
      }
      bg.borderRadius = kit::BorderRadius::circular(12);
      return tappable(
          o.onTap,
          kit::decorated(bg, kit::sizedBox(std::nullopt, kTrackResultRowHeight,
                                           kit::padding(kit::EdgeInsets::symmetric(8, 0),
                                                        kit::row(std::move(cells))))),
          o.onMore);
    });
  });
}

ViewPtr trackListHeader(const CataloguePalette& p) {
  kit::TextStyle s = style(12, 600, p.onSurfaceVariant);
  s.letterSpacing = 0.6;
  ViewPtr row = kit::padding(
      kit::EdgeInsets::symmetric(8, 6),
      kit::row({kit::sizedBox(36, std::nullopt,
                              kit::text("#", s, {.align = kit::TextAlign::center, .maxLines = 1})),
                kit::sizedBox(66, std::nullopt),
                kit::expanded(
                    kit::text(i18n::translate("Название"), s, {.maxLines = 1, .upperCase = true})),
                kit::sizedBox(36, std::nullopt),
                kit::sizedBox(56, std::nullopt,
                              kit::align(kit::Alignment::centerRight(),
                                         kit::icon("schedule",
                                                   {.size = 16, .color = c(p.onSurfaceVariant)}))),
                kit::sizedBox(40, std::nullopt)}));
  return vertical({row, kit::sizedBox(std::nullopt, 1, kit::colored(ca(p.outlineVariant, 0.6)))},
                  kit::CrossAxisAlignment::stretch);
}

// --- Recent queries, albums, links -------------------------------------------------

ViewPtr recentQueryRow(std::string query, Callback onTap, Callback onRemove) {
  return kit::builder([query, onTap, onRemove](kit::BuildContext& ctx) -> ViewPtr {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    return hover([=](bool hovered) -> ViewPtr {
      kit::BoxDecoration bg;
      if (hovered) bg.color = c(p.rowHover);
      bg.borderRadius = kit::BorderRadius::circular(12);
      return tappable(
          onTap,
          kit::decorated(
              bg,
              kit::padding(
                  kit::EdgeInsets::symmetric(12, 4),
                  kit::row({kit::icon("history", {.size = 20, .color = c(p.onSurfaceVariant)}),
                            kit::sizedBox(14, std::nullopt),
                            kit::expanded(
                                kit::text(query, style(15, 500, p.onSurface), {.maxLines = 1})),
                            kit::opacity(hovered ? 1.0 : 0.4,
                                         iconButton("close", i18n::translate("Удалить"), 18,
                                                    c(p.onSurfaceVariant), false, onRemove))}))));
    });
  });
}

ViewPtr albumCard(ArtistAlbum album, Callback onTap) {
  return kit::builder([album = std::move(album), onTap](kit::BuildContext& ctx) -> ViewPtr {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    return hover([=](bool hovered) -> ViewPtr {
      constexpr double art = kAlbumCardWidth - 20;
      kit::Children layers{coverSquare(p, album.artwork, art, 14)};
      if (hovered) {
        kit::BoxDecoration badge;
        badge.color = c(p.primary);
        badge.shape = kit::BoxShape::circle;
        layers.push_back(kit::positioned(
            {.right = 8, .bottom = 8},
            kit::decorated(
                badge, kit::sizedBox(40, 40,
                                     kit::center(kit::icon("play_arrow", {.size = 24,
                                                                          .color = c(p.onPrimary),
                                                                          .filled = true}))))));
      }
      kit::BoxDecoration card;
      card.color = c(hovered ? p.cardHover : p.card);
      card.borderRadius = kit::BorderRadius::circular(18);
      card.border = kit::BorderSide{hovered ? c(p.primary) : ca(p.outlineVariant, 0.4), 1};
      return tappable(
          onTap,
          kit::decorated(
              card,
              kit::sizedBox(
                  kAlbumCardWidth, std::nullopt,
                  kit::padding(
                      10, vertical(
                              {kit::sizedBox(art, art, kit::stack(std::move(layers))),
                               kit::sizedBox(std::nullopt, 10),
                               kit::text(album.title, style(14, 700, p.onSurface), {.maxLines = 1}),
                               kit::sizedBox(std::nullopt, 2),
                               kit::text(albumCardSubtitle(album),
                                         style(12, 400, p.onSurfaceVariant), {.maxLines = 1})})))));
    });
  });
}

ViewPtr artistNameLink(std::string text, Callback onTap, double size) {
  return kit::builder([text, onTap, size](kit::BuildContext& ctx) -> ViewPtr {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    return hover([=](bool hovered) {
      kit::TextStyle s = style(size, 700, hovered ? p.primary : p.onSurface);
      s.underline = hovered;
      return tappable(onTap, kit::text(text, s, {.maxLines = 1}));
    });
  });
}

// --- Page pieces ---------------------------------------------------------------------

ViewPtr progressSpinner(double size, std::uint32_t color) {
  return kit::customPaint(std::make_shared<SpinnerPainter>(color), {size, size});
}

ViewPtr centredSpinner(const CataloguePalette& p) {
  return kit::padding(kit::EdgeInsets::symmetric(0, 40),
                      kit::center(progressSpinner(32, p.primary)));
}

ViewPtr textButton(const CataloguePalette& p, std::string icon, std::string label, Callback onTap) {
  return tappable(
      std::move(onTap),
      kit::padding(
          kit::EdgeInsets::symmetric(10, 8),
          kit::row({kit::icon(std::move(icon), {.size = 18, .color = c(p.primary)}),
                    kit::sizedBox(6, std::nullopt),
                    kit::text(std::move(label), style(14, 600, p.primary), {.maxLines = 1})},
                   {.mainAxisSize = kit::MainAxisSize::min})));
}

ViewPtr pillButton(const CataloguePalette& p, PillStyle s, std::string icon, std::string label,
                   Callback onTap, bool centred) {
  const bool enabled = static_cast<bool>(onTap);
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(22);
  std::uint32_t fg = p.onSurface;
  switch (s) {
    case PillStyle::filled:
      d.color = c(p.primary);
      fg = p.onPrimary;
      break;
    case PillStyle::tonal:
      d.color = c(p.secondaryContainer);
      fg = p.onSecondaryContainer;
      break;
    case PillStyle::outlined:
      d.border = kit::BorderSide{c(p.outlineVariant), 1};
      fg = p.primary;
      break;
  }
  kit::Children parts;
  if (!icon.empty()) {
    parts.push_back(kit::icon(std::move(icon), {.size = 20, .color = c(fg), .filled = true}));
    parts.push_back(kit::sizedBox(8, std::nullopt));
  }
  ViewPtr text = kit::text(std::move(label), style(14, 700, fg), {.maxLines = 1});
  parts.push_back(centred ? kit::flexible(text) : text);
  ViewPtr body = kit::decorated(
      d, kit::sizedBox(
             std::nullopt, 44,
             kit::padding(kit::EdgeInsets::symmetric(18, 0),
                          kit::row(std::move(parts),
                                   {.mainAxisAlignment = centred ? kit::MainAxisAlignment::center
                                                                 : kit::MainAxisAlignment::start,
                                    .mainAxisSize = centred ? kit::MainAxisSize::max
                                                            : kit::MainAxisSize::min}))));
  if (!enabled) return kit::opacity(0.38, body);
  return tappable(std::move(onTap), std::move(body));
}

ViewPtr coverSquare(const CataloguePalette& p, const std::optional<std::string>& url, double size,
                    double radius, std::string icon) {
  kit::BoxDecoration tile;
  kit::LinearGradient g;
  g.begin = kit::Alignment::topLeft();
  g.end = kit::Alignment::bottomRight();
  g.colors = {c(p.primaryContainer), ca(p.tertiary, 0.55)};
  tile.gradient = g;
  kit::Children layers{kit::decorated(
      tile,
      kit::sizedBox(size, size,
                    kit::center(kit::icon(std::move(icon), {.size = std::max(16.0, size * 0.42),
                                                            .color = c(p.onPrimaryContainer)}))))};
  if (isUsableImageUrl(url)) layers.push_back(kit::fill(networkArtwork(*url, {.size = size})));
  return kit::clipRRect(kit::BorderRadius::circular(radius),
                        kit::sizedBox(size, size, kit::stack(std::move(layers))));
}

ViewPtr sourceSwitch(const CataloguePalette& p, int selected, std::string youtubeLabel,
                     std::function<void(int)> onSelect, double width) {
  kit::Children segments;
  const std::string labels[] = {"SoundCloud", std::move(youtubeLabel)};
  for (int i = 0; i < 2; ++i) {
    segments.push_back(kit::expanded(tappable(
        [onSelect, i, selected] {
          if (i != selected && onSelect) onSelect(i);
        },
        kit::center(kit::text(labels[i],
                              style(13, 700, i == selected ? p.onPrimary : p.onSurfaceVariant),
                              {.maxLines = 1, .softWrap = false, .shrinkToFit = true})))));
  }
  return kit::sizedBox(width, 36,
                       segmentedTabs({.selected = selected,
                                      .count = 2,
                                      .pill = c(p.primary),
                                      .background = c(p.card),
                                      .height = 36},
                                     kit::row(std::move(segments))));
}

ViewPtr centredText(std::string text, kit::TextStyle style, kit::ParagraphOptions options) {
  options.align = kit::TextAlign::center;
  return kit::center(kit::text(std::move(text), style, options));
}

ViewPtr emptyState(const CataloguePalette& p, std::string icon, std::string message) {
  return kit::padding(kit::EdgeInsets::symmetric(0, 40),
                      kit::center(vertical(
                          {kit::icon(std::move(icon), {.size = 40, .color = c(p.onSurfaceVariant)}),
                           kit::sizedBox(std::nullopt, 10),
                           kit::text(std::move(message), style(15, 600, p.onSurfaceVariant),
                                     {.align = kit::TextAlign::center})},
                          kit::CrossAxisAlignment::center)));
}

}  // namespace zevo::ui

#include "toolkit/ui/widgets/media.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

double shellPageWidth(kit::BuildContext& ctx, const DesktopNavState* nav) {
  double w = kit::mediaOf(ctx).size.width;
  if (nav) {
    if (!nav->navHidden) w -= nav->navWidth;
    if (nav->sidePanelVisible()) w -= nav->sideWidth;
  }
  return std::max(0.0, w - 56);
}

}  // namespace zevo::ui
