// Volume, mute, loudness gain, speed and the equaliser of both players.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {
kit::Duration now() {
  return kit::clock().now();
}
}  // namespace

// None means not looked up yet, which differs from a cached gain of 0 dB.
std::optional<double> PlayerController::cachedGain(const std::string& key) const {
  if (const double* g = gainCache_.find(key)) return *g;
  return std::nullopt;
}

double PlayerController::trackGainDb(const Track* t) const {
  // The namespace is spelled out because the plain name would find this member instead of the free
  // function.
  return zevo::ui::trackGainDb(normalizeLoudness_, t, t ? cachedGain(trackKey(*t)) : std::nullopt);
}

double PlayerController::trackAttenuation(const Track* t) const {
  return zevo::ui::trackAttenuation(trackGainDb(t));
}

void PlayerController::cacheGain(const std::string& key, double db) {
  gainCache_.put(key, db);
}

// Fills the cache for one track and adjusts the sound if that track is still current after the
// await. An unknown gain is not cached, so a later call asks again. Answers are limited to 14 dB
// either way: 20 is stored as 14.
kit::Task<void> PlayerController::fetchTrackGain(Track t) {
  if (t.url.empty() || cachedGain(trackKey(t))) co_return;
  try {
    auto g = co_await services_.fetchGainDb(t.url);
    if (!g) co_return;
    cacheGain(trackKey(t), std::clamp(*g, -14.0, 14.0));
    auto cur = currentTrack();
    if (cur && trackKey(*cur) == trackKey(t))
      co_await applyPlayerVolume(activeIndex_, cur, activeFade_);
  } catch (...) {
  }
}

// Player volume can only lower the sound, so quiet tracks are raised by the loudness enhancer
// instead. An attenuation of 0.5 at full fade and volume 0.8 gives 0.4. The enhancer takes 0 to 6
// dB: a gain of 9 is sent as 6, and 0.03 counts as off. The two steps catch their errors
// separately, so one failing does not stop the other.
kit::Task<void> PlayerController::applyPlayerVolume(int index, std::optional<Track> t, double fade,
                                                    bool skipEnhancer) {
  if (index < 0 || index > 1 || !players_[index]) co_return;
  auto& p = *players_[index];
  const double base = muted.value() ? 0.0 : std::clamp(volume.value(), 0.0, 1.0);
  const Track* track = t ? &*t : nullptr;
  try {
    co_await p.setVolume(std::clamp(trackAttenuation(track) * fade * base, 0.0, 1.0));
  } catch (...) {
  }
  if (skipEnhancer) co_return;
  const double g =
      (normalizeLoudness_ && track && base > 0) ? std::clamp(trackGainDb(track), 0.0, 6.0) : 0.0;
  const bool wanted = g > 0.05;
  try {
    // Switching on is sent again even if it is on already; switching off is sent only when needed.
    if (wanted || p.enhancerEnabled() != wanted)
      co_await p.setEffectEnabled(AudioEffectType::loudnessEnhancer, wanted);
    if (wanted) co_await p.setEnhancerGain(g);
  } catch (...) {
  }
}

// A value that is not finite counts as full volume. Anything above zero also unmutes, while zero
// leaves the mute flag and the remembered level alone.
kit::Task<void> PlayerController::setVolume(double v) {
  const double value = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
  volume.set(value);
  if (value > 0) {
    lastNonZeroVolume_ = value;
    muted.set(false);
  }
  volumeSaveTimer_ = kit::Timer::once(std::chrono::milliseconds(300), [this, value] {
    spawnSetting("audio_master_volume", fmt::format("{:.3f}", value));
  });
  // No player holds the queue yet; materializeRestored applies the volume when it loads.
  if (restorePending_) co_return;
  co_await applyPlayerVolume(activeIndex_, currentTrack(), activeFade_);
  if (fadingPlayer_) co_await applyPlayerVolume(1 - activeIndex_, std::nullopt, otherFade_);
}

