#pragma once
// The small views of the library page: a collection's grid tile and list
// row, the large collection cover, a library track row, and the pictures of
// the tiles (the favourites tile in its chosen look, a playlist's cover or
// collage). Pure views: data and callbacks come from the page; each keeps
// only its hover flag. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/theme/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/helpers/shared_functions.h"

namespace zevo::ui {

struct ThemeContext;
class TilesLayout;

// The gradient and foreground of a tile style.
struct TileColors {
  kit::ArgbColor start, end, foreground;
  bool operator==(const TileColors&) const = default;
};
// A preset's colours, a custom "#rrggbb" colour's derived ones, else the
// theme's ("accent" and unknown keys).
TileColors tileColors(const ThemeContext& theme, std::string_view style);
// The icon ligature of an icon key; "favorite" outside the eight keys.
std::string tileIcon(std::string_view key);

// The favourites collection's picture as the layout describes it; the icon
// is `iconSize`, else 0.42 of the box's width (48 when unbounded).
kit::ViewPtr favouritesTileIcon(const TilesLayout& layout, std::optional<double> iconSize = {});
// A cover address as an image address: "/avatars/…" joined to the service
// base, others as they are.
std::string coverImageUrl(const std::string& cover);
// A playlist's tile picture: its custom cover, else a 2 × 2 collage of four
// artworks, else the first artwork, else the queue-music glyph (`iconSize`,
// else 48).
kit::ViewPtr playlistCover(const TilesLayout& layout, const core::Playlist& playlist,
                           std::optional<double> iconSize = {});

struct CollectionTileModel {
  std::string title, subtitle;
  kit::ViewPtr cover;
  bool pinned = false, downloaded = false, playable = false;
  std::function<void()> onOpen, onPlay, onTogglePin;
  std::function<void(kit::Offset)> onMenu;  // root coordinates
};
kit::ViewPtr collectionGridTile(CollectionTileModel model);
kit::ViewPtr collectionListRow(CollectionTileModel model);

// The head of a collection: a rounded square with a shadow; hovered, a
// "Обложка" pill fades in at its bottom right and calls onTap.
kit::ViewPtr collectionCover(double size, kit::ViewPtr cover, std::string tooltip,
                             std::function<void()> onTap);

struct LibraryTrackRowModel {
  int number = 1;
  core::Track track;
  bool current = false, playing = false, favourite = false, downloaded = false;
  bool selected = false;  // drawn as chosen, with a tick in place of the number
  std::function<void()> onTap, onPlayPause, onToggleFavourite, onArtist;
  std::function<void()> onLongPress;  // none: a long press is a plain press
  std::function<void(kit::Offset)> onMenu;
};
inline constexpr double kLibraryTrackRowHeight = 60;
kit::ViewPtr libraryTrackRow(LibraryTrackRowModel model);

// The library's text style of a size, weight and colour, and one line of it
// that ends in an ellipsis.
kit::TextStyle libraryText(double size, int weight, kit::Color color);
kit::ViewPtr libraryLine(std::string text, kit::TextStyle style);

struct ShellColors;
// The page title's style (28 px, heavy).
kit::TextStyle libraryTitleStyle(const ShellColors& c);
// A small pill with an optional icon on the primary container colour.
kit::ViewPtr libraryPill(const ShellColors& c, std::string text,
                         std::optional<std::string> icon = {});
// A filled (primary) or tonal pill button with an icon; disabled it is
// dimmed and ignores taps; compact it is smaller (narrow windows).
kit::ViewPtr libraryActionButton(const ShellColors& c, std::string icon, std::string label,
                                 bool primary, bool enabled, std::function<void()> onTap,
                                 bool compact = false);

// A round icon button whose tap reports the point just below its
// bottom-left corner in root coordinates (the origin before its first
// layout), for a menu opened there.
kit::ViewPtr anchoredButton(std::string icon, std::string tooltip, kit::Color color,
                            std::function<void(kit::Offset)> onTap, double size = 32,
                            std::optional<kit::Color> background = std::nullopt,
                            bool filled = false);

// A still progress ring in the primary colour.
kit::ViewPtr libraryProgress();

// The library's popup menus (and the track quick menus): 260 wide on the
// highest container colour, labels of 14 px at weight 600.
kit::MenuOptions libraryMenuOptions(const ShellColors& c, double radius = 18);
// One of their rows: the 20 px icon in `tint`, 12 px, then the label in
// `labelStyle` (the options' style, or it in the error colour).
kit::MenuItem libraryMenuItem(std::string label, std::string_view icon, kit::Color tint,
                              std::function<void()> onSelected, const kit::TextStyle& labelStyle,
                              bool filledIcon = false);

}  // namespace zevo::ui
