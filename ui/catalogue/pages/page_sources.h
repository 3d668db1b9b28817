#pragma once
// What the catalogue pages (search, artist, album) ask of the rest of the
// program: the native core's searches, history, favourites, follows and
// playlists, the album resolver, the session and the player. The program
// uses nativePageSources(); tests replace pageSources() with fakes. Every
// function may throw; each page says what a failure means for it. Main
// thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/catalogue/readers/album_records.h"
#include "ui/catalogue/readers/artist_albums_readers.h"

namespace zevo::ui {

// The playback controller as the pages use it.
class CataloguePlayer {
 public:
  virtual ~CataloguePlayer() = default;
  virtual std::optional<core::Track> currentTrack() const = 0;
  virtual bool playing() const = 0;
  virtual kit::Task<void> play() = 0;
  virtual kit::Task<void> pause() = 0;
  virtual kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex,
                                    bool shuffle) = 0;
  // Runs `fn` when the current track or the playing flag may have changed.
  [[nodiscard]] virtual kit::Subscription onChanged(std::function<void()> fn) = 0;
};

using AlbumAnswer = std::optional<AlbumInfo>;
enum class FriendsRead { cached, fresh };

struct PageSources {
  std::function<kit::Task<std::vector<core::Track>>(std::string provider, std::string query)>
      searchProvider;
  std::function<kit::Task<core::ArtistInfo>(std::string provider, std::string name,
                                            std::optional<std::string> artistId)>
      artistInfo;
  std::function<kit::Task<std::vector<std::string>>()> searchHistory;
  std::function<kit::Task<void>(std::string)> rememberSearchQuery;
  std::function<kit::Task<void>(std::string)> forgetSearchQuery;
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
  // The listening history's tracks, newest first.
  std::function<kit::Task<std::vector<core::Track>>()> listenHistory;
  std::function<kit::Task<std::vector<core::FollowedArtist>>()> followedArtists;
  // Answers whether the track is a favourite now.
  std::function<kit::Task<bool>(core::Track)> toggleFavourite;
  std::function<kit::Task<void>(std::optional<std::string> avatar, bool follow, std::string name,
                                std::string provider)>
      setArtistFollowed;
  std::function<kit::Task<core::Track>(std::string source, std::string id, std::string title,
                                       std::string artist, std::optional<std::string> artwork)>
      trackFromLink;
  std::function<kit::Task<std::vector<core::Playlist>>()> myPlaylists;
  std::function<kit::Task<core::Playlist>(std::string name)> createPlaylist;
  std::function<kit::Task<void>(std::string id, std::vector<core::Track>)> addTracksToPlaylist;
  // The album resolver: lookups answer none on failure and never throw.
  std::function<kit::Future<AlbumAnswer>(core::Track, bool force)> lookupAlbum;
  std::function<kit::Future<AlbumAnswer>(ArtistAlbum, bool force)> resolveAlbum;
  std::function<AlbumAnswer(const core::Track&)> cachedAlbumFor;
  std::function<AlbumAnswer(const ArtistAlbum&)> cachedAlbum;
  std::function<kit::Task<std::vector<ArtistAlbum>>(std::string name)> loadArtistAlbums;
  // The song whose lyrics hold a line of four words or more, with the
  // matched line; none when nothing matched. Empty: no lyric search (the
  // lyrics module installs it).
  std::function<kit::Task<std::optional<std::pair<core::Track, std::string>>>(std::string query)>
      lyricLine;
  // The friends answer (GET "/api/friends"): the cached body without a
  // request, or the fresh one; none when there is none. Empty: no friends
  // strip (the social module installs it with friendTile).
  std::function<kit::Task<std::optional<Json>>(FriendsRead)> friendsActivity;
  // One friend's tile of the strip: its profile and play-along actions.
  std::function<kit::ViewPtr(const Json& friendMap,
                             std::function<void(std::string handle)> openProfile,
                             std::function<void(Json track)> playAlong)>
      friendTile;
  // A user is signed in (the service client holds a token).
  std::function<bool()> signedIn;
  std::function<bool()> incognito;
  // Asks for a sync pass with its defaults; nothing while there is no sync.
  std::function<void()> scheduleSync;
  // After a favourite changed: the revision (every page reloads its keys).
  std::function<void()> favouritesChanged;
  std::function<void()> libraryChanged;
  // A transient notice for 4 s (Russian text, translated when shown).
  std::function<void(std::string text)> notice;
  // The same with an action button (its Russian label, translated when
  // shown) that runs `action`.
  std::function<void(std::string text, std::string actionLabel, std::function<void()> action)>
      noticeWithAction;
  // Pushes the page of a local playlist over the shell (where no shell
  // navigation is at hand); false when there is no navigator yet.
  std::function<bool(std::string playlistId)> pushPlaylistPage;
  // The process's player; null before the start-up made one.
  std::function<CataloguePlayer*()> player;
};

// The real program's sources: the native binding, the process-wide album
// resolver, the session port, the playback controller.
PageSources nativePageSources();
// The sources the pages use; nativePageSources() on first use.
PageSources& pageSources();

}  // namespace zevo::ui
