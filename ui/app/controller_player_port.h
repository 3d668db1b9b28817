#pragma once
// The start-up's PlayerPort over the playback controller of ui/player, and
// the factory of the "audio" phase that creates it on the native core.
#include <memory>

#include "ui/app/app_ports.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {

class ControllerPlayerPort final : public PlayerPort {
 public:
  explicit ControllerPlayerPort(PlayerController& c) : c_(c) {}
  TrayState trayState() const override;
  kit::Subscription onTrayStateChanged(std::function<void()> fn) override;
  kit::Task<void> persistSnapshot() override { return c_.persistSnapshot(); }
  kit::Task<void> handleMediaAction(std::string action) override {
    return c_.handleMediaAction(std::move(action));
  }
  kit::Task<void> playSingle(native::Track track) override;
  void setCrossfadeSeconds(int seconds) override { c_.setCrossfadeSeconds(seconds); }
  kit::Task<void> restorePlayback() override { return c_.restorePlayback(); }

 private:
  PlayerController& c_;
};

// Creates the native engine, services and controller (kept for the life of
// the process), initialises the controller, installs it as the process-wide
// player and answers its port.
kit::Task<PlayerPort*> createNativePlayer();

}  // namespace zevo::ui
