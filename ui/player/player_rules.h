#pragma once
// The pure rules of the playback controller: resume positions, listen
// judgement, queue window sizes, loudness gains and equaliser gains, artist
// keys. No state, no I/O; every function is total.

#include <chrono>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contract/track.h"

namespace zevo::ui {

using Track = core::Track;
using Micros = std::chrono::microseconds;

enum class RepeatMode { off, one, all };
const char* repeatModeName(RepeatMode m);

inline std::string trackKey(const Track& t) {
  return t.source + ":" + t.id;
}

// A position not above 0 gives 0; with no duration or one of at most 3 s the
// position itself; else at most the duration minus 1.2 s.
Micros clampResumePosition(Micros position, std::optional<Micros> duration);

// "complete", "partial", "skip" or none. durationMs is the player's duration
// (0 when unknown), trackSeconds the track's own.
std::optional<std::string> judgeListenOutcome(bool endedNaturally, bool userSkip, bool waveMode,
                                              int64_t durationMs, double trackSeconds,
                                              int64_t listenedMs);
// Half the duration clamped to 5..30 s, or 15 s without a duration.
double naturalEndNeedSeconds(double durationSeconds);
// The listen-count threshold in ms for a duration in whole seconds.
int64_t listenThresholdMs(int64_t seconds);

// The part of a new queue loaded into the player: [from, to).
struct QueueWindow {
  int from = 0, to = 0;
};
QueueWindow windowAround(int start, int length);

// Loudness: the gain in dB that applies to a track, the attenuation factor of
// a negative gain, and the engine factor of the loudness enhancer.
double trackGainDb(bool normalize, const Track* track, std::optional<double> cached);
double trackAttenuation(double gainDb);
// Gains for `count` bands: the override of the track, else the global gains.
std::vector<double> eqGainsForPlayer(
    int count, const std::vector<std::pair<std::string, std::vector<double>>>& overrides,
    const Track* track, const std::optional<std::vector<double>>& global);
// Non-finite gains become 0, others are clamped to -24..24 dB.
std::vector<double> sanitizeEqGains(const std::vector<double>& gains);
// The stored form of the per-track equaliser gains: one JSON object from
// track key to gains, each clamped to -24..24 and rounded to four decimals;
// entries with an empty key or no gains are left out.
std::string encodeEqOverrides(
    const std::vector<std::pair<std::string, std::vector<double>>>& overrides);

// The pixel width artwork is decoded at: 512 without a size, 1024 for an
// infinite one, else the size times the pixel ratio rounded up to the first
// of 64, 128, 192, 256, 384, 512, 768, 1024.
int artworkDecodeSize(std::optional<double> logicalSize, double pixelRatio = 3);

// Lower case, trimmed, "ё" as "е", cut at the first separator of a guest
// or a second artist, white space collapsed.
std::string normalizeArtistKey(std::string_view artist);

// An insertion-ordered map with a size bound: storing a key makes it newest,
// and the oldest entries go once the bound is passed.
template <class V>
class BoundedMap {
 public:
  explicit BoundedMap(std::size_t limit) : limit_(limit) {}
  void put(const std::string& key, V value) {
    erase(key);
    while (order_.size() >= limit_ && !order_.empty()) erase(order_.front().first);
    order_.emplace_back(key, std::move(value));
    index_[key] = std::prev(order_.end());
  }
  const V* find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  bool erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    order_.erase(it->second);
    index_.erase(it);
    return true;
  }
  std::size_t size() const { return order_.size(); }
  std::vector<std::pair<std::string, V>> entries() const { return {order_.begin(), order_.end()}; }
  void clear() {
    order_.clear();
    index_.clear();
  }

 private:
  std::size_t limit_;
  std::list<std::pair<std::string, V>> order_;
  std::unordered_map<std::string, typename std::list<std::pair<std::string, V>>::iterator> index_;
};

// True when the metadata is not worth recording: the title, trimmed and in
// lower case, is empty, "скачанный трек" or "downloaded track", or the
// artist, trimmed and in lower case, names a source ("soundcloud",
// "youtube", "bandcamp", "local"). Bytes that are not UTF-8 count as
// U+FFFD.
bool isPlaceholderTrackInfo(std::string_view title, std::string_view artist);

}  // namespace zevo::ui
