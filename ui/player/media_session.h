#pragma once
// The media-session state the controller publishes for the tray and MPRIS2:
// the playback state, the queue and the current item, each a notifier the
// window controller follows ("updateTrayState"). Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "ui/player/native_audio_player.h"

namespace zevo::ui {

struct MediaItem {
  std::string id;  // the track's url
  std::string title, artist;
  std::optional<int64_t> durationMs;
  std::optional<std::string> artUri;
  std::string source, trackId;
  bool operator==(const MediaItem&) const = default;
};
MediaItem toMediaItem(const Track& t);

struct MediaSessionState {
  // Labels of the controls in order: "Previous", "Play" or "Pause", "Next"
  // (none while nothing was published).
  std::vector<std::string> controls;
  ProcessingState state = ProcessingState::idle;
  bool playing = false;
  Micros position{0};
  Micros buffered{0};
  double speed = 1.0;
  std::optional<int> queueIndex;
  bool operator==(const MediaSessionState&) const = default;
};

struct MediaSession {
  kit::ValueNotifier<MediaSessionState> state;
  kit::ValueNotifier<std::vector<MediaItem>> queue;
  kit::ValueNotifier<std::optional<MediaItem>> item;
};

}  // namespace zevo::ui
