/*
 * Draws the pieces the library screens are put together from: collection tiles and rows, the large
 * collection cover, track rows, buttons, pills and menu entries. A factory function copies its
 * model into a stateful view, and the matching State reads that model through view() while
 * building, so data lives in the view and only hover and press state lives in the State. User
 * actions leave through the model's callbacks; menu callbacks also get a position, either the
 * pointer's or the corner reported by anchoredButton. Artwork is resolved by fallback: a chosen
 * cover, then (for playlists) artwork of the tracks, then a themed icon, with an empty URL meaning
 * that the next source is tried.
 */
#include "ui/library/library_tiles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/theme_preset.h"
#include "ui/common/artwork/cover_pieces.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/track_list.h"
#include "ui/library/tiles_layout.h"
#include "ui/service/service_config.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// One named gradient: `start` is the top-left colour, `end` the bottom-right one and `foreground`
// the glyph on top. Values are 0xAARRGGBB, here with full alpha.
struct Preset {
  const char* key;
  std::uint32_t start, end, foreground;
};
// tileColors compares these keys exactly and case-sensitively. A key that is renamed or dropped
// here makes layouts stored with it fall through to the theme's own colours.
constexpr Preset kPresets[] = {
    {"violet", 0xFFC4ABFF, 0xFF5835C4, 0xFFF6F2FF},
    {"indigo", 0xFFA5B4FC, 0xFF3730A3, 0xFFEEF2FF},
    {"ocean", 0xFF7CC4FF, 0xFF1B56B5, 0xFFF0F7FF},
    {"teal", 0xFF72EFDD, 0xFF0F766E, 0xFFF0FDFA},
    {"emerald", 0xFF7BE3B7, 0xFF136B4A, 0xFFEDFFF7},
    {"lime", 0xFFBEF264, 0xFF3F6212, 0xFFF7FEE7},
    {"amber", 0xFFFFC078, 0xFFC44D12, 0xFFFFF7ED},
    {"sunset", 0xFFFFB076, 0xFFB83B0A, 0xFFFFF5EB},
    {"crimson", 0xFFFF8787, 0xFF9E1B28, 0xFFFFF2F2},
    {"rose", 0xFFFF85B3, 0xFFB8326A, 0xFFFFF5F9},
    {"obsidian", 0xFFA1A1AA, 0xFF27272A, 0xFFFAFAFA},
};

// A hover flag that ignores entries while a smooth wheel scroll runs.
class HoverFlag {
 public:
  // The handlers keep raw pointers to this flag and to `state`, so the flag has to be a member of
  // that same state; a temporary flag would leave them dangling. It is a template so that setState
  // is called on the concrete state type.
  template <class S>
  kit::HoverOptions options(S* state, std::string cursor = "pointer") {
    kit::HoverOptions h;
    h.cursor = std::move(cursor);
    h.onEnter = [this, state](const kit::PointerEvent&) {
      // Rows passing under a resting pointer during a wheel scroll would otherwise rebuild one
      // after another. An ignored entry isn't replayed when the scroll ends: the highlight waits
      // for the next enter event.
      if (on_ || kit::wheelScrollActive().value()) return;
      state->setState([this] { on_ = true; });
    };
    h.onExit = [this, state](const kit::PointerEvent&) {
      // Exits are honoured even while scrolling; if they were skipped too, a highlighted row that
      // scrolled away from the pointer would stay highlighted.
      if (!on_) return;
      state->setState([this] { on_ = false; });
    };
    return h;
  }
  bool on() const { return on_; }

 private:
  bool on_ = false;
};

// Taps and secondary clicks of a whole tile or row.
ViewPtr tappable(ViewPtr child, std::function<void()> onTap,
                 std::function<void(kit::Offset)> onMenu, std::function<void()> onLongPress = {}) {
  // The menu opens on the press of the secondary button, from the raw pointer event, while the
  // primary tap goes through the gesture detector inside. `buttons` is a bit mask, hence the test
  // with & instead of a comparison.
  kit::PointerHandlers h;
  h.onDown = [onMenu](const kit::PointerEvent& e) {
    if ((e.buttons & kit::kButtonSecondary) && onMenu) onMenu(e.position);
  };
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  // Registered only when a handler was given, so tiles and collection rows, which pass none, have
  // no long-press gesture at all.
  if (onLongPress) g.onLongPress = [onLongPress](const kit::TapDetails&) { onLongPress(); };
  return kit::listener(std::move(h), kit::gestureDetector(std::move(g), std::move(child)),
                       kit::HitBehavior::opaque);
}

