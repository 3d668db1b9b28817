/*
 * Builds the content of the first six story cards as view trees from one finished YearRecap.
 * yearStory picks a builder by story index; each builder reads the recap, puts its pieces in a
 * list of children and returns them in one of two layouts, centred for the opening and
 * left-aligned for the rest. Nothing is stored between calls, so a card can be rebuilt at any time
 * from the same inputs. Data that may be absent (artists, tracks, cover pictures, day shares) is
 * tested before use and gives a hint text, an icon or a shorter card. Control flows back out in
 * one place, the track rows, whose taps call the playFrom callback.
 */
#include "ui/stats/year_stories.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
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

// The small heading over a story. The style is copied first because the letter spacing is set on
// the result of statsStyle, not passed to it.
ViewPtr label(const std::string& text, kit::Color color) {
  auto style = statsStyle(12, 800, color);
  style.letterSpacing = 1.2;
  return kit::text(text, style, {.maxLines = 1});
}

// The column takes its minimum height so that kit::center has free space to share out above and
// below it; a column filling the height would leave its children at the top.
ViewPtr centred(kit::Children children) {
  return kit::center(
      kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                        .mainAxisSize = kit::MainAxisSize::min}));
}

// Fills the card's height and centres the children vertically, while stretch gives each child the
// full width. A child that should keep its own width has to be wrapped, as the cover in
// collection() is with kit::center.
ViewPtr leftColumn(kit::Children children) {
  return kit::column(std::move(children), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                           .crossAxisAlignment = kit::CrossAxisAlignment::stretch});
}

// Vertical space with the width left open. Rows use the reverse, sizedBox(w, std::nullopt), for
// space between their items.
ViewPtr gap(double h) {
  return kit::sizedBox(std::nullopt, h);
}

ViewPtr tile(ViewPtr child, double alpha = 0.07, std::optional<kit::Color> border = {}) {
  kit::BoxDecoration d;
  d.color = yearWhite(alpha);
  d.borderRadius = kit::BorderRadius::circular(18);
  d.border = kit::BorderSide{border.value_or(yearWhite(0.08)), border ? 1.5 : 1.0};
  return kit::decorated(d, child);
}

ViewPtr bar(double fraction, kit::Color fill) {
  return statsBar(fraction, fill, yearWhite(0.1), 5);
}

ViewPtr opening(const YearRecap& r) {
  kit::BoxDecoration badge;
  badge.borderRadius = kit::BorderRadius::circular(26);
  badge.color = yearWhite(0.08);
  badge.border = kit::BorderSide{kYearGold.withOpacity(0.35), 1};
  // The shadow has no offset, so it spreads evenly round the badge and reads as a glow instead of
  // a drop shadow.
  badge.boxShadow = {kit::BoxShadow{kYearGold.withOpacity(0.35), {0, 0}, 36, 0}};
  kit::BoxDecoration pill;
  pill.borderRadius = kit::BorderRadius::circular(20);
  pill.color = kYearGold.withOpacity(0.16);
  // The title is chosen by language here instead of going through translate, since each language
  // carries its own wording and its own line break.
  const std::string title = statsInRussian() ? "Твой музыкальный\n2026 год" : "Your musical\n2026";
  return centred(
      {kit::sizedBox(96, 96, kit::decorated(badge, kit::center(appLogoMark(56, kYearGold)))),
       gap(22),
       kit::decorated(pill, kit::padding(kit::EdgeInsets::symmetric(12, 5),
                                         label(yearStoryLabel(0), kYearGold))),
       gap(18),
       kit::text(title, statsStyle(34, 900, yearWhite(1)), {.align = kit::TextAlign::center}),
       gap(12),
       kit::text(r.displayName, statsStyle(18, 700, yearWhite(0.86)),
                 {.align = kit::TextAlign::center, .maxLines = 1, .ellipsis = true}),
       gap(14),
       kit::text(
           translate(
               "Давай вспомним треки, артистов и моменты, которые звучали у тебя в этом году"),
           statsStyle(14, 500, yearWhite(0.7)), {.align = kit::TextAlign::center})});
}

