#pragma once
// The quick search's read of the listening history kept in the settings
// store under "listen_history_v1" (a JSON array of entries, newest first),
// used while no loader of the listening statistics is installed. It only
// reads: cleaning the stored list is the statistics' job. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

inline constexpr const char* kListenHistoryKey = "listen_history_v1";

struct ListenHistoryEntry {
  std::string source, id, title, artist;
  std::optional<std::string> artwork;
  double duration = 0;  // seconds; 0 when unknown
  bool operator==(const ListenHistoryEntry&) const = default;
};

// The usable entries in stored order: objects whose "s" and "i" are texts
// and whose "w" is a text, null or absent; entries with placeholder
// metadata (no title, "скачанный трек", or a provider's name as artist) and
// malformed ones are left out. Text that is not a JSON array gives none.
std::vector<ListenHistoryEntry> parseListenHistory(std::string_view json);

// The history's tracks, each made playable by the core (trackFromLink);
// an entry the core refuses is left out. Throws when the store cannot be
// read.
kit::Task<std::vector<core::Track>> readListenHistory();

}  // namespace zevo::ui
