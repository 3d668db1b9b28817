#pragma once
// What the queue views do to the player beyond its own operations: play a
// loaded position (in a listening room through the room's player), and the
// listening-room question the panels ask before they touch the order.
// Main thread only.

#include <functional>

#include "toolkit/async/task.h"

namespace zevo::ui {

class PlayerController;

// Whether a listening room steers the queue now. Answers false until the
// side panel's install sets the rooms' test.
bool inListeningRoom();
void setListeningRoomTest(std::function<bool()> test);

// Jumps to the loaded position and, when the player is paused, starts it
// (the active player's play inside a room, the controller's outside).
kit::Task<void> playQueueItemRoomAware(PlayerController& controller, int index);

}  // namespace zevo::ui
