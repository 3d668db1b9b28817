/*
 * Entries sit in a vector in insertion order, so the front is the oldest and every lookup is a
 * linear scan.
 */
#include "ui/player_screens/side_panel/similar_cache.h"

#include <algorithm>

namespace zevo::ui {

// The pointer goes into the stored entry, so copy the list before a later store() or clear()
// invalidates it.
const std::vector<core::Track>* SimilarTracksCache::find(const std::string& key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

void SimilarTracksCache::store(const std::string& key, std::vector<core::Track> tracks) {
  if (entries_.size() > kCapacity - 1) entries_.erase(entries_.begin());
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(tracks);
      return;
    }
  }
  entries_.emplace_back(key, std::move(tracks));
}

std::vector<std::string> SimilarTracksCache::keys() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.first);
  return out;
}

SimilarTracksCache& similarTracksCache() {
  // Never deleted, so no destruction order at exit matters.
  static SimilarTracksCache* cache = new SimilarTracksCache();
  return *cache;
}

}  // namespace zevo::ui
