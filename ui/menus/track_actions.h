#pragma once
// The actions the app runs on one track or a few: queue, radio, hide the
// artist from My Wave, add to a playlist (creating one on the way), remove
// from the library, share. The track menu, the library and home menus, the
// selection bar and the player screens call the same operations. Messages
// go through the scope of the screen that started the action. Main thread
// only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/downloads/action_scope.h"
#include "ui/player/player_services.h"

namespace zevo::ui {

class PlayerController;

// What the actions reach outside; the program's are the core's, the
// player's, My Wave's and the service client's. Tests replace them.
struct TrackActionDeps {
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
  std::function<kit::Task<std::vector<core::Playlist>>()> myPlaylists;
  std::function<kit::Task<void>(std::string playlistId, std::vector<core::Track>)>
      addTracksToPlaylist;
  std::function<kit::Task<core::Playlist>(std::string name)> createPlaylist;
  std::function<kit::Task<void>(std::string playlistId, std::string source, std::string id)>
      removeFromPlaylist;
  std::function<kit::Task<void>(std::string id)> deleteImportedTrack;
  std::function<kit::Task<void>(std::vector<core::Track>)> likeTracks, unlikeTracks;
  std::function<kit::Task<std::vector<core::Track>>(std::string source, std::string id)>
      relatedTracks;
  std::function<PlayerController*()> player;
  std::function<bool()> signedIn;
  // A seeded wave batch for a signed-in user.
  std::function<kit::Task<std::vector<core::Track>>(core::Track seed)> fetchSeededWave;
  std::function<void(WaveFeedback)> queueWaveFeedback;
  std::function<void(const std::string& outcome, bool inWave)> updateWaveStreak;
  std::function<void()> scheduleWaveFeedbackFlush;
  // POST to the service; answers the JSON text of the reply.
  std::function<kit::Task<std::string>(std::string path, std::string jsonBody)> post;
  // The wave's hidden artists from an answer's "bans" list (JSON text).
  std::function<void(const std::string& bansJson)> applyWaveBans;
  // The service's web address ("" when none is configured).
  std::function<std::string()> webBase;
  std::function<void()> scheduleSync;
  // Whether a listen-together room is active (false until rooms exist).
  std::function<bool()> inRoom;
};
TrackActionDeps& trackActionDeps();
// The program's: the core, the player, My Wave and the service client.
TrackActionDeps defaultTrackActionDeps();

// The YouTube Music watch page of a YouTube track, the id of another track
// when it is an "https://" address; none otherwise.
std::optional<std::string> externalTrackLink(const core::Track& track);
// The share link on the service's web address: "/t/", the source, "/", the
// id in base64url without "=", then t=, a= (a non-empty artist) and i= (any
// artwork) form-encoded. None without an outside link or web address.
std::optional<std::string> trackShareLink(const core::Track& track, const std::string& webBase);
// The service's short link, else the share link; none when not shareable.
kit::Task<std::optional<std::string>> trackShareUrl(core::Track track);
// "Artist — Title", a line feed and the link (blank parts left out).
std::string shareText(const core::Track& track, const std::string& url);
// Puts the text on the clipboard of the context's window (a context that
// is gone or null: nothing).
void copyToClipboard(kit::BuildContext* ctx, const std::string& text);
// Copies trackShareUrl and says "Ссылка скопирована"; no link: nothing.
kit::Task<void> copyTrackLink(ActionScope scope, core::Track track);
// No share sheet here: copies the share text and says so.
kit::Task<void> shareTrack(ActionScope scope, core::Track track,
                           std::function<void(std::string)> copy);

kit::Task<void> queueTrackAtEnd(ActionScope scope, core::Track track, bool inRoom);
kit::Task<void> queueTrackNext(ActionScope scope, core::Track track, bool inRoom);
kit::Task<void> startTrackRadio(ActionScope scope, core::Track track);
kit::Task<std::vector<core::Track>> trackRadioNextBatch(core::Track seed);

// True when normalizeArtistKey of a is not empty and equals that of b.
bool isSameArtist(const std::string& a, const std::string& b);
kit::Task<void> hideArtistFromWave(std::string artist);
kit::Task<void> hideArtistWithConfirm(ActionScope scope, core::Track track);

kit::Task<bool> isTrackInLibrary(core::Track track);
kit::Task<void> removeTrackFromLibrary(ActionScope scope, core::Track track);

// Adds through the add-to-playlist dialog inside the desktop shell (where
// `scope` came from), else through the playlist picker sheet; true when the
// tracks were added.
kit::Task<bool> addToPlaylist(ActionScope scope, std::vector<core::Track> tracks,
                              bool desktopShell = true);
// "Добавлено в «{n}»" for one track, "{k} → «{n}»" for more.
std::string addedToPlaylistText(std::size_t count, const std::string& playlistName);
// The new-playlist dialog; none for a cancel or a blank name.
kit::Task<std::optional<core::Playlist>> createPlaylistWithDialog(ActionScope scope);

}  // namespace zevo::ui
