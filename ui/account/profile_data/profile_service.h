#pragma once
// The process-wide profile operations and caches: the own profile's
// publication in its everyone and friends versions (de-duplicated against
// the last accepted body), the share codes of published playlists, the
// check that the local data belongs to the signed-in account, the stored
// privacy, and the memories of profile pages and profiles (24 each, least
// recently used out first) that sign-out and 401 clear. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/base/settings_store.h"
#include "ui/common/tracks/shared_track_list.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {

class ApiClient;

// What one profile page shows; replaced whole on every change.
struct ProfilePageData {
  UserProfile profile;
  bool isOwn = false;
  ProfilePrivacy privacy;                         // all everyone for other users
  std::vector<core::Track> showcaseTracks;        // own only, at most 5
  std::vector<core::Track> favourites;            // own only
  SharedPlaylistList playlists;                   // own only
  std::vector<std::string> libraryTiles;          // own only; "__fav__" for the favourites
  std::vector<UserSummary> incoming, outgoing;    // own friend requests
  std::vector<UserSummary> followers, following;  // another user's lists
  std::optional<std::vector<double>> dayParts;    // own only
  bool stale = false;  // friend lists or the service copy came from a saved copy
  // The owner's statistics tile layout ("stats_layout", null: the defaults)
  // and section order ("block_order"), as published.
  nlohmann::json statsLayout;
  nlohmann::json blockOrder;

  // Another user's page from the service's answer; throws when
  // parseUserProfile does.
  static ProfilePageData fromProfileJson(const nlohmann::json& answer);
};

// Every map item of a list read as a raw user card; a non-list is empty.
std::vector<UserSummary> parseUserList(const nlohmann::json& value);

// What the profile service reads and calls; the module installs the
// program's, tests their own.
struct ProfileEnv {
  ApiClient* api = nullptr;
  SettingsStore* settings = nullptr;
  std::function<kit::Task<std::vector<core::Playlist>>()> playlists;
  // Publishes a playlist; its public link.
  std::function<kit::Task<std::string>(core::Playlist)> sharePlaylist;
  // The sync service's marks: the account whose data was just reset and
  // the one a completed sync confirmed as the owner.
  std::function<std::optional<long long>()> pendingFirstPassUser, confirmedOwnerUser;
  // The realtime topics of shown profiles ("profile:<id>"); empty under
  // the test binding.
  std::function<void(const std::string&)> subscribe, unsubscribe;
  // Starts a sync pass without waiting for it; empty in tests.
  std::function<void()> startSync;
};
ProfileEnv& profileEnv();

// Which audience sees a section of `privacy` item `v`.
bool visibleTo(Vis v, bool forFriends);

class ProfileService {
 public:
  // The own profile's projection for one audience.
  static OrderedJson audienceJson(const UserProfile& profile, const ProfilePrivacy& privacy,
                                  bool forFriends);
  // Publishes both versions unless the body equals the last accepted one
  // or the local data is another account's. Never fails.
  static kit::Task<void> publishOwnProfile(UserProfile profile, ProfilePrivacy privacy);
  // publishOwnProfile with the stored privacy; nothing while that is unreadable.
  static kit::Task<void> publishWithStoredPrivacy(UserProfile profile);
  // Share codes of the owner's playlists among `ids` (tracks required),
  // reused while name and ordered tracks are unchanged.
  static kit::Task<std::map<std::string, std::string>> ensureShareCodes(
      long long ownerId, std::vector<std::string> ids);
};

// Whether the local data belongs to `accountId` of the session. Never fails;
// an unreadable owner setting counts as someone else's.
kit::Task<bool> isLocalDataOwner(long long accountId);

// "profile_privacy_v1"; absent or empty: all everyone. Unreadable (a failed
// read, bad JSON, not an object): none, so nothing is published on it.
kit::Task<std::optional<ProfilePrivacy>> readStoredPrivacy();
// The privacy to show: the stored one, else all everyone.
kit::Task<ProfilePrivacy> loadProfilePrivacy();

// The signature of a playlist's name and ordered track keys (stable
// across runs).
std::string playlistShareSignature(const core::Playlist& playlist);

// ---- memories ----
// The memories share the page data with the pages that show it: a library
// of thousands of tracks is not copied to be remembered.
using SharedPageData = std::shared_ptr<const ProfilePageData>;
struct OwnProfileMemory {
  SharedPageData data;
  long long ownerId = 0;
};
OwnProfileMemory& ownProfilePageCache();
// Lower-cased handle → another user's page; at most 24.
LruMap<SharedPageData>& profilePageCache();
void putProfilePageCache(const std::string& key, SharedPageData data);
void putProfilePageCache(const std::string& key, ProfilePageData data);
// The stored copy of the own profile ("cached_own_profile_v1") as last
// read or written, so that a reload of the own page does not read the
// same text again.
struct StoredOwnProfile {
  std::string text;
  std::shared_ptr<const UserProfile> profile;
};
StoredOwnProfile& storedOwnProfile();
// Handle → profile for the pushed user page's first paint; at most 24.
LruMap<UserProfile>& profileCache();
// Artist name → avatar (none: looked up and not found); at most 128.
LruMap<std::optional<std::string>>& artistAvatarCache();
// The last body the service accepted.
std::optional<std::string>& lastPublishedProfileJson();

// Empties the own and other page memories.
void clearProfilePageCache();
// Empties the profile memory and forgets the last published body.
void clearProfileCache();

// The lower-cased text (ASCII letters; other bytes kept).
std::string lowerHandle(std::string s);

}  // namespace zevo::ui