// Unmuting at volume 0 would stay silent, so the last audible level comes back, or 0.5 if there is
// none. Pressing it at volume 0 without mute does the same.
kit::Task<void> PlayerController::toggleMute() {
  if (muted.value()) {
    muted.set(false);
    if (volume.value() <= 0) volume.set(lastNonZeroVolume_ > 0 ? lastNonZeroVolume_ : 0.5);
  } else if (volume.value() > 0) {
    lastNonZeroVolume_ = volume.value();
    muted.set(true);
  } else {
    volume.set(lastNonZeroVolume_ > 0 ? lastNonZeroVolume_ : 0.5);
  }
  if (restorePending_) co_return;
  co_await applyPlayerVolume(activeIndex_, currentTrack(), activeFade_);
  if (fadingPlayer_) co_await applyPlayerVolume(1 - activeIndex_, std::nullopt, otherFade_);
}

kit::Task<void> PlayerController::setNormalizeLoudness(bool on) {
  if (normalizeLoudness_ == on) co_return;
  normalizeLoudness_ = on;
  try {
    // The switch stays in force for this run even if saving it fails.
    co_await services_.setSetting("audio_norm_loudness", on ? "1" : "0");
  } catch (...) {
  }
  if (restorePending_) co_return;
  co_await applyPlayerVolume(activeIndex_, currentTrack());
  if (fadingPlayer_) co_await applyPlayerVolume(1 - activeIndex_, std::nullopt);
}

kit::Task<void> PlayerController::setDoubleSpeed(bool on) {
  if (doubleSpeed.value() == on) co_return;
  doubleSpeed.set(on);
  if (on) {
    speedBeforeDouble_ = activePlayer().speed();
    co_await view_.setSpeed(2.0);
  } else {
    co_await view_.setSpeed(speedBeforeDouble_);
  }
}

bool PlayerController::hasTrackEq(const Track* t) const {
  return t && trackEqOverrides_.find(trackKey(*t)) != nullptr;
}

// A track's own curve or a general one gives the gains. With neither the list stays empty, which
// eqStep turns into 0 dB on each band.
kit::Task<void> PlayerController::applyEq(std::optional<Track> t, int index) {
  if (index < 0 || index > 1 || !players_[index]) co_return;
  if (!eqParams_[index]) eqParams_[index] = players_[index]->equalizerParameters();
  const auto& params = *eqParams_[index];
  const Track* track = t ? &*t : nullptr;
  std::vector<double> gains;
  if (hasTrackEq(track) || (eqGains_ && !eqGains_->empty()))
    gains = eqGainsForPlayer(static_cast<int>(params.bands.size()), trackEqOverrides_.entries(),
                             track, eqGains_);
  co_await applyEqTo(index, std::move(gains));
}

// Applications of one player run one after the other (eqChains_); a newer
// one makes the queued older ones do nothing and stops a running one between
// bands.
kit::Task<void> PlayerController::applyEqTo(int index, std::vector<double> gains) {
  if (index < 0 || index > 1) co_return;
  // Taken before queueing, so older steps see that they are outdated.
  const int s = ++eqSeq_[index];
  auto step = eqChains_[index].run([this, index, s, gains, alive = alive_]() -> kit::Task<void> {
    return eqStep(alive, index, s, gains);
  });
  try {
    co_await std::move(step);
  } catch (...) {
  }
}

kit::Task<void> PlayerController::eqStep(std::shared_ptr<bool> alive, int index, int s,
                                         std::vector<double> gains) {
  if (!*alive || eqSeq_[index] != s || !players_[index]) co_return;
  // This chain is not owned by the controller: keep the player alive.
  const std::shared_ptr<NativeAudioPlayer> keep = players_[index];
  auto& p = *keep;
  if (!eqParams_[index]) eqParams_[index] = p.equalizerParameters();
  const auto params = *eqParams_[index];
  ++eqApplying_;
  // onEqBandChanged listens to player 0, and this quiet time keeps it from taking these band
  // changes for the user's.
  if (index == 0) eqQuietUntil_ = now() + std::chrono::milliseconds(300);
  try {
    // Bands with a missing or non-finite gain get 0, the rest are held to the player's limits: 15
    // with a maximum of 12 becomes 12.
    std::vector<double> target(params.bands.size(), 0.0);
    bool wanted = false;
    for (std::size_t j = 0; j < target.size(); ++j) {
      if (j < gains.size() && std::isfinite(gains[j]))
        target[j] = std::clamp(gains[j], params.minDb, params.maxDb);
      if (std::abs(target[j]) > 0.05) wanted = true;
    }
    // The effect goes on before the bands are set, and for a flat curve goes off only after they
    // have reached 0.
    if (wanted) co_await p.setEffectEnabled(AudioEffectType::equalizer, true);
    for (std::size_t j = 0; j < target.size() && *alive; ++j) {
      // Leaves the loop, not the function, so that eqApplying_ is still counted down below.
      if (eqSeq_[index] != s) break;
      const double current = p.equalizerParameters().bands[j].gainDb;
      if (std::abs(current - target[j]) > 0.01)
        co_await p.setBandGain(static_cast<int>(j), target[j]);
    }
    if (*alive && !wanted && eqSeq_[index] == s)
      co_await p.setEffectEnabled(AudioEffectType::equalizer, false);
  } catch (...) {
  }
  // The controller may have gone during the awaits, and the lines below write to its members.
  if (!*alive) co_return;
  if (index == 0) eqQuietUntil_ = now() + std::chrono::milliseconds(250);
  eqApplying_ = std::max(0, eqApplying_ - 1);
}