// Shows the hours as one big figure, then the minutes line, then a panel with a comparison and, if
// there are any, chips. The figure and its unit come from two helpers given the same r.hours, so
// they have to be kept in step.
ViewPtr timeInMusic(const YearRecap& r) {
  const kit::Color blue = kit::Color::fromARGB(0xFF93C5FD);
  kit::Children col{label(yearStoryLabel(1), blue), gap(18)};
  // The row aligns its items by their bottom edges. The unit is set at 22 beside a figure at 72,
  // so 14 of padding below lifts it towards the line the digits stand on.
  col.push_back(kit::row(
      {kit::text(recapHoursText(r.hours), statsStyle(72, 900, yearWhite(1), true), {.maxLines = 1}),
       kit::sizedBox(10, std::nullopt),
       kit::padding(
           kit::EdgeInsets::only(0, 0, 0, 14),
           kit::text(recapHoursUnit(r.hours, false), statsStyle(22, 700, yearWhite(0.8))))},
      {.crossAxisAlignment = kit::CrossAxisAlignment::end,
       .mainAxisSize = kit::MainAxisSize::min}));
  col.push_back(gap(6));
  col.push_back(kit::text(recapMinutesLine(r), statsStyle(15, 600, yearWhite(0.75))));
  col.push_back(gap(22));
  kit::Children panel{kit::text(recapComparison(r.hours), statsStyle(15, 600, yearWhite(0.92)))};
  const std::vector<std::string> chips = recapChips(r);
  // The gap belongs to the chips: with none, the panel ends right after the comparison and has no
  // empty strip at the bottom.
  if (!chips.empty()) {
    kit::Children wrapped;
    for (const std::string& c : chips) {
      kit::BoxDecoration chip;
      chip.color = blue.withOpacity(0.14);
      chip.borderRadius = kit::BorderRadius::circular(14);
      wrapped.push_back(kit::decorated(
          chip, kit::padding(kit::EdgeInsets::symmetric(10, 6),
                             kit::text(c, statsStyle(13, 700, blue), {.maxLines = 1}))));
    }
    panel.push_back(gap(12));
    panel.push_back(kit::wrap(std::move(wrapped), {.spacing = 8, .runSpacing = 8}));
  }
  col.push_back(tile(kit::padding(
      16, kit::column(std::move(panel), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                         .mainAxisSize = kit::MainAxisSize::min}))));
  return leftColumn(std::move(col));
}

