#pragma once
// The controller as the window controller and start-up see it (PlayerPort
// of ui/app): the tray follows the media session's current item and
// playing flag. Main thread only.

#include "ui/base/app_ports.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {

class PlayerControllerPort final : public PlayerPort {
 public:
  explicit PlayerControllerPort(PlayerController& c) : c_(c) {}

  TrayState trayState() const override;
  [[nodiscard]] kit::Subscription onTrayStateChanged(std::function<void()> fn) override;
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

}  // namespace zevo::ui
