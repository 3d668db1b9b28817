#pragma once
// HistoryPage: the history tab. The tracks listened to on this device,
// newest first and grouped by day ("Сегодня", "Вчера", dated), narrowed by
// the shell's search field, played from any entry, selected for bulk
// actions and cleared with "Очистить историю". Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/view.h"
#include "ui/stats/listen_stats.h"

namespace zevo::ui {

class DesktopNavState;

struct HistoryGroup {
  std::string label;
  int first = 0, end = 0;  // visible indexes, end exclusive
  bool operator==(const HistoryGroup&) const = default;
};
// Entries whose lower-cased title or artist contains the trimmed,
// lower-cased query (all for an empty one).
std::vector<ListenedTrack> visibleHistory(const std::vector<ListenedTrack>& entries,
                                          const std::string& query);
// Consecutive entries with one day label form a group.
std::vector<HistoryGroup> historyGroups(const std::vector<ListenedTrack>& visible,
                                        std::int64_t nowMs);

struct HistoryDeps {
  std::function<kit::Task<std::vector<ListenedTrack>>()> load;
  std::function<kit::Task<void>()> clear;
  // The question before clearing; empty: confirmShown's default dialog.
  std::function<kit::Task<bool>(kit::BuildContext&)> confirmClear;
  std::function<void(const std::string& text, int seconds)> notice;
  std::function<void(std::vector<core::Track> tracks, int index)> play;
};
std::shared_ptr<const HistoryDeps> nativeHistoryDeps();

// The last list any history page loaded (the empty list after a clear).
std::optional<std::vector<ListenedTrack>>& lastLoadedHistory();

class HistoryPage : public kit::StatefulView {
 public:
  HistoryPage(DesktopNavState* nav, std::shared_ptr<const HistoryDeps> deps)
      : nav(nav), deps(std::move(deps)) {}
  DesktopNavState* nav;
  std::shared_ptr<const HistoryDeps> deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

}  // namespace zevo::ui
