// The bodies of the audio API functions (ids 71 to 82). Each hands one
// command to the process-wide engine's worker and waits for its answer,
// except win_audio_poll, which copies a deck's snapshot without the worker,
// and win_audio_stub_status.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/src/api/bodies.h"
#include "core/src/api/call_order.h"
#include "core/src/win_audio_imp/audio_engine.h"
#include "core/src/win_audio_imp/deck_files.h"
#include "toolkit/bridge/bridge_end.h"

namespace zevo::core::api {

namespace {

using audio::AudioCommand;
using audio::deck_index;
using audio::global_audio_engine;

Status send(AudioCommand::Kind kind, int deck) {
  AudioCommand c;
  c.kind = kind;
  c.deck = deck;
  return global_audio_engine().send_status(std::move(c));
}

// The program ends without running destructors (bridge_end.h), so the
// decks' files go at the bridge's end as well as at an exit.
[[maybe_unused]] const bool kDeckFilesGoAtTheEnd =
    (kit::bridge::at_bridge_end(&audio::remove_deck_files_at_exit), true);

float finite_or(double v, float fallback, float lo, float hi) {
  if (!std::isfinite(v)) return fallback;
  return static_cast<float>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

Result<TextList> win_audio_devices() {
  AudioCommand c;
  c.kind = AudioCommand::Kind::ListDevices;
  auto r = global_audio_engine().send(std::move(c));
  if (!r) return TextList{};
  if (auto* list = std::get_if<std::vector<std::string>>(&*r)) return std::move(*list);
  return TextList{};
}

Result<double> win_audio_load(int32_t handle, Text url, double start_sec) {
  return global_audio_engine().load_track(handle, url, start_sec);
}

Result<void> win_audio_pause(int32_t handle) {
  return send(AudioCommand::Kind::Pause, deck_index(handle));
}

Result<void> win_audio_play(int32_t handle) {
  return send(AudioCommand::Kind::Play, deck_index(handle));
}

Result<PlayerStatus> win_audio_poll(int32_t handle) {
  return global_audio_engine().board().read(deck_index(handle));
}

Result<void> win_audio_seek(int32_t handle, double position_sec) {
  AudioCommand c;
  c.kind = AudioCommand::Kind::Seek;
  c.deck = deck_index(handle);
  c.position = position_sec;
  return global_audio_engine().send_status(std::move(c));
}

Result<void> win_audio_set_device(OptText device) {
  AudioCommand c;
  c.kind = AudioCommand::Kind::SetDevice;
  if (device) {
    auto& s = *device;
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    if (b > a) c.device = s.substr(a, b - a);
  }
  return global_audio_engine().send_status(std::move(c));
}

Result<void> win_audio_set_eq(int32_t handle, double low_db, double mid_db, double high_db) {
  const int deck = deck_index(handle);
  global_audio_engine().params().update(deck, [&](audio::DeckParamValues& v) {
    v.low_db = finite_or(low_db, 0.0f, -24.0f, 24.0f);
    v.mid_db = finite_or(mid_db, 0.0f, -24.0f, 24.0f);
    v.high_db = finite_or(high_db, 0.0f, -24.0f, 24.0f);
  });
  return send(AudioCommand::Kind::SetEq, deck);
}

Result<void> win_audio_set_speed(int32_t handle, double speed) {
  const int deck = deck_index(handle);
  global_audio_engine().params().update(
      deck, [&](audio::DeckParamValues& v) { v.speed = finite_or(speed, 1.0f, 0.25f, 4.0f); });
  return send(AudioCommand::Kind::SetSpeed, deck);
}

Result<void> win_audio_set_volume(int32_t handle, double volume) {
  const int deck = deck_index(handle);
  global_audio_engine().params().update(
      deck, [&](audio::DeckParamValues& v) { v.volume = finite_or(volume, 1.0f, 0.0f, 4.0f); });
  return send(AudioCommand::Kind::SetVolume, deck);
}

Result<void> win_audio_stop(int32_t handle) {
  const int deck = deck_index(handle);
  auto& engine = global_audio_engine();
  // A load of the deck dispatched after the stop that has already started
  // is not stopped by it.
  const uint64_t order = call_order();
  if (!engine.generations().claim(deck, order)) return {};
  AudioCommand c;
  c.kind = AudioCommand::Kind::Stop;
  c.deck = deck;
  c.generation = order;
  engine.notify_generation_change();
  return engine.send_status(std::move(c));
}

Result<PlayerStatus> win_audio_stub_status() {
  return PlayerStatus{};
}

}  // namespace zevo::core::api