// An icon button whose tap reports the point just below its bottom-left
// corner (the origin before it has a layout).
class AnchoredButton : public kit::StatefulView {
 public:
  // `size` is the side of the square hit area and `iconSize` the glyph inside it; anchoredButton
  // derives the second from the first. An empty tooltip means none, and without `background` the
  // circle isn't filled.
  std::string icon, tooltip;
  double size = 32, iconSize = 18;
  kit::Color color;
  std::optional<kit::Color> background;
  bool filled = false;
  std::function<void(kit::Offset)> onTap;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Remembers where the button was at the last press, because the tap callback itself carries no
// position. The tap handler then passes that corner on as the anchor for a menu.
class AnchoredButtonState : public kit::State<AnchoredButton> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    (void)ctx;
    const auto& v = view();
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTapDown = [this](const kit::TapDetails& t) {
      // The press point's offset inside the button gives its corner.
      corner_ = kit::Offset{t.globalPosition.x - t.localPosition.x,
                            t.globalPosition.y - t.localPosition.y + view().size};
      laidOut_ = true;
    };
    g.onTap = [this] {
      // The callback is read from view() at the moment of the tap, so after a rebuild with a new
      // model the current one runs, not the one known when the gesture was built.
      if (view().onTap) view().onTap(laidOut_ ? corner_ : kit::Offset{0, 0});
    };
    kit::BoxDecoration d;
    d.shape = kit::BoxShape::circle;
    if (v.background) d.color = *v.background;
    ViewPtr body = kit::sizedBox(
        v.size, v.size,
        kit::decorated(d, kit::center(shellIcon(v.icon, v.iconSize, v.color, v.filled))));
    ViewPtr b = kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), body));
    return v.tooltip.empty() ? b : kit::tooltip(v.tooltip, b);
  }

 private:
  // In global coordinates, and meaningful only once laidOut_ is true.
  kit::Offset corner_{0, 0};
  bool laidOut_ = false;
};

std::unique_ptr<kit::StateBase> AnchoredButton::createState() const {
  return std::make_unique<AnchoredButtonState>();
}

// A round badge that only shows a state and handles no input. The glyph takes 62% of the circle:
// 14.88 px in a 24 px badge.
ViewPtr mark(const std::string& icon, double size, kit::Color fg, kit::Color bg) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = bg;
  return kit::sizedBox(size, size,
                       kit::decorated(d, kit::center(shellIcon(icon, size * 0.62, fg, true))));
}

// ---- the grid tile ----

class CollectionGridTileView : public kit::StatefulView {
 public:
  CollectionTileModel m;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Stacks the square cover, its outline and the badges, then puts title and subtitle below. The pin
// and download marks show at all times; the menu and play buttons are in the tree only while the
// tile is hovered.
class CollectionGridTileState : public kit::State<CollectionGridTileView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const CollectionTileModel& m = view().m;
    const bool hovered = hover_.on();
    kit::BoxDecoration frame;
    frame.borderRadius = kit::BorderRadius::circular(18);
    frame.color = argb(c.surfaceContainerHigh);
    // The outline is white at about 24% alpha while hovered and about 8% otherwise; its width
    // stays 1, so hovering doesn't shift anything.
    frame.border = kit::BorderSide{kit::Color::fromARGB(hovered ? 0x3DFFFFFF : 0x14FFFFFF), 1};
    // Order matters: later children are painted over earlier ones, so the cover comes first, then
    // the outline, then the badges. A missing cover is replaced by an empty box, as the clip needs
    // a child.
    kit::Children badges{kit::fill(kit::clipRRect(kit::BorderRadius::circular(18),
                                                  m.cover ? m.cover : kit::sizedBox(0, 0))),
                         kit::fill(kit::decorated(frame.border ? [&] {
                           // This layer lies above the cover, so it takes over only the radius and
                           // the border. With the fill colour of `frame` it would hide the
                           // artwork.
                           kit::BoxDecoration b;
                           b.borderRadius = frame.borderRadius;
                           b.border = frame.border;
                           return b;
                         }()
                                                               : frame))};
    const kit::Color dark = kit::Color::fromARGB(0xB3000000);
    const kit::Color white = kit::Color::fromARGB(0xFFFFFFFF);
    if (m.pinned)
      badges.push_back(kit::positioned({.left = 8, .top = 8}, mark("push_pin", 24, white, dark)));
    if (m.downloaded)
      badges.push_back(
          kit::positioned({.left = 8, .bottom = 8}, mark("download_done", 24, white, dark)));
    if (hovered) {
      badges.push_back(kit::positioned(
          {.top = 6, .right = 6},
          anchoredButton("more_horiz", translate("Ещё"), white, m.onMenu, 32, dark)));
      if (m.playable) {
        // A copy of the callback goes into the closure, as `m` is only a reference into the
        // current view.
        auto play = m.onPlay;
        badges.push_back(kit::positioned({.right = 10, .bottom = 10},
                                         anchoredButton(
                                             "play_arrow", translate("Играть"), argb(c.onPrimary),
                                             [play](kit::Offset) {
                                               if (play) play();
                                             },
                                             44, argb(c.primary), true)));
      }
    }
    // The tile's width decides its height: the ratio of 1 keeps the cover square in a grid column
    // of whatever width, and the expanding fit makes the stack fill that square.
    ViewPtr square = kit::aspectRatio(
        1, kit::stack(std::move(badges), kit::Alignment::topLeft(), kit::StackFit::expand));
    ViewPtr body =
        kit::column({square, kit::sizedBox(std::nullopt, 10),
                     libraryLine(m.title, libraryText(15, 700, argb(c.onSurface))),
                     kit::sizedBox(std::nullopt, 2),
                     libraryLine(m.subtitle, libraryText(13, 500, argb(c.onSurfaceVariant)))},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                     .mainAxisSize = kit::MainAxisSize::min});
    // The same onMenu serves both ways in: a secondary click passes the pointer position, the
    // hover button its own bottom-left corner. The hover region encloses the texts as well, so
    // moving from cover to title keeps the buttons shown.
    return kit::mouseRegion(hover_.options(this), tappable(body, m.onOpen, m.onMenu));
  }

 private:
  HoverFlag hover_;
};

