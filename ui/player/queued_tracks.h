#pragma once
// The queue's tracks as shared, immutable records: the play order, the
// order played from and the order before shuffle point at the same records,
// and a list handed over as shared stays the one copy (its page keeps it
// too), so a long list queued costs a pointer a track per order instead of
// a copy of every record. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "ui/player/player_rules.h"

namespace zevo::ui {

// A list its holder keeps unchanged and the queue may share.
using SharedTracks = std::shared_ptr<const std::vector<Track>>;
// One queued track: keeps the list it points into alive.
using QueuedTrack = std::shared_ptr<const Track>;
using QueuedTracks = std::vector<QueuedTrack>;

// Tracks [from, end) of `list` (none for a null list), in its order.
inline QueuedTracks queuedFrom(const SharedTracks& list, std::size_t from = 0) {
  QueuedTracks out;
  if (!list || from >= list->size()) return out;
  out.reserve(list->size() - from);
  for (std::size_t i = from; i < list->size(); ++i) out.emplace_back(list, &(*list)[i]);
  return out;
}

// `tracks` moved into one shared list, queued in their order.
inline QueuedTracks queuedFrom(std::vector<Track> tracks) {
  if (tracks.empty()) return {};
  return queuedFrom(std::make_shared<const std::vector<Track>>(std::move(tracks)));
}

}  // namespace zevo::ui
