/*
 * Keeps a playback tempo and a time offset per lyrics key in two in-memory maps, each saved as one
 * JSON object under its own preference. Reading, setting and saving share the same code, and the
 * maps differ only in preference name, neutral value, normalizer and change tolerance. The first
 * awaited read or set loads the map, while the plain getters answer from memory at once and give
 * the neutral value until a load has finished. A set updates memory first, then queues a save of
 * the whole map.
 */
#include "ui/lyrics/lyrics_timing.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/async/serial_chain.h"
#include "toolkit/json/bounded_json.h"
#include "ui/common/records/lyrics_result.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {
namespace {

constexpr std::size_t kMaxKeys = 400;

struct TimingMap {
  const char* preference;
  double neutral;
  double (*normalize)(double);
  // Insertion order, oldest first.
  std::vector<std::pair<std::string, double>> entries;
  bool loaded = false;
  std::vector<kit::Completer<void>> waiters;
  bool loading = false;
  std::unique_ptr<kit::SerialChain> writes = std::make_unique<kit::SerialChain>();

  // The pointer aims into the vector, so adding or erasing entries invalidates it.
  double* find(const std::string& key) {
    for (auto& e : entries)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  void erase(const std::string& key) {
    std::erase_if(entries, [&](const auto& e) { return e.first == key; });
  }
};

TimingMap& tempos() {
  static TimingMap m{"lyrics_tempo_v1", 1.0, &normalizeLyricsTempo};
  return m;
}
TimingMap& offsets() {
  static TimingMap m{"lyrics_offsets_v1", 0.0, &normalizeLyricsOffset};
  return m;
}

void readInto(TimingMap& m, const std::string& text) {
  auto parsed = kit::parse_bounded_json(text);
  if (!parsed || !parsed->is_object()) return;
  for (const auto& [key, value] : parsed->items()) {
    if (key.empty() || !value.is_number()) continue;
    // A key already in memory wins over the stored one.
    if (m.find(key)) continue;
    const double v = m.normalize(value.get<double>());
    // Neutral values are not kept, since a missing key already reads as neutral.
    if (std::abs(v - m.neutral) < 1e-9) continue;
    m.entries.emplace_back(key, v);
  }
}

kit::Task<void> load(TimingMap& m) {
  if (m.loaded) co_return;
  // A caller arriving during a load waits for that one instead of starting a second read.
  if (m.loading) {
    kit::Completer<void> mine;
    m.waiters.push_back(mine);
    co_await mine.future();
    co_return;
  }
  m.loading = true;
  try {
    const auto& getSetting = lyricsCore().getSetting;
    if (getSetting) {
      std::optional<std::string> text = co_await getSetting(m.preference);
      if (text && !text->empty()) readInto(m, *text);
    }
  } catch (...) {
    // What was read stays; the rest falls back to neutral values.
  }
  // Set even when the read failed or no getter exists, so the load is not retried. It must precede
  // the wake-up, as waiters read the map straight away.
  m.loaded = true;
  m.loading = false;
  for (auto& w : std::exchange(m.waiters, {})) w.complete();
}

double valueFor(TimingMap& m, const std::string& key) {
  const double* v = m.find(key);
  return v ? *v : m.neutral;
}

kit::Task<void> write(TimingMap& m) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : m.entries) j[k] = v;
  // The text is complete before the save is awaited, so changes made meanwhile cannot alter it.
  std::string text = j.dump();
  const auto& setSetting = lyricsCore().setSetting;
  if (!setSetting) co_return;
  std::string pref = m.preference;
  try {
    co_await setSetting(std::move(pref), std::move(text));
  } catch (...) {
    // The in-memory value stays; the next change writes it again.
  }
}

kit::Task<void> set(TimingMap& m, std::string key, double value, double tolerance) {
  if (key.empty()) co_return;
  co_await load(m);
  const double v = m.normalize(value);
  const double old = valueFor(m, key);
  // Erasing first moves a changed key to the newest place, and a neutral value simply leaves it
  // out.
  m.erase(key);
  if (std::abs(v - m.neutral) >= 1e-9) {
    // With 400 entries a new key drops the oldest and the count stays 400; changing an existing
    // key leaves 399 here, so nothing is dropped.
    if (m.entries.size() > kMaxKeys - 1) m.entries.erase(m.entries.begin());
    m.entries.emplace_back(key, v);
  }
  if (std::abs(old - v) > tolerance) bumpLyricsRevision();
  // The map's state now is what this write stores; queued writes keep the
  // order of the changes.
  TimingMap* map = &m;
  auto store = [map]() { return write(*map); };
  co_await map->writes->run(std::move(store));
}

}  // namespace

kit::Task<void> ensureLyricsTemposLoaded() {
  return load(tempos());
}
kit::Task<void> ensureLyricsOffsetsLoaded() {
  return load(offsets());
}
double lyricsTempoFor(const std::string& key) {
  return valueFor(tempos(), key);
}
double lyricsOffsetFor(const std::string& key) {
  return valueFor(offsets(), key);
}

kit::Task<double> readLyricsTempo(std::string key) {
  if (key.empty()) co_return 1.0;
  co_await load(tempos());
  co_return valueFor(tempos(), key);
}

kit::Task<double> readLyricsOffset(std::string key) {
  if (key.empty()) co_return 0.0;
  co_await load(offsets());
  co_return valueFor(offsets(), key);
}

kit::Task<void> setLyricsTempo(std::string key, double tempo) {
  return set(tempos(), std::move(key), tempo, 1e-6);
}
kit::Task<void> setLyricsOffset(std::string key, double seconds) {
  // Zero tolerance means that any change in the normalized offset bumps the revision.
  return set(offsets(), std::move(key), seconds, 0.0);
}

void resetLyricsTimingForTest() {
  for (TimingMap* m : {&tempos(), &offsets()}) {
    m->entries.clear();
    m->loaded = false;
    m->loading = false;
    m->waiters.clear();
    m->writes = std::make_unique<kit::SerialChain>();
  }
}

}  // namespace zevo::ui