std::unique_ptr<kit::StateBase> CollectionGridTileView::createState() const {
  return std::make_unique<CollectionGridTileState>();
}

// ---- the list row ----

class CollectionListRowView : public kit::StatefulView {
 public:
  CollectionTileModel m;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The list form of the same model. Unlike the grid tile it keeps its menu button visible without
// hover and offers a button for onTogglePin.
class CollectionListRowState : public kit::State<CollectionListRowView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const CollectionTileModel& m = view().m;
    const bool hovered = hover_.on();
    kit::Children cover{kit::fill(
        kit::clipRRect(kit::BorderRadius::circular(10), m.cover ? m.cover : kit::sizedBox(0, 0)))};
    // While hovered, a playable collection gets a shade with a play glyph over the whole 52 px
    // cover. The shade has its own opaque detector, so the cover area plays while the rest of the
    // row opens the collection.
    if (hovered && m.playable) {
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = m.onPlay;
      kit::BoxDecoration shade;
      shade.borderRadius = kit::BorderRadius::circular(10);
      shade.color = kit::Color::fromARGB(0x8C000000);
      cover.push_back(kit::fill(kit::gestureDetector(
          std::move(g),
          kit::decorated(shade, kit::center(shellIcon("play_arrow", 24,
                                                      kit::Color::fromARGB(0xFFFFFFFF), true))))));
    }
    // Second line of the row: optional pin and download icons, each followed by a 4 px gap, and
    // then the subtitle.
    kit::Children meta;
    const kit::Color dim = argb(c.onSurfaceVariant);
    if (m.pinned) {
      meta.push_back(shellIcon("push_pin", 14, argb(c.primary), true));
      meta.push_back(kit::sizedBox(4, std::nullopt));
    }
    if (m.downloaded) {
      meta.push_back(shellIcon("download_done", 14, argb(c.primary)));
      meta.push_back(kit::sizedBox(4, std::nullopt));
    }
    // Flexible, so a long subtitle is cut with an ellipsis in the width the icons leave, instead
    // of pushing the line past the row's edge.
    meta.push_back(kit::flexible(libraryLine(m.subtitle, libraryText(13, 500, dim))));
    kit::Children row{
        kit::sizedBox(
            52, 52, kit::stack(std::move(cover), kit::Alignment::topLeft(), kit::StackFit::expand)),
        kit::sizedBox(14, std::nullopt),
        kit::expanded(kit::column(
            {libraryLine(m.title, libraryText(15, 700, argb(c.onSurface))),
             kit::sizedBox(std::nullopt, 3),
             kit::row(std::move(meta), {.crossAxisAlignment = kit::CrossAxisAlignment::center})},
            {.mainAxisAlignment = kit::MainAxisAlignment::center,
             .crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    // A pinned row keeps the button without hover, where it doubles as the pinned mark in the
    // accent colour. An unpinned row offers it only under the pointer.
    if (hovered || m.pinned) {
      auto toggle = m.onTogglePin;
      row.push_back(anchoredButton(
          "push_pin", translate(m.pinned ? "Открепить" : "Закрепить"),
          m.pinned ? argb(c.primary) : dim,
          [toggle](kit::Offset) {
            if (toggle) toggle();
          },
          36, std::nullopt, m.pinned));
    }
    row.push_back(anchoredButton("more_horiz", translate("Ещё"), dim, m.onMenu, 36));
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(14);
    // Without hover no fill is set at all, and the page's background shows through.
    if (hovered) d.color = withAlpha(c.onSurface, 0.05);
    ViewPtr body = kit::decorated(
        d, kit::padding(
               kit::EdgeInsets::symmetric(10, 8),
               kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
    return kit::mouseRegion(hover_.options(this), tappable(body, m.onOpen, m.onMenu));
  }

 private:
  HoverFlag hover_;
};

std::unique_ptr<kit::StateBase> CollectionListRowView::createState() const {
  return std::make_unique<CollectionListRowState>();
}

// ---- the collection cover ----

class CollectionCoverView : public kit::StatefulView {
 public:
  // onTap belongs to the pill in the corner, not to the cover as a whole; `tooltip` is the pill's
  // too.
  double size = 210;
  ViewPtr cover;
  std::string tooltip;
  std::function<void()> onTap;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Shows a cover with a pill that fades in under the pointer. It keeps a plain hover flag instead
// of HoverFlag, so it also reacts while a wheel scroll runs.
class CollectionCoverState : public kit::State<CollectionCoverView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    (void)ctx;
    const auto& v = view();
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(22);
    d.boxShadow.push_back(kit::BoxShadow{kit::Color::fromARGB(0x66000000), {0, 10}, 28, 0});
    kit::BoxDecoration pillBox;
    pillBox.borderRadius = kit::BorderRadius::circular(14);
    pillBox.color = kit::Color::fromARGB(0xB3000000);
    const kit::Color white = kit::Color::fromARGB(0xFFFFFFFF);
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = v.onTap;
    ViewPtr pill = kit::tooltip(
        v.tooltip,
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(g),
                kit::decorated(pillBox,
                               kit::padding(kit::EdgeInsets::symmetric(10, 6),
                                            kit::row({shellIcon("photo_camera", 16, white),
                                                      kit::sizedBox(6, std::nullopt),
                                                      kit::text(translate("Обложка"),
                                                                libraryText(12, 700, white))},
                                                     {.mainAxisSize = kit::MainAxisSize::min}))))));
    // The pill stays in the tree when hidden, since removing it would cut off the fade-out. An
    // opacity of 0 alone might still let it take clicks, so ignorePointer switches its input off
    // along with it.
    ViewPtr shown = kit::ignorePointer(
        !hovered_, kit::animatedOpacity(hovered_ ? 1.0 : 0.0, pill,
                                        {.duration = std::chrono::milliseconds(140)}));
    kit::HoverOptions h;
    h.onEnter = [this](const kit::PointerEvent&) { setState([this] { hovered_ = true; }); };
    h.onExit = [this](const kit::PointerEvent&) { setState([this] { hovered_ = false; }); };
    return kit::mouseRegion(
        std::move(h),
        kit::sizedBox(
            v.size, v.size,
            kit::decorated(
                d, kit::stack({kit::fill(kit::clipRRect(kit::BorderRadius::circular(22),
                                                        v.cover ? v.cover : kit::sizedBox(0, 0))),
                               kit::positioned({.right = 10, .bottom = 10}, shown)},
                              kit::Alignment::topLeft(), kit::StackFit::expand))));
  }

 private:
  bool hovered_ = false;
};

std::unique_ptr<kit::StateBase> CollectionCoverView::createState() const {
  return std::make_unique<CollectionCoverState>();
}

// ---- the track row ----

class LibraryTrackRowView : public kit::StatefulView {
 public:
  LibraryTrackRowModel m;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Lays out one track: a leading slot that changes with state, artwork, title over artist, heart,
// download mark, duration and menu button. It has two hover flags, one for the row and one for the
// artist name, which is a link of its own.
class LibraryTrackRowState : public kit::State<LibraryTrackRowView> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const LibraryTrackRowModel& m = view().m;
    const bool hovered = hover_.on();
    const kit::Color dim = argb(c.onSurfaceVariant);
    const kit::Color accent = argb(c.primary);
    // The first match wins: selected, then hovered, then not current, then current. A selected row
    // therefore keeps its check mark under the pointer, and a row's number gives way to the play
    // button on hover.
    ViewPtr leading;
    if (m.selected) {
      leading = kit::center(shellIcon("check_circle", 22, accent, true));
    } else if (hovered) {
      auto pp = m.onPlayPause;
      leading = anchoredButton(
          m.playing ? "pause" : "play_arrow", "", m.current ? accent : argb(c.onSurface),
          [pp](kit::Offset) {
            if (pp) pp();
          },
          32, std::nullopt, true);
    } else if (!m.current) {
      kit::TextStyle n = libraryText(13, 600, dim);
      // Digits of equal width keep the numbers from shifting sideways between rows; the duration
      // column does the same.
      n.tabularFigures = true;
      leading = kit::center(kit::text(std::to_string(m.number), n, {.maxLines = 1}));
    } else {
      leading = kit::center(shellIcon(m.playing ? "graphic_eq" : "pause", 20, accent));
    }
    // Used twice: in place of artwork that is absent or an empty string, and as the error view
    // when loading the artwork fails.
    ViewPtr placeholder = [&] {
      kit::BoxDecoration d;
      d.color = argb(c.surfaceContainerHighest);
      d.borderRadius = kit::BorderRadius::circular(8);
      return kit::decorated(d, kit::center(shellIcon("music_note", 20, dim)));
    }();
    ViewPtr art = m.track.artwork && !m.track.artwork->empty()
                      ? kit::clipRRect(kit::BorderRadius::circular(8),
                                       networkArtwork(*m.track.artwork,
                                                      {.size = 44, .errorView = placeholder}))
                      : placeholder;
    std::string artist = m.track.artist;
    // An artist made up only of spaces, tabs and line breaks counts as unknown. It then gets the
    // fallback text without link, cursor or underline, so onArtist can't be reached from such a
    // row.
    const bool hasArtist = artist.find_first_not_of(" \t\r\n") != std::string::npos;
    ViewPtr artistView;
    if (hasArtist) {
      kit::TextStyle a = libraryText(13, 500, dim);
      // The underline follows the pointer over the name only, not over the row, to show that a tap
      // here goes to onArtist.
      a.underline = artistHover_;
      kit::HoverOptions h;
      h.cursor = "pointer";
      h.onEnter = [this](const kit::PointerEvent&) { setState([this] { artistHover_ = true; }); };
      h.onExit = [this](const kit::PointerEvent&) { setState([this] { artistHover_ = false; }); };
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      g.onTap = m.onArtist;
      artistView = kit::mouseRegion(std::move(h),
                                    kit::gestureDetector(std::move(g), libraryLine(artist, a)));
    } else {
      artistView = libraryLine(translate("Неизвестный"), libraryText(13, 500, dim));
    }
    auto fav = m.onToggleFavourite;
    // Hidden by opacity rather than left out, so its 34 px stay reserved and the columns to its
    // right don't jump on hover. A favourite shows its heart at all times.
    ViewPtr heart = kit::animatedOpacity(
        m.favourite || hovered ? 1.0 : 0.0,
        anchoredButton(
            "favorite", translate(m.favourite ? "Убрать из любимого" : "В любимые"),
            m.favourite ? accent : dim,
            [fav](kit::Offset) {
              if (fav) fav();
            },
            34, std::nullopt, m.favourite),
        {.duration = std::chrono::milliseconds(120)});
    // A track that isn't downloaded gets an empty box as large as the icon, which keeps heart and
    // duration aligned from row to row.
    ViewPtr downloaded = m.downloaded ? kit::tooltip(translate("Скачано — играет и без интернета"),
                                                     shellIcon("download_done", 18, accent))
                                      : kit::sizedBox(18, 18);
    kit::TextStyle time = libraryText(13, 500, dim);
    time.tabularFigures = true;
    ViewPtr more = kit::opacity(hovered ? 1.0 : 0.55,
                                anchoredButton("more_horiz", translate("Ещё"), dim, m.onMenu, 34));
    kit::TextStyle title =
        libraryText(15, m.current ? 700 : 600, m.current ? accent : argb(c.onSurface));
    // All columns but the middle one have fixed widths, so the title starts 36 + 8 + 44 + 12 = 100
    // px from the inner left edge in every row. The expanded middle takes what remains and
    // shortens its texts.
    ViewPtr row = kit::row(
        {kit::sizedBox(36, 44, leading), kit::sizedBox(8, std::nullopt), kit::sizedBox(44, 44, art),
         kit::sizedBox(12, std::nullopt),
         kit::expanded(
             kit::column({libraryLine(m.track.title, title), kit::sizedBox(std::nullopt, 2),
                          kit::align(kit::Alignment::centerLeft(), artistView)},
                         {.mainAxisAlignment = kit::MainAxisAlignment::center,
                          .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                          .mainAxisSize = kit::MainAxisSize::min})),
         heart, kit::sizedBox(6, std::nullopt), downloaded, kit::sizedBox(10, std::nullopt),
         kit::sizedBox(
             48, std::nullopt,
             kit::align(kit::Alignment::centerRight(),
                        kit::text(formatTrackTime(m.track.duration_sec), time, {.maxLines = 1}))),
         kit::sizedBox(4, std::nullopt), more},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(12);
    // Current and selected share one fill and take precedence over the hover tint, so hovering
    // such a row changes its buttons but not its background.
    if (m.current || m.selected) {
      d.color = argb(c.primaryContainer);
    } else if (hovered) {
      d.color = withAlpha(c.onSurface, 0.05);
    }
    // The height comes from the shared constant and not from the content, so rows are equally tall
    // whatever their texts and artwork are.
    ViewPtr body =
        kit::sizedBox(std::nullopt, kLibraryTrackRowHeight,
                      kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(8, 0), row)));
    return kit::mouseRegion(hover_.options(this), tappable(body, m.onTap, m.onMenu, m.onLongPress));
  }