void PlayerController::scheduleEqSave() {
  eqSaveTimer_ = kit::Timer::once(std::chrono::milliseconds(350), [this] {
    // The gains are read when the timer fires, so the latest ones are saved.
    if (eqGains_) spawnSetting("eq_gains_v1", nlohmann::json(*eqGains_).dump());
  });
}

void PlayerController::scheduleOverridesSave() {
  overridesSaveTimer_ = kit::Timer::once(std::chrono::milliseconds(350), [this] {
    spawnSetting("eq_track_overrides_v1", encodeEqOverrides(trackEqOverrides_.entries()));
  });
}

// Turns a band change on player 0 into the general curve. Changes made by eqStep are ignored, and
// so are those while the current track has its own curve. The other player is left alone during a
// crossfade.
void PlayerController::onEqBandChanged() {
  if (eqApplying_ >= 1 || now() < eqQuietUntil_) return;
  auto cur = currentTrack();
  if (hasTrackEq(cur ? &*cur : nullptr)) return;
  std::vector<double> gains;
  for (const auto& b : players_[0]->equalizerParameters().bands) gains.push_back(b.gainDb);
  eqGains_ = gains;
  if (!crossfadeTicker_.active()) spawn(applyEqTo(1, gains));
  scheduleEqSave();
  eqRevision.set(eqRevision.value() + 1);
}

kit::Task<void> PlayerController::setEqGains(std::vector<double> gains) {
  eqGains_ = sanitizeEqGains(gains);
  scheduleEqSave();
  eqRevision.set(eqRevision.value() + 1);
  auto cur = currentTrack();
  // The new curve is already stored, but a track with its own curve keeps sounding as it did.
  if (hasTrackEq(cur ? &*cur : nullptr)) co_return;
  co_await applyEq(cur, activeIndex_);
  if (!crossfadeTicker_.active()) spawn(applyEq(cur, 1 - activeIndex_));
}

kit::Task<void> PlayerController::setTrackEqOverride(const Track& t, std::vector<double> gains) {
  trackEqOverrides_.put(trackKey(t), sanitizeEqGains(gains));
  scheduleOverridesSave();
  eqRevision.set(eqRevision.value() + 1);
  auto cur = currentTrack();
  // t is a reference and is last read here, before the first await; a later use could outlive the
  // caller's track.
  if (cur && trackKey(*cur) == trackKey(t)) {
    co_await applyEq(cur, activeIndex_);
    if (!crossfadeTicker_.active()) spawn(applyEq(cur, 1 - activeIndex_));
  }
}

kit::Task<void> PlayerController::clearTrackEqOverride(const Track& t) {
  // Saved only if there was a curve to remove. applyEq then falls back to the general curve, or to
  // flat.
  if (trackEqOverrides_.erase(trackKey(t))) scheduleOverridesSave();
  eqRevision.set(eqRevision.value() + 1);
  auto cur = currentTrack();
  if (cur && trackKey(*cur) == trackKey(t)) {
    co_await applyEq(cur, activeIndex_);
    if (!crossfadeTicker_.active()) spawn(applyEq(cur, 1 - activeIndex_));
  }
}

}  // namespace zevo::ui
