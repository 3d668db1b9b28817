#pragma once
// MyWeekPage: the week tab. The last seven days against the seven before
// (time and its change, plays, the artist of the week), the rhythm chart
// with its peak day and "Топ недели", the week's most played tracks. It
// recomputes the week on every listen and keeps its hearts in step with
// the favourites. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/view.h"
#include "ui/stats/week_summary.h"

namespace zevo::ui {

class DesktopNavState;

// What the page shows of a summary, derived on every build.
struct MyWeekDisplay {
  std::int64_t minutesThisWeek = 0;
  std::int64_t minutesDelta = 0;
  std::array<std::string, 7> dayLabels;
  std::array<double, 7> dayMinutes{};
  bool usePlays = false;
  int peakIndex = 0;
  // Indexes into topTracks of the rows the query leaves, in order.
  std::vector<int> rows;
};
MyWeekDisplay myWeekDisplay(const WeekSummary& summary, const std::string& query);
// Rows in one column, or the first ceil(n / 2) left and the rest right.
bool myWeekTwoColumns(double width, std::size_t rows);

struct MyWeekDeps {
  std::function<kit::Task<WeekSummary>()> computeWeek;
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
  // The artist's picture; none when unknown.
  std::function<kit::Task<std::optional<std::string>>(std::string artist)> artistAvatar;
  // Opens the share dialog for the summary; empty: no share button.
  std::function<void(kit::BuildContext&, const WeekSummary&)> share;
  // Opens the year in review; empty: no button for it.
  std::function<void(kit::BuildContext&)> openYearReview;
};
// Over the native core, the process's avatars and the week card.
std::shared_ptr<const MyWeekDeps> nativeMyWeekDeps();

// The last summary any week page computed; a new page starts from it.
std::optional<WeekSummary>& lastWeekSummary();

class MyWeekPage : public kit::StatefulView {
 public:
  MyWeekPage(DesktopNavState* nav, std::shared_ptr<const MyWeekDeps> deps)
      : nav(nav), deps(std::move(deps)) {}
  DesktopNavState* nav;
  std::shared_ptr<const MyWeekDeps> deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

}  // namespace zevo::ui
