/*
 * Gives the shell its playback by wrapping the process's PlayerController in the ShellPlayback
 * interface. Callers come in through playerControllerOrNull, which prefers an installed playback
 * and otherwise hands out an adapter over the current controller. The adapter forwards commands to
 * the controller and reads title and artist from the media session's current item. The installed
 * pointer and the adapter are statics without a lock, so calls must stay on one thread.
 */
#include "ui/shell/frame/shell_playback.h"

#include <memory>
#include <utility>

#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

// The shell's view of the one PlayerController; holds no state of its own.
class ControllerPlayback final : public ShellPlayback {
 public:
  explicit ControllerPlayback(PlayerController& c) : c_(&c) {}
  PlayerController* controller() const { return c_; }

  bool playing() const override { return c_->activePlayerView().playing(); }
  kit::Task<void> play() override { return c_->play(); }
  kit::Task<void> pause() override { return c_->pause(); }
  double volume() const override { return c_->volume.value(); }
  kit::Task<void> setVolume(double v) override { return c_->setVolume(v); }
  kit::Task<void> toggleMute() override { return c_->toggleMute(); }
  Micros position() const override { return c_->position(); }
  std::optional<Micros> duration() const override { return c_->duration(); }
  std::optional<core::Track> currentTrack() const override { return c_->currentTrack(); }
  kit::Task<void> seek(Micros position) override { return c_->seek(position); }
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex) override {
    return c_->playQueue(std::move(tracks), startIndex);
  }
  // Overrides the base version, which would play the list in order; here shuffle travels in the
  // options and the start index is 0.
  kit::Task<void> playQueueShuffled(std::vector<core::Track> tracks) override {
    PlayQueueOptions o;
    o.shuffle = true;
    return c_->playQueue(std::move(tracks), 0, std::move(o));
  }
  kit::Task<void> playSharedQueue(SharedTracks tracks, int startIndex) override {
    return c_->playSharedQueue(std::move(tracks), startIndex);
  }
  kit::Task<void> playSharedQueueShuffled(SharedTracks tracks) override {
    PlayQueueOptions o;
    o.shuffle = true;
    return c_->playSharedQueue(std::move(tracks), 0, std::move(o));
  }
  std::string title() const override {
    const auto& item = c_->mediaSession().item.value();
    return item ? item->title : std::string();
  }
  std::string artist() const override {
    const auto& item = c_->mediaSession().item.value();
    return item ? item->artist : std::string();
  }
  // An empty address counts as missing at both levels, so an item with an empty artUri still falls
  // through to the track's artwork.
  std::optional<std::string> artworkUrl() const override {
    const auto& item = c_->mediaSession().item.value();
    if (item && item->artUri && !item->artUri->empty()) return item->artUri;
    if (auto t = c_->currentTrack(); t && t->artwork && !t->artwork->empty()) return t->artwork;
    return std::nullopt;
  }
  // Both listeners share one copy of `fn`, so a change that touches item and state runs it once
  // for each. The returned subscription holds the pair, and cancelling it ends both.
  kit::Subscription onChanged(std::function<void()> fn) override {
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    auto item = c_->mediaSession().item.listen([shared] { (*shared)(); });
    auto state = c_->mediaSession().state.listen([shared] { (*shared)(); });
    auto both = std::make_shared<std::pair<kit::Subscription, kit::Subscription>>(std::move(item),
                                                                                  std::move(state));
    return kit::Subscription([both] {
      both->first.cancel();
      both->second.cancel();
    });
  }

 private:
  PlayerController* c_;
};

// Not owned: whoever installs a playback keeps it alive until another, or null, is installed.
ShellPlayback* installedPlayback = nullptr;

}  // namespace

ShellPlayback* playerControllerOrNull() {
  if (installedPlayback) return installedPlayback;
  // One adapter per controller; the controller lives for the process.
  static std::unique_ptr<ControllerPlayback> adapter;
  PlayerController* c = playerController();
  if (!c) return nullptr;
  // A different controller replaces the adapter and destroys the old one, so fetch the pointer
  // again rather than storing it.
  if (!adapter || adapter->controller() != c) adapter = std::make_unique<ControllerPlayback>(*c);
  return adapter.get();
}

void installShellPlayback(ShellPlayback* playback) {
  installedPlayback = playback;
}

}  // namespace zevo::ui
