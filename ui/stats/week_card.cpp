/*
 * Turns a week's summary into a poster and into the dialog that shows, saves and shares it.
 * openWeekShareSheet() copies the summary into the sheet, and the sheet builds the poster under a
 * GlobalKey so that capture() can later turn the laid-out poster into PNG bytes. Saving writes
 * those bytes to a folder for the user, while sharing passes them on through a temporary file.
 * Both run as coroutines that hold the state weakly and check it again before touching the
 * interface, and busy_ keeps a second one from starting meanwhile. The poster looks up its top
 * artist's picture by itself and shows an initial until one arrives.
 */
#include "ui/stats/week_card.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/poster_files.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"
#include "ui/stats/stats_views.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;

namespace {

kit::Color white(double alpha) {
  return kit::Color{1, 1, 1, alpha};
}

// The first character as the user sees it, upper-cased; "?" for none.
std::string initialOf(const std::string& name) {
  // Trimmed first, so a name of nothing but blanks also gives "?" and the code below has at least
  // one character to read.
  const std::string trimmed = trimmedStatsText(name);
  if (trimmed.empty()) return "?";
  const char* begin = trimmed.c_str();
  const char* end = g_utf8_next_char(begin);
  // Combining marks, joiners and variation selectors stay with their base.
  while (*end) {
    const gunichar c = g_utf8_get_char(end);
    const GUnicodeType t = g_unichar_type(c);
    // The numbers are the zero-width joiner, the variation selectors and the emoji skin tones. An
    // "e" followed by a combining acute accent therefore stays one initial.
    const bool joins = t == G_UNICODE_NON_SPACING_MARK || t == G_UNICODE_SPACING_MARK ||
                       t == G_UNICODE_ENCLOSING_MARK || c == 0x200D ||
                       (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF);
    const char* prev = g_utf8_find_prev_char(begin, end);
    // The character after a joiner belongs to the same symbol, so a family emoji made of several
    // people is kept whole instead of being cut after the first.
    const bool afterJoiner = prev && g_utf8_get_char(prev) == 0x200D;
    if (!joins && !afterJoiner) break;
    end = g_utf8_next_char(end);
  }
  // The length is in bytes, not characters. GLib returns a newly allocated string, which is copied
  // and must then be freed with g_free.
  gchar* up = g_utf8_strup(begin, end - begin);
  std::string out(up);
  g_free(up);
  return out;
}

}  // namespace

