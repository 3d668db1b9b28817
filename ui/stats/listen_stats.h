#pragma once
// ListenStats: the device's own record of what the user listened to, kept as
// four JSON values in the settings store: the history ("listen_history_v1",
// one entry per track, newest first, at most 300), the log
// ("listen_log_v1", one entry per counted listen, oldest first, the last 35
// days and at most the newest 1200), the day buckets ("listen_buckets_v1")
// and the year statistics ("year_stats_v1"). Nothing is cached: every
// operation reads the stored text, changes it and writes it back whole.
// Every writer of a key (a listen, the clean-ups, the history's clear, the
// sync's apply) runs on that key's own serial chain, so overlapping updates
// never undo each other. Main thread only.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/async/task.h"
#include "ui/shell/search/listen_history_reader.h"  // kListenHistoryKey

namespace zevo::ui {

class SettingsStore;

inline constexpr const char* kListenLogKey = "listen_log_v1";
inline constexpr const char* kListenBucketsKey = "listen_buckets_v1";
inline constexpr const char* kYearStatsKey = "year_stats_v1";
inline constexpr std::size_t kHistoryCap = 300;
inline constexpr std::size_t kLogCap = 1200;
inline constexpr std::int64_t kLogWindowMs = 35LL * 24 * 3600 * 1000;

// One history entry as a playable track and the time of its last listen.
struct ListenedTrack {
  core::Track track;
  std::int64_t atMs = 0;
  bool operator==(const ListenedTrack&) const = default;
};

// The sources whose listens are recorded ("local" and others never are).
bool isRecordedSource(const std::string& source);
// The stored form of a listen of `track` at `atMs`.
nlohmann::json listenEntry(const core::Track& track, std::int64_t atMs);
// "s" ":" "i" of a stored entry (an absent field counts as empty).
std::string entryKey(const nlohmann::json& entry);
// An entry's "at" as an integer: a real is truncated, anything else is 0.
std::int64_t entryAt(const nlohmann::json& entry);
// JSON text that never throws on bad UTF-8.
std::string statsJsonText(const nlohmann::json& value);

struct ListenStatsDeps {
  SettingsStore* settings = nullptr;
  // Asks for a sync of the statistics (2 s later in the program).
  std::function<void()> requestSync;
  // The core's trackFromLink: a playable track from a stored reference.
  std::function<kit::Task<core::Track>(core::Track reference)> trackFromLink;
};

class ListenStats {
 public:
  explicit ListenStats(ListenStatsDeps deps);

  // One listen into the history, the log and the year; then asks for a sync.
  kit::Task<void> record(core::Track track);
  // Adds seconds to today's day bucket and to the current day part.
  kit::Task<void> addListenedSeconds(double seconds);

  kit::Task<std::vector<nlohmann::json>> readListenHistoryRaw();
  kit::Task<std::vector<nlohmann::json>> readListenLog();
  kit::Task<nlohmann::json> readListenBuckets();
  kit::Task<nlohmann::json> readYearStats();
  // The history as playable tracks, newest first; placeholder entries are
  // removed from the store for good, entries the core refuses only left out.
  kit::Task<std::vector<ListenedTrack>> loadListenHistory();
  // "[]" into the history, then a revision bump; the rest stays.
  kit::Task<void> clearListenHistory();
  // Removes the log entries for which `drop` holds (a clean-up).
  kit::Task<void> pruneLog(std::function<bool(const nlohmann::json&)> drop);
  // Writes the parts of a received statistics document, each on its chain,
  // merged with what the key holds by then: the document was built from
  // the store earlier, and a listen recorded since stays.
  kit::Task<void> applyDocument(std::string text);

 private:
  kit::Task<void> updateYearStats(core::Track track, std::int64_t nowMs);
  kit::Task<void> frontOfHistory(core::Track track, std::int64_t nowMs);
  kit::Task<void> appendToLog(core::Track track, std::int64_t nowMs);
  kit::Task<void> addToBuckets(double seconds);
  kit::Task<void> dropHistoryPlaceholders();
  kit::Task<void> pruneLogNow(std::function<bool(const nlohmann::json&)> drop);
  kit::Task<void> writeText(std::string key, std::string text);
  kit::Task<void> applyPart(std::string key, std::string member, nlohmann::json incoming);
  kit::Task<std::vector<nlohmann::json>> readList(std::string key);
  kit::Task<nlohmann::json> readObject(std::string key);
  kit::Task<void> write(std::string key, const nlohmann::json& value);

  ListenStatsDeps deps_;
  kit::SerialChain history_, log_, buckets_, year_;
};

// The process's store over the core's settings store.
ListenStats& listenStats();

}  // namespace zevo::ui