 private:
  HoverFlag hover_;
  bool artistHover_ = false;
};

std::unique_ptr<kit::StateBase> LibraryTrackRowView::createState() const {
  return std::make_unique<LibraryTrackRowState>();
}

// Paints a ring open over its upper-left quarter, in one colour that is fixed at construction.
class RingPainter final : public kit::Painter {
 public:
  explicit RingPainter(kit::Color c) : color_(c) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // The stroke is 3.5 wide and reaches 1.75 px beyond the radius, so the margin of 2 keeps it
    // inside the box: in 36 × 36 the radius is 16 and the outer edge lies at 17.75 of 18.
    const double r = std::min(size.width, size.height) / 2 - 2;
    // Boxes of 4 px or less leave no radius and paint nothing. Written as a negation, the test
    // also turns away a NaN size.
    if (!(r > 0)) return;
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    // A text drawn before may leave a current point; the ring starts afresh.
    cairo_new_path(cr);
    // Cairo's angles grow clockwise on a y-down surface: from -π/2 at the top through right and
    // bottom to π at the left, which is 270 degrees.
    cairo_arc(cr, size.width / 2, size.height / 2, r, -M_PI / 2, M_PI);
    cairo_stroke(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    // The cast is unchecked and relies on `old` being a RingPainter too. Colour is the one thing
    // the painter holds, so equal colours mean an equal picture.
    return !(static_cast<const RingPainter&>(old).color_ == color_);
  }

