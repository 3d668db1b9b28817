#pragma once
// The week's poster and its dialog: WeekPosterCard (416 px: the range, the
// hours and the change, seven bars, the artist of the week and the first
// three tracks) and WeekShareSheet around it, whose "Сохранить PNG" saves
// the poster at 2× as a new PNG in the downloads folder (else the temporary
// folder) and says where, with "Копировать" for the path, and whose
// "Поделиться" hands the temporary folder's "zevo-week.png" to the
// desktop's "open with" chooser, or puts the picture on the clipboard where
// there is none and says so. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/stats/week_summary.h"

namespace zevo::ui {

// "3–9 мар", "30 мар – 5 апр"; "Mar 3–9", "Mar 30 – Apr 5".
std::string formatPosterWeekRange(std::int64_t startMs, std::int64_t endMs);
// The whole hours and the tenth, rounded half away from zero:
// {"12", ",3 ч"} in Russian, {"12", ".3 h"} otherwise.
std::pair<std::string, std::string> weekHoursParts(double hours);
// "12 треков · на 1,5 ч больше, чем на прошлой" (the change only when the
// week before had any hours).
std::string weekComparisonLine(const WeekSummary& summary);
// The saved file's name without ".png": "zevo-week-2026-03-09".
std::string weekPosterStem(const WeekSummary& summary);

class WeekPosterCard : public kit::StatefulView {
 public:
  explicit WeekPosterCard(WeekSummary s) : summary(std::move(s)) {}
  WeekSummary summary;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class WeekShareSheet : public kit::StatefulView {
 public:
  explicit WeekShareSheet(WeekSummary s) : summary(std::move(s)) {}
  WeekSummary summary;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Opens the dialog over `ctx`'s navigator.
void openWeekShareSheet(kit::BuildContext& ctx, const WeekSummary& summary);

}  // namespace zevo::ui
