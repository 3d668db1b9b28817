/*
 * Draws the statistics tiles: listened time, top artists, parts of the day, the week and the
 * library counts. statsTile is the entry: on build it turns the theme into a Palette and the box
 * and window into StatsTileMetrics, picks a content function by tile id and clips the result to
 * the rounded card. The metrics choose between fixed sizes and a measured layout that scales with
 * the box, and the content functions branch on that as well as on the tile size. Artist avatars
 * share one resolver map: a build that misses a name asks for it, and a change of the map redraws
 * the avatar.
 */
#include "ui/stats/stats_tiles.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <cmath>

#include "toolkit/async/main_context.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/artwork/vinyl_disc.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"
#include "ui/stats/stats_views.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;

namespace {

// Puts a thin space before a digit when the digits from there to the end are a multiple of three.
// For "12345" that is at i = 2, with three left, which gives 12 and 345. The minus sign is taken
// off first so that it is not counted as a digit.
std::string groupThousands(const std::string& digits) {
  std::string sign, d = digits;
  if (!d.empty() && d[0] == '-') {
    sign = "-";
    d.erase(0, 1);
  }
  std::string out;
  const int n = int(d.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += "\u2009";
    out += d[std::size_t(i)];
  }
  return sign + out;
}

}  // namespace

// Infinite and NaN values show as 0. Without the integer flag one decimal is kept, except for
// whole values from 100 up: 99 gives "99.0", 100 gives "100" and 12.34 gives "12.3".
std::string formatStatNumber(double value, bool integer) {
  if (!std::isfinite(value)) value = 0;
  std::string text;
  if (integer || (value == std::floor(value) && std::abs(value) >= 100)) {
    text = fmt::format("{}", std::llround(value));
  } else {
    text = fmt::format("{:.1f}", value);
  }
  const auto dot = text.find('.');
  // Only the part before the point is grouped. Without a point, find returns npos and substr takes
  // the whole text. The point itself is dropped and replaced by the mark of the interface
  // language.
  const std::string whole = groupThousands(text.substr(0, dot));
  if (dot == std::string::npos) return whole;
  return whole + (statsInRussian() ? "," : ".") + text.substr(dot + 1);
}

// Cuts to the tenth instead of rounding, so 2.99 hours show as 2.9 and a full hour is not shown
// before it is reached. Negative and non-finite input counts as 0.
std::pair<std::string, std::string> listenedHoursParts(double hours) {
  if (!std::isfinite(hours) || hours < 0) hours = 0;
  const double whole = std::floor(hours);
  // The small addition makes up for binary fractions: 2.3 - 2 is slightly under 0.3, and without
  // it the floor would give 2 instead of 3. The limit of 9 covers the opposite end, where a
  // fraction just below 1 would be lifted to 10.
  const int tenth = std::min(9, int(std::floor((hours - whole) * 10 + 1e-9)));
  return {formatStatNumber(whole, true), fmt::format("{}{} {}", statsInRussian() ? "," : ".", tenth,
                                                     statsInRussian() ? "ч" : "h")};
}

// Each share is rounded on its own, so the results need not add up to 100: three equal parts give
// 33 each, 99 in total. The result has the length and order of the input, with zeros when the sum
// is not positive.
std::vector<int> dayPartPercents(const std::vector<double>& parts) {
  double sum = 0;
  for (double p : parts) sum += p;
  std::vector<int> out;
  for (double p : parts) out.push_back(sum > 0 ? int(std::floor(p / sum * 100 + 0.5)) : 0);
  return out;
}

// Returns -1 for an empty list and 0 when there is nothing to compare. The strict comparison keeps
// the first of equal parts: {2, 5, 5, 1} gives 1.
int dominantPart(const std::vector<double>& parts) {
  double sum = 0;
  for (double p : parts) sum += p;
  if (!(sum > 0)) return parts.empty() ? -1 : 0;
  int best = 0;
  for (int i = 1; i < int(parts.size()); ++i)
    if (parts[std::size_t(i)] > parts[std::size_t(best)]) best = i;
  return best;
}

// Empty means that no day stands out, either because there are no days or because none is above
// zero. On a tie the earlier day wins, since max_element returns the first maximum.
std::optional<int> bestWeekDay(const std::vector<double>& hours) {
  if (hours.empty()) return std::nullopt;
  const auto it = std::max_element(hours.begin(), hours.end());
  if (!(*it > 0)) return std::nullopt;
  return int(it - hours.begin());
}