 private:
  kit::Color color_;
};

}  // namespace

// The glyph is 56% of the button, rounded to whole pixels: 32 gives 17.92 and so 18, 36 gives 20,
// 44 gives 25. The tap handler receives the button's bottom-left corner in global coordinates,
// ready to anchor a menu.
ViewPtr anchoredButton(std::string icon, std::string tooltip, kit::Color color,
                       std::function<void(kit::Offset)> onTap, double size,
                       std::optional<kit::Color> background, bool filled) {
  auto b = std::make_shared<AnchoredButton>();
  b->icon = std::move(icon);
  b->tooltip = std::move(tooltip);
  b->color = color;
  b->size = size;
  b->iconSize = std::round(size * 0.56);
  b->background = background;
  b->filled = filled;
  b->onTap = std::move(onTap);
  return b;
}

// Resolves a stored style in three steps: a preset key, then a "#" colour of seven characters,
// then the colours of the current theme. An unknown or malformed style isn't an error; it ends at
// the theme.
TileColors tileColors(const ThemeContext& theme, std::string_view style) {
  for (const Preset& p : kPresets) {
    if (style == p.key)
      return {kit::ArgbColor(p.start), kit::ArgbColor(p.end), kit::ArgbColor(p.foreground)};
  }
  if (style.size() == 7 && style[0] == '#' && isValidAccentId(style)) {
    // If parsing fails, control leaves both blocks and goes on to the theme colours below.
    if (auto parsed = kit::ArgbColor::parse(style)) {
      kit::Hsl hsl = kit::toHsl(parsed->opaque());
      double s = hsl.s;
      // A near-grey accent (saturation below 0.08) stays grey, because raising it would bring out
      // a hue the user can't see in the colour. Others are pulled into 0.45 to 0.92: 0.2 becomes
      // 0.45 and 1.0 becomes 0.92.
      if (s >= 0.08) s = std::clamp(s, 0.45, 0.92);
      const double h = hsl.h, l = hsl.l;
      TileColors out;
      // The clamps keep the gradient running from light to dark for every accent. Lightness 0.5
      // gives 0.7 and 0.34; a very light 0.9 gives 0.82 and 0.42, a very dark 0.1 gives 0.68 and
      // 0.2.
      out.start = kit::fromHsl({h, s, std::clamp(l + 0.2, 0.68, 0.82), 1});
      // The hue turns by 8 degrees towards the dark end; fmod wraps it round the circle, so 355
      // becomes 3 and not 363.
      out.end = kit::fromHsl({std::fmod(h + 8, 360.0), s, std::clamp(l - 0.16, 0.2, 0.42), 1});
      out.foreground = kit::fromHsl({h, std::min(s, 0.6), 0.96, 1});
      return out;
    }
  }
  const kit::ColorScheme& cs = theme.theme.colors;
  // A monochrome theme darkens its container colour with black for the end of the gradient; other
  // themes blend towards primaryContainer, which brings in a second colour.
  if (isMonochromePreset(theme.presetId)) {
    return {cs.tertiaryContainer, kit::mix(cs.tertiaryContainer, kit::ArgbColor(0xFF000000), 0.48),
            cs.tertiary};
  }
  return {cs.tertiaryContainer, kit::mix(cs.tertiaryContainer, cs.primaryContainer, 0.55),
          cs.onTertiaryContainer};
}

