/*
 * Adapts the player controller to the LyricsPlayback that the lyrics views read, and picks which
 * playback they get: an installed one wins, else an adapter around the current controller, else
 * null. The adapter forwards calls and streams and turns microseconds into seconds on the way. The
 * choice rests on a plain pointer and one static adapter without a lock, so calls belong on the
 * main thread.
 */
#include "ui/lyrics/lyrics_playback.h"

#include <chrono>
#include <memory>

#include "ui/common/helpers/track_match_key.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

// The integer division drops what is under a millisecond: 1234567 us gives 1234 ms, so 1.234 s.
double toSec(std::chrono::microseconds us) {
  return double(us.count() / 1000) / 1000.0;
}

class ControllerLyricsPlayback final : public LyricsPlayback {
 public:
  explicit ControllerLyricsPlayback(PlayerController& c) : c_(&c) {}
  PlayerController* controller() const { return c_; }
  double positionSec() const override { return toSec(c_->position()); }
  std::optional<double> durationSec() const override {
    auto d = c_->duration();
    if (!d) return std::nullopt;
    return toSec(*d);
  }
  std::optional<core::Track> currentTrack() const override { return c_->currentTrack(); }
  kit::Task<void> seekMs(std::int64_t ms) override {
    return c_->seek(std::chrono::milliseconds(ms));
  }
  kit::Subscription onPosition(std::function<void(double)> fn) override {
    // The listener holds fn alone, not the adapter, so a replaced adapter does not leave it with a
    // dangling pointer.
    return c_->positionStream().listen(
        [fn = std::move(fn)](const std::chrono::microseconds& p) { fn(toSec(p)); });
  }
  kit::Subscription onDuration(std::function<void(std::optional<double>)> fn) override {
    return c_->durationStream().listen(
        [fn = std::move(fn)](const std::optional<std::chrono::microseconds>& d) {
          fn(d ? std::optional(toSec(*d)) : std::nullopt);
        });
  }

 private:
  PlayerController* c_;
};

LyricsPlayback* installed = nullptr;

}  // namespace

LyricsPlayback* lyricsPlaybackOrNull() {
  if (installed) return installed;
  static std::unique_ptr<ControllerLyricsPlayback> adapter;
  PlayerController* c = playerController();
  if (!c) return nullptr;
  // Another controller replaces the adapter and destroys the previous one, so callers ask again
  // rather than keep the pointer.
  if (!adapter || adapter->controller() != c)
    adapter = std::make_unique<ControllerLyricsPlayback>(*c);
  return adapter.get();
}

void installLyricsPlayback(LyricsPlayback* playback) {
  installed = playback;
}

std::optional<double> realLyricsDuration(const std::string& trackKey, int minWholeSeconds) {
  LyricsPlayback* p = lyricsPlaybackOrNull();
  if (!p) return std::nullopt;
  auto d = p->durationSec();
  // A duration of 29.9 s counts as 29 and fails a minimum of 30; 30.0 passes.
  if (!d || std::int64_t(*d) < minWholeSeconds) return std::nullopt;
  auto t = p->currentTrack();
  // While the player is on another track, its duration says nothing about this one.
  if (!t || trackMatchKey(*t) != trackKey) return std::nullopt;
  return d;
}

}  // namespace zevo::ui
