#pragma once
// A profile as it travels: the service's answer, the own profile cached as
// "cached_own_profile_v1" and the published projections. Every reader is
// lenient (a missing or mistyped key gives the field's default, list items
// of the wrong type are skipped); the one failure is a timestamp outside
// ±8.64e15 ms, which fails the whole read. Writers keep the key order the
// service and the stored copies rely on.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/account/profile_data/user_summary.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

using OrderedJson = nlohmann::ordered_json;

enum class ActivityKind { listening, online, offline };
enum class FriendState { none, outgoing, incoming, friends };
enum class Vis { everyone, friends, nobody };

const char* toString(ActivityKind k);
const char* toString(FriendState s);
const char* toString(Vis v);
// Exact names; anything else is none.
FriendState parseFriendState(const nlohmann::json& value);
// Exact names; anything else is everyone.
Vis parseVis(const nlohmann::json& value);

// Milliseconds since the epoch.
using Millis = long long;

struct ProfileTrack {
  std::string source = "local";
  std::string id, title, artist;
  std::optional<std::string> artwork;
  double durationSec = 0;
  // `withDuration` false: "duration_sec" is not read (current_track).
  static ProfileTrack fromJson(const nlohmann::json& j, bool withDuration = true);
  OrderedJson toJson() const;
  std::string key() const { return source + ":" + id; }
  bool operator==(const ProfileTrack&) const = default;
};

struct FollowedArtistRef {
  std::string source, name;
  std::optional<std::string> avatar;
  static FollowedArtistRef fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
  bool operator==(const FollowedArtistRef&) const = default;
};

struct ProfileStats {
  double hours = 0;
  long long plays = 0;
  std::vector<std::pair<std::string, long long>> topArtists;
  std::optional<long long> tracksInLibrary;
  std::optional<std::vector<double>> weekHours;  // seven, Monday first, when complete
  std::optional<std::vector<double>> dayParts;   // night, morning, day, evening
  static ProfileStats fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
  bool operator==(const ProfileStats&) const = default;
};

struct ProfileActivity {
  ActivityKind kind = ActivityKind::offline;
  std::optional<ProfileTrack> track;
  std::optional<Millis> lastSeen;
  static ProfileActivity fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
  bool operator==(const ProfileActivity&) const = default;
};

struct ProfileComment {
  long long id = 0;
  UserSummary author;
  std::string text;
  Millis at = 0;
  bool canDelete = false;
  long long likes = 0;
  bool liked = false;
  bool operator==(const ProfileComment&) const = default;
  static ProfileComment fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
};

struct ProfilePlaylistCard {
  std::string id, name;
  long long trackCount = 0;
  std::vector<std::string> artworks;
  std::optional<std::string> shareCode;
  static ProfilePlaylistCard fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
  bool operator==(const ProfilePlaylistCard&) const = default;
};

struct ProfilePrivacy {
  Vis activity = Vis::everyone, stats = Vis::everyone, showcase = Vis::everyone,
      playlists = Vis::everyone, social = Vis::everyone, comments = Vis::everyone,
      joined = Vis::everyone, follows = Vis::everyone;
  static ProfilePrivacy fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
  bool operator==(const ProfilePrivacy&) const = default;
};

struct UserProfile {
  long long id = 0;
  std::string name;
  std::optional<std::string> username;  // never empty
  std::optional<std::string> avatarUrl, bannerUrl;
  std::optional<ProfileTheme> theme;
  bool tester = false;
  std::optional<std::string> bio;
  std::optional<ProfileActivity> activity;
  std::optional<long long> friendsCount, followersCount, followingCount;
  std::optional<std::vector<ProfileTrack>> showcase;
  std::optional<ProfileStats> stats;
  std::optional<std::vector<ProfilePlaylistCard>> playlists;
  std::optional<std::vector<UserSummary>> friends, followers, followingUsers;
  std::optional<std::vector<ProfileComment>> comments;
  std::optional<long long> commentsTotal;
  bool commentsClosed = false;
  bool canComment = false;
  std::optional<Millis> joinedAt;
  FriendState friendState = FriendState::none;
  bool following = false;
  std::optional<ProfileTrack> currentTrack;
  std::optional<double> currentTrackProgress;
  std::optional<std::vector<FollowedArtistRef>> followedArtists;
  bool operator==(const UserProfile&) const = default;

  // Throws std::out_of_range for a timestamp outside the representable range.
  static UserProfile fromJson(const nlohmann::json& j);
  OrderedJson toJson() const;
  // The username, else "id:" and the id (from 1), else "".
  std::string handle() const;
  // The least a user card tells: id, name, username, pictures, theme and
  // the tester flag; online (without a track) when the card is; every list
  // and count absent.
  static UserProfile fromUserSummary(const UserSummary& user);
};

// A service answer: image addresses normalised, an integer "joined_at"
// under 1e11 taken as seconds, then read. Throws for a non-object answer
// and for a timestamp out of range.
UserProfile parseUserProfile(const nlohmann::json& answer);
// The same on an answer given away, read without a copy.
UserProfile parseUserProfile(nlohmann::json&& answer);

}  // namespace zevo::ui
