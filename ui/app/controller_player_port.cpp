#include "ui/app/controller_player_port.h"

#include "ui/player/audio_engine.h"
#include "ui/player/player_services.h"

namespace zevo::ui {

TrayState ControllerPlayerPort::trayState() const {
  TrayState s;
  if (const auto& item = c_.mediaSession().item.value()) {
    s.title = item->title;
    s.artist = item->artist;
  }
  s.playing = c_.mediaSession().state.value().playing;
  return s;
}

kit::Subscription ControllerPlayerPort::onTrayStateChanged(std::function<void()> fn) {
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

kit::Task<void> ControllerPlayerPort::playSingle(native::Track track) {
  std::vector<Track> queue{std::move(track)};
  co_await c_.playQueue(std::move(queue), 0);
}

kit::Task<PlayerPort*> createNativePlayer() {
  // Process lifetime, like the player they serve.
  static auto* engine = new NativeAudioEngine();
  static auto* services = new NativePlayerServices();
  static auto* controller = new PlayerController(*engine, *services);
  static auto* port = new ControllerPlayerPort(*controller);
  co_await controller->init();
  installPlayerController(controller);
  co_return port;
}

}  // namespace zevo::ui
