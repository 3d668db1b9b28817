#pragma once
// Provider results as the records the native API returns: every result goes
// whole through normalize_track (fresh stream url, accepted artwork), in
// order; nothing is dropped, merged or reordered. None can fail.

#include <utility>
#include <vector>

#include "contract/records.h"
#include "core/components/shared/provider.h"
#include "core/components/tracks/normalize_track.h"

namespace zevo::core {

RawTrack to_raw_track(ProviderTrack t);
Track normalize_provider_track(ProviderTrack t);
std::vector<Track> tracks_from_provider(std::vector<ProviderTrack> results);
// Appends the converted results at the end of `target`.
void append_tracks_from_provider(std::vector<Track>& target, std::vector<ProviderTrack> results);
// Each (record, matched) as an ImportEntry: title, artist and duration of
// the normalised track; `matched` holds the track only when the flag is set.
std::vector<ImportEntry> import_entries_from_provider(
    std::vector<std::pair<ProviderTrack, bool>> results);

}  // namespace zevo::core
