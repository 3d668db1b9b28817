/*
 * Draws the closing story of the review: a poster built from one YearRecap and, under it, the
 * controls that save it, share it or replay the stories. yearPoster fills a column from top to
 * bottom and leaves out the artists or tracks block when its list is empty; yearCardStory marks
 * that poster for capture and ties the buttons to the callbacks it is handed. Nothing here keeps
 * state: work in progress arrives as a flag, and a change is shown by building the view again.
 */
#include "ui/stats/year_card.h"

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/app_logo_mark.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_views.h"
#include "ui/stats/year_style.h"
#include "ui/stats/year_texts.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;

namespace {

ViewPtr heading(const std::string& text) {
  auto style = statsStyle(11, 800, yearWhite(0.6));
  style.letterSpacing = 1.1;
  return kit::text(text, style, {.maxLines = 1});
}

// For names and titles, whose length is not known: one line with an ellipsis keeps a ranked row
// one row high, so a long title cannot stretch the poster.
ViewPtr line(const std::string& text, kit::TextStyle style) {
  return kit::text(text, style, {.maxLines = 1, .ellipsis = true});
}

// A disabled button keeps its place and its opaque hit area but gets no tap handler, no pointer
// cursor and half the opacity.
ViewPtr button(const char* icon, const std::string& label, kit::Color fg, kit::Color fill,
               bool enabled, std::function<void()> onTap) {
  kit::BoxDecoration box;
  box.color = fill;
  box.borderRadius = kit::BorderRadius::circular(16);
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  if (enabled) g.onTap = std::move(onTap);
  return kit::opacity(
      enabled ? 1.0 : 0.5,
      kit::mouseRegion(
          {.cursor = enabled ? "pointer" : ""},
          kit::gestureDetector(
              std::move(g),
              kit::decorated(
                  box,
                  kit::padding(kit::EdgeInsets::symmetric(12, 13),
                               kit::row({shellIcon(icon, 18, fg), kit::sizedBox(8, std::nullopt),
                                         kit::flexible(kit::text(label, statsStyle(14, 800, fg),
                                                                 {.maxLines = 1}))},
                                        {.mainAxisAlignment = kit::MainAxisAlignment::center}))))));
}

}  // namespace