// Shows the first artist large and then the top five with bars. yearTopArtists must arrive in rank
// order, because entry 0 is taken as the artist of the year and nothing is sorted here.
ViewPtr artistOfTheYear(const YearRecap& r, const std::optional<std::string>& picture) {
  const kit::Color lilac = kit::Color::fromARGB(0xFFE9D5FF);
  const kit::Color lavender = kit::Color::fromARGB(0xFFC4B5FD);
  // This return must stay ahead of the front() calls below, which are undefined on an empty
  // vector.
  if (r.yearTopArtists.empty())
    return leftColumn({label(yearStoryLabel(2), lilac), gap(18),
                       kit::text(translate("Слушай больше любимых артистов — они появятся в топе!"),
                                 statsStyle(18, 700, yearWhite(0.9)))});
  const auto& [name, count] = r.yearTopArtists.front();
  kit::BoxDecoration pic;
  pic.borderRadius = kit::BorderRadius::circular(18);
  pic.color = yearWhite(0.1);
  // A missing picture and an empty address are treated alike: both show the person icon, so
  // networkArtwork is never given an empty string here.
  const bool hasPicture = picture && !picture->empty();
  ViewPtr image = kit::sizedBox(
      74, 74,
      kit::decorated(
          pic, kit::clipRRect(kit::BorderRadius::circular(18),
                              hasPicture ? networkArtwork(*picture, {.size = 74})
                                         : kit::center(shellIcon("person", 36, yearWhite(0.7))))));
  // Russian needs three plural forms, two of which are spelled the same: 1 раз, 2 раза, 5 раз. The
  // percentage sets this artist's count against all plays of the recap, not against the artists
  // listed.
  const std::string plays =
      std::to_string(count) + " " +
      std::string(i18n::plural(count, "раз", "раза", "раз", "play", "plays")) + " · " +
      std::to_string(recapArtistShare(count, r.plays)) + "%";
  kit::Children col{
      label(yearStoryLabel(2), lilac),
      gap(16),
      kit::row(
          {image, kit::sizedBox(14, std::nullopt),
           kit::expanded(kit::column(
               {kit::text(name, statsStyle(24, 900, yearWhite(1)),
                          {.maxLines = 2, .ellipsis = true}),
                gap(4), kit::text(plays, statsStyle(14, 600, yearWhite(0.75)), {.maxLines = 1})},
               {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                .mainAxisSize = kit::MainAxisSize::min}))}),
      gap(22),
      kit::text(translate("Топ-5 артистов 2026"), statsStyle(14, 700, yearWhite(0.8))),
      gap(8)};
  // The leader's count is the scale for every bar below, so bar lengths compare artists with the
  // first one, while the percentage above compares with all plays.
  const long long first = r.yearTopArtists.front().second;
  // Stops at the end of the list or after five, whichever comes first: three artists give three
  // rows. Row 0 is printed as 1 and is the one drawn in gold.
  for (std::size_t i = 0; i < r.yearTopArtists.size() && i < 5; ++i) {
    const auto& [n, c] = r.yearTopArtists[i];
    const bool top = i == 0;
    col.push_back(kit::padding(
        kit::EdgeInsets::symmetric(0, 5),
        kit::column(
            {kit::row({kit::sizedBox(
                           22, std::nullopt,
                           kit::text(std::to_string(i + 1),
                                     statsStyle(14, 900, top ? kYearGold : yearWhite(0.55), true))),
                       kit::expanded(
                           kit::text(n, statsStyle(14, 700, yearWhite(0.95)), {.maxLines = 1})),
                       kit::text(std::to_string(c), statsStyle(13, 700, yearWhite(0.7), true))}),
             gap(5), bar(recapArtistBar(c, first), top ? kYearGold : lavender)},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min})));
  }
  return leftColumn(std::move(col));
}

// Lists up to five tracks, each a tappable row. The heading and the hint stay in place for an
// empty list, with a message where the rows would be.
ViewPtr topTracks(const YearRecap& r, const std::function<void(int)>& playFrom) {
  const kit::Color cyan = kit::Color::fromARGB(0xFF67E8F9);
  kit::Children col{
      label(yearStoryLabel(3), cyan), gap(8),
      kit::text(translate("Нажми на трек, чтобы включить"), statsStyle(14, 500, yearWhite(0.72))),
      gap(16)};
  if (r.topTracks.empty()) {
    col.push_back(kit::text(translate("Твои любимые треки появятся здесь по мере прослушивания"),
                            statsStyle(17, 700, yearWhite(0.9))));
    return leftColumn(std::move(col));
  }
  for (std::size_t i = 0; i < r.topTracks.size() && i < 5; ++i) {
    const core::Track& t = r.topTracks[i].first;
    // The artwork is optional and may also be present but empty; either case falls back to the
    // note icon.
    const bool art = t.artwork && !t.artwork->empty();
    kit::BoxDecoration cover;
    cover.borderRadius = kit::BorderRadius::circular(10);
    cover.color = yearWhite(0.1);
    kit::Gestures tap;
    // Opaque lets the whole row take the tap, including the blank space between its texts and
    // icons.
    tap.behavior = kit::HitBehavior::opaque;
    // The callback is captured by copy because the tap comes long after this function has returned
    // and its reference parameter is gone. The index passed is zero-based: the row numbered 3
    // calls playFrom(2). An empty callback makes the tap do nothing.
    tap.onTap = [playFrom, i] {
      if (playFrom) playFrom(int(i));
    };
    col.push_back(kit::padding(
        kit::EdgeInsets::symmetric(0, 4),
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(tap),
                tile(kit::padding(
                         kit::EdgeInsets::symmetric(12, 8),
                         kit::row(
                             {kit::sizedBox(
                                  22, std::nullopt,
                                  kit::text(std::to_string(i + 1),
                                            statsStyle(15, 900, i == 0 ? kYearGold : yearWhite(0.6),
                                                       true))),
                              kit::sizedBox(
                                  44, 44,
                                  kit::decorated(
                                      cover, kit::clipRRect(
                                                 kit::BorderRadius::circular(10),
                                                 art ? networkArtwork(*t.artwork, {.size = 44})
                                                     : kit::center(shellIcon("music_note", 20,
                                                                             yearWhite(0.7)))))),
                              kit::sizedBox(12, std::nullopt),
                              kit::expanded(kit::column(
                                  {kit::text(t.title, statsStyle(14, 700, yearWhite(1)),
                                             {.maxLines = 1}),
                                   kit::text(t.artist, statsStyle(12.5, 500, yearWhite(0.65)),
                                             {.maxLines = 1})},
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                   .mainAxisSize = kit::MainAxisSize::min})),
                              shellIcon("play_arrow", 22, yearWhite(0.85), true)})),
                     i == 0 ? 0.14 : 0.06)))));
  }
  return leftColumn(std::move(col));
}

