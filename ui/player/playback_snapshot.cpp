/*
 * Turns the queue around the current track into compact JSON and back. Encoding cuts a slice and
 * stores the index relative to it, so a decoded index refers to the saved tracks and not to the
 * full queue. Decoding checks version and shape first, then takes the fields one at a time, using
 * defaults for bad ones and dropping entries without a source or id. A separate helper turns the
 * saved position into a start point for a given duration.
 */
#include "ui/player/playback_snapshot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zevo::ui {
namespace {

using json = nlohmann::ordered_json;

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// Rounds through text, so 183.456 is stored as 183.46; zero, negative and non-finite lengths
// become 0.
json duration_value(double d) {
  if (!std::isfinite(d) || d <= 0) return 0;
  // Two decimals, read back as a number.
  return json::parse(fmt::format("{:.2f}", d));
}

}  // namespace

// Index 50 of 200 gives [40, 91), 51 items; index 3 gives [0, 44). A length of 0 or less gives the
// empty slice.
SnapshotSlice snapshotSlice(int index, int length) {
  if (length <= 0) return {};
  const int i = std::clamp(index, 0, length - 1);
  return {std::max(i - 10, 0), std::min(length, i + 41)};
}

std::optional<std::string> encodePlaybackSnapshot(int index, bool wave, const std::string& loop,
                                                  int64_t positionMs,
                                                  const std::vector<core::Track>& queue,
                                                  bool shuffle) {
  if (queue.empty()) return std::nullopt;
  const int n = static_cast<int>(queue.size());
  const int i = std::clamp(index, 0, n - 1);
  const auto [from, to] = snapshotSlice(i, n);
  json tracks = json::array();
  for (int k = from; k < to; ++k) {
    const auto& t = queue[k];
    json e;
    e["s"] = t.source;
    e["i"] = t.id;
    e["t"] = t.title;
    e["a"] = t.artist;
    if (t.artwork && !t.artwork->empty())
      e["w"] = *t.artwork;
    else
      e["w"] = nullptr;
    e["d"] = duration_value(t.duration_sec);
    tracks.push_back(std::move(e));
  }
  json o;
  o["v"] = 1;
  // Relative to the slice: item 50, with the slice starting at 40, is saved as 10.
  o["idx"] = i - from;
  o["pos_ms"] = std::max<int64_t>(positionMs, 0);
  o["wave"] = wave;
  o["shuffle"] = shuffle;
  o["loop"] = (loop == "all" || loop == "one") ? loop : "off";
  o["tracks"] = std::move(tracks);
  return o.dump();
}

std::optional<PlaybackSnapshot> decodePlaybackSnapshot(const std::optional<std::string>& text) {
  if (!text || trim(*text).empty()) return std::nullopt;
  try {
    // With exceptions turned off, bad syntax yields a discarded value, which is tested next.
    json o = json::parse(*text, nullptr, false);
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    auto v = o.find("v");
    if (v == o.end() || !v->is_number() || v->get<double>() != 1) return std::nullopt;
    auto tracks = o.find("tracks");
    if (tracks == o.end() || !tracks->is_array() || tracks->empty()) return std::nullopt;
    auto number = [&](const char* key) -> int64_t {
      auto it = o.find(key);
      if (it == o.end() || !it->is_number()) return 0;
      double d = it->get<double>();
      if (!std::isfinite(d)) return 0;
      // Clamped before the cast, because converting a double outside the int64_t range is
      // undefined.
      return static_cast<int64_t>(std::clamp(std::trunc(d), -9.0e15, 9.0e15));
    };
    PlaybackSnapshot snap;
    const int64_t saved = number("idx");
    int64_t index = saved;
    int64_t k = 0;
    for (const auto& e : *tracks) {
      const int64_t at = k++;
      bool used = false;
      if (e.is_object()) {
        auto s = e.find("s"), i = e.find("i");
        if (s != e.end() && i != e.end() && s->is_string() && i->is_string() &&
            !trim(s->get<std::string>()).empty() && !trim(i->get<std::string>()).empty()) {
          PlaybackSnapshotEntry entry;
          entry.source = trim(s->get<std::string>());
          entry.id = trim(i->get<std::string>());
          if (auto t = e.find("t"); t != e.end() && t->is_string()) entry.title = *t;
          if (auto a = e.find("a"); a != e.end() && a->is_string()) entry.artist = *a;
          if (auto w = e.find("w"); w != e.end() && w->is_string()) {
            auto art = trim(w->get<std::string>());
            if (!art.empty()) entry.artwork = art;
          }
          if (auto d = e.find("d"); d != e.end() && d->is_number()) {
            double dv = d->get<double>();
            entry.duration = (std::isfinite(dv) && dv > 0) ? dv : 0;
          }
          snap.entries.push_back(std::move(entry));
          used = true;
        }
      }
      // A dropped entry ahead of the saved one moves the index down: saved 3 with entries 0 and 2
      // dropped gives 1. If the saved entry itself is dropped, the index lands on the next kept
      // one.
      if (!used && at < saved) --index;
    }
    if (snap.entries.empty()) return std::nullopt;
    // Covers a saved index outside the list, and a dropped last entry, which has no later one to
    // land on.
    snap.index = static_cast<int>(std::clamp<int64_t>(index, 0, snap.entries.size() - 1));
    snap.positionMs = std::max<int64_t>(number("pos_ms"), 0);
    if (auto l = o.find("loop"); l != o.end() && l->is_string() && (*l == "all" || *l == "one"))
      snap.loop = *l;
    auto flag = [&](const char* key) {
      auto it = o.find(key);
      return it != o.end() && it->is_boolean() && it->get<bool>();
    };
    snap.wave = flag("wave");
    snap.shuffle = flag("shuffle");
    return snap;
  } catch (...) {
    return std::nullopt;
  }
}

int64_t restorePositionFor(int64_t savedMs, int64_t durationMs) {
  if (savedMs < 1) return 0;
  // 178000 of 180000 ms is past 177500, so the track restarts. Tracks of 2.5 s or less restart
  // from any position; an unknown duration (below 1) skips this test and keeps the saved value.
  if (durationMs >= 1 && savedMs >= durationMs - 2500) return 0;
  if (durationMs >= 1) return std::clamp<int64_t>(savedMs, 0, durationMs);
  return savedMs;
}

}  // namespace zevo::ui