ViewPtr yearPoster(const YearRecap& r) {
  // The theme is read through a BuildContext, so the poster is put together inside a builder. The
  // recap is captured by value because the builder runs later, when the caller's reference may be
  // gone.
  return kit::builder([r](kit::BuildContext& ctx) -> ViewPtr {
    const auto& colors = themeContextOf(ctx).theme.colors;
    const kit::Color primary = kit::Color::fromARGB(colors.primary.argb);
    const kit::Color tertiary = kit::Color::fromARGB(colors.tertiary.argb);
    const bool ru = statsInRussian();
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(24);
    d.border = kit::BorderSide{yearWhite(0.1), 1};
    // The two corner stops are mixed with the theme, 30 % towards its primary and 25 % towards its
    // tertiary colour; the middle stop is fixed, so the theme tints the corners and leaves the
    // centre alone.
    d.gradient =
        kit::LinearGradient{kit::Alignment::topLeft(),
                            kit::Alignment::bottomRight(),
                            {kit::Color::lerp(kit::Color::fromARGB(0xFF171A38), primary, 0.30),
                             kit::Color::fromARGB(0xFF101326),
                             kit::Color::lerp(kit::Color::fromARGB(0xFF1E1330), tertiary, 0.25)},
                            {}};
    // The year is part of the translated string here, while the date at the foot of the poster is
    // made from r.year. The expanded part gives the name the rest of the row, where it can end in
    // an ellipsis.
    kit::Children col{kit::row({appLogoMark(22, kYearGold), kit::sizedBox(8, std::nullopt),
                                kit::expanded(line(translate("МОЙ 2026") + " · " + r.displayName,
                                                   statsStyle(13, 800, kYearGold)))})};
    col.push_back(kit::sizedBox(std::nullopt, 18));
    const std::string playsWord(i18n::plural(r.plays, "трек", "трека", "треков", "play", "plays"));
    // The row aligns its children at the bottom, and the 12 below the unit lifts it from the edge
    // of the box towards the foot of the 60-point digits.
    col.push_back(kit::row(
        {kit::text(recapHoursText(r.hours), statsStyle(60, 900, yearWhite(1), true),
                   {.maxLines = 1}),
         kit::sizedBox(8, std::nullopt),
         kit::padding(
             kit::EdgeInsets::only(0, 0, 0, 12),
             kit::text(recapHoursUnit(r.hours, true), statsStyle(20, 700, yearWhite(0.78)))),
         kit::spacer(),
         kit::column({kit::text(std::to_string(r.plays), statsStyle(28, 900, yearWhite(1), true)),
                      kit::text(playsWord, statsStyle(12, 600, yearWhite(0.7)))},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::end,
                      .mainAxisSize = kit::MainAxisSize::min})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::end}));
    col.push_back(kit::sizedBox(std::nullopt, 14));
    kit::BoxDecoration strip;
    strip.color = yearWhite(0.08);
    strip.borderRadius = kit::BorderRadius::circular(14);
    col.push_back(kit::decorated(
        strip,
        kit::padding(kit::EdgeInsets::symmetric(12, 10),
                     kit::row({kit::text(r.archetype.emoji, statsStyle(20, 400, yearWhite(1))),
                               kit::sizedBox(10, std::nullopt),
                               kit::expanded(line(ru ? r.archetype.titleRu : r.archetype.titleEn,
                                                  statsStyle(15, 800, yearWhite(1))))}))));
    if (!r.yearTopArtists.empty()) {
      col.push_back(kit::sizedBox(std::nullopt, 16));
      col.push_back(heading(translate("ТОП АРТИСТОВ")));
      col.push_back(kit::sizedBox(std::nullopt, 6));
      // The recap holds up to 8 artists and the poster shows the first 4. They arrive sorted by
      // count, so index 0 is the top artist and gets the heavier, fully white line.
      for (std::size_t i = 0; i < r.yearTopArtists.size() && i < 4; ++i)
        col.push_back(line(std::to_string(i + 1) + ". " + r.yearTopArtists[i].first,
                           statsStyle(14, i == 0 ? 800 : 600, yearWhite(i == 0 ? 1 : 0.78))));
    }
    if (!r.topTracks.empty()) {
      col.push_back(kit::sizedBox(std::nullopt, 14));
      col.push_back(heading(translate("ТОП ТРЕКОВ")));
      col.push_back(kit::sizedBox(std::nullopt, 6));
      // Up to 3 of the recap's at most 5 tracks. Their counts are not printed, which matters
      // because a track filled in from the history or the favourites carries a nominal count of 1.
      for (std::size_t i = 0; i < r.topTracks.size() && i < 3; ++i) {
        const core::Track& t = r.topTracks[i].first;
        col.push_back(line(std::to_string(i + 1) + ". " + t.title + " — " + t.artist,
                           statsStyle(13, 600, yearWhite(0.85))));
      }
    }
    col.push_back(kit::sizedBox(std::nullopt, 18));
    col.push_back(kit::row(
        {kit::text("♪ Zevo Music", statsStyle(12, 700, yearWhite(0.6))), kit::spacer(),
         kit::text("31.12." + std::to_string(r.year), statsStyle(12, 700, yearWhite(0.6), true))}));
    // With the minimum main size the height follows the blocks that were added, so a recap without
    // artists or tracks gives a shorter poster.
    return kit::decorated(
        d, kit::padding(20, kit::column(std::move(col),
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min})));
  });
}

// in.recap must not be null. It is needed only during this call, because yearPoster copies the
// recap into its builder.
ViewPtr yearCardStory(const YearCardInputs& in) {
  ViewPtr poster = yearPoster(*in.recap);
  // The key sits on a repaint boundary around the poster alone, so a capture through it leaves out
  // the buttons below. Without a key the poster is drawn the same but cannot be found for capture.
  if (in.posterKey) poster = kit::keyed(*in.posterKey, kit::repaintBoundary(poster));
  // Replay does not look at in.busy, so it keeps working while a save or a share is running.
  kit::Gestures replay;
  replay.behavior = kit::HitBehavior::opaque;
  replay.onTap = in.onReplay;
  // The poster's height depends on its content and may exceed the card, so the whole story scrolls
  // and the buttons stay within reach.
  return kit::scrollView(kit::column(
      {poster, kit::sizedBox(std::nullopt, 14),
       kit::row(
           {kit::expanded(button("download", translate("Сохранить PNG"), yearWhite(1),
                                 yearWhite(0.12), !in.busy, in.onSave)),
            kit::sizedBox(10, std::nullopt),
            kit::expanded(button("share", translate("Поделиться"), kit::Color::fromARGB(0xFF141322),
                                 kYearGold, !in.busy, in.onShare))}),
       kit::sizedBox(std::nullopt, 6),
       kit::center(kit::mouseRegion(
           {.cursor = "pointer"},
           kit::gestureDetector(
               std::move(replay),
               kit::padding(kit::EdgeInsets::symmetric(12, 10),
                            kit::row({shellIcon("replay", 18, yearWhite(0.8)),
                                      kit::sizedBox(6, std::nullopt),
                                      kit::text(translate("Посмотреть ещё раз"),
                                                statsStyle(14, 700, yearWhite(0.85)))},
                                     {.mainAxisSize = kit::MainAxisSize::min})))))},
      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
       .mainAxisSize = kit::MainAxisSize::min}));
}

}  // namespace zevo::ui