std::string formatPosterWeekRange(std::int64_t startMs, std::int64_t endMs) {
  static const char* ru[] = {"янв", "фев", "мар", "апр", "май", "июн",
                             "июл", "авг", "сен", "окт", "ноя", "дек"};
  static const char* en[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalTime a = localTimeOf(startMs), b = localTimeOf(endMs);
  // Comparing the months alone is enough for dates a week apart. A range within March reads "3–9
  // мар" or "Mar 3–9"; one across the new year names both months, "29 дек – 4 янв".
  const bool same = a.month == b.month;
  if (statsInRussian()) {
    // Months count from 1 and the tables from 0, hence the minus one.
    if (same) return fmt::format("{}–{} {}", a.day, b.day, ru[b.month - 1]);
    return fmt::format("{} {} – {} {}", a.day, ru[a.month - 1], b.day, ru[b.month - 1]);
  }
  if (same) return fmt::format("{} {}–{}", en[a.month - 1], a.day, b.day);
  return fmt::format("{} {} – {} {}", en[a.month - 1], a.day, en[b.month - 1], b.day);
}

// Splits the hours so that the poster can draw the whole part large and the tenth with its unit
// small: 12.34 becomes "12" and ",3 ч", or "12" and ".3 h" in English.
std::pair<std::string, std::string> weekHoursParts(double hours) {
  // Rounding to tenths before splitting lets the carry reach the whole part: 12.96 becomes 130
  // tenths, so "13" and ",0". Infinity and NaN count as zero, since rounding them to an integer
  // has no defined result.
  const std::int64_t t = std::isfinite(hours) ? std::int64_t(std::llround(hours * 10)) : 0;
  const std::int64_t whole = t / 10;
  const std::int64_t tenth = std::abs(t % 10);
  return {std::to_string(whole), fmt::format("{}{} {}", statsInRussian() ? "," : ".", tenth,
                                             statsInRussian() ? "ч" : "h")};
}

std::string weekComparisonLine(const WeekSummary& s) {
  std::string line =
      std::to_string(s.plays) + " " +
      std::string(i18n::plural(s.plays, "трек", "трека", "треков", "track", "tracks"));
  // With no hours in the previous week there is nothing to compare with, and the line ends after
  // the track count.
  if (s.previousWeekHours != 0) {
    // The direction is told by the sentence chosen below, so the number itself carries no sign:
    // 5.5 hours after 7.0 gives "1,5" with the "less" text.
    std::string diff = fmt::format("{:.1f}", std::abs(s.totalHours - s.previousWeekHours));
    if (statsInRussian()) std::replace(diff.begin(), diff.end(), '.', ',');
    const std::string text = s.previousWeekHours <= s.totalHours
                                 ? translate("на {n} ч больше, чем на прошлой")
                                 : translate("на {n} ч меньше, чем на прошлой");
    line += " · " + i18n::fillPlaceholder(text, "n", diff);
  }
  return line;
}

// The name holds only the day, so a second save on the same day asks for the same file; save()
// handles that clash.
std::string weekPosterStem(const WeekSummary& s) {
  return "zevo-week-" + dayKey(s.today);
}

namespace {

// Draws the poster from the summary alone, apart from the artist's picture, which it looks up and
// keeps itself.
class WeekPosterState : public kit::State<WeekPosterCard> {
 public:
  void initState() override { resolveAvatar(); }
  void didUpdateView(const WeekPosterCard& old) override {
    // The comparison covers the name and the play count; resolveAvatar() then ignores a change of
    // the count alone.
    if (old.summary.topArtist != view().summary.topArtist) resolveAvatar();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const WeekSummary& s = view().summary;
    const auto& scheme = themeContextOf(ctx).theme.colors;
    auto style = [](double size, int weight, double alpha, bool tabular = false) {
      return statsStyle(size, weight, white(alpha), tabular);
    };
    kit::Children col;
    std::string header;
    // A summary of the whole library has no week to name, so its header says "all time" instead of
    // a date range.
    if (!s.fromLibrary) {
      header =
          upper(translate("Твоя неделя")) + " · " + formatPosterWeekRange(s.weekStart, s.today);
    } else {
      header = upper(translate("Статистика")) + " · " + upper(translate("За всё время"));
    }
    auto headerStyle = style(11.5, 700, 0.76);
    headerStyle.letterSpacing = 0.6;
    col.push_back(kit::text(header, headerStyle, {.maxLines = 1}));
    col.push_back(kit::sizedBox(std::nullopt, 10));
    const auto [whole, unit] = weekHoursParts(s.totalHours);
    auto big = style(48, 900, 1);
    big.letterSpacing = -2;
    big.height = 1.0;
    col.push_back(kit::row({kit::text(whole, big), kit::text(unit, style(22, 900, 1))},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::end}));
    col.push_back(kit::sizedBox(std::nullopt, 6));
    col.push_back(kit::text(weekComparisonLine(s), style(13.5, 500, 0.8)));
    col.push_back(kit::sizedBox(std::nullopt, 18));
    col.push_back(bars(s));
    col.push_back(kit::sizedBox(std::nullopt, 6));
    col.push_back(dayLabels(s));
    // The artist and track sections bring their own gap with them, so a summary without them gives
    // a shorter poster, not one with holes.
    if (s.topArtist) {
      col.push_back(kit::sizedBox(std::nullopt, 16));
      col.push_back(artistBlock(*s.topArtist));
    }
    if (!s.topTracks.empty()) {
      col.push_back(kit::sizedBox(std::nullopt, 14));
      // The list may be longer, but the poster has room for the first three tracks only.
      for (std::size_t i = 0; i < s.topTracks.size() && i < 3; ++i)
        col.push_back(trackRow(int(i), s.topTracks[i].first, s.topTracks[i].second));
    }
    col.push_back(kit::sizedBox(std::nullopt, 14));
    col.push_back(kit::text("♪ Zevo Music", style(12, 700, 0.68)));
    kit::BoxDecoration box;
    box.gradient =
        kit::LinearGradient{kit::Alignment::topLeft(),
                            kit::Alignment::bottomRight(),
                            {kit::Color::fromARGB(0xFF171520), kit::Color::fromARGB(0xFF121018)},
                            {}};
    box.borderRadius = kit::BorderRadius::circular(24);
    box.border = kit::BorderSide{white(0.1), 1};
    // Alphas and stops are matched by position, so both lists need the same length. The primary
    // glow starts at 0.42 in its centre, is down to 0.18 at 0.35 of the radius and is gone at the
    // edge.
    auto glow = [](kit::Alignment at, double radius, kit::Color c, std::vector<double> alphas,
                   std::vector<double> stops) {
      kit::BoxDecoration d;
      std::vector<kit::Color> colors;
      for (double a : alphas) colors.push_back(kit::Color{c.r, c.g, c.b, a});
      d.gradient = kit::RadialGradient{at, radius, colors, stops, false};
      return kit::fill(kit::decorated(d));
    };
    const kit::Color primary = kit::Color::fromARGB(scheme.primary.argb);
    const kit::Color tertiary = kit::Color::fromARGB(scheme.tertiary.argb);
    // The width is fixed and the height follows the content, so the poster looks the same whatever
    // the window. At capture()'s ratio of 2 the 416 logical pixels become 832 in the image. The
    // glows come before the column in the stack and so lie under the text, and the clip keeps them
    // inside the rounded corners.
    return kit::sizedBox(
        416, std::nullopt,
        kit::decorated(
            box,
            kit::clipRRect(
                kit::BorderRadius::circular(24),
                kit::stack(
                    {glow({0.92, -0.88}, 1.15, primary, {0.42, 0.18, 0.04, 0}, {0, 0.35, 0.72, 1}),
                     glow({-0.88, 0.9}, 1.05, tertiary, {0.3, 0.12, 0.03, 0}, {0, 0.36, 0.74, 1}),
                     kit::padding(
                         22, kit::column(std::move(col),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}))}))));
  }

 private:
  // GLib's version works on whole UTF-8 text, so Cyrillic headers are upper-cased too; -1 means
  // the string ends at its null byte.
  static std::string upper(const std::string& s) {
    gchar* u = g_utf8_strup(s.c_str(), -1);
    std::string out(u);
    g_free(u);
    return out;
  }

  // Gives the heights for the bars and the index of the highest day. bars() and dayLabels() both
  // call it, which keeps the bright bar and the bright label on the same day.
  static std::pair<std::array<double, 7>, std::optional<int>> barValues(const WeekSummary& s) {
    std::array<double, 7> v = s.hoursByDay;
    // When no day has any hours, the play counts stand in, so a week with plays but no measured
    // time still shows its shape.
    if (*std::max_element(v.begin(), v.end()) <= 0)
      for (std::size_t i = 0; i < 7; ++i) v[i] = s.playsByDay[i];
    const double max = *std::max_element(v.begin(), v.end());
    std::optional<int> peak;
    // find() takes the first match, so of equal days the earliest wins: 0, 4, 2, 4 gives index 1.
    // A week of zeros has no peak at all.
    if (max > 0) peak = int(std::find(v.begin(), v.end(), max) - v.begin());
    return {v, peak};
  }

  ViewPtr bars(const WeekSummary& s) {
    const auto [v, peak] = barValues(s);
    const double max = *std::max_element(v.begin(), v.end());
    kit::Children cells;
    for (int i = 0; i < 7; ++i) {
      // Scaled to 64 and kept at 6 or more, so an empty day still shows a stub. With a maximum of
      // 8 hours, 2 hours give 16, and half an hour would give 4 and is raised to 6. Without a peak
      // the maximum is zero, and the division is skipped.
      const double h = peak ? std::clamp(v[std::size_t(i)] / max * 64, 6.0, 64.0) : 6.0;
      kit::BoxDecoration bar;
      // An empty optional equals no index, so a week without a peak has no bright bar.
      bar.color = white(peak == i ? 0.9 : 0.22);
      bar.borderRadius = kit::BorderRadius::circular(8);
      // The same gap of 6 and the same expanded cells are used in dayLabels(); changing one alone
      // would shift the labels from under their bars.
      if (i > 0) cells.push_back(kit::sizedBox(6, std::nullopt));
      cells.push_back(
          kit::expanded(kit::align(kit::Alignment::bottomCenter(),
                                   kit::constrained(kit::BoxConstraints(0, 28, h, h),
                                                    kit::decorated(bar, kit::sizedBox(28, h))))));
    }
    return kit::sizedBox(std::nullopt, 64, kit::row(std::move(cells)));
  }

  ViewPtr dayLabels(const WeekSummary& s) {
    static const char* ru[] = {"вс", "пн", "вт", "ср", "чт", "пт", "сб"};
    static const char* en[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const auto peak = barValues(s).second;
    kit::Children cells;
    for (int i = 0; i < 7; ++i) {
      // The labels follow weekStart, so the week may begin on any day. The tables start with
      // Sunday, and the remainder maps a weekday of 7 to index 0.
      const int wd = localTimeOf(s.weekStart + std::int64_t(i) * kDayMs).weekday % 7;
      if (i > 0) cells.push_back(kit::sizedBox(6, std::nullopt));
      cells.push_back(kit::expanded(kit::center(
          kit::text(statsInRussian() ? ru[wd] : en[wd],
                    statsStyle(10.5, peak == i ? 700 : 500, white(peak == i ? 0.92 : 0.62)),
                    {.maxLines = 1}))));
    }
    return kit::row(std::move(cells));
  }

  ViewPtr avatar(const std::string& name) {
    kit::BoxDecoration circle;
    circle.shape = kit::BoxShape::circle;
    circle.border = kit::BorderSide{white(0.1), 1};
    // An empty address counts as no picture. Until the lookup ends, and also when it finds
    // nothing, the circle shows the artist's initial.
    const bool pic = avatarUrl_ && !avatarUrl_->empty();
    circle.color = pic ? kit::Color::fromARGB(0xFF2B292F) : white(0.14);
    ViewPtr inner = pic ? kit::clipRRect(kit::BorderRadius::circular(24),
                                         networkArtwork(*avatarUrl_, {.size = 48}))
                        : kit::center(kit::text(initialOf(name), statsStyle(20, 800, white(1))));
    return kit::sizedBox(48, 48, kit::decorated(circle, inner));
  }

  // The text column is expanded to the width left by the avatar, which gives a long artist name a
  // limit to be cut at with an ellipsis.
  ViewPtr artistBlock(const std::pair<std::string, int>& artist) {
    kit::BoxDecoration box;
    box.color = white(0.06);
    box.border = kit::BorderSide{white(0.08), 1};
    box.borderRadius = kit::BorderRadius::circular(16);
    const std::string plays =
        std::to_string(artist.second) + " " +
        std::string(i18n::plural(artist.second, "прослушивание", "прослушивания", "прослушиваний",
                                 "listen", "listens"));
    return kit::decorated(
        box, kit::padding(10, kit::row({avatar(artist.first), kit::sizedBox(12, std::nullopt),
                                        kit::expanded(kit::column(
                                            {kit::text(translate("Артист недели"),
                                                       statsStyle(11.5, 500, white(0.72))),
                                             kit::text(artist.first, statsStyle(16, 800, white(1)),
                                                       {.maxLines = 1, .ellipsis = true}),
                                             kit::text(plays, statsStyle(12, 500, white(0.76)))},
                                            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                             .mainAxisSize = kit::MainAxisSize::min}))},
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  ViewPtr trackRow(int i, const core::Track& t, int plays) {
    kit::BoxDecoration cover;
    cover.borderRadius = kit::BorderRadius::circular(8);
    cover.border = kit::BorderSide{white(0.08), 1};
    // A missing and an empty artwork address are treated alike: the cover gets a tinted background
    // with a note icon.
    const bool art = t.artwork && !t.artwork->empty();
    if (!art) cover.color = white(0.12);
    kit::Children texts{
        kit::text(t.title, statsStyle(13.5, 700, white(1)), {.maxLines = 1, .ellipsis = true})};
    // A blank artist adds no second line, so the title stands alone, centred in the row.
    if (!trimmedStatsText(t.artist).empty())
      texts.push_back(kit::text(t.artist, statsStyle(11.5, 500, white(0.68)),
                                {.maxLines = 1, .ellipsis = true}));
    return kit::padding(
        kit::EdgeInsets::symmetric(0, 5),
        kit::row(
            {kit::sizedBox(
                 18, std::nullopt,
                 kit::text(std::to_string(i + 1), statsStyle(13.5, 900, white(0.72), true))),
             kit::sizedBox(8, std::nullopt),
             kit::sizedBox(
                 36, 36,
                 kit::decorated(cover, kit::clipRRect(kit::BorderRadius::circular(8),
                                                      art ? networkArtwork(*t.artwork, {.size = 36})
                                                          : kit::center(shellIcon("music_note", 18,
                                                                                  white(0.8)))))),
             kit::sizedBox(10, std::nullopt),
             kit::expanded(kit::column(std::move(texts),
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                        .mainAxisSize = kit::MainAxisSize::min})),
             kit::sizedBox(8, std::nullopt),
             kit::text(std::to_string(plays) + "\u00D7", statsStyle(12, 700, white(0.66), true))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }

  // Called at the start and whenever the top artist changes; starts at most one lookup for each
  // change of name. Without an artist, clearing artist_ also makes a lookup still under way drop
  // its answer.
  void resolveAvatar() {
    const auto& a = view().summary.topArtist;
    if (!a || a->first.empty()) {
      artist_.reset();
      avatarUrl_.reset();
      return;
    }
    if (artist_ == a->first) return;
    // Set before the task is spawned, because lookUp() compares its name with artist_ when it
    // finishes, which may be at once.
    artist_ = a->first;
    // Drops the former artist's picture right away, so it is never drawn beside the new name.
    avatarUrl_.reset();
    kit::spawn(lookUp(a->first));
  }
  // The name is taken by value because the view it comes from may be replaced while the coroutine
  // waits.
  kit::Task<void> lookUp(std::string name) {
    auto weak = weakThis<WeekPosterState>();
    std::optional<std::string> url;
    // A failed lookup is no error for the poster: url stays empty and the initial remains.
    try {
      if (ArtistAvatars* avatars = artistAvatarResolver()) url = co_await avatars->resolve(name);
    } catch (...) {
    }
    auto self = weak.lock();
    // After the wait the state may be gone, be unmounted, or have moved on to another artist. The
    // name check keeps a slow answer for the first artist from overwriting the picture of the
    // second.
    if (!self || !mounted() || artist_ != name) co_return;
    setState([&] { avatarUrl_ = url; });
  }

  std::optional<std::string> artist_, avatarUrl_;
};

class WeekShareState : public kit::State<WeekShareSheet> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const WeekSummary& s = view().summary;
    kit::Gestures close;
    close.behavior = kit::HitBehavior::opaque;
    close.onTap = [this] { closeSheet(); };
    kit::Children col{kit::row(
        {kit::expanded(
             kit::text(translate("Поделиться неделей"), statsStyle(18, 800, argb(c.onSurface)))),
         kit::tooltip(
             translate("Закрыть"),
             kit::gestureDetector(
                 std::move(close),
                 kit::sizedBox(36, 36,
                               kit::center(shellIcon("close", 20, argb(c.onSurfaceVariant))))))})};
    col.push_back(kit::sizedBox(std::nullopt, 12));
    // Without plays neither the poster nor the buttons are built, so capture() cannot be started
    // while posterKey_ has no widget.
    if (s.plays == 0) {
      col.push_back(kit::sizedBox(
          std::nullopt, 220,
          statsEmptyState(c, "insights",
                          translate("Пока мало прослушиваний — загляни через пару дней"))));
    } else {
      // The poster is only ever scaled down, to fit a narrow window, and scrolls when it is too
      // tall. Being flexible, it leaves the title and the buttons their space.
      col.push_back(kit::flexible(kit::scrollView(kit::center(kit::fitted(
          kit::BoxFit::scaleDown, kit::keyed(posterKey_, std::make_shared<WeekPosterCard>(s)))))));
      col.push_back(kit::sizedBox(std::nullopt, 14));
      // The lambda captures by reference because it is used only during this build. The tap
      // handler inside lives longer, so it takes primary by value.
      auto button = [&](const char* icon, const std::string& label, bool primary) {
        return kit::expanded(kit::opacity(
            busy_ ? 0.5 : 1.0, statsPillButton(
                                   c, icon, label,
                                   [this, primary] {
                                     // The lowered opacity only dims the button, so this check is
                                     // what stops a second save or share while one runs.
                                     if (busy_) return;
                                     kit::spawn(primary ? share() : save());
                                   },
                                   primary ? argb(c.onPrimary) : argb(c.onSurface),
                                   primary ? argb(c.primary) : withAlpha(c.onSurface, 0.08))));
      };
      col.push_back(kit::row({button("download", translate("Сохранить PNG"), false),
                              kit::sizedBox(10, std::nullopt),
                              button("share", translate("Поделиться"), true)}));
    }
    kit::BoxDecoration d;
    d.color = argb(c.surfaceContainerHigh);
    d.borderRadius = kit::BorderRadius::circular(28);
    d.border = kit::BorderSide{white(0.08), 1};
    // Of the 480 at most, the padding takes 20 on each side and leaves 440, wide enough for the
    // 416 of the poster without scaling.
    return kit::constrained(
        kit::BoxConstraints(0, 480, 0, kit::kInfinity),
        kit::decorated(
            d, kit::padding(20, kit::column(std::move(col),
                                            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  void closeSheet() {
    if (!mounted()) return;
    if (kit::NavigatorState* nav = kit::navigatorOf(context())) nav->pop();
  }

  // The poster as drawn, at 2 image pixels per logical pixel; throws when it
  // is not laid out or does not encode.
  std::vector<std::uint8_t> capture() {
    auto png = capturePosterPng(posterKey_, 2.0);
    // An exception rather than an empty result, so that save() and share() handle a poster that
    // cannot be drawn just like a failed write.
    if (!png) throw std::runtime_error("the poster is not laid out");
    return std::move(*png);
  }

  // A new file in the downloads folder (else the temporary folder); a name
  // taken already gets the time in milliseconds after the date.
  kit::Task<void> save() {
    auto weak = weakThis<WeekShareState>();
    setState([this] { busy_ = true; });
    std::optional<std::string> saved;
    try {
      const std::vector<std::uint8_t> png = capture();
      const std::filesystem::path folder = posterFolder();
      const std::string stem = weekPosterStem(view().summary);
      // An empty result means that the name is taken, and no existing poster is overwritten; the
      // longer name with the milliseconds is tried next.
      auto path = writePosterNew(folder, stem + ".png", png);
      if (!path) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        path = writePosterReplacing(folder, stem + "-" + std::to_string(ms) + ".png", png);
      }
      // Assigned last, so a failure in any earlier step leaves saved empty and leads to the
      // failure message below.
      saved = path->string();
    } catch (...) {
    }
    auto self = weak.lock();
    if (!self || !mounted()) co_return;
    setState([this] { busy_ = false; });
    kit::BuildContext& ctx = context();
    if (!saved) {
      showAppSnackBar(ctx, translate("Не получилось"));
      co_return;
    }
    const std::string path = *saved;
    kit::FocusManager* focus = &kit::focusManagerOf(ctx);
    // The action may be tapped after the sheet has closed, so it holds the focus manager and a
    // copy of the path rather than the sheet's state or context.
    showAppSnackBar(ctx, translate("Сохранено") + ": " + path, translate("Копировать"),
                    [focus, path] { focus->clipboard().setText(path); });
  }

  // The temporary folder's "zevo-week.png" to the desktop's chooser, else
  // the picture to the clipboard.
  kit::Task<void> share() {
    auto weak = weakThis<WeekShareState>();
    setState([this] { busy_ = true; });
    // Fetched before the wait, while the sheet is surely still in the tree; afterwards its context
    // may be gone.
    kit::Clipboard* clipboard = &kit::focusManagerOf(context()).clipboard();
    std::optional<PosterShared> shared;
    try {
      std::vector<std::uint8_t> png = capture();
      // Must come before the call below, which moves the bytes away. The fixed name means that
      // each share replaces the last one's file, so the temporary folder does not fill up.
      std::filesystem::path file = writePosterReplacing(posterTempFolder(), "zevo-week.png", png);
      std::string text = translate("Моя неделя в Zevo Music");
      shared =
          co_await sharePosterFile(std::move(file), std::move(png), std::move(text), clipboard);
    } catch (...) {
    }
    auto self = weak.lock();
    if (!self || !mounted()) co_return;
    setState([this] { busy_ = false; });
    // Empty only if something above threw. When sharing worked, posterSharedNotice() decides
    // whether there is anything to say, and without a text no message appears.
    if (!shared) {
      showAppSnackBar(context(), translate("Не получилось"));
    } else if (auto said = posterSharedNotice(*shared)) {
      showAppSnackBar(context(), *said);
    }
  }

  // Ties capture() to the poster built in this sheet; the key has to sit on the poster itself,
  // inside the scaling and scrolling.
  kit::GlobalKey posterKey_;
  bool busy_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> WeekPosterCard::createState() const {
  return std::make_unique<WeekPosterState>();
}
std::unique_ptr<kit::StateBase> WeekShareSheet::createState() const {
  return std::make_unique<WeekShareState>();
}

void openWeekShareSheet(kit::BuildContext& ctx, const WeekSummary& summary) {
  kit::DialogOptions options;
  options.maxWidth = 480;
  // The summary is captured by value because the builder can run after this function has returned,
  // when the caller's reference may no longer hold.
  kit::showDialog(
      ctx, [summary](kit::BuildContext&) { return std::make_shared<WeekShareSheet>(summary); },
      options);
}

}  // namespace zevo::ui
