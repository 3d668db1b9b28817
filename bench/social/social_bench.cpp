// A member joins a room of 500 tracks, each of which the fake providers
// resolve after 50 ms, with the room at track 250, 60 s in and playing;
// the reference, in the same run, is playQueue of those 500 tracks (the
// same player on the same fake engine). Goals: at most 8 tracks resolve
// at once; the room's current track plays at the room's position within
// 2 s of the join and within the reference + 1 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/player/player_controller.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/social/room_session.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace core = zevo::core;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kTracks = 500, kCurrent = 250;
constexpr long long kRoomMs = 60'000;

bool until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  // A tick keeps the loop from sleeping past the deadline.
  kit::Timer tick = kit::Timer::periodic(10ms, [](std::int64_t) {});
  while (!done() && Clock::now() < end) kit::iterate_main_context();
  return done();
}

template <class T>
void await(kit::Task<T> task) {
  auto f = kit::start(std::move(task));
  until([&] { return f.ready(); }, 30s);
}

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

Json roomState() {
  Json queue = Json::array();
  for (int i = 0; i < kTracks; ++i)
    queue.push_back(Json{{"source", "youtube"},
                         {"id", "t" + std::to_string(i)},
                         {"title", "Title t" + std::to_string(i)},
                         {"artist", "Artist"},
                         {"artwork", nullptr},
                         {"duration", 200.0}});
  return Json{{"version", 1},
              {"index", kCurrent},
              {"playing", true},
              {"position_ms", kRoomMs},
              {"queue", queue}};
}

}  // namespace

int main() {
  test::FakeAudioEngine engine;
  test::FakeServices services;
  PlayerController player(engine, services);
  await(player.init());
  auto atRoom = [&](const std::string& id, long long fromMs) {
    auto t = player.currentTrack();
    return t && t->id == id && player.activePlayerView().playing() &&
           std::llabs(player.position().count() / 1000 - fromMs) <= 2000;
  };

  // The reference: the same 500 tracks started at 250, seeked 60 s in.
  const auto r0 = Clock::now();
  await(player.playQueue(test::tracks(kTracks), kCurrent));
  await(player.seek(std::chrono::milliseconds(kRoomMs)));
  const bool referencePlays = until([&] { return atRoom("t250", kRoomMs); }, 10s);
  const double reference = msSince(r0);
  await(player.stop());

  // The member's join: every track resolves after 50 ms.
  int inFlight = 0, peak = 0;
  RoomSession::Deps d;
  d.player = [&] { return &player; };
  d.trackFromLink = [&](core::Track r) -> kit::Task<core::Track> {
    ++inFlight;
    peak = std::max(peak, inFlight);
    co_await kit::delay(50ms);
    --inFlight;
    co_return co_await services.trackFromLink(std::move(r));
  };
  RoomSession room(std::move(d));
  const auto j0 = Clock::now();
  room.applyJoin(roomState());
  const bool joinPlays =
      until([&] { return atRoom("t250", kRoomMs + (long long)msSince(j0)); }, 30s);
  const double join = msSince(j0);
  until([&] { return inFlight == 0; }, 60s);  // the rest of the queue resolves
  room.clear();

  const bool inFlightMet = peak <= 8;
  const bool joinMet = joinPlays && join <= 2000 && join <= reference + 1000;
  std::printf("reference playQueue of %d tracks at %d: %.1f ms%s\n", kTracks, kCurrent, reference,
              referencePlays ? "" : " (did not play)");
  std::printf(
      "join: the current track plays at the room's position after %.1f ms%s (goal <= 2000 ms "
      "and <= reference + 1000 ms): %s\n",
      join, joinPlays ? "" : " (did not play)", joinMet ? "met" : "MISSED");
  std::printf("resolving at once: at most %d (goal <= 8): %s\n", peak,
              inFlightMet ? "met" : "MISSED");
  return joinMet && inFlightMet ? EXIT_SUCCESS : EXIT_FAILURE;
}
