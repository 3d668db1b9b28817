#pragma once
// The best-moment heatmaps of the player screens, one cache for the whole
// process (the player bar, the now-playing page and the full-screen player
// share it): by the track's "source:id", at most 65 entries in insertion
// order, one request in flight per key. The core's answer "no heatmap" is
// kept like a heatmap; a failed request is kept as none for 5 minutes of
// the monotonic clock and then asked again, so a dead network does not hide
// the best moment for the rest of the session. Main thread only.

#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/in_flight.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class TrackHeatmapCache {
 public:
  static constexpr std::size_t kCapacity = 65;
  static constexpr kit::Duration kFailureKept = std::chrono::minutes(5);
  using Fetch = std::function<kit::Task<std::optional<core::TrackHeatmap>>(core::Track)>;

  // Empty `fetch`: the core's songHeatmap.
  explicit TrackHeatmapCache(Fetch fetch = {});
  // Another source (tests); forgets what is kept. Empty: the core's.
  void setFetch(Fetch fetch);

  static std::string keyOf(const core::Track& t) { return t.key(); }

  // The kept answer of `key`: none while nothing is kept (or a kept
  // failure has expired); a kept none means no heatmap.
  std::optional<std::optional<core::TrackHeatmap>> cached(const std::string& key) const;
  // The kept answer, else the one request of the key (shared by every
  // caller while it runs). Never throws: a failure answers none.
  kit::Task<std::optional<core::TrackHeatmap>> lookup(core::Track track);
  // lookup on `scope`, then `done` with the answer (the scope's owner
  // checks that the answer is still wanted).
  void lookupThen(kit::TaskScope& scope, core::Track track,
                  std::function<void(std::optional<core::TrackHeatmap>)> done);
  bool inFlight(const std::string& key) const { return flight_.in_flight(key); }
  std::size_t size() const { return entries_.size(); }
  void clear();

 private:
  struct Entry {
    std::optional<core::TrackHeatmap> value;
    std::optional<kit::Duration> failedAt;  // set for a failure
  };
  kit::Task<std::optional<core::TrackHeatmap>> request(core::Track track);
  void store(const std::string& key, Entry e);

  Fetch fetch_;
  std::list<std::string> order_;  // oldest first
  std::map<std::string, Entry> entries_;
  kit::InFlight<std::string, std::optional<core::TrackHeatmap>> flight_;
};

TrackHeatmapCache& trackHeatmapCache();

}  // namespace zevo::ui
