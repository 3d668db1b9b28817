/*
 * Draws the listening summary of the current week: a header with totals, the artist of the week
 * and a day chart, then the most played tracks. Revision bumps start loadWeek(), which stores a
 * WeekSummary in the state; build() turns it into a MyWeekDisplay filtered by the shell's search
 * text and lays out header and rows from the two. The newest summary also outlives the page in
 * lastWeekSummary(), so a page opened later can draw before its own load ends. Loads run as
 * coroutines that may finish late or after the page is gone, so each compares a serial number and
 * checks that the state is alive and mounted before it applies its result.
 */
#include "ui/stats/my_week_page.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/common/artwork/glow_backdrop.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/helpers/player_time.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/like_button.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/artist_tilt_avatar.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/stats_formats.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"
#include "ui/stats/stats_views.h"
#include "ui/stats/week_card.h"
#include "ui/stats/week_chart.h"
#include "ui/stats/week_layouts.h"
#include "ui/stats/year_review_page.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;

// Derives everything the page shows from the summary and the query without touching any state.
// Hours become whole minutes by rounding down: 1.51 hours are 90.6 minutes and show as 90.
MyWeekDisplay myWeekDisplay(const WeekSummary& s, const std::string& query) {
  MyWeekDisplay d;
  d.minutesThisWeek = std::int64_t(std::floor(s.totalHours * 60));
  // The difference is rounded, not the two totals, and floor goes towards minus infinity: 2.0
  // hours after 2.01 hours is -0.6 minutes and shows as -1.
  d.minutesDelta = std::int64_t(std::floor((s.totalHours - s.previousWeekHours) * 60));
  double largest = 0;
  for (std::size_t j = 0; j < 7; ++j) {
    d.dayLabels[j] = weekdayLabel(s.weekStart + std::int64_t(j) * kDayMs);
    d.dayMinutes[j] = s.hoursByDay[j] * 60;
    largest = std::max(largest, d.dayMinutes[j]);
  }
  // If even the longest day has less than half a minute, minutes would give an empty-looking
  // chart, so chart and peak switch to play counts. A longest day of 0.4 minutes switches, one of
  // 0.5 does not.
  d.usePlays = largest < 0.5;
  for (int j = 1; j < 7; ++j) {
    const double v = d.usePlays ? s.playsByDay[std::size_t(j)] : d.dayMinutes[std::size_t(j)];
    const double best = d.usePlays ? s.playsByDay[std::size_t(d.peakIndex)]
                                   : d.dayMinutes[std::size_t(d.peakIndex)];
    // The comparison is strict, so of several equal days the earlier one stays the peak.
    if (v > best) d.peakIndex = j;
  }
  // The rows hold indexes into topTracks and no copies, so filtering keeps each track's rank and
  // place in the queue: a lone match at index 4 is still shown as number 5. An empty query keeps
  // all rows.
  const std::string q = loweredStatsText(trimmedStatsText(query));
  for (std::size_t i = 0; i < s.topTracks.size(); ++i) {
    const core::Track& t = s.topTracks[i].first;
    if (q.empty() || loweredStatsText(t.title).find(q) != std::string::npos ||
        loweredStatsText(t.artist).find(q) != std::string::npos)
      d.rows.push_back(int(i));
  }
  return d;
}

// Both conditions must hold: three rows stay in one column however wide the page is. topList()
// hands this function to rowsInColumns() as the rule for the layout.
bool myWeekTwoColumns(double width, std::size_t rows) {
  return width >= 720 && rows >= 4;
}

// Empty until a load has succeeded. loadWeek() fills it and initState() reads it.
std::optional<WeekSummary>& lastWeekSummary() {
  static std::optional<WeekSummary> last;
  return last;
}

