#pragma once
// The saved playback snapshot (settings key "last_playback_v1"): a JSON
// object with a slice of the queue around the current item, its position,
// wave, shuffle and repeat. Encoding and decoding are pure and never throw.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"

namespace zevo::ui {

inline constexpr const char* kPlaybackSnapshotKey = "last_playback_v1";

struct PlaybackSnapshotEntry {
  std::string source, id, title, artist;
  std::optional<std::string> artwork;
  double duration = 0;  // seconds, >= 0
  bool operator==(const PlaybackSnapshotEntry&) const = default;
};

struct PlaybackSnapshot {
  int index = 0;
  int64_t positionMs = 0;
  bool wave = false;
  bool shuffle = false;
  std::string loop = "off";  // "all", "one" or "off"
  std::vector<PlaybackSnapshotEntry> entries;
};

// The items of a queue of `length` written around item `index` (clamped
// into it): at most 10 before it and 40 after it, [from, to).
struct SnapshotSlice {
  int from = 0, to = 0;
};
SnapshotSlice snapshotSlice(int index, int length);

// None for an empty queue. Only snapshotSlice(index, queue.size()) is written.
std::optional<std::string> encodePlaybackSnapshot(int index, bool wave, const std::string& loop,
                                                  int64_t positionMs,
                                                  const std::vector<core::Track>& queue,
                                                  bool shuffle);
// None for missing, malformed or foreign text; unusable entries are dropped
// with the index kept on the same item.
std::optional<PlaybackSnapshot> decodePlaybackSnapshot(const std::optional<std::string>& text);

// Where a restored track starts, in milliseconds: 0 near the end (2.5 s).
int64_t restorePositionFor(int64_t savedMs, int64_t durationMs);

}  // namespace zevo::ui
