#pragma once
// The state and loading of one open profile page: the own profile
// assembled from local data (with the service's copy and the last saved
// copy filling gaps, then saved and published), or another user's profile
// painted first from memory or the HTTP cache and then from the service.
// Every load takes a request number; only the newest load of an open page
// changes it. Held by a shared pointer so that a load still running after
// the page closed finds it closed. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/account/profile_data/track_key_set.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/service/session_user.h"

namespace zevo::ui {

// The friend lists of the own account (the social module fills the seam;
// without it they are absent).
struct FriendListsData {
  std::vector<UserSummary> friends, incoming, outgoing;
};

// One listening history entry: the track and when it was last heard
// (milliseconds since the epoch; 0 when the store holds no time).
struct ProfileHistoryEntry {
  core::Track track;
  std::int64_t atMs = 0;
};

// The local and service sources one own assembly reads; each may be empty
// (an empty or failing source counts as absent).
struct ProfileSources {
  std::function<kit::Task<std::vector<core::Track>>()> favourites;
  // Shared with the other pages: a long playlist is not copied for this one.
  std::function<kit::Task<SharedPlaylistList>()> playlists;
  std::function<kit::Task<core::ListenTotals>()> totals;
  std::function<kit::Task<std::vector<core::ArtistCount>>(int limit)> topArtists;
  std::function<kit::Task<std::vector<core::FollowedArtist>>()> followedArtists;
  std::function<kit::Task<std::vector<ProfileHistoryEntry>>()> history;  // newest first
  // The listening statistics: this week's hours per day (seven, the week
  // summary's, else the last seven days'), and the shares of the four parts
  // of the day; none where the store holds nothing.
  std::function<kit::Task<std::optional<std::vector<double>>>()> weekHours;
  std::function<kit::Task<std::optional<std::vector<double>>>()> dayParts;
  // allowStale, cachedOnly.
  std::function<kit::Task<FriendListsData>(bool, bool)> friendLists;
  // A playable track for a stored reference.
  std::function<kit::Task<core::Track>(ProfileTrack)> trackFromLink;
  // An artist's avatar URL (none: it has none); empty: no avatars are
  // looked up (the test binding).
  std::function<kit::Task<std::optional<std::string>>(std::string name)> artistAvatar;
  std::function<std::optional<core::Track>()> currentTrack;
};
// The program's sources (the native core, the player); installed by the module.
ProfileSources& profileSources();

// How long a page waits for another user's profile before it shows where
// it stands (the error view while it has nothing of the user's own to
// show), and how long the exchange itself may run on meanwhile: an answer
// that comes after the wait is still shown.
inline constexpr kit::Duration kProfileAnswerWait = std::chrono::seconds(5);
inline constexpr kit::Duration kProfileExchangeLimit = std::chrono::seconds(20);

// GET /api/u/<handle> (`timeout` a try); the handle percent-encoded as one
// segment.
kit::Task<nlohmann::json> getUserProfile(ApiClient& api, std::string handle, bool noCache,
                                         bool allowStale = true,
                                         kit::Duration timeout = kProfileAnswerWait);

class ProfileLoader : public std::enable_shared_from_this<ProfileLoader> {
 public:
  // `signedOutLoads`: the pushed user page, which asks the service for a
  // profile also while nobody is signed in.
  static std::shared_ptr<ProfileLoader> create(std::optional<std::string> requestedHandle,
                                               bool signedOutLoads = false);

  // No handle or a blank one.
  bool isOwn() const;
  // Trimmed, one leading "@" removed.
  std::string handle() const;
  // Shared with the memories; replaced whole on every change.
  const SharedPageData& data() const { return data_; }
  bool loading() const { return loading_; }
  // What is shown is only the caller's card of the user (paintProvisional):
  // the user's relation to the viewer is not known yet.
  bool provisional() const { return data_ && provisional_; }
  const std::optional<std::string>& error() const { return error_; }
  const TrackKeySet& likedKeys() const { return likedKeys_; }
  int requestNumber() const { return request_; }
  // How many service answers for another user were shown (the page's
  // comments beyond the first page belong to the answer before).
  int answers() const { return answers_; }

