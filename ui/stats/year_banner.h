#pragma once
// YearReviewBanner: the library's card that announces the year in review
// ("Твои итоги года готовы!") and opens it on a tap. The library shows it
// (not compact) below its header while isYearRecapOpen(). Main thread only.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct YearReviewBannerOptions {
  bool compact = false;
};
kit::ViewPtr yearReviewBanner(YearReviewBannerOptions options = {});
// The banner while the review is open to everybody, else null.
kit::ViewPtr libraryYearBanner();

}  // namespace zevo::ui
