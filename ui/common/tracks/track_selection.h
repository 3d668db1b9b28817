#pragma once
// Multi-selection of a page's tracks: toggling, select-all, and the
// long-press drag that selects (or deselects) a whole range, scrolling the
// page by itself near the window's top and bottom edges. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

class TrackSelection;

// What a row carries for the drag's hit test.
struct TrackRowTag {
  const TrackSelection* selection = nullptr;
  core::Track track;
  SharedTrackList tracks;  // the row's list, shared with the list view
};

// What the row's context knows when a drag begins.
struct DragOrigin {
  std::weak_ptr<kit::ScrollController> scroll;  // the nearest scrollable; empty: none
  kit::Size viewSize;
  kit::EdgeInsets viewPadding;
  // Hit-tests a window position: the tags of the rows there, innermost
  // first. Empty when the view is unknown.
  std::function<std::vector<TrackRowTag>(kit::Offset)> hitTest;
  // The selection tick; empty on platforms without haptics.
  std::function<void()> haptic;
};

// Auto-scroll speed in px per 16 ms tick for a pointer at window y:
// positive scrolls down, negative up, 0 outside both edge zones.
double autoScrollSpeed(double y, double viewHeight, double topPadding, double bottomPadding);

class TrackSelection : public kit::ChangeNotifier {
 public:
  using ItemSupplier = std::function<std::vector<core::Track>()>;
  explicit TrackSelection(ItemSupplier items = {}) : items_(std::move(items)) {}
  ~TrackSelection() { stopAutoScroll(); }

  static std::string keyOf(const core::Track& t) { return t.source + ":" + t.id; }

  bool hasSelection() const { return selectAll_ || !keys_.empty(); }
  bool isSelected(const core::Track& t) const;
  bool selectAllActive() const { return selectAll_; }
  void toggle(const core::Track& t);
  // Adds the track (a pending select-all becomes keys first); notifies.
  void select(const core::Track& t);
  // Every supplied track as a key; with an empty list, the select-all flag.
  void selectAll();
  // Ends a drag; notifies only when something was selected.
  void clear();
  // The supplied list's length under select-all, else the keys'.
  int selectedCount() const;
  // The flag for an empty list, else whether every supplied track is in.
  bool allSelected() const;
  // A pending select-all becomes the supplier's tracks as explicit keys.
  void materialize();
  // The selected tracks in insertion order.
  std::vector<core::Track> selected() const;

  void beginDrag(DragOrigin origin, const core::Track& track, kit::Offset position);
  void updateDrag(kit::Offset position);
  void endDrag();
  void hitTestAt(kit::Offset position);
  bool extendDragTo(const core::Track& track, const std::vector<core::Track>& tracks);
  void beginDragAt(const core::Track& track);
  void updateAutoScroll(kit::Offset position);
  void stopAutoScroll();

  bool dragging() const { return anchor_.has_value(); }
  double autoScrollSpeedNow() const { return speed_; }
  bool autoScrollRunning() const { return timer_.active(); }

 private:
  void add(const core::Track& t);
  void remove(const std::string& key);
  void tick();

  ItemSupplier items_;
  std::vector<std::pair<std::string, core::Track>> keys_;  // insertion order
  bool selectAll_ = false;
  std::optional<std::string> anchor_, last_;
  bool adding_ = true;
  std::optional<std::vector<std::pair<std::string, core::Track>>> snapshot_;
  DragOrigin origin_;
  bool haveView_ = false;
  kit::Offset lastPointer_;
  double speed_ = 0;
  kit::Timer timer_;
};

// The list with the track at `from` moved to `to`; none when either index
// is outside the list or they are equal.
std::optional<std::vector<core::Track>> reorderedTracks(const std::vector<core::Track>& tracks,
                                                        int from, int to);

// The source's display name ("local" is passed through translate).
std::string sourceLabel(const std::string& source);

// Row geometry by the view width.
struct TrackRowGeometry {
  double artwork, trailing, gapAfterArtwork, padLeft, padRight;
  bool showDuration;  // room for the duration (W >= 310)
};
TrackRowGeometry trackRowGeometry(double viewWidth);
// The lazy list's fixed row extent at a text scale.
double trackRowExtent(double viewWidth, double textScale);
// The meta line: artist and source name, empty parts left out, " · ".
std::string trackMetaLine(const core::Track& t);

}  // namespace zevo::ui
