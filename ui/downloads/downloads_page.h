#pragma once
// The downloads page: every downloaded track with its file's size and
// format, the sizes of the downloads and of the audio cache, the Music
// folder's path, and play, shuffle, open folder, re-download one or all and
// delete one or all. Built at its first opening; it reloads on every change
// of downloadsRevision. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class DesktopNavState;

struct DownloadFileInfo {
  std::uintmax_t size = 0;
  std::string format;  // "M4A", "MP3", …
  bool operator==(const DownloadFileInfo&) const = default;
};
// Size and container of each non-local track's downloaded file, by key.
std::map<std::string, DownloadFileInfo> downloadFileInfo(const std::vector<core::Track>& tracks);

// The storage bar's segment weights (0: the segment is left out).
struct StorageBarWeights {
  int downloads = 0, cache = 0, rest = 0;
  bool operator==(const StorageBarWeights&) const = default;
};
StorageBarWeights storageBarWeights(double downloadsMb, double cacheMb);
// "Скачано: 9,5 МБ", one decimal below 10, none from 10 on.
std::string megabytesText(double mb);
// The distinct formats, sorted, joined by " / "; "M4A / MP3" without any.
std::string formatsText(const std::map<std::string, DownloadFileInfo>& info);
// The visible tracks for a search query (trimmed, lower-cased).
std::vector<core::Track> filteredDownloads(const std::vector<core::Track>& tracks,
                                           const std::string& query);

// `nav` (may be null) gives the search query and the way back to the
// library.
kit::ViewPtr downloadsPage(DesktopNavState* nav);

}  // namespace zevo::ui