// Shows the archetype panel and below it, when the recap has them, the shares of the four day
// parts. The archetype carries its texts in both languages, so they are picked by field and not
// translated.
ViewPtr archetypeStory(const YearRecap& r) {
  const kit::Color lavender = kit::Color::fromARGB(0xFFC4B5FD);
  const Archetype& a = r.archetype;
  const bool ru = statsInRussian();
  kit::Children col{
      label(yearStoryLabel(4), lavender), gap(16),
      tile(
          kit::padding(
              20,
              kit::column(
                  {kit::text(a.emoji, statsStyle(48, 400, yearWhite(1))), gap(10),
                   kit::text(ru ? a.titleRu : a.titleEn, statsStyle(26, 900, yearWhite(1))), gap(8),
                   kit::text(ru ? a.textRu : a.textEn, statsStyle(14.5, 500, yearWhite(0.78)))},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                   .mainAxisSize = kit::MainAxisSize::min})),
          0.09)};
  // Without shares the heading goes together with the tiles, and the card is the archetype panel
  // alone.
  if (r.dayPartShares) {
    // Both tables are read with the same index as dayPartShares and dominantDayPart: 0 night, 1
    // morning, 2 day, 3 evening. A change of order has to be made in all of them.
    static const char* names[] = {"Ночь", "Утро", "День", "Вечер"};
    static const char* icons[] = {"bedtime", "wb_twilight", "wb_sunny", "nights_stay"};
    col.push_back(gap(22));
    col.push_back(
        kit::text(translate("Когда звучала твоя музыка"), statsStyle(14, 700, yearWhite(0.8))));
    col.push_back(gap(10));
    kit::Children tiles;
    for (int i = 0; i < 4; ++i) {
      // At most one tile is lit; a dominantDayPart outside 0 to 3 matches none and leaves all four
      // plain.
      const bool lit = i == r.dominantDayPart;
      // Each share is rounded by itself, halves away from zero, so the four need not add up to
      // 100: 0.125, 0.125, 0.375 and 0.375 show as 13, 13, 38 and 38, which is 102.
      const long long pct = std::llround((*r.dayPartShares)[std::size_t(i)] * 100);
      if (i > 0) tiles.push_back(kit::sizedBox(8, std::nullopt));
      tiles.push_back(kit::expanded(
          tile(kit::padding(
                   kit::EdgeInsets::symmetric(6, 12),
                   kit::column({shellIcon(icons[i], 22, lit ? kYearGold : yearWhite(0.7)), gap(6),
                                kit::text(std::to_string(pct) + "%",
                                          statsStyle(17, 800, yearWhite(1), true), {.maxLines = 1}),
                                kit::text(translate(names[i]), statsStyle(12, 600, yearWhite(0.7)),
                                          {.maxLines = 1})},
                               {.mainAxisSize = kit::MainAxisSize::min})),
               lit ? 0.16 : 0.06, lit ? std::optional<kit::Color>(kYearGold) : std::nullopt)));
    }
    col.push_back(kit::row(std::move(tiles)));
  }
  return leftColumn(std::move(col));
}