namespace {

// Loads of every week page share one counter: only the newest started
// load sets lastWeekSummary, and a page applies only its newest.
int& weekLoadSerial() {
  static int serial = 0;
  return serial;
}

// What one row needs for drawing, taken as a snapshot. The row does not watch the player or the
// favourites itself; topList() builds new models whenever the page rebuilds.
struct RowModel {
  int rank = 1;
  core::Track track;
  int plays = 0;
  bool isCurrent = false, isPlaying = false, isFavourite = false;
  std::function<void()> onPlay, onArtist;
  std::function<void(kit::BuildContext&)> onMore;
};

class MyWeekTrackRow : public kit::StatefulView {
 public:
  explicit MyWeekTrackRow(RowModel m) : model(std::move(m)) {}
  RowModel model;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps just the hover flag; everything else comes from the model and is replaced on each rebuild
// of the page.
class MyWeekTrackRowState : public kit::State<MyWeekTrackRow> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const RowModel& m = view().model;
    const kit::Color title = m.isCurrent ? argb(c.onPrimaryContainer) : argb(c.onSurface);
    const kit::Color secondary =
        m.isCurrent ? withAlpha(c.onPrimaryContainer, 0.8) : argb(c.onSurfaceVariant);
    kit::Children line;
    ViewPtr rank;
    // The equalizer icon takes the place of the rank only while the track sounds. When paused, the
    // current track shows its number again but keeps the highlight colours.
    if (m.isCurrent && m.isPlaying) {
      rank = shellIcon("equalizer", 17, title);
    } else {
      rank = kit::text(std::to_string(m.rank),
                       statsStyle(13, m.rank == 1 ? 800 : 600,
                                  m.rank == 1 && !m.isCurrent ? argb(c.primary) : secondary, true));
    }
    line.push_back(kit::sizedBox(28, std::nullopt, kit::center(rank)));
    line.push_back(kit::sizedBox(8, std::nullopt));
    kit::BoxDecoration cover;
    cover.borderRadius = kit::BorderRadius::circular(10);
    cover.border = kit::BorderSide{kit::Color::fromARGB(0x14FFFFFF), 1};
    // An empty artwork string counts as no artwork and gets the note icon on a plain surface.
    const bool art = m.track.artwork && !m.track.artwork->empty();
    cover.color = art ? kit::Color::fromARGB(0xFF2B292F) : argb(c.surfaceContainerHighest);
    line.push_back(kit::sizedBox(
        42, 42,
        kit::decorated(cover,
                       kit::clipRRect(kit::BorderRadius::circular(10),
                                      art ? networkArtwork(*m.track.artwork, {.size = 42})
                                          : kit::center(shellIcon("music_note", 20, secondary))))));
    line.push_back(kit::sizedBox(12, std::nullopt));
    kit::Children texts{
        kit::text(m.track.title, statsStyle(14, 600, title), {.maxLines = 2, .ellipsis = true})};
    // The artist line carries its own tap handler within the row, whose own tap starts playback. A
    // blank artist gets no line, so no empty tap target is left.
    if (!trimmedStatsText(m.track.artist).empty()) {
      kit::Gestures artist;
      artist.behavior = kit::HitBehavior::opaque;
      artist.onTap = m.onArtist;
      texts.push_back(kit::gestureDetector(
          std::move(artist), kit::text(m.track.artist, statsStyle(12.5, 500, secondary),
                                       {.maxLines = 2, .ellipsis = true})));
    }
    line.push_back(kit::expanded(
        kit::column(std::move(texts), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                       .mainAxisSize = kit::MainAxisSize::min})));
    line.push_back(kit::sizedBox(8, std::nullopt));
    kit::BoxDecoration badge;
    badge.borderRadius = kit::BorderRadius::circular(20);
    kit::Color badgeText = secondary;
    // The current track is tested first, so if it is also number one it gets the badge that suits
    // the highlighted row. Other rows fall back to a faint neutral badge.
    if (m.isCurrent) {
      badge.color = withAlpha(c.onPrimaryContainer, 0.18);
      badgeText = argb(c.onPrimaryContainer);
    } else if (m.rank == 1) {
      badge.color = withAlpha(c.primaryContainer, 0.68);
      badgeText = argb(c.onPrimaryContainer);
    } else {
      badge.color = withAlpha(c.onSurface, 0.08);
    }
    line.push_back(
        kit::decorated(badge, kit::padding(kit::EdgeInsets::symmetric(8, 3),
                                           kit::text(std::to_string(m.plays) + "\u00D7",
                                                     statsStyle(12, 700, badgeText, true)))));
    line.push_back(kit::sizedBox(4, std::nullopt));
    // The button is hidden through its opacity and not left out, so its space stays reserved and
    // the text does not jump when the pointer enters. A favourite shows its heart without
    // hovering.
    line.push_back(
        kit::opacity(hovered_ || m.isFavourite ? 1.0 : 0.0,
                     likeButton({.track = m.track,
                                 .iconSize = 18,
                                 .buttonSize = 32,
                                 .pop = LikePop::on,
                                 .palette = {.liked = c.primary, .idle = c.onSurfaceVariant}})));
    kit::Gestures more;
    more.behavior = kit::HitBehavior::opaque;
    // `onMore` is copied into the handler, so the handler does not depend on the model that was
    // current at build time. The mounted() test comes before context(), which the menu needs as
    // its anchor.
    more.onTap = [this, onMore = m.onMore] {
      if (onMore && mounted()) onMore(context());
    };
    line.push_back(kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(more),
            kit::sizedBox(
                32, 32,
                kit::center(shellIcon("more_horiz", 18,
                                      hovered_ ? title : withAlpha(c.onSurfaceVariant, 0.65)))))));
    // The fixed width stays even when the duration is unknown and the text empty, which keeps the
    // columns of all rows aligned.
    line.push_back(kit::sizedBox(
        44, std::nullopt,
        kit::align(kit::Alignment::centerRight(),
                   kit::text(m.track.duration_sec > 0 && std::isfinite(m.track.duration_sec)
                                 ? formatPlayerTime(m.track.duration_sec)
                                 : "",
                             statsStyle(12.5, 500, secondary, true), {.maxLines = 1}))));
    kit::BoxDecoration bg;
    bg.borderRadius = kit::BorderRadius::circular(14);
    // The highlight of the current track takes precedence, so hovering does not change its
    // background.
    if (m.isCurrent) {
      bg.color = argb(c.primaryContainer);
    } else if (hovered_) {
      bg.color = withAlpha(c.onSurface, 0.08);
    }
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = m.onPlay;
    return kit::mouseRegion(
        {.onEnter = [this](const kit::PointerEvent&) { setState([this] { hovered_ = true; }); },
         .onExit = [this](const kit::PointerEvent&) { setState([this] { hovered_ = false; }); },
         .cursor = "pointer"},
        kit::gestureDetector(
            std::move(tap),
            kit::decorated(bg, kit::padding(kit::EdgeInsets::symmetric(10, 6),
                                            kit::row(std::move(line),
                                                     {.crossAxisAlignment =
                                                          kit::CrossAxisAlignment::center})))));
  }

 private:
  bool hovered_ = false;
};

