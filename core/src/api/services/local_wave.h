#pragma once
// "My Wave" built on the device: tracks related to up to six randomly chosen
// favourites (a followed artist's first favourite counts twice), merged rank
// by rank, without favourites, not-interested tracks or repeats. The first 40
// are stored as the cached wave. No seeds, or no tracks: the charts answer.

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "contract/track.h"
#include "core/components/shared/error.h"

namespace zevo::core {

Result<std::vector<Track>> build_local_wave();
// Each related lookup's deadline (6 s); tests shorten it, 0 restores it.
void set_wave_lookup_deadline(std::chrono::milliseconds d);

// The merge: rank 0 of every list in order, then rank 1, ...,
// skipping keys in `skip` and keys already taken.
std::vector<Track> merge_wave_lists(std::vector<std::vector<Track>> lists, std::set<std::string> skip);

}  // namespace zevo::core
