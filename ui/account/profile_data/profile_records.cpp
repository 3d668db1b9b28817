/*
 * Converts a user's profile between JSON and the record structs in both directions. Reading is
 * lenient: small field helpers turn a missing or mistyped value into "absent" or a default, and
 * only a time out of range or an answer that is not an object throws. parseUserProfile is the
 * entrance for a service answer: it normalizes the image URLs and the unit of joined_at on its own
 * tree, then hands over to UserProfile::fromJson, which calls the fromJson of the nested records.
 * The toJson methods write the same keys back with times in milliseconds, so their output can be
 * read again by fromJson.
 */
#include "ui/account/profile_data/profile_records.h"

#include <cmath>
#include <stdexcept>

#include "ui/base/desktop_nav_state.h"
#include "ui/shell/ambient/profile_theme_json.h"

namespace zevo::ui {

using Json = nlohmann::json;

namespace {

// The bound on either side of zero that timestamp() accepts; 8,640,000,000,000,000 ms is
// 100,000,000 days of 86,400,000 ms.
constexpr double kMaxMillis = 8640000000000000.0;

// Null when `j` is not an object or lacks the key; a key that holds JSON null still gives a
// pointer, so callers check the type themselves. The pointer leads into `j` and must not outlive
// it.
const Json* at(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::optional<std::string> text(const Json& j, const char* key) {
  const Json* v = at(j, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Only a JSON true counts; 1 or "true" reads as false.
bool flag(const Json& j, const char* key) {
  const Json* v = at(j, key);
  return v && v->is_boolean() && v->get<bool>();
}

// Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. A number that does not fit is
// treated as absent, not clamped.
std::optional<long long> integer(const Json& j, const char* key) {
  const Json* v = at(j, key);
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // Casting a double outside the range of long long is undefined behaviour; 9.2e18 lies just
    // below that type's maximum of about 9.223e18.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return std::nullopt;
    return static_cast<long long>(d);
  }
  // The JSON library keeps non-negative parsed integers as unsigned, so a value above the signed
  // maximum would turn negative in the get below.
  if (v->is_number_unsigned() && v->get<unsigned long long>() > 0x7fffffffffffffffull)
    return std::nullopt;
  return v->get<long long>();
}

std::optional<double> real(const Json& j, const char* key) {
  const Json* v = at(j, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Unlike the other readers this one throws on a number out of range; an absent or non-numeric
// value is still just absent. Nothing here catches it, so one bad time in an activity or a single
// comment stops the reading of the whole profile.
std::optional<Millis> timestamp(const Json& j, const char* key) {
  const Json* v = at(j, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = std::trunc(v->get<double>());
  // Written as a negated "in range" so that NaN, for which every comparison is false, is refused
  // too.
  if (!(d >= -kMaxMillis && d <= kMaxMillis)) throw std::out_of_range("timestamp out of range");
  if (v->is_number_integer()) return v->get<long long>();
  return static_cast<Millis>(d);
}

// Keeps "no list" (nullopt) apart from "an empty list". Elements that are not objects are dropped,
// so the result can be shorter than the array, and `read` is only ever given an object.
template <class T, class F>
std::optional<std::vector<T>> objects(const Json& j, const char* key, F read) {
  const Json* v = at(j, key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<T> out;
  for (const auto& e : *v)
    if (e.is_object()) out.push_back(read(e));
  return out;
}

// Non-numbers are dropped and the rest closes up: [1, "x", 3] gives {1, 3}, so a position in the
// result need not be the position in the array.
std::optional<std::vector<double>> reals(const Json& j, const char* key) {
  const Json* v = at(j, key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<double> out;
  for (const auto& e : *v)
    if (e.is_number()) out.push_back(e.get<double>());
  return out;
}

// An absent value is written as an explicit null, which text() reads back as absent.
OrderedJson opt(const std::optional<std::string>& s) {
  return s ? OrderedJson(*s) : OrderedJson(nullptr);
}
template <class T>
OrderedJson optNum(const std::optional<T>& v) {
  return v ? OrderedJson(*v) : OrderedJson(nullptr);
}
// Absent becomes null and an empty vector becomes [], the distinction that objects() restores on
// reading.
template <class T>
OrderedJson list(const std::optional<std::vector<T>>& v) {
  if (!v) return nullptr;
  OrderedJson a = OrderedJson::array();
  for (const auto& e : *v) a.push_back(e.toJson());
  return a;
}
OrderedJson realList(const std::optional<std::vector<double>>& v) {
  if (!v) return nullptr;
  OrderedJson a = OrderedJson::array();
  for (double d : *v) a.push_back(d);
  return a;
}

// The index of the matching name is cast straight to the enumerator: "incoming" is at index 2 of
// kFriendNames and gives FriendState(2). The match is case-sensitive; a non-string or unknown name
// gives the fallback.
template <class E, std::size_t N>
E byName(const Json& value, const char* const (&names)[N], E fallback) {
  if (!value.is_string()) return fallback;
  const std::string& s = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) return E(i);
  return fallback;
}

// These three tables serve both directions, as the index in toString and as the result in byName.
// Their order must follow the numeric values of the enumerators, counted from 0; a new enumerator
// needs its name at the matching place.
const char* const kActivityNames[] = {"listening", "online", "offline"};
const char* const kFriendNames[] = {"none", "outgoing", "incoming", "friends"};
const char* const kVisNames[] = {"everyone", "friends", "nobody"};

// A missing key gives the same result as an unknown value in parseVis: everyone.
Vis visAt(const Json& j, const char* key) {
  const Json* v = at(j, key);
  return v ? parseVis(*v) : Vis::everyone;
}

}  // namespace

const char* toString(ActivityKind k) {
  return kActivityNames[int(k)];
}
const char* toString(FriendState s) {
  return kFriendNames[int(s)];
}
const char* toString(Vis v) {
  return kVisNames[int(v)];
}
FriendState parseFriendState(const Json& value) {
  return byName(value, kFriendNames, FriendState::none);
}
Vis parseVis(const Json& value) {
  return byName(value, kVisNames, Vis::everyone);
}

// With `withDuration` false, durationSec keeps the struct's default even if the JSON has a
// duration. A missing source reads as "local".
ProfileTrack ProfileTrack::fromJson(const Json& j, bool withDuration) {
  ProfileTrack t;
  t.source = text(j, "source").value_or("local");
  t.id = text(j, "id").value_or("");
  t.title = text(j, "title").value_or("");
  t.artist = text(j, "artist").value_or("");
  t.artwork = text(j, "artwork");
  if (withDuration) t.durationSec = real(j, "duration_sec").value_or(0.0);
  return t;
}

OrderedJson ProfileTrack::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["source"] = source;
  j["id"] = id;
  j["title"] = title;
  j["artist"] = artist;
  j["artwork"] = opt(artwork);
  j["duration_sec"] = durationSec;
  return j;
}

FollowedArtistRef FollowedArtistRef::fromJson(const Json& j) {
  // Filled by position; source and name are both strings, so swapping their declarations would
  // still compile and exchange the values.
  return {text(j, "source").value_or(""), text(j, "name").value_or(""), text(j, "avatar")};
}

OrderedJson FollowedArtistRef::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["source"] = source;
  j["name"] = name;
  j["avatar"] = opt(avatar);
  return j;
}

ProfileStats ProfileStats::fromJson(const Json& j) {
  ProfileStats s;
  s.hours = real(j, "hours").value_or(0.0);
  s.plays = integer(j, "plays").value_or(0);
  // topArtists is a plain vector, so a missing list and an empty one look alike here, unlike
  // week_hours and day_parts, which stay absent.
  if (const Json* a = at(j, "top_artists"); a && a->is_array()) {
    for (const auto& e : *a)
      if (e.is_object())
        s.topArtists.emplace_back(text(e, "name").value_or(""), integer(e, "plays").value_or(0));
  }
  s.tracksInLibrary = integer(j, "tracks_in_library");
  s.weekHours = reals(j, "week_hours");
  s.dayParts = reals(j, "day_parts");
  return s;
}

OrderedJson ProfileStats::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["hours"] = hours;
  j["plays"] = plays;
  OrderedJson top = OrderedJson::array();
  for (const auto& [name, n] : topArtists) {
    OrderedJson e = OrderedJson::object();
    e["name"] = name;
    e["plays"] = n;
    top.push_back(std::move(e));
  }
  j["top_artists"] = std::move(top);
  j["tracks_in_library"] = optNum(tracksInLibrary);
  j["week_hours"] = realList(weekHours);
  j["day_parts"] = realList(dayParts);
  return j;
}

ProfileActivity ProfileActivity::fromJson(const Json& j) {
  ProfileActivity a;
  // A missing kind leaves the struct's default; a kind that is present but unknown becomes
  // offline.
  if (const Json* k = at(j, "kind")) a.kind = byName(*k, kActivityNames, ActivityKind::offline);
  if (const Json* t = at(j, "track"); t && t->is_object()) a.track = ProfileTrack::fromJson(*t);
  a.lastSeen = timestamp(j, "last_seen");
  return a;
}

OrderedJson ProfileActivity::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["kind"] = toString(kind);
  j["track"] = track ? track->toJson() : OrderedJson(nullptr);
  j["last_seen"] = optNum(lastSeen);
  return j;
}

ProfileComment ProfileComment::fromJson(const Json& j) {
  ProfileComment c;
  c.id = integer(j, "id").value_or(0);
  // The qualified names are needed because the members `at` and `text` hide the helper functions
  // of the same name inside this class.
  const Json* a = zevo::ui::at(j, "author");
  // A missing or malformed author is read from an empty object, so the comment itself is kept.
  c.author = UserSummary::fromJson(a && a->is_object() ? *a : Json::object());
  c.text = zevo::ui::text(j, "text").value_or("");
  c.at = timestamp(j, "at").value_or(0);
  c.canDelete = flag(j, "can_delete");
  c.likes = integer(j, "likes").value_or(0);
  c.liked = flag(j, "liked");
  return c;
}

OrderedJson ProfileComment::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["id"] = id;
  j["author"] = author.toJson();
  j["text"] = text;
  j["at"] = at;
  j["can_delete"] = canDelete;
  j["likes"] = likes;
  j["liked"] = liked;
  return j;
}

ProfilePlaylistCard ProfilePlaylistCard::fromJson(const Json& j) {
  ProfilePlaylistCard p;
  p.id = text(j, "id").value_or("");
  p.name = text(j, "name").value_or("");
  p.trackCount = integer(j, "track_count").value_or(0);
  if (const Json* a = at(j, "artworks"); a && a->is_array())
    for (const auto& e : *a)
      if (e.is_string()) p.artworks.push_back(e.get<std::string>());
  p.shareCode = text(j, "share_code");
  return p;
}

OrderedJson ProfilePlaylistCard::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["id"] = id;
  j["name"] = name;
  j["track_count"] = trackCount;
  j["artworks"] = artworks;
  // Left out when absent instead of written as null; text() reads both the same way.
  if (shareCode) j["share_code"] = *shareCode;
  return j;
}

ProfilePrivacy ProfilePrivacy::fromJson(const Json& j) {
  ProfilePrivacy p;
  p.activity = visAt(j, "activity");
  p.stats = visAt(j, "stats");
  p.showcase = visAt(j, "showcase");
  p.playlists = visAt(j, "playlists");
  p.social = visAt(j, "social");
  p.comments = visAt(j, "comments");
  p.joined = visAt(j, "joined");
  p.follows = visAt(j, "follows");
  return p;
}

OrderedJson ProfilePrivacy::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["activity"] = toString(activity);
  j["stats"] = toString(stats);
  j["showcase"] = toString(showcase);
  j["playlists"] = toString(playlists);
  j["social"] = toString(social);
  j["comments"] = toString(comments);
  j["joined"] = toString(joined);
  j["follows"] = toString(follows);
  return j;
}

