// The home page's starters besides My Wave itself: a generated mix and an
// artist's wave. Each reports its failure with a notice and never throws.
#include <chrono>

#include "toolkit/async/combinators.h"
#include "ui/service/text_util.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {
namespace {

// The limit applies to each lookup separately: an artist wave that tries both providers and then
// the search can wait up to 3 × 6 = 18 seconds on them.
constexpr auto kArtistLookup = std::chrono::seconds(6);
constexpr const char* kMixFailed = "Не удалось собрать подборку — проверь интернет";

}  // namespace

// Both starters end here. A failure in playQueue passes through to the caller's catch, which shows
// the same notice as an empty list.
kit::Task<void> WaveBuilder::playOrSayEmpty(std::vector<Track> tracks, PlayQueueOptions options) {
  if (tracks.empty()) {
    notice(tr(kMixFailed), 4);
    co_return;
  }
  // Nothing plays before the player exists.
  PlayerController* player = deps_.player ? deps_.player() : nullptr;
  if (player) co_await player->playQueue(std::move(tracks), 0, std::move(options));
}

kit::Task<void> WaveBuilder::playDailyMix(Mix mix) {
  try {
    StoredMix stored = co_await readDailyMix(mix.key);
    std::vector<Track> tracks;
    // Spawned rather than awaited, so playback starts from the tracks at hand while the reload
    // runs.
    auto refresh = [this, &mix] { scope_.spawn(loadIgnoringFailure(mix.loadTracks)); };
    if (!stored.tracks.empty()) {
      tracks = std::move(stored.tracks);
      // Stored tracks from another day still play at once.
      if (!stored.isToday) refresh();
    } else {
      tracks = mix.tracks;
      // The loader is awaited only when neither the store nor the mix has tracks; without a loader
      // the list stays empty and the user gets the notice.
      if (tracks.empty()) {
        if (mix.loadTracks) tracks = co_await mix.loadTracks();
      } else if (mix.stale) {
        refresh();
      }
    }
    PlayQueueOptions o;
    o.wave = true;
    o.shuffle = false;
    o.nextBatch = mix.nextBatch;
    co_await playOrSayEmpty(std::move(tracks), std::move(o));
  } catch (...) {
    notice(tr(kMixFailed), 4);
  }
}

kit::Task<void> WaveBuilder::startArtistWave(std::string name, std::optional<std::string> source) {
  name = std::string(text::trim(name));
  if (name.empty()) co_return;
  try {
    std::string started = tr("Запускаю волну: {name}");
    // Replaced after translation, so a translation may put the name anywhere; 6 is the length of
    // "{name}".
    if (auto at = started.find("{name}"); at != std::string::npos) started.replace(at, 6, name);
    notice(started, 2);
    // A missing or unknown source starts with soundcloud.
    const std::string first = source && *source == "youtube" ? "youtube" : "soundcloud";
    const std::string other = first == "soundcloud" ? "youtube" : "soundcloud";
    const WaveCore& core = wave().core();
    // An error or timeout becomes an empty list, so the next source is tried instead of the whole
    // start failing.
    auto artistOn = [&core](std::string provider,
                            std::string artist) -> kit::Task<std::vector<Track>> {
      if (!core.artistTracks) co_return {};
      try {
        co_return co_await kit::timeout(core.artistTracks(provider, artist), kArtistLookup);
      } catch (...) {
      }
      co_return {};
    };
    std::vector<Track> tracks = co_await artistOn(first, name);
    if (tracks.empty()) tracks = co_await artistOn(other, name);
    if (tracks.empty() && core.searchProvider) {
      try {
        tracks =
            co_await kit::timeout(core.searchProvider(std::string("all"), name), kArtistLookup);
      } catch (...) {
      }
    }
    tracks = co_await filterNotInterested(std::move(tracks));
    PlayQueueOptions o;
    // Filtering may have emptied the list, and front() must be read before the tracks are moved
    // below.
    if (!tracks.empty()) o.nextBatch = trackWaveBatch(tracks.front());
    co_await playOrSayEmpty(std::move(tracks), std::move(o));
  } catch (...) {
    notice(tr(kMixFailed), 4);
  }
}

}  // namespace zevo::ui