std::unique_ptr<kit::StateBase> MyWeekTrackRow::createState() const {
  return std::make_unique<MyWeekTrackRowState>();
}

// Holds what the loads have delivered and what the page has last seen of the player and the search
// field. build() reads these fields and starts no work; changes come in through the subscriptions
// made in initState().
class MyWeekState : public kit::State<MyWeekPage> {
 public:
  void initState() override {
    // With a summary left by an earlier page the first build shows it at once and skips the
    // spinner, while the load started below fetches fresh numbers.
    summary_ = lastWeekSummary();
    loading_ = !summary_;
    scroll_ = std::make_shared<kit::ScrollController>();
    chartVisible_ = std::make_shared<kit::ValueNotifier<bool>>(true);
    scrollSub_ = scroll_->listen([this] { updateChartVisible(); });
    if (DesktopNavState* nav = view().nav) {
      // The query is noted before listening starts, so a first notification that leaves the search
      // text unchanged causes no rebuild.
      lastQuery_ = nav->searchQuery;
      navSub_ = nav->listen([this] { onSearchQueryChanged(); });
    }
    revisionSub_ = listenStatsRevision().listen([this] { kit::spawn(loadWeek()); });
    favouritesSub_ = favouritesRevision().listen([this] { kit::spawn(loadFavouriteKeys()); });
    // The player is read once directly, so the first build can already mark the current track
    // without waiting for a change.
    trackNowPlaying();
    if (ShellPlayback* p = playerControllerOrNull())
      playerSub_ = p->onChanged([this] { setState([this] { trackNowPlaying(); }); });
    // The loads start after the subscriptions are in place. A listen recorded during the first
    // load therefore starts a second one, and the serial check lets the newer result win.
    kit::spawn(loadWeek());
    kit::spawn(loadFavouriteKeys());
  }
  // The subscribed handlers hold a plain `this`, so they must be cancelled before the state goes
  // away. The running loads need no cancelling because they hold a weak pointer and check it after
  // each wait.
  void dispose() override {
    scrollSub_.cancel();
    navSub_.cancel();
    revisionSub_.cancel();
    favouritesSub_.cancel();
    playerSub_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    // The spinner belongs to the first load without a stored summary. Later reloads leave loading_
    // false, so the old numbers stay visible until the new ones arrive.
    if (loading_)
      return kit::center(
          kit::sizedBox(28, 28, shellIcon("progress_activity", 28, argb(c.primary))));
    // A failed first load ends here as well, since it clears loading_ and leaves the summary
    // empty.
    if (!summary_ || summary_->plays == 0)
      return statsEmptyState(c, "insights", translate("Твоя неделя"),
                             translate("Нет данных за эту неделю"));
    const WeekSummary& s = *summary_;
    const std::string query = view().nav ? view().nav->searchQuery : "";
    const MyWeekDisplay d = myWeekDisplay(s, query);
    // The entrance indexes set the order of appearance: header 0, list heading 1, and rows from 2
    // on in topList().
    kit::Children page{staggeredEntrance({.index = 0}, header(ctx, c, s, d))};
    if (!s.topTracks.empty()) {
      page.push_back(kit::sizedBox(std::nullopt, 20));
      page.push_back(staggeredEntrance(
          {.index = 1}, kit::row({kit::expanded(kit::text(translate("Топ недели"),
                                                          [&] {
                                                            auto st = statsStyle(20, 800,
                                                                                 argb(c.onSurface));
                                                            st.letterSpacing = -0.3;
                                                            return st;
                                                          }(),
                                                          {.maxLines = 1, .softWrap = false})),
                                  kit::text(translate("По числу прослушиваний"),
                                            statsStyle(12, 500, argb(c.onSurfaceVariant)),
                                            {.maxLines = 1, .softWrap = false})})));
      page.push_back(kit::sizedBox(std::nullopt, 12));
      // A search without matches replaces just the rows. The header and its totals describe the
      // whole week and do not depend on the query.
      if (d.rows.empty()) {
        page.push_back(
            kit::padding(kit::EdgeInsets::symmetric(0, 32),
                         kit::center(kit::text(noMatchText(trimmedStatsText(query)),
                                               statsStyle(14, 500, argb(c.onSurfaceVariant)),
                                               {.align = kit::TextAlign::center}))));
      } else {
        page.push_back(topList(d));
      }
    }
    return kit::scrollView(
        kit::padding(
            kit::EdgeInsets::only(28, 12, 28, 32),
            kit::column(std::move(page), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})),
        {.controller = scroll_, .scrollbar = true});
  }

 private:
  // Builds the text column and the chart, which stand side by side or stacked depending on the
  // width, with a thin divider below. Counts and minutes come in ready-made through `s` and `d`,
  // while player state and avatar are read from the fields.
  ViewPtr header(kit::BuildContext& ctx, const ShellColors& c, const WeekSummary& s,
                 const MyWeekDisplay& d) {
    kit::Children top{kit::expanded(
        kit::column({kit::text(translate("Твоя неделя"), statsStyle(28, 800, argb(c.onSurface)),
                               {.maxLines = 1, .softWrap = false}),
                     kit::sizedBox(std::nullopt, 2),
                     kit::text(formatWeekRange(s.weekStart, s.today),
                               statsStyle(13, 600, argb(c.onSurfaceVariant), true),
                               {.maxLines = 1, .softWrap = false})},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                     .mainAxisSize = kit::MainAxisSize::min}))};
    // A button appears only if its function is set in the deps, so a page built without sharing or
    // the year review simply lacks it.
    if (view().deps->openYearReview) {
      top.push_back(statsPillButton(
          c, "auto_awesome", translate("Итоги года 2026"),
          [this] {
            if (mounted()) view().deps->openYearReview(context());
          },
          argb(c.onSurface), withAlpha(c.primary, 0.16)));
      top.push_back(kit::sizedBox(8, std::nullopt));
    }
    if (view().deps->share) {
      top.push_back(statsPillButton(
          c, "share", translate("Поделиться"),
          [this] {
            // The summary is read when the button is pressed and not captured at build time, so
            // the sheet receives the numbers the page holds at that moment.
            if (mounted() && summary_) view().deps->share(context(), *summary_);
          },
          argb(c.onSurface), withAlpha(c.primary, 0.16)));
    }
    // Collects the short facts, separated by dots: minutes with their change, number of plays and,
    // if there is a top artist, that artist's plays. They sit in a wrap, so a narrow page breaks
    // the line between facts.
    kit::Children stats;
    auto bold = [&](const std::string& t, kit::Color col) {
      return kit::text(t, statsStyle(14, 700, col, true), {.maxLines = 1, .softWrap = false});
    };
    stats.push_back(kit::row({bold(formatMinutesTotal(d.minutesThisWeek), argb(c.onSurface)),
                              kit::text("  ", statsStyle(14, 500, argb(c.onSurface))),
                              bold(formatMinutesDelta(d.minutesDelta), argb(c.primary))},
                             {.mainAxisSize = kit::MainAxisSize::min}));
    stats.push_back(kit::text("·", statsStyle(14, 500, argb(c.onSurfaceVariant))));
    // Russian needs three forms of the noun, as in 1 трек, 2 трека, 5 треков, while English gets
    // by with two.
    stats.push_back(kit::row(
        {bold(std::to_string(s.plays), argb(c.onSurface)),
         kit::text(
             " " + std::string(i18n::plural(s.plays, "трек", "трека", "треков", "track", "tracks")),
             statsStyle(14, 500, argb(c.onSurfaceVariant)))},
        {.mainAxisSize = kit::MainAxisSize::min}));
    if (s.topArtist) {
      stats.push_back(kit::text("·", statsStyle(14, 500, argb(c.onSurfaceVariant))));
      stats.push_back(kit::row(
          {bold(std::to_string(s.topArtist->second), argb(c.onSurface)),
           kit::text(" " + translate("у артиста"), statsStyle(14, 500, argb(c.onSurfaceVariant)))},
          {.mainAxisSize = kit::MainAxisSize::min}));
    }
    ViewPtr statsLine = kit::wrap(std::move(stats), {.spacing = 10, .runSpacing = 6});
    // Without a top artist the line of facts stands alone under the title. Otherwise it moves into
    // the column next to the avatar, below the artist's name.
    ViewPtr below = statsLine;
    if (s.topArtist) {
      kit::Gestures open;
      open.behavior = kit::HitBehavior::opaque;
      open.onTap = [this] { openArtistOfWeek(); };
      std::string label = translate("Артист недели");
      // The label may be Cyrillic in UTF-8, which byte-wise upper-casing would leave unchanged or
      // damage. GLib returns a newly allocated string, so it is copied into `label` and then
      // released with g_free; -1 tells it that the text ends at the zero byte.
      gchar* up = g_utf8_strup(label.c_str(), -1);
      label = up;
      g_free(up);
      below = kit::row(
          {avatar(), kit::sizedBox(18, std::nullopt),
           kit::expanded(kit::column(
               {kit::text(label, statsStyle(11, 800, argb(c.primary))),
                kit::sizedBox(std::nullopt, 4),
                kit::mouseRegion(
                    {.cursor = "pointer"},
                    kit::gestureDetector(
                        std::move(open),
                        kit::row({kit::flexible(kit::text(s.topArtist->first,
                                                          statsStyle(24, 800, argb(c.onSurface)),
                                                          {.maxLines = 2, .ellipsis = true})),
                                  kit::sizedBox(4, std::nullopt),
                                  shellIcon("north_east", 20, argb(c.onSurfaceVariant))},
                                 {.mainAxisSize = kit::MainAxisSize::min}))),
                kit::sizedBox(std::nullopt, 8), statsLine},
               {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                .mainAxisSize = kit::MainAxisSize::min}))},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    }
    ViewPtr column = kit::column(
        {kit::row(std::move(top), {.crossAxisAlignment = kit::CrossAxisAlignment::start}),
         kit::sizedBox(std::nullopt, 16), below},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
    auto chart = std::make_shared<WeekChart>();
    chart->dayLabels = d.dayLabels;
    chart->dayMinutes = d.dayMinutes;
    chart->playsByDay = s.playsByDay;
    chart->usePlays = d.usePlays;
    chart->peakIndex = d.peakIndex;
    // The chart is set to animate only while a known track is playing. It also receives the shared
    // chartVisible_ notifier, which tells it about scrolling without a rebuild of the page.
    chart->animate = playing_ && currentUrl_.has_value();
    chart->chartVisible = chartVisible_;
    ViewPtr card = kit::column(
        {kit::padding(kit::EdgeInsets::only(0, 0, 0, 18),
                      sideBySideOrStacked({.breakpoint = 860,
                                           .firstFlex = 11,
                                           .secondFlex = 10,
                                           .gap = 28,
                                           .stackedGap = 18},
                                          column, kit::keyed(kit::Key("week_chart"), chart))),
         kit::colored(withAlpha(c.onSurface, 0.09), kit::sizedBox(std::nullopt, 1))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
    // Without the app background there is nothing for the glows to blend with, so the plain card
    // is returned.
    if (!isAppBackgroundActive()) return card;
    // Over the app background two soft glows lie behind the card.
    const auto& theme = themeContextOf(ctx).theme.colors;
    // The second glow takes the colour halfway between the theme's tertiary and the primary, so it
    // differs from the first but stays in the palette.
    const kit::Color between =
        kit::Color::lerp(kit::Color::fromARGB(theme.tertiary.argb), argb(c.primary), 0.5);
    return kit::stack({kit::fill(glowBackdrop({.color = argb(c.primaryContainer),
                                               .alignment = {-0.56, 0},
                                               .radiusFactorX = 0.44,
                                               .radiusFactorY = 0.46,
                                               .opacity = 0.28})),
                       kit::fill(glowBackdrop({.color = between,
                                               .alignment = {0.54, -0.04},
                                               .radiusFactorX = 0.4,
                                               .radiusFactorY = 0.44,
                                               .opacity = 0.16})),
                       card});
  }

  // The URL may still be unset while the picture loads or if none was found. A tap does the same
  // as one on the artist's name in header().
  ViewPtr avatar() {
    return std::make_shared<ArtistTiltAvatar>(avatarUrl_, [this] { openArtistOfWeek(); });
  }

  ViewPtr topList(const MyWeekDisplay& d) {
    const WeekSummary& s = *summary_;
    // The queue is the whole top list even when a search hides some rows. That is why the index
    // from d.rows can be used for both the row and the start position in the queue.
    std::vector<core::Track> queue;
    for (const auto& [t, n] : s.topTracks) queue.push_back(t);
    // The summary is captured by reference, which holds because `rowAt` is used only within this
    // call. The handlers it creates live longer and therefore copy the queue and the track.
    auto rowAt = [this, &s, queue](int i) -> ViewPtr {
      const core::Track& t = s.topTracks[std::size_t(i)].first;
      RowModel m;
      m.rank = i + 1;
      m.track = t;
      m.plays = s.topTracks[std::size_t(i)].second;
      // The current track is recognised by its URL, favourites by the track's key, because
      // currentUrl_ and favouriteKeys_ store just those values.
      m.isCurrent = currentUrl_ && *currentUrl_ == t.url;
      m.isPlaying = m.isCurrent && playing_;
      m.isFavourite = favouriteKeys_.contains(t.key());
      m.onPlay = [queue, i] {
        if (ShellPlayback* p = playerControllerOrNull()) kit::spawn(p->playQueue(queue, i));
      };
      m.onArtist = [this, t] {
        if (mounted()) openArtistOf(context(), t);
      };
      m.onMore = [t](kit::BuildContext& at) { showTrackMenu(at, TrackMenuRequest{.track = t}); };
      // The key is tied to the track and not to the position, so a row's hover state belongs to
      // its track when a search or a new summary shifts the rows.
      return kit::keyed(kit::Key("week_row_" + t.key()),
                        std::make_shared<MyWeekTrackRow>(std::move(m)));
    };
    kit::Children all;
    // The first 12 rows enter one after another, later ones at once.
    for (std::size_t n = 0; n < d.rows.size(); ++n) {
      ViewPtr row = rowAt(d.rows[n]);
      // `n` counts the visible rows and not the ranks, so filtered rows also appear without gaps.
      // The first visible row gets entrance index 2, after header and heading; the twelfth gets
      // 13.
      all.push_back(n < 12 ? staggeredEntrance({.index = int(n) + 2}, row) : row);
    }
    return rowsInColumns(myWeekTwoColumns, 24, std::move(all));
  }

  // Looks for a track of the artist in the top list first, because a real track gives
  // openArtistOf() more to go on than a bare name. The names must match exactly.
  void openArtistOfWeek() {
    if (!summary_ || !summary_->topArtist || !mounted()) return;
    const std::string& name = summary_->topArtist->first;
    for (const auto& [t, n] : summary_->topTracks) {
      if (t.artist == name) {
        openArtistOf(context(), t);
        return;
      }
    }
    // No top track carries this artist, so a seed with just the name and a fixed source stands in
    // for one. Without a nav the tap does nothing.
    if (DesktopNavState* nav = view().nav) {
      core::Track seed;
      seed.source = "soundcloud";
      seed.artist = name;
      nav->openArtist(name, seed);
    }
  }

  // The nav state may notify for reasons other than the search, so the stored copy filters those
  // out. The empty setState() is enough, because build() reads the query and filters the rows
  // itself.
  void onSearchQueryChanged() {
    DesktopNavState* nav = view().nav;
    if (!nav || nav->searchQuery == lastQuery_) return;
    lastQuery_ = nav->searchQuery;
    setState();
  }

  // Before the scroll view has been laid out there is no position to read. The notifier is set
  // only when the answer changes: moving from 339 to 340 sets it to false, scrolling on does
  // nothing more.
  void updateChartVisible() {
    if (!scroll_->hasPixels()) return;
    const bool v = scroll_->pixels() < 340;
    if (v != chartVisible_->value()) chartVisible_->set(v);
  }

  // Copies the player's state into the fields and does not call setState() itself, since
  // initState() calls it directly and the change handler wraps it. When nothing is loaded the URL
  // is cleared, so no row stays marked.
  void trackNowPlaying() {
    ShellPlayback* p = playerControllerOrNull();
    if (!p) return;
    const auto t = p->currentTrack();
    currentUrl_ = t ? std::optional<std::string>(t->url) : std::nullopt;
    playing_ = p->playing();
  }

  kit::Task<void> loadWeek() {
    // The number is drawn before the first wait. Any load started later raises the counter, and
    // this one then sees after its wait that it has been overtaken.
    const int mine = ++weekLoadSerial();
    // Everything needed after a wait is taken now: a weak pointer, since the page may be closed
    // meanwhile, and a copy of the shared deps, which keeps their functions alive without the
    // view.
    auto weak = weakThis<MyWeekState>();
    auto deps = view().deps;
    std::optional<WeekSummary> result;
    try {
      result = co_await deps->computeWeek();
    } catch (...) {
    }
    // This comes before the test for a living page, so a load whose page was closed still leaves
    // its summary for the next one. A failed load leaves the stored summary alone.
    if (result && mine == weekLoadSerial()) lastWeekSummary() = result;
    auto self = weak.lock();
    // A state can still be held by a pointer after it has left the tree, so mounted() is tested
    // besides the lock.
    if (!self || !self->mounted() || mine != weekLoadSerial()) co_return;
    // A failure also ends the spinner but keeps the summary already shown; without one the page
    // falls back to its empty state.
    setState([&] {
      if (result) summary_ = result;
      loading_ = false;
    });
    const std::optional<std::string> artist =
        result && result->topArtist ? std::optional<std::string>(result->topArtist->first)
                                    : std::nullopt;
    if (!result) co_return;
    // The picture is cleared only when the artist changes. A reload with the same artist keeps it
    // on screen, and a new name does not appear beside the previous artist's picture.
    if (artist != avatarArtist_) {
      setState([&] {
        avatarUrl_.reset();
        avatarArtist_ = artist;
      });
    }
    if (!artist || !deps->artistAvatar) co_return;
    std::optional<std::string> url;
    try {
      url = co_await deps->artistAvatar(*artist);
    } catch (...) {
    }
    self = weak.lock();
    // While the picture was loading, a newer summary may have brought another artist. Comparing
    // the name discards the late picture, and a missing or empty URL leaves the avatar as it is.
    if (!self || !self->mounted() || avatarArtist_ != artist || !url || url->empty()) co_return;
    setState([&] { avatarUrl_ = url; });
  }

  kit::Task<void> loadFavouriteKeys() {
    auto weak = weakThis<MyWeekState>();
    // This counter belongs to one page, unlike the one for the week, because the favourites are
    // kept in the state and not shared between pages.
    const int mine = ++favouritesSerial_;
    std::vector<core::Track> favourites;
    try {
      favourites = co_await view().deps->favoriteTracks();
    } catch (...) {
      // On failure the previous set of keys stays, so the hearts do not vanish because of one
      // failed load.
      co_return;
    }
    auto self = weak.lock();
    if (!self || !self->mounted() || mine != favouritesSerial_) co_return;
    // The set gives each row a quick lookup by track key in topList() instead of a search through
    // the whole list.
    std::set<std::string> keys;
    for (const auto& t : favourites) keys.insert(t.key());
    setState([&] { favouriteKeys_ = std::move(keys); });
  }

  std::optional<WeekSummary> summary_;
  bool loading_ = true;
  // The two belong together: avatarUrl_ is the picture of avatarArtist_, and loadWeek() resets the
  // URL in the same step in which it changes the name.
  std::optional<std::string> avatarUrl_, avatarArtist_;
  std::set<std::string> favouriteKeys_;
  std::optional<std::string> currentUrl_;
  bool playing_ = false;
  std::string lastQuery_;
  int favouritesSerial_ = 0;
  std::shared_ptr<kit::ScrollController> scroll_;
  // Shared ownership, because the chart gets the same notifier in header() and may hold it beyond
  // one build.
  std::shared_ptr<kit::ValueNotifier<bool>> chartVisible_;
  kit::Subscription scrollSub_, navSub_, revisionSub_, favouritesSub_, playerSub_;
};

}  // namespace

std::unique_ptr<kit::StateBase> MyWeekPage::createState() const {
  return std::make_unique<MyWeekState>();
}

// Connects the page to the program's own data and navigation. The page itself reaches these only
// through the deps, so others can be passed in without changing it.
std::shared_ptr<const MyWeekDeps> nativeMyWeekDeps() {
  auto deps = std::make_shared<MyWeekDeps>();
  deps->computeWeek = [] { return computeWeekSummary(nativeStatsSources()); };
  deps->favoriteTracks = []() -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::favoriteTracks();
  };
  deps->artistAvatar = artistPicture;
  deps->share = [](kit::BuildContext& ctx, const WeekSummary& s) { openWeekShareSheet(ctx, s); };
  // A button handler cannot wait for a task, so the review is started as a coroutine of its own.
  deps->openYearReview = [](kit::BuildContext& ctx) { kit::spawn(zevo::ui::openYearReview(ctx)); };
  return deps;
}

}  // namespace zevo::ui
