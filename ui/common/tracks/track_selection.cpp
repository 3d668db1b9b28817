/*
 * Keeps a selection either as keys with their tracks in insertion order, or as a flag that covers
 * whatever the supplier lists. Edits turn the flag into keys first. A drag starts in beginDrag,
 * which fixes the anchor row and a snapshot; updateDrag then hit-tests the pointer and rebuilds
 * the range from that snapshot, and near an edge a timer scrolls and repeats the hit test until
 * endDrag. Free functions at the end reorder tracks and work out row sizes and labels.
 */
#include "ui/common/tracks/track_selection.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/base/theme/safe_clamp.h"

namespace zevo::ui {

// The speed grows with the square of the depth into the zone, from about 4.8 to 19 px. With a
// height of 800 and no padding the lower zone starts at 668; y = 723 is half way in, so the result
// is 14.5 * 0.25 + 4.5 = 8.125. The lower zone is tested first and wins where a short view makes
// both overlap.
double autoScrollSpeed(double y, double viewHeight, double topPadding, double bottomPadding) {
  const double f = viewHeight - bottomPadding - 132;
  if (y > f) {
    double v = std::clamp((y - f) / 110, 0.15, 1.0);
    return 14.5 * v * v + 4.5;
  }
  if (y < topPadding + 88) {
    double v = std::clamp((topPadding + 88 - y) / 88, 0.15, 1.0);
    return -(14.5 * v * v + 4.5);
  }
  return 0;
}

bool TrackSelection::isSelected(const core::Track& t) const {
  if (selectAll_) return true;
  const std::string k = keyOf(t);
  return std::any_of(keys_.begin(), keys_.end(), [&](auto& e) { return e.first == k; });
}

void TrackSelection::add(const core::Track& t) {
  const std::string k = keyOf(t);
  // A track already present keeps its place and its stored copy.
  for (auto& e : keys_)
    if (e.first == k) return;
  keys_.emplace_back(k, t);
}

void TrackSelection::remove(const std::string& key) {
  std::erase_if(keys_, [&](auto& e) { return e.first == key; });
}

void TrackSelection::toggle(const core::Track& t) {
  // Needed before the test: under the flag isSelected is true for any track, and remove would find
  // no key to erase.
  materialize();
  if (isSelected(t)) remove(keyOf(t));
  else add(t);
  notify_listeners();
}

void TrackSelection::select(const core::Track& t) {
  materialize();
  if (!isSelected(t)) add(t);
  notify_listeners();
}

// An empty list keeps the flag (tracks that arrive later count as
// selected); otherwise the tracks become keys at once.
void TrackSelection::selectAll() {
  keys_.clear();
  const auto list = items_ ? items_() : std::vector<core::Track>{};
  selectAll_ = list.empty();
  for (const auto& t : list) add(t);
  notify_listeners();
}

void TrackSelection::clear() {
  // A drag left running would restore its snapshot at the next row and bring the cleared keys
  // back.
  if (dragging()) endDrag();
  if (!selectAll_ && keys_.empty()) return;
  keys_.clear();
  selectAll_ = false;
  notify_listeners();
}

int TrackSelection::selectedCount() const {
  if (selectAll_) return items_ ? int(items_().size()) : 0;
  return int(keys_.size());
}

bool TrackSelection::allSelected() const {
  const auto list = items_ ? items_() : std::vector<core::Track>{};
  // all_of is true for an empty range, so an empty list has to be answered by the flag.
  if (list.empty() || selectAll_) return selectAll_;
  return std::all_of(list.begin(), list.end(), [&](const core::Track& t) { return isSelected(t); });
}

// Sends no notification itself; toggle, select and beginDragAt notify once their own change is
// made.
void TrackSelection::materialize() {
  if (!selectAll_) return;
  selectAll_ = false;
  keys_.clear();
  if (items_)
    for (const auto& t : items_()) add(t);
}

std::vector<core::Track> TrackSelection::selected() const {
  if (selectAll_) return items_ ? items_() : std::vector<core::Track>{};
  std::vector<core::Track> out;
  for (auto& e : keys_) out.push_back(e.second);
  return out;
}

void TrackSelection::beginDrag(DragOrigin origin, const core::Track& track, kit::Offset position) {
  if (origin.haptic) origin.haptic();
  stopAutoScroll();
  origin_ = std::move(origin);
  haveView_ = static_cast<bool>(origin_.hitTest);
  lastPointer_ = position;
  // Sets the anchor, without which updateAutoScroll would only stop the timer.
  beginDragAt(track);
  updateAutoScroll(position);
}

void TrackSelection::beginDragAt(const core::Track& track) {
  materialize();
  // Taken before the first track changes, so that a shrinking range can give rows back their
  // earlier state.
  snapshot_ = keys_;
  anchor_ = last_ = keyOf(track);
  // The first row decides for the whole drag: starting on an unselected track adds, starting on a
  // selected one removes.
  adding_ = !isSelected(track);
  if (adding_) add(track);
  else remove(*anchor_);
  notify_listeners();
}

void TrackSelection::updateDrag(kit::Offset position) {
  if (!anchor_) return;
  lastPointer_ = position;
  hitTestAt(position);
  updateAutoScroll(position);
}

void TrackSelection::hitTestAt(kit::Offset position) {
  if (!haveView_ || !origin_.hitTest) return;
  std::vector<TrackRowTag> tags;
  try {
    tags = origin_.hitTest(position);
  } catch (...) {
    return;  // a failed hit test leaves the selection as it was
  }
  for (const auto& tag : tags) {
    // Rows of another selection are passed over; the first tag of this one settles the hit, and
    // the haptic tick comes only if the drag reached a new row.
    if (tag.selection != this) continue;
    if (extendDragTo(tag.track, tag.tracks) && origin_.haptic) origin_.haptic();
    return;
  }
}

bool TrackSelection::extendDragTo(const core::Track& track, const std::vector<core::Track>& tracks) {
  if (!anchor_) {
    beginDragAt(track);
    return true;
  }
  const std::string key = keyOf(track);
  // Pointer moves within one row change nothing and give no tick.
  if (key == last_) return false;
  last_ = key;
  std::vector<core::Track> list = items_ ? items_() : std::vector<core::Track>{};
  if (list.empty()) list = tracks;
  auto indexOf = [&](const std::string& k) -> int {
    for (size_t i = 0; i < list.size(); ++i)
      if (keyOf(list[i]) == k) return int(i);
    return -1;
  };
  const int a = indexOf(*anchor_), b = indexOf(key);
  // With either end not in the list there is no range to compute, so only the touched row changes.
  if (a < 0 || b < 0 || !snapshot_) {
    if (adding_) add(track);
    else remove(key);
  } else {
    // Starting over from the snapshot lets the range shrink. With rows A B C D and C selected
    // before, dragging from A to D and back to B gives C, A, B: D is released and C stays.
    keys_ = *snapshot_;
    for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
      if (adding_) add(list[size_t(i)]);
      else remove(keyOf(list[size_t(i)]));
    }
  }
  notify_listeners();
  return true;
}

