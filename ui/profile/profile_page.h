#pragma once
// The profile page of the shell: the own profile (sidebar "Профиль") or
// another user's (a handle), drawn from its ProfileLoader: the loading and
// error views, then the header card with its actions, the offline notice,
// the showcase, the statistics, the playlists and the joined line. The same
// page, without a shell, is the pushed user page. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

class DesktopNavState;
class RoomSession;

// Actions the page calls beyond the loader's service.
struct ProfilePageActions {
  // POST /api/friends/<handle> (a request or an acceptance); the answer.
  std::function<kit::Task<nlohmann::json>(std::string handle)> respondFriendRequest;
  // DELETE /api/friends/<handle>.
  std::function<kit::Task<void>(std::string handle)> removeFriend;
  // Toggles a favourite; the new state. Empty: the library's toggle.
  std::function<kit::Task<bool>(core::Track)> toggleFavourite;
  // Plays a showcase track alone.
  std::function<void(ProfileTrack)> playTrack;
  // Opens the profile editor with the shown bio and banner; true after a
  // save.
  std::function<kit::Task<bool>(kit::BuildContext&, std::string bio,
                                std::optional<std::string> banner)>
      editProfile;
  // Opens the showcase editor; the new pinned list, or none.
  std::function<kit::Task<std::optional<std::vector<core::Track>>>(
      kit::BuildContext&, std::vector<core::Track> pinned, std::vector<core::Track> favourites)>
      editShowcase;
  // Publishes, stores and sends on a new app theme (the settings' own
  // step); empty: a pinned background keeps its picture after a showcase
  // edit.
  std::function<kit::Task<void>(ProfileTheme)> applyProfileTheme;
  // The process's listen-together session; none: no "Слушать вместе".
  std::function<RoomSession*()> room;
  // "Друзья и подписки" of the shown profile at a tab (0 friends, 1
  // followers, 2 following), given the page's shell (where a person picked
  // there opens; null: none); the callback after every change there.
  std::function<void(kit::BuildContext&, DesktopNavState*, ProfilePageData, int tab,
                     std::function<void()>)>
      openFriends;
  // Another user's people sheets ("Друзья", "Подписчики"; the title
  // translated) and "Подписки", where no friends dialog is at hand.
  std::function<void(kit::BuildContext&, std::string title, std::vector<UserSummary>)> openPeople;
  std::function<void(kit::BuildContext&, std::vector<UserSummary>, std::vector<FollowedArtistRef>)>
      openFollowing;
  // "Новый плейлист": the new-playlist dialog over the page.
  std::function<void(kit::BuildContext&)> createPlaylist;
  // The together sheet (after joining or inviting from a pushed page).
  std::function<void(kit::BuildContext&)> openRoom;
  // "Комментарии" of a wall; the callback after a delete there.
  std::function<void(kit::BuildContext&, std::string handle, std::function<void()>)> openComments;
  // The realtime client's comment signal and its last event, looked up
  // when a page opens; empty: no reload on comment events.
  std::function<const kit::Listenable*()> commentsRevision;
  std::function<std::optional<nlohmann::json>()> lastCommentsEvent;
};
ProfilePageActions& profilePageActions();

struct ProfilePageOptions {
  std::optional<std::string> handle;  // none or blank: the own profile
  DesktopNavState* nav = nullptr;     // the shell's; null for the pushed page
  bool pushed = false;                // over the shell: a back pill closes it
};
kit::ViewPtr profilePage(ProfilePageOptions options);

// Texts of the page.
// Under 1000 as is; else thousands with one decimal (".0" dropped): "1,5K"
// in Russian, "1.5 K" otherwise; no larger unit.
std::string formatCompactCount(long long n);
// "—" under a minute; "45 мин", "2 ч 0 мин" ("45m", "2h 0m" in English).
std::string formatListenTime(double hours);
// m:ss of a duration in seconds, rounded; "" for none.
std::string formatTrackLength(double seconds);
// "В Zevo Music с {month} {year}" of a time in milliseconds (local zone).
std::string joinedLineText(Millis at);
// The peak day part: the first of equal maxima; -1 when all are zero.
int peakDayPart(const std::vector<double>& parts);
// The header card's measures at the card's width: compact under 760 px;
// with a banner its height (0.16 of the width, 136..188, rounded), the
// avatar's overlap into it and the identity column's extra drop.
struct HeaderCardSizes {
  bool compact = false;
  double banner = 0, avatar = 104, overlap = 0, padX = 26, padY = 24, gap = 22, drop = 0;
};
HeaderCardSizes headerCardSizes(double width, bool hasBanner);
// The showcase and favourite artists row at width `width`: side by side
// (0.56 of the width less the gap for the showcase) from 860 px when both
// show, else stacked at full width; the artists' columns.
struct ShowcaseRowWidths {
  bool sideBySide = false;
  double showcase = 0, artists = 0;
  int artistColumns = 1;
};
ShowcaseRowWidths showcaseRowWidths(double width, bool showcase, bool artists);
// Columns of the playlist grid at width `w`: one per 164 px, 1..10.
int playlistColumns(double w);
// Columns of the statistics grid for `tiles` tiles at width `w`.
int statsColumns(double w, int tiles);
// The link of a profile: the service's base, "/u/" and the encoded handle.
std::string profileLink(const std::string& handle);
// "{name} в Zevo Music — добавь в друзья: {url}".
std::string profileShareText(const std::string& name, const std::string& handle);
// Whether a comment event reloads a page showing profile `shownId`: unless
// it names a numeric "profile_id" other than a known shown id.
bool commentEventConcerns(const std::optional<nlohmann::json>& event, long long shownId);

}  // namespace zevo::ui
