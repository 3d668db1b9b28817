/*
 * Assembles playback from the bottom up: engine, platform, services, controller and port, kept in
 * statics for the whole process. The controller becomes reachable through playerController() only
 * at the end of createNativePlayer, so preferences must be restored after that has finished.
 */
#include "ui/app/controller_player_port.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/catalogue/albums/catalogue_player_services.h"
#include "ui/player/audio_engine.h"
#include "ui/player/native_audio_platform.h"
#include "ui/player/player_controller.h"
#include "ui/player/player_port.h"
#include "ui/player/player_services.h"

namespace zevo::ui {
namespace {

// Handed to the platform as a function, so each call reads the current quality and window; without
// a window controller it gives 200 ms.
kit::Duration currentPollInterval() {
  const auto quality = uiPreferences().animationQuality.value();
  if (const auto* window = WindowController::installed())
    return window->playerPollInterval(quality);
  return std::chrono::milliseconds(200);
}

}  // namespace

void registerNativeAudioPlatform() {
  // A repeated call installs a new platform over the same engine.
  static auto* engine = new NativeAudioEngine();  // the core's decks, for the process
  installAudioPlatform(std::make_shared<NativeAudioPlatform>(*engine, currentPollInterval));
}

kit::Task<PlayerPort*> createNativePlayer() {
  if (!installedAudioPlatform()) registerNativeAudioPlatform();
  // Process lifetime, like the player they serve.
  static auto* services = [] {
    auto* s = new CataloguePlayerServices([] { return uiPreferences().incognitoMode.value(); });
    // The player's notices ("Трек недоступен — пропускаю") show as the
    // root view's 4 s snack bar once it exists.
    s->toastHost = [](const std::string& text) {
      // Looked up for each notice, since the root view may come later; until then notices are
      // dropped.
      if (auto* notices = appPorts().notices) notices->showNotice(text, 4);
    };
    return s;
  }();
  // Built on the first call only, so a platform installed later does not reach this controller.
  static auto* controller = new PlayerController(installedAudioPlatform(), *services);
  static auto* port = new PlayerControllerPort(*controller);
  co_await controller->init();
  // Installed after init, so others do not get a controller that is still initialising.
  installPlayerController(controller);
  co_return port;
}

kit::Task<void> restoreAudioPreferences() {
  auto* controller = playerController();
  if (!controller) co_return;
  co_await controller->loadPreferences();
  const auto& eq = controller->eqGains();
  fmt::print(stderr, "[app] audio preferences: volume {:.3f}, loudness {}, eq {}\n",
             controller->volume.value(), controller->normalizeLoudness() ? "on" : "off",
             eq ? fmt::format("[{}]", fmt::join(*eq, ",")) : "none");
}

}  // namespace zevo::ui