// Ends only the gesture: the selected keys stay and listeners are not notified.
void TrackSelection::endDrag() {
  stopAutoScroll();
  origin_.scroll.reset();
  origin_.hitTest = nullptr;
  haveView_ = false;
  anchor_.reset();
  last_.reset();
  snapshot_.reset();
}

void TrackSelection::updateAutoScroll(kit::Offset position) {
  lastPointer_ = position;
  auto scroll = origin_.scroll.lock();
  if (!anchor_ || !scroll || !scroll->hasPixels() || !scroll->hasContentDimensions()) {
    stopAutoScroll();
    return;
  }
  speed_ = autoScrollSpeed(position.y, origin_.viewSize.height, origin_.viewPadding.top,
                           origin_.viewPadding.bottom);
  if (speed_ == 0) {
    stopAutoScroll();
    return;
  }
  // A running timer is kept, so further pointer moves only change speed_.
  if (!timer_.active())
    timer_ = kit::Timer::periodic(std::chrono::milliseconds(16), [this](std::int64_t) { tick(); });
}

void TrackSelection::stopAutoScroll() {
  timer_.cancel();
  speed_ = 0;
}

void TrackSelection::tick() {
  auto scroll = origin_.scroll.lock();
  if (!anchor_ || !scroll || speed_ == 0) {
    stopAutoScroll();
    return;
  }
  const double pixels = scroll->pixels();
  const double target = safeClamp(pixels + speed_, scroll->minScrollExtent(), scroll->maxScrollExtent());
  if (std::fabs(target - pixels) <= 0.2) return;  // at an end: keep waiting
  scroll->jumpTo(target);
  // The rows have moved under a pointer that may be still, so the same position can now hit a new
  // row.
  hitTestAt(lastPointer_);
}

std::optional<std::vector<core::Track>> reorderedTracks(const std::vector<core::Track>& tracks, int from,
                                                        int to) {
  const int n = int(tracks.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return std::nullopt;
  std::vector<core::Track> out = tracks;
  core::Track moved = out[size_t(from)];
  out.erase(out.begin() + from);
  // `to` is the index in the result: moving 0 to 2 in A B C D first leaves B C D, then gives B C A
  // D.
  out.insert(out.begin() + to, std::move(moved));
  return out;
}

std::string sourceLabel(const std::string& source) {
  if (source == "youtube") return "YouTube";
  if (source == "bandcamp") return "Bandcamp";
  if (source == "local") return i18n::translate("на телефоне");
  return "SoundCloud";
}

TrackRowGeometry trackRowGeometry(double w) {
  TrackRowGeometry g;
  g.artwork = w < 310 ? 44 : w < 345 ? 48 : 52;
  g.trailing = w < 345 ? 36 : 40;
  g.gapAfterArtwork = w < 345 ? 10 : 12;
  g.padLeft = w < 310 ? 8 : 10;
  g.padRight = w < 310 ? 4 : 6;
  g.showDuration = !(w < 310);
  return g;
}

double trackRowExtent(double viewWidth, double textScale) {
  if (!std::isfinite(textScale) || textScale <= 0) textScale = 1;
  const double a = trackRowGeometry(viewWidth).artwork;
  // The taller of artwork and two text lines sets the height. At width 400 and scale 1 the text
  // needs 43.76, so the artwork's 52 wins and the extent is 71; at scale 2 the text needs 83.52
  // and the extent is 103.
  const double e = std::max(a, (15 * textScale + 13 * textScale) * 1.42 + 4);
  return std::ceil(e + 19);
}

std::string trackMetaLine(const core::Track& t) {
  std::string label = sourceLabel(t.source);
  if (t.artist.empty()) return label;
  if (label.empty()) return t.artist;
  return t.artist + " · " + label;
}

}  // namespace zevo::ui
