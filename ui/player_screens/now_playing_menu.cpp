/*
 * Builds the title and artist links of the now-playing header and the entries of its menu button.
 * Both links share one hover builder and differ in their styles. The menu is put together from the
 * player, the cached lyrics and the theme at the time it is asked for, and its actions capture the
 * track by value. Actions that open a dialog ask for the page's context again when chosen, because
 * the page may have gone since the menu was built.
 */
#include "ui/player_screens/now_playing_menu.h"

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/lyrics/lyrics_ops.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/equalizer/equalizer_dialog.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/player_bar_menu.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/sleep_timer_sheet.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Both styles arrive complete and the hover state picks one, so a caller can change colour and
// underline together. A link that is not enabled keeps its idle style and gets an empty cursor
// name.
ViewPtr link(std::string text, kit::TextStyle idle, kit::TextStyle hover, bool enabled,
             std::function<void()> onTap) {
  return hoverBuilder(
      [=](bool hovered) {
        kit::Gestures g;
        g.behavior = kit::HitBehavior::opaque;
        g.onTap = onTap;
        return kit::gestureDetector(std::move(g), kit::text(text, hovered && enabled ? hover : idle,
                                                            {.maxLines = 1, .softWrap = false}));
      },
      enabled ? "pointer" : "");
}

// Returns a view into the caller's text, which must outlive the result. Text made of blanks alone
// gives an empty view, and "  abc \n" gives "abc".
std::string_view trimmedText(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Moves the track to its next lyrics source. The page's lyrics column
// follows what is stored through the lyrics revision; a failure changes
// nothing.
kit::Task<void> switchLyricsProvider(core::Track track, std::optional<double> seconds) {
  try {
    // The track is a by-value parameter, so it lives in the coroutine's frame and does not depend
    // on the menu entry that started the task.
    co_await nextLyricsVariant(std::move(track), seconds);
  } catch (...) {
  }
}

}  // namespace

// Both divisions cut off the remainder: 10,999,999 µs is 10 whole seconds and gives nothing, while
// 11,000,500 µs gives 11.0. An unknown duration gives nothing as well.
std::optional<double> lyricsSwitchSeconds(std::optional<std::chrono::microseconds> duration) {
  if (!duration) return std::nullopt;
  const long long ms = duration->count() / 1000;
  if (ms / 1000 <= 10) return std::nullopt;
  return double(ms) / 1000;
}

ViewPtr nowPlayingTitleLink(const ThemeContext& theme, std::string title, double size, bool enabled,
                            std::function<void()> onTap) {
  kit::TextStyle t;
  t.size = size;
  t.weight = 800;
  t.letterSpacing = -0.45;
  t.height = 1.15;
  t.color = kc(theme.theme.colors.onSurface);
  kit::TextStyle h = t;
  h.underline = true;
  ViewPtr v = link(std::move(title), t, h, enabled, std::move(onTap));
  // The tooltip promises to open the album, so it is added only when there is one to open.
  return enabled ? kit::tooltip(translate("Открыть альбом"), v) : v;
}

ViewPtr nowPlayingArtistLink(const ThemeContext& theme, std::string artist,
                             std::function<void()> onTap) {
  kit::TextStyle t;
  t.size = 14.5;
  t.weight = 500;
  t.color = kc(theme.theme.colors.onSurfaceVariant.withOpacity(0.85));
  kit::TextStyle h = t;
  h.color = kc(theme.theme.colors.onSurface);
  h.underline = true;
  return link(std::move(artist), t, h, true, std::move(onTap));
}

std::vector<kit::MenuItem> nowPlayingMenuItems(std::function<kit::BuildContext*()> where,
                                               PlayerController* c, const core::Track& t,
                                               DesktopNavState* nav) {
  // White stands in for the theme's colours when the page is already gone and `where` answers
  // null.
  kit::Color primary = kit::kWhite, plain = kit::kWhite, secondary = kit::kWhite;
  if (kit::BuildContext* ctx = where()) {
    primary = kc(themeContextOf(*ctx).theme.colors.primary);
    plain = kc(themeContextOf(*ctx).theme.colors.onSurface);
    secondary = kc(themeContextOf(*ctx).theme.colors.onSurfaceVariant);
  }
  std::vector<kit::MenuItem> items;
  // Without a player the entry is still listed but disabled, so the order of the menu stays the
  // same. The track is copied into the action because `t` is only a reference for the length of
  // this call.
  items.push_back({.label = translate("Не интересно"),
                   .enabled = c != nullptr,
                   .onSelected =
                       [c, t] {
                         if (c) kit::spawn(notInterestedAndSkip(*c, t));
                       },
                   .leading = menuIcon("block", plain)});
  appendTrackItems(items, where, c, t, nav, plain);
  items.push_back({.divider = true});
  // The current source's name at the row's end, when the lyrics are
  // cached with one.
  ViewPtr source;
  if (const OptLyrics cached = cachedLyrics(t); cached && cached->label) {
    // `name` points into the cached label, hence the copy into a string for the text view. A blank
    // label leaves the row without a trailing part.
    if (const auto name = trimmedText(*cached->label); !name.empty()) {
      kit::TextStyle st;
      st.size = 11.5;
      st.weight = 600;
      st.color = secondary;
      source = kit::padding(kit::EdgeInsets::only(8, 0, 0, 0),
                            kit::text(std::string(name), st, {.maxLines = 1, .softWrap = false}));
    }
  }
  items.push_back({.label = translate("Сменить провайдера текста"),
                   .onSelected =
                       [c, t] {
                         // The duration is read when the entry is chosen, not when the menu is
                         // built. The entry works without a player too and then passes no
                         // duration.
                         kit::spawn(switchLyricsProvider(
                             t, lyricsSwitchSeconds(c ? c->duration() : std::nullopt)));
                       },
                   .leading = menuIcon("lyrics", plain),
                   .trailing = std::move(source)});
  // Either kind of timer counts, one that ends at a time or one that ends after a number of
  // tracks. A true value also implies that `c` is set, which the status text below relies on.
  const bool sleeping = c && (c->sleepEndsAt() || c->sleepAfterTracks());
  items.push_back({.label = translate("Таймер сна"),
                   .secondLine = sleeping ? sleepTimerStatus(*c) : std::string(),
                   .enabled = c != nullptr,
                   .onSelected =
                       [where] {
                         if (kit::BuildContext* ctx = where()) showSleepTimerSheet(*ctx);
                       },
                   .leading = menuIcon("bedtime", sleeping ? primary : plain)});
  items.push_back({.label = translate("Эквалайзер"),
                   .onSelected =
                       [where] {
                         if (kit::BuildContext* ctx = where()) showEqualizerDialog(*ctx);
                       },
                   .leading = menuIcon("equalizer", plain)});
  items.push_back({.label = translate("Все действия с треком…"),
                   .onSelected =
                       [where, t] {
                         if (kit::BuildContext* ctx = where()) showTrackActions(*ctx, t);
                       },
                   .leading = menuIcon("tune", plain)});
  return items;
}

// Hands over a builder rather than finished entries, so the lyrics source and the sleep timer are
// read afresh. The player and navigation pointers are borrowed and must stay valid while the
// button can be used.
ViewPtr nowPlayingMoreButton(const ThemeContext& theme, PlayerController* c, core::Track track,
                             DesktopNavState* nav) {
  return moreMenuButton(
      kc(theme.theme.colors.onSurfaceVariant),
      [c, track = std::move(track), nav](std::function<kit::BuildContext*()> where) {
        return nowPlayingMenuItems(std::move(where), c, track, nav);
      },
      "np_more");
}

}  // namespace zevo::ui