UserProfile UserProfile::fromJson(const Json& j) {
  UserProfile p;
  // The handle is consulted only when "id" is missing or not a usable integer; with neither key
  // the struct's default id stays.
  if (auto id = integer(j, "id")) {
    p.id = *id;
  } else if (const Json* h = at(j, "handle")) {
    p.id = parseIdHandle(*h);
  }
  p.name = text(j, "name").value_or("");
  p.username = text(j, "username");
  // An empty username counts as none, so handle() sees one form of "no username".
  if (p.username && p.username->empty()) p.username.reset();
  p.avatarUrl = text(j, "avatar_url");
  p.bannerUrl = text(j, "banner_url");
  if (const Json* t = at(j, "theme"); t && !t->is_null()) p.theme = profileThemeFromJson(*t);
  p.tester = flag(j, "tester");
  p.bio = text(j, "bio");
  if (const Json* a = at(j, "activity"); a && a->is_object())
    p.activity = ProfileActivity::fromJson(*a);
  p.friendsCount = integer(j, "friends_count");
  p.followersCount = integer(j, "followers_count");
  p.followingCount = integer(j, "following_count");
  // The lambda lets the default of withDuration apply; a bare function pointer would have to be
  // called with both arguments.
  p.showcase =
      objects<ProfileTrack>(j, "showcase", [](const Json& e) { return ProfileTrack::fromJson(e); });
  if (const Json* s = at(j, "stats"); s && s->is_object()) p.stats = ProfileStats::fromJson(*s);
  p.playlists = objects<ProfilePlaylistCard>(j, "playlists", ProfilePlaylistCard::fromJson);
  p.friends = objects<UserSummary>(j, "friends", UserSummary::fromJson);
  p.followers = objects<UserSummary>(j, "followers", UserSummary::fromJson);
  p.followingUsers = objects<UserSummary>(j, "following_users", UserSummary::fromJson);
  p.comments = objects<ProfileComment>(j, "comments", ProfileComment::fromJson);
  p.commentsTotal = integer(j, "comments_total");
  p.commentsClosed = flag(j, "comments_closed");
  p.canComment = flag(j, "can_comment");
  p.joinedAt = timestamp(j, "joined_at");
  if (const Json* f = at(j, "friend_state")) p.friendState = parseFriendState(*f);
  p.following = flag(j, "following");
  // Read without its duration, so a profile written by toJson and read again loses the duration of
  // current_track.
  if (const Json* c = at(j, "current_track"); c && c->is_object())
    p.currentTrack = ProfileTrack::fromJson(*c, false);
  p.currentTrackProgress = real(j, "current_track_progress");
  p.followedArtists =
      objects<FollowedArtistRef>(j, "followed_artists", FollowedArtistRef::fromJson);
  return p;
}