// Lets through only keys listed by favouriteTileIconKeys, so an unknown value in a stored layout
// shows the default heart and isn't handed to the icon drawing as it is.
std::string tileIcon(std::string_view key) {
  const auto& keys = favouriteTileIconKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end() ? std::string(key) : "favorite";
}

// Turns a stored cover into something loadable. A path under "/avatars/" is relative to the
// service and gets base_url put in front, unchanged, so the path's leading slash is the separator.
// With no service configured the result is empty, which callers take as no cover; other values
// pass through untouched.
std::string coverImageUrl(const std::string& cover) {
  if (cover.starts_with("/avatars/")) {
    const ServiceConfig config = ServiceConfig::fromEnvironment();
    return config.configured() ? config.base_url + cover : std::string();
  }
  return cover;
}

// A custom cover wins if it resolves to a URL; otherwise the gradient with the chosen icon is
// drawn. With `iconSize` the glyph has that fixed size, without it the glyph grows with the box.
ViewPtr favouritesTileIcon(const TilesLayout& layout, std::optional<double> iconSize) {
  if (layout.favCover && !layout.favCover->empty()) {
    if (std::string url = coverImageUrl(*layout.favCover); !url.empty()) return networkArtwork(url);
  }
  // Copied out of `layout` because the builder runs later, when the reference may no longer be
  // valid. The colours are worked out inside the builder, as the theme is reached through its
  // context.
  const std::string style = layout.favStyle;
  const std::string icon = tileIcon(layout.favIcon);
  return kit::builder([style, icon, iconSize](kit::BuildContext& ctx) -> ViewPtr {
    const TileColors colors = tileColors(themeContextOf(ctx), style);
    kit::BoxDecoration d;
    d.gradient = kit::LinearGradient{
        kit::Alignment::topLeft(),
        kit::Alignment::bottomRight(),
        {kit::Color::fromARGB(colors.start.argb), kit::Color::fromARGB(colors.end.argb)},
        {}};
    const kit::Color fg = kit::Color::fromARGB(colors.foreground.argb);
    if (iconSize) return kit::decorated(d, kit::center(shellIcon(icon, *iconSize, fg, true)));
    // 0.42 of the box: a 48 px glyph in a 48 / 0.42 square, scaled to fit.
    constexpr double kBox = 48 / 0.42;
    return kit::decorated(
        d, kit::fitted(kit::BoxFit::contain,
                       kit::sizedBox(kBox, kBox, kit::center(shellIcon(icon, 48, fg, true)))));
  });
}

