/*
 * Builds the tappable card that leads to the year review, and offers a variant for the library
 * that appears only while the recap is open. Colours are read from the theme during the build, the
 * decorations are prepared from them, and the row of emblem, texts and arrow is put together last.
 * One `compact` flag switches the sizes of all these parts together.
 */
#include "ui/stats/year_banner.h"

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/app_logo_mark.h"
#include "ui/stats/stats_views.h"
#include "ui/stats/year_recap.h"
#include "ui/stats/year_review_page.h"
#include "ui/stats/year_style.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;

ViewPtr yearReviewBanner(YearReviewBannerOptions o) {
  // The options are captured by value because the builder runs after this function has returned,
  // when a reference to the parameter would dangle.
  return kit::builder([o](kit::BuildContext& ctx) -> ViewPtr {
    const auto& colors = themeContextOf(ctx).theme.colors;
    const kit::Color primary = kit::Color::fromARGB(colors.primary.argb);
    const kit::Color tertiary = kit::Color::fromARGB(colors.tertiary.argb);
    const double emblem = o.compact ? 44 : 60;
    kit::BoxDecoration card;
    card.borderRadius = kit::BorderRadius::circular(o.compact ? 18 : 24);
    card.border = kit::BorderSide{yearWhite(0.1), 1};
    // The two outer stops are dark bases moved about a third of the way to the theme's primary and
    // tertiary colours, and the middle stop is fixed. The card thus takes on the theme's tint but
    // stays dark under its white and gold texts.
    card.gradient =
        kit::LinearGradient{kit::Alignment::topLeft(),
                            kit::Alignment::bottomRight(),
                            {kit::Color::lerp(kit::Color::fromARGB(0xFF141833), primary, 0.32),
                             kit::Color::fromARGB(0xFF101223),
                             kit::Color::lerp(kit::Color::fromARGB(0xFF1C1230), tertiary, 0.28)},
                            {}};
    kit::BoxDecoration box;
    box.borderRadius = kit::BorderRadius::circular(o.compact ? 12 : 16);
    box.color = yearWhite(0.08);
    box.border = kit::BorderSide{kYearGold.withOpacity(0.3), 1};
    kit::BoxDecoration badge;
    badge.borderRadius = kit::BorderRadius::circular(8);
    badge.color = kYearGold.withOpacity(0.18);
    kit::BoxDecoration arrow;
    arrow.shape = kit::BoxShape::circle;
    arrow.color = yearWhite(0.12);
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    // The handler runs after this build has ended, so it keeps the context's address; the context
    // must still exist at the tap. The page opens as a spawned task, as a tap handler can't await
    // it.
    kit::BuildContext* at = &ctx;
    tap.onTap = [at] { kit::spawn(openYearReview(*at)); };
    // The year is written out both in the badge and in the subtitle, so the two must change
    // together. The whole subtitle is also the key given to translate(), so a new wording needs
    // its translation under the new key.
    ViewPtr texts = kit::column(
        {kit::decorated(badge,
                        kit::padding(kit::EdgeInsets::symmetric(7, 2),
                                     kit::text("2026", statsStyle(11, 900, kYearGold, true)))),
         kit::sizedBox(std::nullopt, 6),
         kit::text(translate("Твои итоги года готовы!"),
                   statsStyle(o.compact ? 15 : 18, 900, yearWhite(1)), {.maxLines = 1}),
         kit::sizedBox(std::nullopt, 3),
         kit::text(translate("Любимые артисты, часы музыки и твоя музыкальная карточка 2026"),
                   statsStyle(o.compact ? 12 : 13, 500, yearWhite(0.72)),
                   {.maxLines = 2, .ellipsis = true})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min});
    // The texts take the width left over between the fixed emblem and arrow, so a narrow card
    // shortens them and not the icons. The mark is 0.6 of its box: 26.4 in the compact 44 and 36
    // in the full 60.
    return kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(tap),
            kit::decorated(
                card,
                kit::padding(
                    o.compact ? 12 : 16,
                    kit::row({kit::sizedBox(emblem, emblem,
                                            kit::decorated(box, kit::center(appLogoMark(
                                                                    emblem * 0.6, kYearGold)))),
                              kit::sizedBox(14, std::nullopt), kit::expanded(texts),
                              kit::sizedBox(12, std::nullopt),
                              kit::sizedBox(o.compact ? 30 : 36, o.compact ? 30 : 36,
                                            kit::decorated(arrow, kit::center(shellIcon(
                                                                      "arrow_forward", 18,
                                                                      yearWhite(0.95)))))})))));
  });
}

ViewPtr libraryYearBanner() {
  // Returns null, not an empty view, while the recap is closed, so a caller must test the result
  // before adding it to its children.
  if (!isYearRecapOpen()) return nullptr;
  return yearReviewBanner();
}

}  // namespace zevo::ui
