#pragma once
// One deck's player: its output stream, the sink with the current source
// chain, the playback clock across seeks and speed changes, and the stall
// watch's state. Owned and used by the audio worker thread only.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/components/audio/eq.h"
#include "core/components/audio/frame_index.h"
#include "core/components/audio/processing_source.h"
#include "core/components/audio/sink.h"
#include "core/src/win_audio_imp/output_hub.h"

namespace zevo::core::audio {

template <class T>
using AudioResult = std::expected<T, AudioError>;

// "Device(\"text\")": the kind's name and the text quoted and escaped.
std::string debug_form(const AudioError& e);
// "audio: " and the text on standard error, one line.
void audio_log(const std::string& line);

struct ProbeCache {
  enum class Kind { None, Adts, Mp3 };
  Kind kind = Kind::None;
  std::vector<FrameIndexEntry> index;
  uint32_t sample_rate = 0;
  uint32_t leading_skip = 0;  // samples a decode from the start drops
  std::string path;
  uint64_t size = 0;
  std::optional<std::pair<int64_t, int64_t>> mtime;
};

struct SeekAnchor {
  std::chrono::steady_clock::time_point at;
  double sink_target = 0;  // seconds of playing time handed to the sink
  double requested = 0;    // track position asked for
};

class DeckPlayer {
 public:
  // A player on the default output; without one it writes a warning and
  // tries again at each load.
  explicit DeckPlayer(OutputHub& hub);
  ~DeckPlayer();
  DeckPlayer(const DeckPlayer&) = delete;
  DeckPlayer& operator=(const DeckPlayer&) = delete;

  OutputHub& hub;
  std::shared_ptr<OutputStream> output;
  std::unique_ptr<Sink> sink;
  std::optional<std::string> current_file;
  uint64_t audio_end = 0;  // where the audio stops in current_file; 0 for the file's end
  std::string label;
  float volume = 1.0f;
  float speed = 1.0f;
  VolumeCell volume_cell = std::make_shared<std::atomic<float>>(1.0f);
  std::shared_ptr<EqGains> eq = std::make_shared<EqGains>();
  // Clock: position = base + speed_offset + (sink position − speed_ref) × speed.
  double base = 0, speed_ref = 0, speed_offset = 0;
  // Dropped once the sink has caught up (see pending_seek).
  mutable std::optional<SeekAnchor> anchor;
  // Stall watch.
  double last_position = 0;
  uint8_t stall_count = 0;
  std::optional<ProbeCache> probe;
  // How long an in-place seek waits for the output thread.
  std::chrono::milliseconds seek_wait{300};

  void reset_clock();
  void set_volume(float v);
  void pause() {
    if (sink) sink->set_paused(true);
  }
};

// The player's output, opening the default one when it has none.
AudioResult<std::shared_ptr<OutputStream>> ensure_output_stream(DeckPlayer& p);
// A paused sink on the player's output that plays `inner` through the
// equaliser, the volume cell and the limiter.
AudioResult<std::unique_ptr<Sink>> build_processing_source(DeckPlayer& p,
                                                           std::unique_ptr<Source> inner,
                                                           VolumeCell cell);

struct PlaybackPosition {
  double seconds = 0;
  bool playing = false;
};
PlaybackPosition playback_position(const DeckPlayer& p);
// Whether a seek handed to the sink is still in flight.
bool pending_seek(const DeckPlayer& p, double sink_pos);
void set_playback_speed(DeckPlayer& p, float s);
void set_eq_gains(DeckPlayer& p, const std::vector<std::pair<float, float>>& pairs);
Status play_deck(DeckPlayer& p);

// Source building and seeking.
// `audio_end` (when not 0) is where the file's audio stops: the decoder never
// reads past it (junk after the audio would hold the track's end).
AudioResult<std::unique_ptr<Sink>> open_track_source(DeckPlayer& p, const std::string& path,
                                                     VolumeCell cell, uint64_t audio_end);
AudioResult<void> load_deck_source(DeckPlayer& p, const std::string& path, const std::string& label,
                                   uint64_t audio_end = 0);
void build_track_source(DeckPlayer& p, double target);

// Output switching and recovery.
AudioResult<void> open_output_stream(DeckPlayer& p, const std::string& name);
AudioResult<void> move_to_output(DeckPlayer& p, std::shared_ptr<OutputStream> stream);
void resume_after_device_loss(DeckPlayer& p);
std::vector<std::string> list_output_devices(OutputHub& hub);

}  // namespace zevo::core::audio