OrderedJson UserProfile::toJson() const {
  OrderedJson j = OrderedJson::object();
  j["id"] = id;
  j["name"] = name;
  j["username"] = opt(username);
  j["avatar_url"] = opt(avatarUrl);
  j["banner_url"] = opt(bannerUrl);
  if (theme) j["theme"] = profileThemeToJson(*theme);
  j["tester"] = tester;
  j["bio"] = opt(bio);
  j["activity"] = activity ? activity->toJson() : OrderedJson(nullptr);
  j["friends_count"] = optNum(friendsCount);
  j["followers_count"] = optNum(followersCount);
  j["following_count"] = optNum(followingCount);
  j["showcase"] = list(showcase);
  j["stats"] = stats ? stats->toJson() : OrderedJson(nullptr);
  j["playlists"] = list(playlists);
  j["friends"] = list(friends);
  // These two lists, like the theme, are omitted when absent, while the other lists are written as
  // null.
  if (followers) j["followers"] = list(followers);
  if (followingUsers) j["following_users"] = list(followingUsers);
  j["comments"] = list(comments);
  j["comments_total"] = optNum(commentsTotal);
  j["comments_closed"] = commentsClosed;
  j["can_comment"] = canComment;
  j["joined_at"] = optNum(joinedAt);
  j["friend_state"] = toString(friendState);
  j["following"] = following;
  j["current_track"] = currentTrack ? currentTrack->toJson() : OrderedJson(nullptr);
  j["current_track_progress"] = optNum(currentTrackProgress);
  j["followed_artists"] = list(followedArtists);
  return j;
}

