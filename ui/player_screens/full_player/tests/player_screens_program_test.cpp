// The real zevo_music on a private X server and session bus, its SoundCloud
// provider on saved answers: a track played from the quick results; the
// side panel's "Похожие" lists the core's related tracks (the saved related
// answer) and a row plays that list; "Далее" lists the loaded window in
// order and its third upcoming row plays; a similar row's "Включить
// следующим" makes it the next track; "Очистить" empties what comes next;
// "F" opens the full-screen player over the shell, Escape closes it, "F"
// opens and closes it again. ZEVO_TEST_SHOTS names a folder for pictures.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;
using zevo::test::Reply;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// In window coordinates of the 1280 × 820 window: the search field, the
// first quick result, the side panel's tabs and its first queue-list item.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
constexpr int kNextTabX = 990, kSimilarTabX = 1204, kTabsY = 66;
constexpr int kPanelX = 1100;
constexpr int kListTop = 66 + 20 + 6 + 48 + 4;  // tabs, search field
constexpr int kItem = 56;
// The track menu sheet's "Включить следующим", the bar's next button and
// the queue's "Очистить".
constexpr int kMenuEntryX = 640, kPlayNextY = 500;
constexpr int kBarNextX = 691, kBarY = 773;
constexpr int kClearX = 1216, kClearY = 286;
// The sidebar's selected "Главная" row (primary) while the shell shows.
constexpr int kHomeRowX = 24, kHomeRowY = 110;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Night Drive and five related tracks that stream the saved MP3.
void serveRelated(zevo::test::TestServer& server) {
  const std::string base = server.base_url();
  const nlohmann::json search = nlohmann::json::parse(
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")), base));
  const nlohmann::json night = search["collection"][0];
  nlohmann::json related = nlohmann::json::array({night});
  for (int i = 1; i <= 5; ++i) {
    nlohmann::json t = night;
    const std::string id = std::to_string(3000 + i);
    t["id"] = 3000 + i;
    t["title"] = "Related " + std::to_string(i);
    t["permalink_url"] = "https://soundcloud.com/neon-rider/related-" + id;
    const std::string media = "/media/soundcloud:tracks:" + id + "/aaa/stream/progressive";
    t["media"]["transcodings"] = nlohmann::json::array(
        {{{"url", base + media},
          {"preset", "mp3_1_0"},
          {"snipped", false},
          {"format", {{"protocol", "progressive"}, {"mime_type", "audio/mpeg"}}}}});
    server.route("GET", "/tracks/" + id, Reply::json(t.dump()));
    server.route(
        "GET", media,
        Reply::json(withBase(
            zevo::test::read_file(zevo::test::fixture("soundcloud/transcoding_answer.json")),
            base)));
    related.push_back(t);
  }
  server.route("GET", "/tracks/1001/related",
               Reply::json(nlohmann::json{{"collection", related}}.dump()));
}

// The 0xRRGGBB of a pixel of the root window.
std::optional<unsigned> pixel(const std::string& display, int x, int y) {
  const std::string script =
      "import gi; gi.require_version('Gdk','3.0'); from gi.repository import Gdk; "
      "w=Gdk.get_default_root_window(); p=Gdk.pixbuf_get_from_window(w," +
      std::to_string(x) + "," + std::to_string(y) +
      ",1,1).get_pixels(); print(p[0]*65536+p[1]*256+p[2])";
  auto out = zevo::test::run_tool({"/usr/bin/python3", "-c", script}, display);
  if (!out || out->empty()) return std::nullopt;
  return unsigned(std::stoul(*out));
}

TEST(PlayerScreensProgram, SimilarAndQueueRowsPlayAndFOpensTheFullPlayer) {
  if (!zevo::test::run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  serveRelated(server);
  auto providers = providersAt(server);

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  const std::string pid = g_subprocess_get_identifier(app);
  std::string window;
  ASSERT_TRUE(waitFor(
      [&] {
        auto found =
            zevo::test::run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s));
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  auto mpris = [&](const char* name) {
    return zevo::test::mpris_player_property(session, kMprisName, name);
  };
  ASSERT_TRUE(waitFor([&] { return mpris("PlaybackStatus").has_value(); }, 20s));
  auto clickAt = [&](int wx, int wy) {
    return zevo::test::run_tool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                                 std::to_string(wy), "click", "1"},
                                x.display())
        .has_value();
  };
  auto key = [&](const char* k) {
    return zevo::test::run_tool({"xdotool", "key", k}, x.display()).has_value();
  };
  const auto geometry =
      zevo::test::run_tool({"xdotool", "getwindowgeometry", "--shell", window}, x.display());
  ASSERT_TRUE(geometry);
  auto field = [&](const std::string& k) {
    const auto at = geometry->find(k + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry->c_str() + at + k.size() + 1);
  };
  const int wx = field("X"), wy = field("Y");

  // A track from the quick results.
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "type", "--delay", "50", "night"}, x.display()));
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      10s));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
  ASSERT_TRUE(waitFor([&] { return mpris("PlaybackStatus") == "Playing"; }, 20s))
      << "the player did not start";
  EXPECT_EQ(mpris("Metadata"), "Night Drive");

  // "Похожие" asks the core, which asks SoundCloud for the related tracks.
  ASSERT_TRUE(clickAt(kSimilarTabX, kTabsY));
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/tracks/1001/related") return true;
        return false;
      },
      10s))
      << "the similar tab did not ask for related tracks";
  std::this_thread::sleep_for(800ms);
  // Item 0 is the caption, item 1 "Related 1" (the core leaves the seed
  // out); its tap plays the list from there.
  const int similarTop = kTabsY + 20 + 6 + 4;
  ASSERT_TRUE(clickAt(kPanelX, similarTop + kItem + kItem / 2));
  EXPECT_TRUE(waitFor([&] { return mpris("Metadata") == "Related 1"; }, 20s))
      << "the similar row did not play";

  // "Далее": caption, current (Related 1), header, then Related 2, 3, 4.
  ASSERT_TRUE(clickAt(kNextTabX, kTabsY));
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(clickAt(kPanelX, kListTop + 5 * kItem + kItem / 2));
  EXPECT_TRUE(waitFor([&] { return mpris("Metadata") == "Related 4"; }, 20s))
      << "the third upcoming row did not play";

  // A similar row's menu: "Включить следующим" makes Night Drive (the
  // first similar row of Related 4) the next track, which the bar's next
  // button then plays.
  zevo::test::Screen screen(x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = std::strtoul(window.c_str(), nullptr, 10);
  auto shoot = [&](const std::string& name) {
    if (const char* dir = std::getenv("ZEVO_TEST_SHOTS"))
      screen.grab(xid).writePng(std::filesystem::path(dir) / (name + ".png"));
  };
  ASSERT_TRUE(clickAt(kSimilarTabX, kTabsY));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(
      zevo::test::run_tool({"xdotool", "mousemove", "--window", window, std::to_string(kPanelX),
                            std::to_string(similarTop + kItem + kItem / 2), "click", "3"},
                           x.display()));
  std::this_thread::sleep_for(900ms);
  shoot("row_menu");
  ASSERT_TRUE(clickAt(kMenuEntryX, kPlayNextY));
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(clickAt(kBarNextX, kBarY));
  EXPECT_TRUE(waitFor([&] { return mpris("Metadata") == "Night Drive"; }, 20s))
      << "play-next did not make the row the next track";

  // "Очистить" on "Далее" empties what comes next: the rows under the
  // current one go (only "Очередь закончилась" and a few snowflakes are
  // left of their light text).
  ASSERT_TRUE(clickAt(kNextTabX, kTabsY));
  std::this_thread::sleep_for(600ms);
  shoot("queue");
  auto upcomingInk = [&] {
    const zevo::test::Shot shot = screen.grab(xid);
    if (shot.empty()) return -1;
    return shot.count(1000, kListTop + 4 * kItem, 1200, kListTop + 8 * kItem, 0xB0, 0xFF);
  };
  const int before = upcomingInk();
  ASSERT_GT(before, 200) << "no upcoming rows where the test looks";
  ASSERT_TRUE(clickAt(kClearX, kClearY));
  std::this_thread::sleep_for(800ms);
  shoot("cleared");
  EXPECT_LT(upcomingInk(), before / 4) << "\"Очистить\" left upcoming rows";

  // "F" over the shell; Escape closes; "F" opens and "F" closes.
  // Two of three samples, so a snowflake on one does not count.
  auto homeRowShows = [&] {
    int hits = 0;
    for (auto [px, py] : {std::pair{kHomeRowX, kHomeRowY}, std::pair{200, kHomeRowY - 8},
                          std::pair{210, kHomeRowY + 8}}) {
      auto p = pixel(x.display(), wx + px, wy + py);
      hits += p && *p == 0x9B7BFF;
    }
    return hits >= 2;
  };
  // An empty spot of the sidebar, below its lists: no text field keeps the
  // focus, and nothing opens (the home page has tiles everywhere).
  ASSERT_TRUE(clickAt(130, 640));
  ASSERT_TRUE(waitFor(homeRowShows, 5s)) << "the shell's home row is not where the test looks";
  ASSERT_TRUE(key("f"));
  EXPECT_TRUE(waitFor([&] { return !homeRowShows(); }, 5s))
      << "F did not open the full-screen player";
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(waitFor(homeRowShows, 5s)) << "Escape did not close it";
  ASSERT_TRUE(key("f"));
  EXPECT_TRUE(waitFor([&] { return !homeRowShows(); }, 5s));
  ASSERT_TRUE(key("f"));
  EXPECT_TRUE(waitFor(homeRowShows, 5s)) << "F did not close it";

  zevo::test::quit_over_mpris(app, kMprisName);
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
