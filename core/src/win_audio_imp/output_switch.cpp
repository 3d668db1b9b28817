// Moving a deck's player to another output while it keeps its place, and the
// watch that notices a lost device and moves the player to the default output.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/src/win_audio_imp/deck_player.h"

namespace zevo::core::audio {

AudioResult<void> open_output_stream(DeckPlayer& p, const std::string& name) {
  auto devices = p.hub.backend().list_devices();
  if (!devices) return std::unexpected(AudioError::device(devices.error().display()));
  // An unknown name ends here with the player unchanged; only move_to_output touches it.
  if (std::find(devices->begin(), devices->end(), name) == devices->end())
    return std::unexpected(AudioError::device(fmt::format("устройство «{}» не найдено", name)));
  auto stream = p.hub.open_named(name);
  if (!stream) return std::unexpected(AudioError::device(stream.error().display()));
  return move_to_output(p, std::move(*stream));
}

AudioResult<void> move_to_output(DeckPlayer& p, std::shared_ptr<OutputStream> stream) {
  std::optional<double> pos;
  bool paused = false;
  if (p.sink) {
    // Read before reset_clock, since the position is worked out from the old clock.
    double s = playback_position(p).seconds;
    if (std::isfinite(s) && s >= 0) pos = s;
    paused = p.sink->is_paused();
  }
  p.output = std::move(stream);
  p.reset_clock();
  if (!p.current_file) return {};
  auto cell = std::make_shared<std::atomic<float>>(p.volume);
  auto sink = open_track_source(p, *p.current_file, cell, p.audio_end);
  if (!sink) return std::unexpected(sink.error());
  (*sink)->set_speed(p.speed);
  (*sink)->set_paused(true);
  // The new chain reads this cell, so later volume changes must go to it and not to the old one.
  p.volume_cell = cell;
  auto old = std::move(p.sink);
  p.sink = std::move(*sink);
  old.reset();
  // The new sink stays paused through this seek, so the track's start is not heard; then it takes
  // over the old pause state, or plays if there was no sink.
  if (pos && *pos > 0.05) build_track_source(p, *pos);
  p.sink->set_paused(paused);
  p.last_position = p.sink->position();
  p.stall_count = 0;
  return {};
}

void resume_after_device_loss(DeckPlayer& p) {
  if (!p.sink) {
    p.stall_count = 0;
    return;
  }
  const double pos = p.sink->position();
  bool anchor_recent = false;
  if (p.anchor) {
    auto now = std::chrono::steady_clock::now();
    // For 400 ms after a seek a still position is not counted as a stall.
    anchor_recent = now < p.anchor->at || now - p.anchor->at < std::chrono::milliseconds(400);
  }
  const bool stalled =
      !p.sink->is_paused() && !anchor_recent && p.sink->queued() > 0 && pos == p.last_position;
  if (!stalled) {
    p.last_position = pos;
    p.stall_count = 0;
    return;
  }
  // With an unmoved position, calls 1 to 3 only count and the fourth opens the default output. If
  // that fails the count stays, so each further stalled call retries; stopping at 255 keeps it
  // from wrapping to 0 and pausing the retries.
  if (p.stall_count < 255) ++p.stall_count;
  if (p.stall_count < 4) return;
  auto stream = p.hub.open_default();
  if (!stream) {
    audio_log("output device unavailable, retrying: " + stream.error().display());
    return;
  }
  if (auto r = move_to_output(p, std::move(*stream)); !r)
    audio_log("failed to resume after device loss: " + debug_form(r.error()));
}

}  // namespace zevo::core::audio
