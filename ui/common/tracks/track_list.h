#pragma once
// The list of track rows every track page shows: artwork, title, meta line
// and duration; the playing mark; tap to play (or toggle while selecting);
// the row's menu; long-press and drag to select a range when a selection
// is attached; reorder by a drag handle when the owner allows it.
// The list keeps no tracks of its own: a reorder hands the owner the new
// order, and the owner rebuilds the list with it. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/tracks/track_selection.h"

namespace zevo::ui {

// Row colours as 0xAARRGGBB (the theme's colour type stays out of views).
struct TrackListPalette {
  std::uint32_t accent = 0, onSurface = 0, onSurfaceVariant = 0;
  std::uint32_t rowBackground = 0, selectedBackground = 0, playingBackground = 0;
  std::uint32_t selectedOverlay = 0, placeholder = 0;
};

struct TrackListOptions {
  SharedTrackList tracks;
  std::shared_ptr<TrackSelection> selection;  // none: no multi-selection
  // Handed to the track menu with the row's index, under this label
  // (default "Убрать из плейлиста").
  std::function<void(int)> onRemove;
  std::optional<std::string> removeLabel;
  std::function<void(int)> onTap;  // none: play the list from the row
  // Reorder mode (without an active selection): rows get a drag handle and
  // a drop calls this with the whole list in its new order.
  std::function<void(std::vector<core::Track>)> onReorder;
  // A lazily built list of fixed-extent rows (only the visible rows are
  // built), scrolled by this controller (made by the list when null).
  bool lazy = false;
  std::shared_ptr<kit::ScrollController> scrollController;
  // Lazy lists: a view above the first row that scrolls with the rows (a
  // page's hero), about `leadingEstimate` px high before it is measured.
  kit::ViewPtr leading;
  double leadingEstimate = 320;
  // Every row passes through it when given.
  std::function<kit::ViewPtr(int index, kit::ViewPtr row)> rowWrapper;
  // Replaces the track menu of the menu button and the long press.
  std::function<void(int)> onMenu;
  // The playing row's url; none: the player's current media item.
  std::optional<std::string> playingUrl;
  std::optional<double> viewWidth;  // none: the window's width
  std::optional<double> textScale;  // none: the window's text scale
  ArtworkImages* images = nullptr;  // ArtworkImages::shared() when null
};

// "m:ss" of the rounded seconds (minutes unbounded); "" below 1 s.
std::string formatTrackTime(double seconds);
// The count and its noun in the UI language: "21 трек", "3 трека",
// "11 треков"; "1 track", "2 tracks".
std::string trackCountLabel(long long n);
// The same count with its noun through plural().
std::string trackCountText(long long n);
// The total of the positive durations, rounded to the second and then to the
// minute: "1 ч 3 мин", "0 мин" ("1 h 3 min" outside Russian); "" below 1 s.
std::string totalDurationText(const std::vector<core::Track>& tracks);

kit::ViewPtr trackListView(const TrackListOptions& options, const TrackListPalette& palette);

// The small square button style of the rows' menu buttons and of the
// player and library screens: no padding, size × size, a shrink-wrapped
// target, density −2 in small or compact windows.
struct CompactButtonStyle {
  double padding = 0;
  double minSize = 0, maxSize = 0;
  bool shrinkWrap = true;
  int density = 0;  // 0 standard, −2 compact
  bool operator==(const CompactButtonStyle&) const = default;
};
struct LayoutMetrics;
CompactButtonStyle compactButtonStyle(const LayoutMetrics& metrics, double size);

// The floating row's width while a row is dragged: W − 2 × page padding
// within 200..680.
double floatingRowWidth(double viewWidth, double pagePadding);

}  // namespace zevo::ui
