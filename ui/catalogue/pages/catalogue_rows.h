#pragma once
// The small views the catalogue pages repeat: the numbered track row and
// the column header above such rows, the row of a recent query, the card of
// an artist's release, the artist name link, and the page pieces (a
// spinner, a text button, a pill button, a cover square). Each keeps only
// its hover flags; every action is the page's callback. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "contract/track.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/catalogue/readers/artist_albums_readers.h"

namespace zevo::kit {
class ScrollController;
}

namespace zevo::ui {

struct ThemeContext;

// Colours as 0xAARRGGBB.
struct CataloguePalette {
  std::uint32_t primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
  std::uint32_t secondaryContainer = 0, onSecondaryContainer = 0;
  std::uint32_t surface = 0, onSurface = 0, onSurfaceVariant = 0;
  std::uint32_t rowHover = 0, card = 0, cardHover = 0, placeholder = 0, outlineVariant = 0;
  std::uint32_t tertiary = 0;
  bool operator==(const CataloguePalette&) const = default;
};
CataloguePalette cataloguePalette(const ThemeContext& ctx);
// The nearest theme's palette.
CataloguePalette cataloguePaletteOf(kit::BuildContext& ctx);

using Callback = std::function<void()>;

struct TrackResultRowOptions {
  int number = 1;
  core::Track track;
  bool isCurrent = false;
  bool isPlaying = false;
  bool isLiked = false;
  Callback onTap, onPlayPause, onLike;
  Callback onArtist;  // none: the artist is plain text
  Callback onMore;    // the "more" button and a secondary click
  std::optional<std::string> fallbackArtwork;
};
inline constexpr double kTrackResultRowHeight = 60;
kit::ViewPtr trackResultRow(TrackResultRowOptions options);
kit::ViewPtr trackListHeader(const CataloguePalette& p);

kit::ViewPtr recentQueryRow(std::string query, Callback onTap, Callback onRemove);
kit::ViewPtr albumCard(ArtistAlbum album, Callback onTap);
inline constexpr double kAlbumCardWidth = 168;
kit::ViewPtr artistNameLink(std::string text, Callback onTap, double size = 15);

// A still 3/4 ring in `color`.
kit::ViewPtr progressSpinner(double size, std::uint32_t color);
kit::ViewPtr centredSpinner(const CataloguePalette& p);
// An icon and a label in the primary colour, no background.
kit::ViewPtr textButton(const CataloguePalette& p, std::string icon, std::string label,
                        Callback onTap);
enum class PillStyle { filled, tonal, outlined };
// A pill with an icon and a label; disabled (dimmed, no action) without onTap.
// A centred pill takes the width it is given, its content in the middle.
kit::ViewPtr pillButton(const CataloguePalette& p, PillStyle style, std::string icon,
                        std::string label, Callback onTap, bool centred = false);
// A rounded square of `size`: the picture when the address is usable, else
// `icon` on a diagonal gradient of two theme colours.
kit::ViewPtr coverSquare(const CataloguePalette& p, const std::optional<std::string>& url,
                         double size, double radius, std::string icon = "album");
// The pages' shared pieces: a text style, a vertical column of its
// children's own height, and a clickable area with the hand cursor.
kit::TextStyle pageText(double size, int weight, std::uint32_t color);
// A page's items, top to bottom, as one scrolling list (with its scrollbar)
// whose items are built, laid out and drawn only while they are in view or
// within a margin of it: a long track list costs the rows on screen. Items
// not built yet count as one track row each.
kit::ViewPtr lazyPageList(kit::Children items, kit::EdgeInsets padding,
                          std::shared_ptr<kit::ScrollController> controller = nullptr);
kit::ViewPtr stackedColumn(kit::Children children,
                           kit::CrossAxisAlignment cross = kit::CrossAxisAlignment::stretch);
kit::ViewPtr tappableArea(Callback onTap, kit::ViewPtr child, Callback onSecondary = nullptr);

// The two-segment switch between the sources with artist pages: "SoundCloud"
// (index 0) and YouTube (index 1, under `youtubeLabel`), the pill under the
// selected one; a tap on the other segment calls `onSelect` with its index.
kit::ViewPtr sourceSwitch(const CataloguePalette& p, int selected, std::string youtubeLabel,
                          std::function<void(int)> onSelect, double width = 240);

// A paragraph centred in the width it is given, its lines centred too.
kit::ViewPtr centredText(std::string text, kit::TextStyle style,
                         kit::ParagraphOptions options = {});

// A centred icon over a centred message (the empty and not-found states).
kit::ViewPtr emptyState(const CataloguePalette& p, std::string icon, std::string message);

}  // namespace zevo::ui

namespace zevo::ui {
class DesktopNavState;
// The page area's width in the shell: the window less the sidebar and an
// open side panel (the shell's column rules), less the page padding.
double shellPageWidth(kit::BuildContext& ctx, const DesktopNavState* nav);
}  // namespace zevo::ui