// Fills only what the summary holds. A user who is not online gets no activity at all rather than
// an offline one, and the lists stay absent.
UserProfile UserProfile::fromUserSummary(const UserSummary& user) {
  UserProfile p;
  p.id = user.id;
  p.name = user.name;
  p.username = user.username;
  p.avatarUrl = user.avatarUrl;
  p.bannerUrl = user.bannerUrl;
  p.theme = user.theme;
  p.tester = user.tester;
  if (user.online) p.activity = ProfileActivity{ActivityKind::online, std::nullopt, std::nullopt};
  return p;
}

std::string UserProfile::handle() const {
  return profileHandleOf(username, id);
}

// Copies the answer because the other overload rewrites the tree it works on; a caller that no
// longer needs the answer can move it in and save the copy.
UserProfile parseUserProfile(const Json& answer) {
  return parseUserProfile(Json(answer));
}

// Throws std::invalid_argument for an answer that is not an object, and passes on the
// std::out_of_range of timestamp(). The caller's value is left moved from in either case.
UserProfile parseUserProfile(Json&& answer) {
  Json j = std::move(answer);
  normalizeImageUrlsInPlace(j);
  if (!j.is_object()) throw std::invalid_argument("the profile answer is not an object");
  // Only this path converts seconds; UserProfile::fromJson takes joined_at as milliseconds.
  // 1700000000 is below the limit and becomes 1700000000000, while a value already at
  // 1700000000000 stays as it is.
  if (auto it = j.find("joined_at"); it != j.end() && it->is_number_integer()) {
    const long long v = it->get<long long>();
    // Seconds; a value so negative that it would overflow stays and fails
    // the range check.
    if (v < 100000000000LL && v > -9223372036854775LL) *it = v * 1000;
  }
  return UserProfile::fromJson(j);
}

}  // namespace zevo::ui
