// The window controller's view of the player: the tray follows the current
// item and the playing flag.
#include "ui/player/player_port.h"

#include "ui/player/tests/player_test_support.h"

namespace zevo::ui::test {
namespace {

TEST_F(PlayerTest, TrayFollowsTheCurrentItemAndThePlayingFlag) {
  FakeAudioEngine engine;
  FakeServices services;
  PlayerController c(engine, services);
  run(c.init());
  PlayerControllerPort port(c);
  int changes = 0;
  auto sub = port.onTrayStateChanged([&] { ++changes; });
  EXPECT_EQ(port.trayState(), TrayState{});
  run(port.playSingle(track("a")));
  advance(std::chrono::milliseconds(20));
  EXPECT_EQ(port.trayState(), (TrayState{"Title a", "Artist", true}));
  EXPECT_GT(changes, 0);
  run(port.handleMediaAction("playPause"));
  EXPECT_FALSE(port.trayState().playing);
  sub.cancel();
  const int before = changes;
  run(port.handleMediaAction("playPause"));
  EXPECT_EQ(changes, before);
}

}  // namespace
}  // namespace zevo::ui::test
