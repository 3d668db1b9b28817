#pragma once
// The offline folder and its metadata index "_index.json": one JSON object
// whose members, in file order, are track keys (source ":" id) mapped to
// entries. Changes of the index run one at a time (read, change, write
// whole), so two downloads that end together both keep their entries.
// Main thread only; the files are small and read and written in place.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

struct OfflineEntry {
  std::string source, id, title, artist, artwork;
  double durationSec = 0;
  std::int64_t savedAt = 0;  // ms since the epoch, when first written
  // The names of the Music-folder copies made of this download; only these
  // are ever deleted with it.
  std::vector<std::string> musicFiles;
  bool hasSavedAt = false;
  bool operator==(const OfflineEntry&) const = default;
};
using OfflineIndex = std::vector<std::pair<std::string, OfflineEntry>>;

// "offline" in the application support folder (not created here).
std::filesystem::path offlineFolder();
// The index file, creating the offline folder; none when it can't be made.
std::optional<std::filesystem::path> offlineIndexFile();
// The track's downloaded file when it is longer than 0 bytes.
std::optional<std::filesystem::path> offlineAudioFile(const core::Track& track);
std::optional<std::filesystem::path> offlineAudioFile(const std::string& source,
                                                      const std::string& id);

// The index as read now. A missing file is empty; a member that is not an
// object, or whose members have the wrong types, is skipped alone. A file
// that is not a JSON object is moved aside to "_index.json.bad" (never over
// an earlier one) and reads as empty, so the next write loses nothing that
// could still be recovered by hand.
OfflineIndex readOfflineIndex();
std::optional<OfflineEntry> offlineEntry(const OfflineIndex& index, const std::string& key);
// Writes the whole index through "_index.json.tmp"; a failure leaves the
// previous file and is swallowed.
void writeOfflineIndex(const OfflineIndex& index);
// Deletes the index file when it exists.
void deleteOfflineIndexFile();

// The entry of a track, saved now unless told when.
OfflineEntry offlineEntryFor(const core::Track& track,
                             std::optional<std::int64_t> savedAtMs = std::nullopt);

// Runs `change` on the index between a read and a write, after every change
// queued before it; `change` answers whether to write.
kit::Task<void> changeOfflineIndex(std::function<bool(OfflineIndex&)> change);
// Entries for the tracks that are neither local nor placeholders; an old
// entry keeps its savedAt, its copies and its place.
kit::Task<void> addTracksToOfflineIndex(std::vector<core::Track> tracks);
kit::Task<void> removeFromOfflineIndex(std::string source, std::string id);

// The entry's JSON text (exposed for the fixtures of tests).
std::string offlineIndexJson(const OfflineIndex& index);

}  // namespace zevo::ui