// Shows a square cover made from the recap's artworks, left out with its gap when there are none,
// over a row of three counts that is always present, zeros included.
ViewPtr collection(const YearRecap& r) {
  const kit::Color pink = kit::Color::fromARGB(0xFFF9A8D4);
  kit::Children col{label(yearStoryLabel(5), pink), gap(18)};
  if (!r.artworks.empty()) {
    ViewPtr cover;
    // A mosaic needs four pictures. With one to three, the first fills the whole square and the
    // others are not used.
    if (r.artworks.size() < 4) {
      cover = networkArtwork(r.artworks[0], {.size = 172});
    } else {
      auto cell = [&](std::size_t i) {
        return kit::sizedBox(85, 85, networkArtwork(r.artworks[i], {.size = 86}));
      };
      // Two cells of 85 and a gap of 2 make 172 both across and down, exactly the box set below;
      // change one of these sizes and the others must follow.
      cover = kit::column({kit::row({cell(0), kit::sizedBox(2, std::nullopt), cell(1)}), gap(2),
                           kit::row({cell(2), kit::sizedBox(2, std::nullopt), cell(3)})},
                          {.mainAxisSize = kit::MainAxisSize::min});
    }
    col.push_back(kit::center(
        kit::sizedBox(172, 172, kit::clipRRect(kit::BorderRadius::circular(20), cover))));
    col.push_back(gap(22));
  }
  // One count tile. The label is the Russian text that translate takes as its key, so it is
  // translated at drawing time and not in the table.
  struct Figure {
    const char* icon;
    kit::Color color;
    long long n;
    const char* label;
  };
  const Figure figures[] = {
      {"favorite", kit::Color::fromARGB(0xFFF472B6), r.favouritesCount, "Любимых"},
      {"queue_music", kit::Color::fromARGB(0xFFA78BFA), r.playlistsCount, "Плейлистов"},
      {"star", kYearGold, r.followedArtistsCount, "Артистов"}};
  kit::Children tiles;
  for (const Figure& f : figures) {
    // An empty list means this is the first tile, so spacers fall between tiles and not before the
    // first.
    if (!tiles.empty()) tiles.push_back(kit::sizedBox(8, std::nullopt));
    tiles.push_back(kit::expanded(tile(kit::padding(
        kit::EdgeInsets::symmetric(8, 14),
        kit::column(
            {shellIcon(f.icon, 24, f.color, true), gap(8),
             kit::text(std::to_string(f.n), statsStyle(26, 900, yearWhite(1), true),
                       {.maxLines = 1}),
             kit::text(translate(f.label), statsStyle(12, 600, yearWhite(0.7)), {.maxLines = 1})},
            {.mainAxisSize = kit::MainAxisSize::min})))));
  }
  col.push_back(kit::row(std::move(tiles)));
  return leftColumn(std::move(col));
}

}  // namespace

// The heading for stories 0 to 5, in the current language. The order of the table must match the
// cases in yearStory, since each builder asks for its own heading by a fixed number.
std::string yearStoryLabel(int index) {
  static const char* labels[] = {
      "ИТОГИ ГОДА 2026",    "ВРЕМЯ В МУЗЫКЕ",           "АРТИСТ ГОДА",
      "ГЛАВНЫЕ ТРЕКИ 2026", "ТВОЙ МУЗЫКАЛЬНЫЙ АРХЕТИП", "ТВОЯ КОЛЛЕКЦИЯ"};
  // The check comes before the array is read; any index without a heading, negative ones included,
  // gives an empty string.
  if (index < 0 || index > 5) return "";
  return translate(labels[index]);
}

// Builds the card for one story. in.recap must hold a recap, as it is dereferenced at once for
// every index. The artist picture matters for story 2 alone and playFrom for story 3 alone.
ViewPtr yearStory(int index, const YearStoryInputs& in) {
  const YearRecap& r = *in.recap;
  switch (index) {
    case 0:
      return opening(r);
    case 1:
      return timeInMusic(r);
    case 2:
      return artistOfTheYear(r, in.artistPicture);
    case 3:
      return topTracks(r, in.playFrom);
    case 4:
      return archetypeStory(r);
    // Index 5 and every value without a case of its own end up here, so the function always
    // returns a view.
    default:
      return collection(r);
  }
}

}  // namespace zevo::ui
