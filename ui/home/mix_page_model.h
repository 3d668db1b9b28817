#pragma once
// The data of a generated mix's page: its tracks (the mix's own, else a
// load; a stale mix rebuilt in the background and taken from the store),
// the hearts, the now-playing mark, play and shuffle as a wave-mode queue
// with the mix's own next batches, and saving the tracks as a playlist.
// A page handed another mix drops what the previous one still loads.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {

// The track count and the total length (in the UI language) joined by
// " · ", each only when not empty.
std::string mixMetaLine(const std::vector<Track>& tracks);

class MixPageModel : public kit::ChangeNotifier {
 public:
  struct Deps {
    WaveBuilder* builder = nullptr;  // none: waveBuilder()
    std::function<PlayerController*()> player = [] { return playerController(); };
    std::function<kit::Task<std::vector<Track>>()> favoriteTracks;
    std::function<kit::Task<bool>(Track)> toggleFavourite;
    std::function<kit::Task<core::Playlist>(std::string name)> createPlaylist;
    std::function<kit::Task<void>(std::string id, std::vector<Track>)> addTracksToPlaylist;
    // After a save: the library and sync are told.
    std::function<void()> afterSave;
    std::function<void(const std::string& text, int seconds)> notice;
    std::function<std::string(const std::string&)> translate;
  };
  MixPageModel(Deps deps, Mix mix);
  ~MixPageModel() override;

  const Mix& mix() const { return mix_; }
  std::vector<Track> tracks;
  std::set<std::string> favouriteKeys;
  bool loading = false, saving = false;
  std::optional<std::string> savedPlaylistId;
  std::optional<std::string> currentUrl;
  bool playing = false;

  void start();
  void stop();
  // Another mix for the same page: a new key or title starts afresh.
  void setMix(Mix mix);

  kit::Task<void> loadTracks();
  kit::Task<void> reload(bool force = false);
  kit::Task<void> refreshFromStore();
  kit::Task<void> loadFavouriteKeys();
  void syncNowPlaying();
  bool isCurrentTrack(const Track& t) const;
  bool isPlayingThisMix() const;
  kit::Task<void> playFrom(int index, bool shuffle = false);
  kit::Task<void> togglePlay();
  kit::Task<void> toggleRow(int index);
  kit::Task<void> toggleRowFavourite(Track track);
  // Opens the saved playlist (through `open`) or saves the tracks.
  kit::Task<void> saveOrOpen(std::function<void(const std::string& id)> open);
  // Saves the tracks as one more playlist named after the mix (also when
  // one was saved before); savedPlaylistId is the new one, none on failure.
  kit::Task<void> save();

 private:
  WaveBuilder& builder() const;
  PlayerController* player() const { return deps_.player ? deps_.player() : nullptr; }
  std::string tr(const std::string& s) const { return deps_.translate ? deps_.translate(s) : s; }
  void changed() { notify_listeners(); }

  Deps deps_;
  Mix mix_;
  int generation_ = 0;
  bool shown_ = false;
  std::vector<kit::Subscription> subs_;
  kit::TaskScope scope_;  // last: background work dies first
};

}  // namespace zevo::ui