// Tries three sources in order: the cover set in the layout, a collage of the tracks' artwork, and
// a plain "queue_music" icon. A cover that resolves to an empty URL counts as not set, so the
// collage still gets its turn.
ViewPtr playlistCover(const TilesLayout& layout, const core::Playlist& playlist,
                      std::optional<double> iconSize) {
  if (auto cover = layout.coverFor(playlist.id)) {
    if (std::string url = coverImageUrl(*cover); !url.empty()) return networkArtwork(url);
  }
  // Taken without duplicates, so a playlist with tracks of one album doesn't repeat the same
  // picture in the collage.
  std::vector<std::string> arts = distinctArtworkUrls(playlist.tracks);
  // The shared collage: the first artwork alone, or four in a 2 × 2 grid.
  if (!arts.empty())
    return kit::builder([arts = std::move(arts)](kit::BuildContext& ctx) -> ViewPtr {
      return coverCollage(arts, std::nullopt, coverThumbPalette(themeContextOf(ctx).theme.colors));
    });
  return kit::builder([iconSize](kit::BuildContext& ctx) -> ViewPtr {
    const kit::ColorScheme& cs = themeContextOf(ctx).theme.colors;
    // This is the width of the media area and not of the tile: from 320 up the default glyph is
    // 48, below that 36. An explicit `iconSize` overrides both.
    const double width = kit::mediaOf(ctx).size.width;
    const double size = iconSize ? *iconSize : (width >= 320 ? 48 : 36);
    return kit::colored(kit::Color::fromARGB(cs.surface.argb),
                        kit::center(shellIcon("queue_music", size,
                                              kit::Color::fromARGB(cs.onSurfaceVariant.argb))));
  });
}

// The model is moved into the view before the view is handed out; from then on the State only
// reads it. The other factories here work the same way.
ViewPtr collectionGridTile(CollectionTileModel model) {
  auto v = std::make_shared<CollectionGridTileView>();
  v->m = std::move(model);
  return v;
}

ViewPtr collectionListRow(CollectionTileModel model) {
  auto v = std::make_shared<CollectionListRowView>();
  v->m = std::move(model);
  return v;
}

ViewPtr collectionCover(double size, ViewPtr cover, std::string tooltip,
                        std::function<void()> onTap) {
  auto v = std::make_shared<CollectionCoverView>();
  v->size = size;
  v->cover = std::move(cover);
  v->tooltip = std::move(tooltip);
  v->onTap = std::move(onTap);
  return v;
}

