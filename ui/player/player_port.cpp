/*
 * Adapts the player controller to the tray by reading its media session and joining that session's
 * two change sources into one subscription. It holds the controller by reference, so the
 * controller must outlive it.
 */
#include "ui/player/player_port.h"

#include <memory>

namespace zevo::ui {

TrayState PlayerControllerPort::trayState() const {
  TrayState s;
  // With no current item, title and artist keep their defaults.
  if (const auto& item = c_.mediaSession().item.value()) {
    s.title = item->title;
    s.artist = item->artist;
  }
  s.playing = c_.mediaSession().state.value().playing;
  return s;
}

kit::Subscription PlayerControllerPort::onTrayStateChanged(std::function<void()> fn) {
  // Both listeners share one callable; cancelling the returned subscription cancels both.
  auto shared = std::make_shared<std::function<void()>>(std::move(fn));
  auto item = c_.mediaSession().item.listen([shared] { (*shared)(); });
  auto state = c_.mediaSession().state.listen([shared] { (*shared)(); });
  auto both = std::make_shared<std::pair<kit::Subscription, kit::Subscription>>(std::move(item),
                                                                                std::move(state));
  return kit::Subscription([both] {
    both->first.cancel();
    both->second.cancel();
  });
}

kit::Task<void> PlayerControllerPort::playSingle(native::Track track) {
  std::vector<Track> queue;
  queue.push_back(std::move(track));
  co_await c_.playQueue(std::move(queue), 0);
}

}  // namespace zevo::ui
