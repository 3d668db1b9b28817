#pragma once
// The list of track rows every track page shows: artwork, title, meta line
// and duration; the playing mark; tap to play (or toggle while selecting);
// long-press and drag to select a range when a selection is attached.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/components/shared/track.h"
#include "toolkit/ui/view.h"
#include "ui/common/tracks/track_selection.h"

namespace zevo::ui {

// Row colours as 0xAARRGGBB (the theme's colour type stays out of views).
struct TrackListPalette {
  std::uint32_t accent = 0, onSurface = 0, onSurfaceVariant = 0;
  std::uint32_t rowBackground = 0, selectedBackground = 0, playingBackground = 0;
  std::uint32_t selectedOverlay = 0, placeholder = 0;
};

struct TrackListSpec {
  std::vector<core::Track> tracks;
  std::shared_ptr<TrackSelection> selection;      // none: no multi-selection
  std::function<void(int)> onTap;                 // none: the owner plays from the row
  std::function<void(int)> onMenu;                // the row's menu button (and long press)
  // Reorder mode (without an active selection): rows get a drag handle and
  // a drop calls this with the whole list in its new order.
  std::function<void(std::vector<core::Track>)> onReorder;
  std::optional<std::string> playingUrl;          // the media item's id
  double viewWidth = 800;
  double textScale = 1;
};

// "m:ss" of the rounded seconds (minutes unbounded); "" below 1 s.
std::string formatTrackTime(double seconds);

// All rows in a column, each of the fixed row extent and followed by 3 px.
kit::ViewPtr trackListView(const TrackListSpec& options, const TrackListPalette& palette);

}  // namespace zevo::ui