  // Called after every change of what the page shows.
  std::function<void()> onChanged;

  // The first paint from memory, without a request.
  void restoreCached();
  kit::Task<void> load(bool force, bool quiet = false);
  // Changes the handle: clears the error, paints from memory, loads.
  void setRequestedHandle(std::optional<std::string> handle);
  kit::Task<void> refreshFavouriteKeys();
  // The own page's listening figures read again (totals, top artists, the
  // week's hours, the day parts) into the shown data, without a request;
  // a page that shows no own data yet is loaded quietly instead.
  kit::Task<void> refreshOwnStats();
  // Looks up, without waiting, the avatars of the first eight of `top` that
  // artistAvatarCache does not know; each one found redraws the open page,
  // a failed look-up is remembered as none.
  void resolveTopArtistAvatars(const std::vector<std::pair<std::string, long long>>& top);
  // Shows `key` liked or not at once (a like on its way).
  void setLiked(const std::string& key, bool liked);
  // Shows `data` at once (an action's expected result); a load started
  // before it is overtaken.
  void show(ProfilePageData data);
  void show(SharedPageData data);
  // A first paint from the user's card while nothing is shown: the stored
  // answer of the next load replaces it, keeping the card's theme and
  // banner where that answer has none. The caller redraws.
  void paintProvisional(ProfilePageData data);
  // Follows the shown profile's realtime topic (none for an id under 1).
  void watchProfile(long long userId);
  const std::optional<std::string>& topic() const { return topic_; }
  // The page is gone: later answers change nothing; the topic is released.
  void close() {
    watchProfile(0);
    open_ = false;
  }
  bool isOpen() const { return open_; }

  // The minimal own page of a session user (or of nobody).
  static ProfilePageData buildFromSession(const std::optional<SessionUser>& user);

 private:
  ProfileLoader(std::optional<std::string> handle, bool signedOutLoads)
      : requested_(std::move(handle)), signedOutLoads_(signedOutLoads) {}
  bool current(int n) const { return open_ && request_ == n; }
  void changed() {
    if (open_ && onChanged) onChanged();
  }
  kit::Task<void> loadOther(int n, std::string handle, bool force, bool quiet);
  kit::Task<void> loadOwn(int n, bool force);
  static kit::Task<void> lookUpArtistAvatar(
      std::weak_ptr<ProfileLoader> weak,
      std::function<kit::Task<std::optional<std::string>>(std::string)> look, std::string name);

  std::optional<std::string> requested_;
  SharedPageData data_;
  bool loading_ = true;
  std::optional<std::string> error_;
  int request_ = 0;
  int answers_ = 0;
  bool open_ = true;
  TrackKeySet likedKeys_;
  bool signedOutLoads_ = false;
  bool provisional_ = false;  // data_ is only the card of paintProvisional
  std::optional<std::string> topic_;
};

// The reference a profile keeps of a track.
ProfileTrack profileTrackOf(const core::Track& track);
// Stores a new showcase: "profile_showcase_v1" (the keys in order), then
// "profile_showcase_meta_v1" (key → reference); a failed write is skipped.
kit::Task<void> saveShowcase(std::vector<core::Track> tracks);

// Whether `handle` names the signed-in user (username in any case, or
// "id:" and the own id).
bool handleNamesUser(const std::string& handle, const std::optional<SessionUser>& user);

// The day-part shares of a history of local hours (four buckets of six
// hours); none for an empty history.
std::optional<std::vector<double>> dayPartsOfHours(const std::vector<int>& hours);
// The same over history entries, each at the local hour of its time; an
// entry without a time has no part of the day.
std::optional<std::vector<double>> dayPartsOfHistory(
    const std::vector<ProfileHistoryEntry>& history);

// The signed-in user kept under "cached_account_meta_v1" for the screens
// that open before the service has named the user; none when it is absent,
// empty, unreadable or not an object.
kit::Task<std::optional<SessionUser>> loadCachedAccountMeta(SettingsStore& settings);
// Keeps `user` there when it has an id above 0 or a username; silent on
// every failure.
kit::Task<void> cacheAccountMeta(SettingsStore& settings, SessionUser user);

}  // namespace zevo::ui
