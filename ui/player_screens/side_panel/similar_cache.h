#pragma once
// The related tracks of recently followed tracks, shared by every
// similar-tracks panel of the process: at most 37 lists by track key
// (source ":" id), the oldest insertion dropped first. Memory only; emptied
// when the user changes. Main thread only.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/track.h"

namespace zevo::ui {

class SimilarTracksCache {
 public:
  static constexpr std::size_t kCapacity = 37;

  const std::vector<core::Track>* find(const std::string& key) const;
  // With more than 36 entries the oldest goes first, also when `key` is
  // already present; a present key keeps its place and takes the new list.
  void store(const std::string& key, std::vector<core::Track> tracks);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  // Keys, oldest first.
  std::vector<std::string> keys() const;

 private:
  std::vector<std::pair<std::string, std::vector<core::Track>>> entries_;
};

SimilarTracksCache& similarTracksCache();

}  // namespace zevo::ui
