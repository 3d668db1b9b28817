#pragma once
// What the playback controller needs from its neighbours, behind one seam.
// The defaults here are honest "not available" answers (no My Wave, no
// loudness lookup, nothing recorded); NativePlayerServices answers from the
// native core. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/player/gain_lookup.h"
#include "ui/player/player_rules.h"

namespace zevo::ui {

struct WaveFeedback {
  std::string source, id, title, artist, outcome;
  bool inWave = false;
  std::optional<double> listenedSeconds;
};

class PlayerServices {
 public:
  virtual ~PlayerServices() = default;
  virtual kit::Task<std::optional<std::string>> getSetting(std::string key);
  virtual kit::Task<void> setSetting(std::string key, std::string value);
  // Tracks related to `track` (automatic continuation); failures throw.
  virtual kit::Task<std::vector<Track>> relatedTracks(Track track);
  // The default My Wave batch; empty until My Wave is there.
  virtual kit::Task<std::vector<Track>> fetchWave();
  // What a wave may play of tracks found outside its own batches (the
  // related tracks it falls back on): hidden artists and not-interested
  // tracks left out. The default keeps them all.
  virtual kit::Task<std::vector<Track>> keepForWave(std::vector<Track> tracks);
  // The on-device library (restore of local entries).
  virtual kit::Task<std::vector<Track>> importedTracks();
  // A playable track from a saved reference; throws when it is not valid.
  virtual kit::Task<Track> trackFromLink(Track reference);
  // The stream proxy's loudness answer for a proxy URL; none when unknown.
  virtual kit::Task<std::optional<double>> fetchGainDb(std::string url);
  // Asks the stream proxy to get `url` ready; the gain its answer carries.
  virtual kit::Task<std::optional<double>> prewarm(std::string url);
  virtual void queueWaveFeedback(WaveFeedback feedback);
  virtual kit::Task<void> markNotInterested(std::string source, std::string id);
  virtual void recordListen(const Track& track, double seconds);
  // A transient notice (the Russian text; the host translates it), shown
  // through toastHost; dropped while there is none.
  virtual void toast(const std::string& text);
  // Where notices go: the program points it at the root view's snack bar
  // (4 s). Empty before, and in tests that do not set it.
  std::function<void(const std::string&)> toastHost;
  virtual bool incognito() const { return false; }
  // The playing track became `track` (none: playback stopped or the user
  // signed out); the catalogue looks its album up ahead of time. Returns at
  // once; the default does nothing.
  virtual void prefetchAlbumFor(const std::optional<Track>& track) { (void)track; }
};

// Where the native services also hand each counted listen (the track and
// its whole seconds), after the core's own total: the listening statistics
// install it at start. Empty: only the core's total is kept.
std::function<void(const Track& track, double seconds)>& listenSink();

// My Wave's part of the native services: its plain batch, the tracks it
// keeps out of a queue and its listen feedback. The wave room installs it at
// start; until then a batch is empty, every track is kept and feedback is
// dropped.
struct NativeWaveLink {
  std::function<kit::Task<std::vector<Track>>()> fetchWave;
  std::function<kit::Task<std::vector<Track>>(std::vector<Track>)> keepForWave;
  std::function<void(WaveFeedback)> queueFeedback;
};
NativeWaveLink& nativeWaveLink();

// The same seam answered by libzevo_core.so through the native binding.
class NativePlayerServices : public PlayerServices {
 public:
  // `incognito` tells whether listens, snapshots and outcomes stay off the
  // record (the UI preference); none means never.
  explicit NativePlayerServices(std::function<bool()> incognito = {})
      : incognito_(std::move(incognito)) {}

  kit::Task<std::optional<std::string>> getSetting(std::string key) override;
  kit::Task<void> setSetting(std::string key, std::string value) override;
  kit::Task<std::vector<Track>> relatedTracks(Track track) override;
  kit::Task<std::vector<Track>> importedTracks() override;
  kit::Task<Track> trackFromLink(Track reference) override;
  void recordListen(const Track& track, double seconds) override;
  kit::Task<void> markNotInterested(std::string source, std::string id) override;
  // My Wave's plain batch, and the listen feedback with its streak update.
  kit::Task<std::vector<Track>> fetchWave() override;
  kit::Task<std::vector<Track>> keepForWave(std::vector<Track> tracks) override;
  void queueWaveFeedback(WaveFeedback feedback) override;
  kit::Task<std::optional<double>> fetchGainDb(std::string url) override {
    return gains_.loudness(std::move(url));
  }
  kit::Task<std::optional<double>> prewarm(std::string url) override {
    return gains_.prewarm(std::move(url));
  }
  bool incognito() const override { return incognito_ && incognito_(); }

 private:
  GainLookup gains_;
  std::function<bool()> incognito_;
};

}  // namespace zevo::ui
