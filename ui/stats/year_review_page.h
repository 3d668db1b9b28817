#pragma once
// YearRecapPage: the year in review, a full-window page of seven story
// cards (opening, time, artist, tracks, archetype, collection and the year
// card) that advance by themselves every 7 seconds. Arrows, Space, Escape,
// taps on the card (left 35 % back, the rest on), swipes and the card's
// buttons step, pause and close. The recap is computed afresh each time the
// page opens. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/stats/poster_files.h"
#include "ui/stats/year_recap.h"

namespace zevo::ui {

inline constexpr const char* kYearReviewSeenKey = "year_review_2026_seen_v1";

struct YearReviewDeps {
  std::function<kit::Task<YearRecap>()> computeRecap;
  // The artist's picture; none when unknown.
  std::function<kit::Task<std::optional<std::string>>(std::string artist)> artistPicture;
  std::function<void(std::vector<core::Track> queue, int index)> playQueue;
  // Writes the poster's PNG, replacing the one saved before; the path
  // written. Throws on failure.
  std::function<std::string(const std::vector<std::uint8_t>& png)> savePoster;
  // Hands the poster to the desktop's share facility (the chooser, else the
  // clipboard it is given). Throws on failure.
  std::function<kit::Task<PosterShared>(std::vector<std::uint8_t> png, kit::Clipboard* clipboard)>
      sharePoster;
  // Whether the review is open to everybody now (else a preview).
  std::function<bool()> reviewOpen;
  // Stores the seen flag; may throw (ignored).
  std::function<kit::Task<void>()> markSeen;
  // Called with the page's progress on every build (tests).
  std::function<void(const struct YearReviewProgress&)> onProgress;
};
// Over the statistics store, the native core, the process's avatars, the
// player and the posters folder.
std::shared_ptr<const YearReviewDeps> nativeYearReviewDeps();

// What the page shows and how far it is; for its tests.
struct YearReviewProgress {
  bool computing = true;
  bool empty = false;  // the recap holds no data
  int story = 0;
  bool paused = false;
  bool busy = false;
  double timer = 0;  // the current story's bar, 0..1
};

class YearRecapPage : public kit::StatefulView {
 public:
  explicit YearRecapPage(std::shared_ptr<const YearReviewDeps> deps) : deps(std::move(deps)) {}
  std::shared_ptr<const YearReviewDeps> deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Marks the review as seen (not waited for; a failure is ignored) and
// pushes the page over the root navigator with a fade (300 ms in, 220 ms
// out); completes when the page has been closed. While a review is shown
// another call completes at once and opens nothing.
kit::Task<void> openYearReview(kit::BuildContext& ctx);
// The same over given dependencies (tests).
kit::Task<void> openYearReview(kit::BuildContext& ctx, std::shared_ptr<const YearReviewDeps> deps);

}  // namespace zevo::ui
