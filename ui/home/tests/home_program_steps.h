#pragma once
// Where the home page's hero sits in the real program's 1280 × 820 window
// (side panel open), a wait until it can be clicked, and the saved answers
// both the home page's and My Wave's program tests build on.

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"

namespace zevo::ui::test {

// The hero's round play button and its shuffle button beside it.
constexpr int kHeroPlayX = 870, kHeroPlayY = 180;
constexpr int kHeroShuffleX = 813, kHeroShuffleY = 180;

// Pixels of the play button's accent fill in a 52 × 52 shot around it (the
// fill is bright, the page behind it and the icon on it are dark).
inline int heroPlayFill(const zevo::test::Shot& around) {
  return around.empty() ? 0 : around.count(8, 8, 44, 44, 150, 255);
}

// Whether the same shot holds the play icon: its triangle covers the
// button's middle, where the ring of the spinner shown while the wave is
// built (and presses are ignored) leaves the fill.
inline bool heroPlayIcon(const zevo::test::Shot& around) {
  return !around.empty() && around.count(22, 22, 30, 30, 0, 100) >= 32;
}

// Waits until the hero's play button is drawn with its play icon and holds
// still (the page's entrance has ended, the wave's preview is in), so that
// a click there starts the wave.
inline bool heroPlayShown(zevo::test::Screen& screen, unsigned long window,
                          std::chrono::milliseconds limit = std::chrono::seconds(40)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    const zevo::test::Shot around =
        zevo::test::settled_shot(screen, window, kHeroPlayX - 26, kHeroPlayY - 26, 52, 52);
    if (heroPlayFill(around) >= 600 && heroPlayIcon(around)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// Track 1001's saved answer under another id, title and artist, streaming
// the same audio.
inline std::string otherTrack(const std::string& search, int id, const std::string& title,
                              const std::string& artist) {
  nlohmann::json t = nlohmann::json::parse(search)["collection"][0];
  t["id"] = id;
  t["title"] = title;
  t["publisher_metadata"]["artist"] = artist;
  t["user"]["username"] = artist;
  return t.dump();
}

// A seed's related-tracks answer: track 1001 itself and five more, "Sunset
// Loop 1" to "Sunset Loop 5" by Looper (ids 3001 to 3005, the same audio),
// each also served under its own page. Five, because the core looks further
// than a list of fewer.
inline std::string serveSunsetLoops(zevo::test::TestServer& server, const std::string& search) {
  nlohmann::json related = {{"collection", {nlohmann::json::parse(search)["collection"][0]}}};
  for (int i = 1; i <= 5; ++i) {
    const std::string other =
        otherTrack(search, 3000 + i, "Sunset Loop " + std::to_string(i), "Looper");
    related["collection"].push_back(nlohmann::json::parse(other));
    server.route("GET", "/tracks/" + std::to_string(3000 + i), zevo::test::Reply::json(other));
  }
  return related.dump();
}

inline std::size_t requestsTo(const zevo::test::TestServer& server, const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : server.requests())
    if (r.path == path) ++n;
  return n;
}

}  // namespace zevo::ui::test
