/*
 * Keeps one deck's clock and controls on top of its sink: it opens the output, builds a paused
 * sink and turns the sink's position into a place in the track. That place is worked out from a
 * base, an offset and a reference point, the last two reset when the speed changes. While a seek
 * has not landed, its anchor stands in for the position; playback_position and set_playback_speed
 * both ask pending_seek, so they judge a seek alike.
 */
#include "core/src/win_audio_imp/deck_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zevo::core::audio {

std::string debug_form(const AudioError& e) {
  std::string out = e.kind == AudioError::Kind::Load ? "Load(\"" : "Device(\"";
  for (unsigned char c : e.text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += fmt::format("\\u{{{:x}}}", c);
        else
          out += static_cast<char>(c);
    }
  }
  return out + "\")";
}

void audio_log(const std::string& line) {
  std::fprintf(stderr, "audio: %s\n", line.c_str());
}

// A device that does not open is only a warning; ensure_output_stream tries again when a sink is
// needed.
DeckPlayer::DeckPlayer(OutputHub& h) : hub(h) {
  auto s = hub.open_default();
  if (s)
    output = std::move(*s);
  else
    std::fprintf(stderr, "Warning: could not open default audio output stream: %s\n",
                 s.error().display().c_str());
}

DeckPlayer::~DeckPlayer() {
  // The sink plays on the output stream, so it goes first.
  sink.reset();
  output.reset();
}

void DeckPlayer::reset_clock() {
  base = speed_ref = speed_offset = 0;
  anchor.reset();
  last_position = 0;
  stall_count = 0;
}

void DeckPlayer::set_volume(float v) {
  volume = v;
  volume_cell->store(v);
}

AudioResult<std::shared_ptr<OutputStream>> ensure_output_stream(DeckPlayer& p) {
  if (p.output) return p.output;
  auto s = p.hub.open_default();
  if (!s)
    return std::unexpected(
        AudioError::device("failed to open audio device: " + s.error().display()));
  p.output = *s;
  return p.output;
}

AudioResult<std::unique_ptr<Sink>> build_processing_source(DeckPlayer& p,
                                                           std::unique_ptr<Source> inner,
                                                           VolumeCell cell) {
  auto ps = std::make_unique<ProcessingSource>(std::move(inner), p.eq, std::move(cell));
  auto out = ensure_output_stream(p);
  if (!out) return std::unexpected(out.error());
  auto sink = (*out)->create_sink(std::move(ps), OutputStream::Start::Paused);
  if (!sink) return std::unexpected(AudioError::device(sink.error().display()));
  return std::move(*sink);
}

// While paused, a seek counts as pending for as long as its anchor stands. While playing, it is
// pending for less than 400 ms and only if the sink is more than 0.2 s from its target.
bool pending_seek(const DeckPlayer& p, double sp) {
  if (!p.anchor) return false;
  if (p.sink && p.sink->is_paused()) return true;
  auto now = std::chrono::steady_clock::now();
  bool in_flight = !(now >= p.anchor->at && now - p.anchor->at >= std::chrono::milliseconds(400)) &&
                   std::fabs(sp - p.anchor->sink_target) > 0.2;
  // A seek that has landed while playing is over: a later pause must report
  // where playback got to, not the old target.
  if (!in_flight) p.anchor.reset();
  return in_flight;
}

// With base 30, no offset, reference 0 and speed 1.5, a sink at 10 gives 45 s. An empty queue
// counts as not playing, which is how the worker notices the end.
PlaybackPosition playback_position(const DeckPlayer& p) {
  if (!p.sink) return {};
  double sp = p.sink->position();
  double pos;
  if (pending_seek(p, sp))
    pos = p.anchor->requested;
  else
    pos = std::max(0.0, p.base + p.speed_offset +
                            (sp - p.speed_ref) * std::max(static_cast<double>(p.speed), 0.25));
  bool playing = !p.sink->is_paused() && p.sink->queued() > 0;
  return {pos, playing};
}

void set_playback_speed(DeckPlayer& p, float s) {
  s = std::isfinite(s) ? std::clamp(s, 0.25f, 4.0f) : 1.0f;
  if (!p.sink) {
    p.speed = s;
    return;
  }
  if (std::fabs(s - p.speed) <= 1e-6f) {
    p.speed = s;
    p.sink->set_speed(s);
    return;
  }
  double sp = p.sink->position();
  double pos;
  if (pending_seek(p, sp)) {
    p.speed_ref = p.anchor->sink_target;
    pos = p.anchor->requested;
  } else {
    pos = playback_position(p).seconds;
    p.speed_ref = sp;
  }
  // Goes on from the present place: at 10 s with base 0, a change from speed 1 to 2 sets reference
  // and offset to 10, so a sink at 12 gives 14 s.
  p.speed_offset = pos - p.base;
  p.speed = s;
  p.sink->set_speed(s);
}

void set_eq_gains(DeckPlayer& p, const std::vector<std::pair<float, float>>& pairs) {
  for (auto [hz, db] : pairs) {
    switch (nearest_eq_band(hz)) {
      case 0:
        p.eq->low.store(db);
        break;
      case 1:
        p.eq->mid.store(db);
        break;
      default:
        p.eq->high.store(db);
        break;
    }
  }
}

Status play_deck(DeckPlayer& p) {
  // Time spent paused must not use up the 400 ms that a seek has to land.
  if (p.anchor) p.anchor->at = std::chrono::steady_clock::now();
  if (!p.sink) return fail("no track loaded");
  p.sink->set_paused(false);
  return {};
}

std::vector<std::string> list_output_devices(OutputHub& hub) {
  auto l = hub.backend().list_devices();
  return l ? std::move(*l) : std::vector<std::string>{};
}

}  // namespace zevo::core::audio