// The names start with Sunday at index 0. The result always has seven entries in the order of the
// week's bars, so a label and its value share one index.
std::vector<std::string> weekTileLabels(std::optional<std::int64_t> ownTodayMs) {
  static const char* ru[] = {"вс", "пн", "вт", "ср", "чт", "пт", "сб"};
  static const char* en[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
  std::vector<std::string> out;
  for (int j = 0; j < 7; ++j) {
    // Monday first without a date.
    int wd = (j + 1) % 7;
    // Entry 6 is the given day itself and entry 0 lies six days before it. The modulo sends a
    // weekday of 7 to index 0, which is Sunday, and leaves 1 to 6 as they are.
    if (ownTodayMs) wd = localTimeOf(*ownTodayMs - std::int64_t(6 - j) * kDayMs).weekday % 7;
    out.push_back(statsInRussian() ? ru[wd] : en[wd]);
  }
  return out;
}

namespace {

// Stands in for an artist's picture. The name is validated before g_utf8_next_char, which trusts
// its input; an empty or invalid name shows a question mark. Upper-casing can yield more than one
// letter, as "ß" becomes "SS", so the whole result is kept.
ViewPtr letterCircle(const std::string& name, double diameter, kit::Color color) {
  std::string letter = "?";
  if (!name.empty() && g_utf8_validate(name.c_str(), -1, nullptr)) {
    const char* end = g_utf8_next_char(name.c_str());
    gchar* up = g_utf8_strup(name.c_str(), end - name.c_str());
    letter = up;
    g_free(up);
  }
  kit::BoxDecoration c;
  c.shape = kit::BoxShape::circle;
  c.color = color;
  return kit::sizedBox(
      diameter, diameter,
      kit::decorated(c, kit::center(kit::text(
                            letter, statsStyle(diameter * 0.42, 800, kit::Color{1, 1, 1, 1})))));
}

class StatsArtistAvatarView : public kit::StatefulView {
 public:
  StatsArtistAvatarView(std::string n, double d, kit::Color c)
      : name(std::move(n)), diameter(d), color(c) {}
  std::string name;
  double diameter;
  kit::Color color;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps one subscription to the resolver's map for as long as the state lives: it is taken in
// initState, checked again on each view update and cancelled in dispose.
class StatsArtistAvatarState : public kit::State<StatsArtistAvatarView> {
 public:
  void initState() override { listen(); }
  void didUpdateView(const StatsArtistAvatarView&) override { listen(); }
  void dispose() override { sub_.cancel(); }
  ViewPtr build(kit::BuildContext&) override {
    const StatsArtistAvatarView& v = view();
    // Three cases follow from the map. A name with an address shows the picture, a name stored
    // without one shows the letter and is not asked for again, and a name not in the map shows the
    // letter while a request is started.
    ArtistAvatars* avatars = artistAvatarResolver();
    std::optional<std::string> url;
    bool known = false;
    if (avatars) {
      const AvatarMap& map = avatars->map.value();
      if (auto it = map.find(v.name); it != map.end()) {
        known = true;
        url = it->second;
      }
    }
    // Without the hook (before start-up set it) no lookup starts.
    if (avatars && !known && !v.name.empty()) {
      std::string name = v.name;
      // Posted so that the request does not start in the middle of a build. The closure holds its
      // own copy of the name and fetches the resolver anew, so it depends neither on this state
      // nor on the pointer read above still being current.
      kit::post([name] {
        if (ArtistAvatars* a = artistAvatarResolver()) kit::spawn(a->request(name));
      });
    }
    ViewPtr letter = letterCircle(v.name, v.diameter, v.color);
    // The letter is also handed to the artwork as its error view, so a picture that fails to load
    // falls back to the same circle.
    if (!url || url->empty()) return letter;
    return kit::sizedBox(
        v.diameter, v.diameter,
        kit::clipRRect(kit::BorderRadius::circular(v.diameter / 2),
                       networkArtwork(*url, {.size = v.diameter, .errorView = letter})));
  }

 private:
  // Does nothing while the resolver is the same, so view updates do not subscribe again. When it
  // changes, the old subscription is cancelled first; a null resolver is remembered too, which
  // leaves the state without a subscription until a later view update finds one.
  void listen() {
    ArtistAvatars* avatars = artistAvatarResolver();
    if (avatars == listening_) return;
    sub_.cancel();
    listening_ = avatars;
    if (avatars)
      sub_ = avatars->map.listen([this] {
        // Guards against a map change that arrives when the state is no longer mounted.
        if (mounted()) setState();
      });
  }
  ArtistAvatars* listening_ = nullptr;
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> StatsArtistAvatarView::createState() const {
  return std::make_unique<StatsArtistAvatarState>();
}

}  // namespace

ViewPtr statsArtistAvatar(const std::string& name, double diameter, kit::Color color) {
  return std::make_shared<StatsArtistAvatarView>(name, diameter, color);
}

// Decides the layout mode. Without a box, or in a phone-sized window with nearly normal text
// scale, measured stays unset and the tiles use their fixed sizes. Otherwise margins and header
// follow the box: a width of 150 gives a margin of 12, a body of 126 and, being under 150, the
// compact header.
StatsTileMetrics statsTileMetrics(std::optional<kit::Size> box, kit::Size window,
                                  double textScale) {
  StatsTileMetrics m;
  const bool phone =
      window.width >= 405 && window.width < 600 && window.height >= 700 && textScale <= 1.02;
  if (box) {
    m.width = box->width;
    m.height = box->height;
  }
  if (!box || phone) {
    // A phone with a box still takes the body width from it, although the fixed sizes apply. The
    // lower bound of 60 keeps very narrow boxes from giving a tiny or negative width.
    m.body = std::max(60.0, m.width - 28);
    return m;
  }
  m.measured = true;
  m.margin = m.width < 145 ? 10 : m.width < 185 ? 12 : 14;
  m.body = std::max(60.0, m.width - 2 * m.margin);
  m.compactHeader = m.body < 150;
  return m;
}

// Places the vinyl disc of the listened tile. Negative offsets push it past the tile's edge, where
// the card's clip cuts it off. Unmeasured tiles get fixed values in field order: diameter, top,
// right, bottom, bottomAnchored, arm.
ListenedDisc listenedDisc(TileSize size, const StatsTileMetrics& m) {
  ListenedDisc d;
  if (!m.measured) {
    if (size == TileSize::l) {
      d = {172, 20, -2, 0, false, true};
    } else if (size == TileSize::w) {
      d = {150, -20, -46, 0, false, false};
    } else {
      d = {92, 0, -34, -34, true, false};
    }
    return d;
  }
  if (size == TileSize::l) {
    // The smaller of the two limits wins, so neither a narrow nor a low tile is overrun: 300 by
    // 320 gives 144 from the width against 217.6 from the height. The clamp then holds the range
    // of 92 to 172.
    d.diameter = std::clamp(std::min(0.48 * m.width, 0.68 * m.height), 92.0, 172.0);
    d.top = 18;
    d.right = -4;
    d.arm = true;
  } else if (size == TileSize::w) {
    d.diameter = std::clamp(0.44 * m.width, 90.0, 150.0);
    d.top = -20;
    d.right = -0.31 * d.diameter;
  } else {
    d.diameter = std::clamp(0.72 * std::min(m.width, m.height), 58.0, 92.0);
    // The overhang grows with the disc, so about the same part of it stays visible at each size. A
    // tile of 120 by 120 gives a diameter of 86.4 and offsets of about -32.
    d.right = d.bottom = -0.37 * d.diameter;
    d.bottomAnchored = true;
  }
  return d;
}

namespace {

// The theme colours resolved for one build and handed to the content functions. The track colour
// is the background of bars and also fills the week's bars other than the best day's.
struct Palette {
  kit::Color card, text, secondary, accent, track;
};

// In the measured layout a figure or row that could overflow is drawn
// smaller rather than cut.
ViewPtr fit(const StatsTileMetrics& m, ViewPtr child,
            kit::Alignment a = kit::Alignment::centerLeft()) {
  if (!m.measured) return child;
  return kit::fitted(kit::BoxFit::scaleDown, std::move(child), a);
}

// The title takes the width that is left and may wrap to two lines. In the measured layout a
// trailing text is held to 52 percent of the body, 104 of 200, and shrinks inside that, so it
// cannot squeeze out the title.
ViewPtr header(const Palette& p, const StatsTileMetrics& m, const char* icon,
               const std::string& title, ViewPtr trailing = nullptr) {
  const double iconSize = m.compactHeader ? 15 : 18;
  const double titleSize = m.compactHeader ? 11.5 : 13;
  kit::Children row{shellIcon(icon, iconSize, p.accent), kit::sizedBox(6, std::nullopt),
                    kit::expanded(kit::text(title, statsStyle(titleSize, 600, p.secondary),
                                            {.maxLines = 2, .ellipsis = true}))};
  if (trailing) {
    if (m.measured)
      trailing = kit::constrained(kit::BoxConstraints(0, 0.52 * m.body, 0, kit::kInfinity),
                                  fit(m, trailing, kit::Alignment::centerRight()));
    row.push_back(trailing);
  }
  return kit::row(std::move(row), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

ViewPtr stretchedColumn(kit::Children c) {
  return kit::column(std::move(c), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
}

ViewPtr bar(const Palette& p, double fraction, kit::Color fill, double height = 6) {
  return statsBar(fraction, fill, p.track, height);
}

ViewPtr listenedTile(const Palette& p, const StatsTileMetrics& m, const StatsTileOptions& o) {
  const auto [whole, unit] = listenedHoursParts(o.stats.hours);
  // The second part from listenedHoursParts carries both the tenth and the unit letter, such as
  // ".3 h". It is drawn at 45 percent of the figure's size and aligned to the row's lower end.
  const double figure = o.size == TileSize::l ? 56 : o.size == TileSize::w ? 38 : 30;
  ViewPtr hours = kit::row(
      {kit::text(whole, statsStyle(figure, 800, p.text, true), {.maxLines = 1}),
       kit::text(unit, statsStyle(figure * 0.45, 700, p.secondary), {.maxLines = 1})},
      {.crossAxisAlignment = kit::CrossAxisAlignment::end, .mainAxisSize = kit::MainAxisSize::min});
  const std::string plays = formatStatNumber(o.stats.plays);
  kit::Children bottom;
  if (o.size == TileSize::w) {
    bottom.push_back(fit(
        m, kit::row({hours, kit::sizedBox(12, std::nullopt),
                     kit::column(
                         {kit::text(plays, statsStyle(16, 700, p.text, true)),
                          kit::text(translate("прослушиваний"), statsStyle(12, 500, p.secondary))},
                         {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                          .mainAxisSize = kit::MainAxisSize::min})},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::end,
                     .mainAxisSize = kit::MainAxisSize::min})));
  } else {
    bottom.push_back(fit(m, hours));
  }
  if (o.size == TileSize::l) {
    bottom.push_back(fit(m, kit::text(plays + " " + translate("прослушиваний"),
                                      statsStyle(14, 600, p.secondary), {.maxLines = 1})));
    // The average needs exactly seven values and is left out otherwise. Days without listening
    // count as well: a total of 14 hours gives 2 a day.
    if (o.stats.weekHours && o.stats.weekHours->size() == 7) {
      double sum = 0;
      for (double h : *o.stats.weekHours) sum += h;
      bottom.push_back(kit::sizedBox(std::nullopt, 6));
      bottom.push_back(kit::text(translate("в среднем"), statsStyle(12, 500, p.secondary)));
      bottom.push_back(fit(m, kit::text(formatStatNumber(sum / 7) + " " + translate("ч/день"),
                                        statsStyle(16, 700, p.text), {.maxLines = 1})));
    }
  }
  const ListenedDisc disc = listenedDisc(o.size, m);
  VinylDiscOptions vinyl;
  vinyl.size = disc.diameter;
  vinyl.artwork = o.labelArtwork;
  vinyl.playing = o.spinning;
  vinyl.arm = disc.arm ? VinylArm::shown : VinylArm::hidden;
  // Only one vertical edge is set, chosen by the disc's anchor, and the disc keeps its own height.
  kit::Position at;
  at.right = disc.right;
  if (disc.bottomAnchored) {
    at.bottom = disc.bottom;
  } else {
    at.top = disc.top;
  }
  // The disc comes first in the stack so that the header and figures are painted over it.
  return kit::stack(
      {kit::positioned(at, vinylDisc(vinyl)),
       kit::padding(
           m.margin,
           stretchedColumn({header(p, m, "headphones", translate("Прослушано")), kit::spacer(),
                            kit::column(std::move(bottom),
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                         .mainAxisSize = kit::MainAxisSize::min})}))},
      kit::Alignment::topLeft(), kit::StackFit::expand);
}

ViewPtr letterAvatar(const std::string& name, double diameter, kit::Color color) {
  return statsArtistAvatar(name, diameter, color);
}

// Expects the artists in descending order of plays, since nothing here sorts them: the large tile
// takes the first four, the wide one three and the small one the first alone. An empty list leaves
// just the header.
ViewPtr topTile(const Palette& p, const StatsTileMetrics& m, const StatsTileOptions& o,
                const kit::Color circles[5]) {
  const auto& a = o.stats.topArtists;
  kit::Children body{
      header(p, m, "mic", o.size == TileSize::s ? translate("Топ") : translate("Топ артистов")),
      kit::spacer()};
  if (o.size == TileSize::l) {
    const double first = a.empty() ? 0 : double(a[0].second);
    for (std::size_t i = 0; i < a.size() && i < 4; ++i) {
      body.push_back(kit::row(
          {letterAvatar(a[i].first, 20, circles[i % 5]), kit::sizedBox(8, std::nullopt),
           kit::expanded(kit::text(std::to_string(i + 1) + " · " + a[i].first,
                                   statsStyle(13, 600, p.text), {.maxLines = 1, .ellipsis = true})),
           kit::sizedBox(6, std::nullopt),
           kit::text(formatStatNumber(a[i].second), statsStyle(12, 600, p.secondary, true),
                     {.maxLines = 1})},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
      body.push_back(kit::sizedBox(std::nullopt, 4));
      // Bars are measured against the first artist, not the total: with 40 and 30 plays the second
      // bar fills 0.75. The check avoids dividing by a first count of zero.
      body.push_back(bar(p, first > 0 ? double(a[i].second) / first : 0,
                         i == 0 ? p.accent : kit::Color{p.accent.r, p.accent.g, p.accent.b, 0.75},
                         4));
      body.push_back(kit::sizedBox(std::nullopt, 6));
    }
  } else if (o.size == TileSize::w) {
    const double d = !m.measured ? 30 : m.width < 260 ? 22 : m.width < 310 ? 26 : 30;
    kit::Children cells;
    for (std::size_t i = 0; i < a.size() && i < 3; ++i)
      cells.push_back(kit::expanded(kit::column(
          {letterAvatar(a[i].first, d, circles[i % 5]), kit::sizedBox(std::nullopt, 4),
           kit::text(a[i].first, statsStyle(12, 600, p.text),
                     {.align = kit::TextAlign::center, .maxLines = 2, .ellipsis = true})},
          {.mainAxisSize = kit::MainAxisSize::min})));
    body.push_back(
        kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
  } else if (!a.empty()) {
    const double d = !m.measured ? 36 : m.width < 145 ? 28 : 34;
    body.push_back(letterAvatar(a[0].first, d, circles[0]));
    body.push_back(kit::sizedBox(std::nullopt, 4));
    body.push_back(
        kit::text(a[0].first, statsStyle(13, 700, p.text), {.maxLines = 2, .ellipsis = true}));
    body.push_back(fit(m, kit::text(formatStatNumber(a[0].second) + " " + translate("раз"),
                                    statsStyle(12, 500, p.secondary), {.maxLines = 1})));
  }
  return kit::padding(m.margin, stretchedColumn(std::move(body)));
}

ViewPtr daypartsTile(const Palette& p, const StatsTileMetrics& m, const StatsTileOptions& o,
                     const kit::Color colors[4]) {
  static const char* names[] = {"Ночь", "Утро", "День", "Вечер"};
  static const char* adverbs[] = {"ночью", "утром", "днём", "вечером"};
  static const char* icons[] = {"bedtime", "wb_twilight", "wb_sunny", "nights_stay"};
  // Missing data is drawn as four zeros. A list that is present must hold four values, in the
  // order of the name and icon tables, because the loops below index 0 to 3.
  const std::vector<double> parts = o.stats.dayParts.value_or(std::vector<double>(4, 0.0));
  const std::vector<int> pct = dayPartPercents(parts);
  // With no listening at all the first part counts as dominant, so the small tile then shows the
  // night icon with 0%.
  const int dom = std::max(0, dominantPart(parts));
  double sum = 0;
  for (double v : parts) sum += v;
  auto share = [&](int i) { return sum > 0 ? parts[std::size_t(i)] / sum : 0.0; };
  kit::Children body{header(p, m, "schedule", translate("Активность")), kit::spacer()};
  if (o.size == TileSize::l) {
    body.push_back(kit::text(translate("Чаще всего слушает"), statsStyle(12, 500, p.secondary),
                             {.maxLines = 1}));
    body.push_back(fit(
        m,
        kit::row({shellIcon(icons[dom], 26, colors[dom]), kit::sizedBox(6, std::nullopt),
                  kit::text(translate(adverbs[dom]), statsStyle(26, 800, p.text), {.maxLines = 1})},
                 {.mainAxisSize = kit::MainAxisSize::min})));
    body.push_back(kit::sizedBox(std::nullopt, 8));
    // The bars compare with the dominant part while the percentages refer to the whole day. Shares
    // of 0.5 and 0.25 give a full and a half bar beside 50% and 25%.
    const double top = share(dom);
    const double nameWidth = m.measured && m.body < 240 ? 46 : 56;
    for (int i = 0; i < 4; ++i) {
      const bool d = i == dom;
      body.push_back(kit::padding(
          kit::EdgeInsets::symmetric(0, 3),
          kit::row(
              {shellIcon(icons[i], 16, d ? p.accent : p.secondary), kit::sizedBox(6, std::nullopt),
               kit::sizedBox(
                   nameWidth, std::nullopt,
                   fit(m, kit::text(translate(names[i]), statsStyle(12, d ? 700 : 500, p.text),
                                    {.maxLines = 1}))),
               kit::expanded(
                   bar(p, top > 0 ? share(i) / top : 0,
                       d ? p.accent : kit::Color{p.accent.r, p.accent.g, p.accent.b, 0.45})),
               kit::sizedBox(40, std::nullopt,
                             kit::align(kit::Alignment::centerRight(),
                                        kit::text(std::to_string(pct[std::size_t(i)]) + "%",
                                                  statsStyle(12, 600, p.secondary, true))))},
              {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
    }
  } else if (o.size == TileSize::w) {
    kit::Children segments;
    for (int i = 0; i < 4; ++i) {
      // Parts without listening get no segment. The others take a width weight of their share in
      // thousandths, 250 for a quarter, and at least 1, so that rounding cannot leave a tiny share
      // with a weight of 0.
      if (!(share(i) > 0)) continue;
      kit::BoxDecoration seg;
      seg.color = colors[i];
      seg.borderRadius = kit::BorderRadius::circular(4);
      segments.push_back(
          kit::expanded(kit::padding(kit::EdgeInsets::only(0, 0, 3, 0),
                                     kit::decorated(seg, kit::sizedBox(std::nullopt, 10))),
                        std::max(1, int(std::lround(share(i) * 1000)))));
    }
    body.push_back(kit::row(std::move(segments)));
    body.push_back(kit::sizedBox(std::nullopt, 8));
    kit::Children labels;
    for (int i = 0; i < 4; ++i)
      labels.push_back(kit::expanded(
          fit(m, kit::row({shellIcon(icons[i], 14, i == dom ? p.accent : p.secondary),
                           kit::sizedBox(3, std::nullopt),
                           kit::text(std::to_string(pct[std::size_t(i)]) + "%",
                                     statsStyle(12, i == dom ? 800 : 500, p.text, true))},
                          {.mainAxisSize = kit::MainAxisSize::min}))));
    body.push_back(kit::row(std::move(labels)));
  } else {
    body.push_back(shellIcon(icons[dom], 24, colors[dom]));
    body.push_back(
        fit(m, kit::text(translate(names[dom]), statsStyle(20, 800, p.text), {.maxLines = 1})));
    body.push_back(kit::text(std::to_string(pct[std::size_t(dom)]) + "%",
                             statsStyle(13, 600, p.secondary, true)));
  }
  return kit::padding(m.margin, stretchedColumn(std::move(body)));
}

// Expects seven values in the order of weekTileLabels, the oldest day first when a date is given.
// The large tile shows the total as a figure with the best day in the header, the wide one moves
// the total into the header, and the small one drops the labels.
ViewPtr weekTile(const Palette& p, const StatsTileMetrics& m, const StatsTileOptions& o) {
  const std::vector<double> v = o.stats.weekHours.value_or(std::vector<double>(7, 0.0));
  double total = 0, max = 0;
  for (double h : v) {
    total += h;
    max = std::max(max, h);
  }
  // Stays empty in a week without listening. The comparisons with a day index are then false, so
  // no bar is highlighted and the header names no best day.
  const auto best = bestWeekDay(v);
  const auto labels = weekTileLabels(o.ownTodayMs);
  const std::string totalText = formatStatNumber(total) + " " + translate("ч");
  ViewPtr trailing;
  if (o.size == TileSize::l && best)
    trailing = kit::text(
        i18n::fillPlaceholder(translate("лучший день — {d}"), "d", labels[std::size_t(*best)]),
        statsStyle(11, 600, p.secondary), {.maxLines = 1});
  if (o.size == TileSize::w)
    trailing = kit::text(totalText, statsStyle(13, 800, p.text), {.maxLines = 1});
  kit::Children body{header(p, m, "bar_chart", translate("Неделя"), trailing)};
  const double figure = o.size == TileSize::l ? 34 : 24;
  if (o.size != TileSize::w)
    body.push_back(
        fit(m, kit::text(totalText, statsStyle(figure, 800, p.text, true), {.maxLines = 1})));
  // The bar area: what is left below the figure less the label rows, at
  // least 4; a fixed strip at size s.
  const double valueRow = m.measured ? std::ceil(13 * 1.25) + 4 : 16;
  const double dayRow = m.measured ? std::ceil(13 * 1.25) + 5 : 18;
  double area;
  if (o.size == TileSize::s) {
    // The small tile has no day or value rows, so the strip is a share of the inner height within
    // 10 to 18: an inner height of 40 gives 13.6.
    area = m.measured ? std::clamp(0.34 * (m.height - 2 * m.margin), 10.0, 18.0) : 18;
  } else if (m.measured) {
    const double headerH = m.compactHeader ? 18 : 22;
    const double figureH = o.size == TileSize::l ? figure * 1.3 : 0;
    // A large tile of 300 by 300 has a margin of 14, a header of 22, a figure of 44.2, a day row
    // of 22 and a value row of 21. With the last 8 taken off, 154.8 is left for the bars.
    area = std::max(4.0, m.height - 2 * m.margin - headerH - figureH - dayRow -
                             (o.size == TileSize::l ? valueRow : 0) - 8);
  } else {
    area = o.size == TileSize::w ? 60 : 90;
  }
  const double gapW = !m.measured ? 6 : m.body < 140 ? 3 : m.body < 210 ? 4 : 6;
  kit::Children cols;
  for (int i = 0; i < 7; ++i) {
    // Heights are relative to the longest day: with a maximum of 3 hours and an area of 60, one
    // hour gives 20. Very short and empty days still get 4, so each day keeps a visible bar.
    const double h = max > 0 ? std::max(4.0, v[std::size_t(i)] * area / max) : 4.0;
    kit::BoxDecoration b;
    b.color = best == i ? p.accent : p.track;
    b.borderRadius = kit::BorderRadius::circular(3);
    kit::Children cell;
    if (o.size == TileSize::l)
      cell.push_back(kit::sizedBox(
          std::nullopt, valueRow,
          kit::center(fit(m,
                          kit::text(formatStatNumber(v[std::size_t(i)]),
                                    statsStyle(10, 600, p.secondary, true), {.maxLines = 1}),
                          kit::Alignment::center()))));
    // Fills the space above the bar so that all columns are equally high and their labels line up.
    // It cannot be negative: no value exceeds the maximum, and the area is at least the minimum
    // bar height of 4.
    cell.push_back(kit::sizedBox(std::nullopt, area - h));
    cell.push_back(kit::decorated(b, kit::sizedBox(std::nullopt, h)));
    if (o.size != TileSize::s)
      cell.push_back(
          kit::sizedBox(std::nullopt, dayRow,
                        kit::center(kit::text(labels[std::size_t(i)],
                                              statsStyle(11, best == i ? 700 : 500, p.secondary),
                                              {.maxLines = 1}))));
    if (i > 0) cols.push_back(kit::sizedBox(gapW, std::nullopt));
    cols.push_back(kit::expanded(
        kit::column(std::move(cell), {.mainAxisAlignment = kit::MainAxisAlignment::end,
                                      .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min})));
  }
  body.push_back(kit::spacer());
  body.push_back(kit::row(std::move(cols), {.crossAxisAlignment = kit::CrossAxisAlignment::end}));
  return kit::padding(m.margin, stretchedColumn(std::move(body)));
}

ViewPtr libraryTile(const Palette& p, const StatsTileMetrics& m, const StatsTileOptions& o) {
  struct Item {
    long long n;
    std::string word;
    const char* icon;
  };
  // Only counts that are known become items, tracks before playlists. The order matters because
  // the large and small tiles take items[0] as their main figure, so playlists move up when the
  // track count is missing.
  std::vector<Item> items;
  if (o.stats.tracksInLibrary)
    items.push_back({*o.stats.tracksInLibrary,
                     std::string(i18n::plural(*o.stats.tracksInLibrary, "трек", "трека", "треков",
                                              "track", "tracks")),
                     "music_note"});
  if (o.playlistCount)
    items.push_back({*o.playlistCount,
                     std::string(i18n::plural(*o.playlistCount, "плейлист", "плейлиста",
                                              "плейлистов", "playlist", "playlists")),
                     "queue_music"});
  // Leaves the card blank when neither count is known, and guards the access to items[0] below.
  if (items.empty()) return kit::sizedBox(std::nullopt, std::nullopt);
  kit::Children body{header(p, m, "library_music", translate("Библиотека")), kit::spacer()};
  if (o.size == TileSize::w) {
    kit::Children cells;
    for (const auto& it : items)
      cells.push_back(kit::expanded(
          kit::column({fit(m, kit::text(formatStatNumber(it.n), statsStyle(26, 800, p.text, true),
                                        {.maxLines = 1})),
                       kit::text(it.word, statsStyle(12, 500, p.secondary), {.maxLines = 1})},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                       .mainAxisSize = kit::MainAxisSize::min})));
    body.push_back(kit::row(std::move(cells)));
  } else {
    const double figure = o.size == TileSize::l ? 48 : 28;
    if (o.size == TileSize::l) {
      // Narrow large tiles get smaller boxes, circles and gaps.
      const bool narrow = m.measured && m.width < 290;
      const double circle = narrow ? 26 : 32, pad = narrow ? 8 : 10, gap = narrow ? 6 : 8;
      body.push_back(fit(
          m, kit::row({kit::text(formatStatNumber(items[0].n),
                                 statsStyle(figure, 800, p.text, true), {.maxLines = 1}),
                       kit::sizedBox(6, std::nullopt),
                       kit::text(items[0].word, statsStyle(14, 600, p.secondary), {.maxLines = 1})},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::end,
                       .mainAxisSize = kit::MainAxisSize::min})));
      // The items after the first go into boxes of their own; with a single known count the loop
      // does not run.
      for (std::size_t i = 1; i < items.size(); ++i) {
        kit::BoxDecoration box, round;
        box.color = p.track;
        box.borderRadius = kit::BorderRadius::circular(14);
        round.shape = kit::BoxShape::circle;
        round.color = kit::Color{p.accent.r, p.accent.g, p.accent.b, 0.2};
        body.push_back(kit::sizedBox(std::nullopt, gap));
        body.push_back(kit::decorated(
            box,
            kit::padding(
                pad, fit(m, kit::row({kit::sizedBox(
                                          circle, circle,
                                          kit::decorated(round, kit::center(shellIcon(items[i].icon,
                                                                                      circle * 0.56,
                                                                                      p.accent)))),
                                      kit::sizedBox(gap + 2, std::nullopt),
                                      kit::text(formatStatNumber(items[i].n),
                                                statsStyle(18, 800, p.text, true), {.maxLines = 1}),
                                      kit::sizedBox(6, std::nullopt),
                                      kit::text(items[i].word, statsStyle(13, 500, p.secondary),
                                                {.maxLines = 1})},
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                      .mainAxisSize = kit::MainAxisSize::min})))));
      }
    } else {
      // The small tile has room for the first item only.
      body.push_back(fit(m, kit::text(formatStatNumber(items[0].n),
                                      statsStyle(figure, 800, p.text, true), {.maxLines = 1})));
      body.push_back(kit::text(items[0].word, statsStyle(12, 500, p.secondary), {.maxLines = 1}));
    }
  }
  return kit::padding(m.margin, stretchedColumn(std::move(body)));
}

}  // namespace

// The builder runs after this call has returned, so it owns the options. Theme, window size and
// text scale are read inside it, at build time, and not when the tile is created.
ViewPtr statsTile(StatsTileOptions o) {
  return kit::builder([o = std::move(o)](kit::BuildContext& ctx) -> ViewPtr {
    const auto& s = themeContextOf(ctx).theme.colors;
    const kit::MediaData& media = kit::mediaOf(ctx);
    const StatsTileMetrics m = statsTileMetrics(o.box, media.size, media.textScale);
    auto col = [](const kit::ArgbColor& a) { return kit::Color::fromARGB(a.argb); };
    // Filled by position, so the order must follow the fields of Palette: card, text, secondary,
    // accent, track.
    Palette p{col(s.surfaceContainer), col(s.onSurface), col(s.onSurfaceVariant), col(s.primary),
              kit::Color::fromARGB(s.onSurface.argb).withOpacity(0.1)};
    const kit::Color circles[5] = {col(s.primary), col(s.tertiary), col(s.secondary),
                                   col(s.primaryContainer), col(s.tertiaryContainer)};
    // The order is that of the day parts: night, morning, day, evening.
    const kit::Color parts[4] = {col(s.secondary), col(s.tertiary), col(s.primaryContainer),
                                 col(s.primary)};
    ViewPtr content;
    if (o.tileId == "listened") {
      content = listenedTile(p, m, o);
    } else if (o.tileId == "top") {
      content = topTile(p, m, o, circles);
    } else if (o.tileId == "dayparts") {
      content = daypartsTile(p, m, o, parts);
    } else if (o.tileId == "week") {
      content = weekTile(p, m, o);
    } else {
      // Any id other than the four above ends up as the library tile.
      content = libraryTile(p, m, o);
    }
    kit::BoxDecoration card;
    card.color = p.card;
    card.borderRadius = kit::BorderRadius::circular(26);
    // The decoration alone would not cut the content; the clip with the same radius hides the part
    // of the vinyl disc that reaches past the card.
    return kit::decorated(card, kit::clipRRect(kit::BorderRadius::circular(26), content));
  });
}

// Packs the separate arguments into the options that statsTile takes. The notifier is kept as a
// bare pointer and is not owned, so it must outlive the views that use it.
StatsTiles::StatsTiles(std::string tileId, TileSize size, StatsTileData stats,
                       std::optional<long long> playlistCount,
                       std::optional<std::string> labelArtwork,
                       const kit::ValueNotifier<bool>* spinning, std::optional<kit::Size> box,
                       std::optional<std::int64_t> ownTodayMs) {
  options.tileId = std::move(tileId);
  options.size = size;
  options.stats = std::move(stats);
  options.playlistCount = playlistCount;
  options.labelArtwork = std::move(labelArtwork);
  options.spinning = spinning;
  options.box = box;
  options.ownTodayMs = ownTodayMs;
}

ViewPtr StatsTiles::build(kit::BuildContext&) const {
  // Passes a copy, since statsTile takes its options by value and moves them into the builder; the
  // stored options stay usable for the next build.
  return statsTile(options);
}

}  // namespace zevo::ui
