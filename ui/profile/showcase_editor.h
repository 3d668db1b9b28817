#pragma once
// The showcase editor: up to five tracks, in the order picked, from the
// favourites and the listening history or from a search across SoundCloud
// and YouTube. It changes nothing itself: "Сохранить" answers the pinned
// list, closing answers none. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

inline constexpr std::size_t kShowcaseLimit = 5;

enum class ShowcaseToggle { added, removed, full };
// Removes a pinned track, else appends it unless five are pinned.
ShowcaseToggle toggleShowcaseTrack(std::vector<core::Track>& selection, const core::Track& track);
// The favourites, the history and the selection, each key once, in that order.
std::vector<core::Track> showcaseCandidates(const std::vector<core::Track>& favourites,
                                            const std::vector<core::Track>& history,
                                            const std::vector<core::Track>& selection);
// SoundCloud 1, YouTube 1, SoundCloud 2 …, the longer list's rest after;
// each key once.
std::vector<core::Track> mergeShowcaseSearch(const std::vector<core::Track>& soundcloud,
                                             const std::vector<core::Track>& youtube);
// The candidates whose "title artist", lower-cased, holds the trimmed query.
std::vector<core::Track> filterShowcaseCandidates(const std::vector<core::Track>& candidates,
                                                  const std::string& query);

struct ShowcaseEditorDeps {
  std::function<kit::Task<std::vector<core::Track>>()> favourites;
  std::function<kit::Task<std::vector<core::Track>>()> history;
  // provider ("soundcloud" or "youtube"), query.
  std::function<kit::Task<std::vector<core::Track>>(std::string, std::string)> search;
};

kit::Task<std::optional<std::vector<core::Track>>> showShowcaseEditor(
    kit::BuildContext& ctx, std::vector<core::Track> pinned, std::vector<core::Track> favourites,
    ShowcaseEditorDeps deps);

}  // namespace zevo::ui