ViewPtr libraryTrackRow(LibraryTrackRowModel model) {
  auto v = std::make_shared<LibraryTrackRowView>();
  v->m = std::move(model);
  return v;
}

// Sets size, weight and colour and leaves the remaining fields at the toolkit's defaults; callers
// adjust the returned copy, for example for underline or tabular figures.
kit::TextStyle libraryText(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

// One line, cut with an ellipsis and without wrapping, so a long title can't change the height of
// a tile or row.
ViewPtr libraryLine(std::string text, kit::TextStyle style) {
  return kit::text(std::move(text), style, {.maxLines = 1, .ellipsis = true, .softWrap = false});
}

kit::TextStyle libraryTitleStyle(const ShellColors& c) {
  kit::TextStyle t = libraryText(28, 800, argb(c.onSurface));
  t.letterSpacing = -0.6;
  return t;
}

// The row takes its minimum width, so the pill hugs its text where the parent allows it. Without
// `icon` the gap is left out as well, and the text stays centred between the paddings.
ViewPtr libraryPill(const ShellColors& c, std::string text, std::optional<std::string> icon) {
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(12);
  d.color = argb(c.primaryContainer);
  kit::Children children;
  if (icon) {
    children.push_back(shellIcon(*icon, 14, argb(c.onPrimaryContainer), true));
    children.push_back(kit::sizedBox(4, std::nullopt));
  }
  children.push_back(
      libraryLine(std::move(text), libraryText(12, 700, argb(c.onPrimaryContainer))));
  return kit::decorated(
      d, kit::padding(
             kit::EdgeInsets::symmetric(10, 4),
             kit::row(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                            .mainAxisSize = kit::MainAxisSize::min})));
}

// `primary` picks the background and foreground as a pair, so the label keeps its matching colour.
// `compact` reduces padding, icon, gap and text together.
ViewPtr libraryActionButton(const ShellColors& c, std::string icon, std::string label, bool primary,
                            bool enabled, std::function<void()> onTap, bool compact) {
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(22);
  d.color = primary ? argb(c.primary) : argb(c.surfaceContainerHighest);
  const kit::Color fg = primary ? argb(c.onPrimary) : argb(c.onSurface);
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  // A disabled button drops the handler altogether; the 0.4 opacity and the empty cursor further
  // down only show that state and don't enforce it.
  if (enabled) g.onTap = std::move(onTap);
  ViewPtr body = kit::decorated(
      d, kit::padding(
             compact ? kit::EdgeInsets::symmetric(14, 8) : kit::EdgeInsets::symmetric(18, 10),
             kit::row({shellIcon(icon, compact ? 18 : 20, fg, true),
                       kit::sizedBox(compact ? 6 : 8, std::nullopt),
                       libraryLine(std::move(label), libraryText(compact ? 13 : 14, 700, fg))},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                       .mainAxisSize = kit::MainAxisSize::min})));
  return kit::opacity(enabled ? 1.0 : 0.4,
                      kit::mouseRegion({.cursor = enabled ? "pointer" : ""},
                                       kit::gestureDetector(std::move(g), body)));
}

// Wrapped in a builder so the ring takes its colour from the context it is placed in, and callers
// need not pass any colours.
ViewPtr libraryProgress() {
  return kit::builder([](kit::BuildContext& ctx) -> ViewPtr {
    return kit::customPaint(std::make_shared<RingPainter>(argb(shellColorsOf(ctx).primary)),
                            {36, 36});
  });
}

// `style` is the menu's default text look. Entries from libraryMenuItem carry their own label
// style, so a caller wanting them to match passes this style on to them.
kit::MenuOptions libraryMenuOptions(const ShellColors& c, double radius) {
  kit::MenuOptions o;
  o.width = 260;
  o.radius = radius;
  o.background = argb(c.surfaceContainerHigh);
  o.style.size = 14;
  o.style.weight = 600;
  o.style.color = argb(c.onSurface);
  return o;
}

// Only `leading` and the handler are filled in. `tint` colours the icon and `labelStyle` the text,
// independently, so an entry drawn in one special colour needs it in both.
kit::MenuItem libraryMenuItem(std::string label, std::string_view icon, kit::Color tint,
                              std::function<void()> onSelected, const kit::TextStyle& labelStyle,
                              bool filledIcon) {
  kit::MenuItem item;
  item.onSelected = std::move(onSelected);
  // The label comes with the icon: its colour may differ from the menu's.
  item.leading = kit::row({shellIcon(icon, 20, tint, filledIcon), kit::sizedBox(12, std::nullopt),
                           kit::text(std::move(label), labelStyle, {.maxLines = 1})},
                          {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                           .mainAxisSize = kit::MainAxisSize::min});
  return item;
}

}  // namespace zevo::ui
