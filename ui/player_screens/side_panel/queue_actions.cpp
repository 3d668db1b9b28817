/*
 * Keeps one process-wide room test and uses it to choose which player starts a queue item.
 */
#include "ui/player_screens/side_panel/queue_actions.h"

#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

// Allocated once and not destroyed at exit, so late callers still find it.
std::function<bool()>& roomTest() {
  static std::function<bool()>* test = new std::function<bool()>();
  return *test;
}

}  // namespace

bool inListeningRoom() {
  const auto& test = roomTest();
  return test && test();
}

void setListeningRoomTest(std::function<bool()> test) {
  roomTest() = std::move(test);
}

kit::Task<void> playQueueItemRoomAware(PlayerController& controller, int index) {
  co_await controller.jumpTo(index);
  // Checked after the jump, which may already have left the player running.
  if (controller.activePlayerView().playing()) co_return;
  if (inListeningRoom()) {
    co_await controller.activePlayerView().play();
  } else {
    co_await controller.play();
  }
}

}  // namespace zevo::ui
