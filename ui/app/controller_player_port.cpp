#include "ui/app/controller_player_port.h"

#include "ui/player/audio_engine.h"
#include "ui/player/player_controller.h"
#include "ui/player/player_port.h"
#include "ui/player/player_services.h"

namespace zevo::ui {

kit::Task<PlayerPort*> createNativePlayer() {
  // Process lifetime, like the player they serve.
  static auto* engine = new NativeAudioEngine();
  static auto* services = new NativePlayerServices();
  static auto* controller = new PlayerController(*engine, *services);
  static auto* port = new PlayerControllerPort(*controller);
  co_await controller->init();
  installPlayerController(controller);
  co_return port;
}

}  // namespace zevo::ui
