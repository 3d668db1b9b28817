// Two real zevo_music processes on one private X server, each with its own
// HOME, session bus (with a desktop notification server of its own) and
// ALSA file PCM, signed in as Анна and Борис against one fake service,
// with SoundCloud played from saved answers. Анна finds Борис in her
// settings' "Друзья и заявки" and asks to be friends; his desktop and his
// notifications page show it within one poll and his "Принять" makes them
// friends. Анна creates a room from the sidebar's "Слушать вместе" and
// invites him; his click on the desktop's invitation joins it. The room's
// queue starts; then Анна skips, seeks with the arrow key, pauses and
// plays on, each from her own program. Борис's player, read over his
// MPRIS2 (track, status) and from what his PCM plays (each track is a
// chirp whose pitch tells the position), follows within 1.5 s of her
// (after a seek within the room's own 2 s step). Her "Закрыть комнату"
// tells him "Комната закрыта".
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/fake_notifications.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_social.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using zevo::test::pump_until;
using zevo::test::Reply;

// In the 1280 × 820 window: the sidebar's "Слушать вместе", and in its
// dialog's landing "Создать комнату"; in the room it shows, the first
// friend's "Позвать" and the column of the host's "Закрыть комнату" (the
// dialog's first tonal button: its height follows the queue), then the
// question's confirming button.
constexpr int kTogetherX = 117, kTogetherY = 449;
constexpr int kCreateX = 640, kCreateY = 564;
constexpr int kInviteX = 909, kInviteY = 467;
constexpr int kCloseRoomX = 640, kCloseRoomScanX = 450;
constexpr std::uint32_t kTonalFill = 0x201a38;
constexpr std::uint32_t kConfirmFill = 0xffb4ab;  // a destructive question's "Да"
// The sidebar's "Настройки", the settings page's privacy tab and its row
// "Друзья и заявки"; in that dialog the first search result's "Добавить"
// and the close button.
constexpr int kSettingsX = 100, kSettingsY = 281;
constexpr int kPrivacyTabX = 709, kTabY = 207;
constexpr int kFriendsRowX = 600, kFriendsRowY = 474;
constexpr int kAddX = 809, kAddY = 466, kDialogCloseX = 850, kDialogCloseY = 348;
// The top bar's bell and the first row's "Принять" on the notifications page.
constexpr int kBellX = 848, kBellY = 69, kAcceptX = 820, kAcceptY = 244;
// An empty spot of the top bar: a click there gives the shell the keys.
constexpr int kQuietX = 1000, kQuietY = 20;

// Each track is a chirp: its pitch at t seconds is base + kSlope * t Hz.
constexpr double kSlope = 6.0, kFirstBase = 300.0, kSecondBase = 1500.0;
constexpr int kTrackSeconds = 120;
constexpr double kRate = 44100.0;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("room_programs");
}

bool makeChirp(const fs::path& mp3, double base) {
  const std::string expr =
      "0.6*sin(2*PI*(" + std::to_string(base) + "*t+" + std::to_string(kSlope / 2) + "*t*t))";
  return zevo::test::audio::run_quiet("ffmpeg -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=" +
                                      expr + ":s=44100:d=" + std::to_string(kTrackSeconds) +
                                      "' -ac 2 -c:a libmp3lame -b:a 128k '" + mp3.string() + "'");
}

// The pitch (Hz) of the last 0.4 s a PCM wrote (S16 stereo at 44.1 kHz),
// from the spacing of its zero crossings; none while that stretch is quiet.
std::optional<double> tailPitch(const fs::path& capture) {
  std::ifstream in(capture, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff frames = std::streamoff(0.4 * kRate);
  const std::streamoff size = in.tellg() / 4 * 4;
  if (size < frames * 4) return std::nullopt;
  std::vector<std::int16_t> s(std::size_t(frames) * 2);
  in.seekg(size - frames * 4);
  in.read(reinterpret_cast<char*>(s.data()), std::streamsize(s.size() * 2));
  if (!in) return std::nullopt;
  constexpr int kLevel = 2000;  // hysteresis, and the least a sounding chirp reaches
  int sign = 0, crossings = 0;
  long first = -1, last = -1;
  for (long i = 0; i < long(frames); ++i) {
    const int x = s[std::size_t(i) * 2];
    const int now = x > kLevel ? 1 : x < -kLevel ? -1 : 0;
    if (now == 0) continue;
    if (sign != 0 && now != sign) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
    sign = now;
  }
  if (crossings < 20 || last <= first) return std::nullopt;
  return (crossings - 1) / 2.0 / ((last - first) / kRate);
}

// The position (s) in a track of that base the PCM's last stretch was at.
std::optional<double> chirpPosition(const fs::path& capture, double base) {
  const auto pitch = tailPitch(capture);
  if (!pitch) return std::nullopt;
  return (*pitch - base) / kSlope;
}

// The middle of the first run of `colour` down the column x between y0 and
// y1; none when the column has none.
std::optional<int> firstRunOf(const zevo::test::Shot& shot, int x, std::uint32_t colour, int y0,
                              int y1) {
  auto near = [&](std::uint32_t a) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 3) return false;
    return true;
  };
  if (shot.empty()) return std::nullopt;
  for (int y = y0; y < y1 && y < shot.height; ++y) {
    if (!near(shot.at(x, y))) continue;
    int end = y;
    while (end + 1 < y1 && end + 1 < shot.height && near(shot.at(x, end + 1))) ++end;
    if (end - y >= 20) return (y + end) / 2;
    y = end;
  }
  return std::nullopt;
}

Json roomTrack(const std::string& id, const std::string& title, const std::string& artist) {
  return Json{{"source", "soundcloud"}, {"id", id},           {"title", title},
              {"artist", artist},       {"artwork", nullptr}, {"duration", double(kTrackSeconds)}};
}

// One user's program: its home, bus, PCM and run, started in that order so
// the program takes this bus and this PCM from its environment.
struct Member {
  zevo::test::TempDir home;
  std::unique_ptr<zevo::test::DbusSession> bus;
  std::unique_ptr<zevo::test::FakeNotifications> desktop;
  std::unique_ptr<zevo::test::audio::AlsaCapture> alsa;
  std::unique_ptr<zevo::test::ProgramRun> run;

  bool start(const std::string& display, const std::string& token, long long id,
             const std::string& username) {
    zevo::test::write_program_session(home.path(), token, id, username);
    bus = std::make_unique<zevo::test::DbusSession>();
    desktop = std::make_unique<zevo::test::FakeNotifications>(bus->address());
    alsa = std::make_unique<zevo::test::audio::AlsaCapture>(home.path());
    run = std::make_unique<zevo::test::ProgramRun>(display, home.path(), bus->address());
    return run->up();
  }
  // Both windows share the screen: the one acted on comes to the top.
  bool click(int x, int y) {
    if (!run->raise()) return false;
    std::this_thread::sleep_for(150ms);
    return run->clickAt(x, y);
  }
  std::optional<double> position(double base) { return chirpPosition(alsa->capture(), base); }
  bool logged(const std::string& line) { return run->log().find(line) != std::string::npos; }
};

std::size_t actions(zevo::test::FakeSocial& social, const std::string& code,
                    const std::string& kind) {
  std::size_t n = 0;
  for (const Json& a : social.room_actions(code))
    if (a.value("action", "") == kind) ++n;
  return n;
}

TEST(RoomPrograms, TheHostsTrackPositionAndPauseReachTheMembersPlayer) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::TempDir media;
  const fs::path first = media.path() / "first.mp3", second = media.path() / "second.mp3";
  ASSERT_TRUE(makeChirp(first, kFirstBase) && makeChirp(second, kSecondBase));

  // SoundCloud: track 1001 ("Night Drive") streams the first chirp, 2002
  // ("Second Song", a copy of it) the second.
  zevo::test::TestServer outside;
  ASSERT_TRUE(serveSavedSoundCloud(outside, media.path(), first));
  const std::string search =
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url());
  Json copy = Json::parse(search)["collection"][0];
  copy["id"] = 2002;
  copy["title"] = "Second Song";
  for (Json& t : copy["media"]["transcodings"]) {
    std::string url = t["url"];
    url.replace(url.find("1001/aaa"), 8, "2002/bbb");
    t["url"] = url;
  }
  outside.route("GET", "/tracks/2002", Reply::json(copy.dump()));
  outside.route("GET", "/media/soundcloud:tracks:2002/bbb/stream/progressive",
                Reply::json(Json{{"url", outside.url("/cdn/2002.128.mp3?Policy=abc")}}.dump()));
  outside.route("GET", "/cdn/2002.128.mp3", Reply::file(second));
  auto providers = providersAt(outside);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  zevo::test::FakeSocial social(svc);
  data.add_user("tok-a", 7, "anna");
  data.add_user("tok-b", 8, "boris");
  social.add_user("tok-a", 7, "anna", "Анна");
  social.add_user("tok-b", 8, "boris", "Борис");
  // The service tells an open realtime socket of each new notification.
  social.on_notify([&](long long user, const std::string& kind) {
    data.ws_send(user, Json{{"type", "notify"}, {"kind", kind}}.dump());
  });
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());

  Member anna, boris;
  ASSERT_TRUE(anna.start(x.display(), "tok-a", 7, "anna")) << "Анна's program did not come up";
  ASSERT_TRUE(boris.start(x.display(), "tok-b", 8, "boris")) << "Борис's program did not come up";
  auto shot = [&](Member& m, const std::string& name) {
    m.run->raise();
    std::this_thread::sleep_for(200ms);
    screen.grab(m.run->window()).writePng(shotsDir() / (name + ".png"));
  };
  std::this_thread::sleep_for(2s);  // both shells settle

  auto asked = [&](const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : svc.requests()) n += r.path == path ? 1 : 0;
    return n;
  };
  auto polls = [&](const std::string& token) {
    std::size_t n = 0;
    for (const auto& r : svc.requests())
      if (r.path == "/api/notifications" && r.header("Authorization") == "Bearer " + token) ++n;
    return n;
  };
  ASSERT_TRUE(pump_until([&] { return polls("tok-b") >= 1 && data.ws_connections() >= 2; }, 30s))
      << "Борис's program took no first poll or no realtime socket";

  // Анна: "Настройки", the privacy tab, "Друзья и заявки"; "@boris" typed
  // into its search, "Добавить" on the result.
  ASSERT_TRUE(anna.click(kSettingsX, kSettingsY));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(anna.click(kPrivacyTabX, kTabY));
  std::this_thread::sleep_for(1500ms);
  shot(anna, "01_anna_privacy");
  const std::size_t listReads = svc.requests_to("GET", "/api/friends").size();
  ASSERT_TRUE(anna.click(kFriendsRowX, kFriendsRowY));
  ASSERT_TRUE(
      pump_until([&] { return svc.requests_to("GET", "/api/friends").size() > listReads; }, 20s))
      << "\"Друзья и заявки\" did not open";
  std::this_thread::sleep_for(800ms);
  shot(anna, "02_anna_friends_dialog");
  ASSERT_TRUE(anna.run->type("@boris"));
  ASSERT_TRUE(pump_until([&] { return asked("/api/users/search") > 0; }, 20s))
      << "the typed handle searched nothing";
  std::this_thread::sleep_for(1s);
  shot(anna, "03_anna_search");
  const std::size_t bPolls = polls("tok-b");
  ASSERT_TRUE(anna.click(kAddX, kAddY));
  ASSERT_TRUE(pump_until([&] { return social.requested(7, 8); }, 20s))
      << "\"Добавить\" sent no friend request";

  // Борис: within one poll his desktop shows it, and so does his page.
  ASSERT_TRUE(pump_until(
      [&] { return boris.desktop->find("Анна хочет добавить тебя в друзья").has_value(); }, 30s))
      << "the friend request reached no desktop notification";
  EXPECT_LE(polls("tok-b"), bPolls + 2) << "the request took more than one poll";
  ASSERT_TRUE(anna.click(kDialogCloseX, kDialogCloseY));
  ASSERT_TRUE(boris.click(kBellX, kBellY));
  ASSERT_TRUE(
      pump_until([&] { return !svc.requests_to("POST", "/api/notifications/read").empty(); }, 20s))
      << "Борис's notifications page did not load";
  std::this_thread::sleep_for(1500ms);  // the rows enter
  shot(boris, "03_boris_notifications");
  ASSERT_TRUE(boris.click(kAcceptX, kAcceptY));
  ASSERT_TRUE(pump_until([&] { return social.friends(7, 8); }, 20s))
      << "\"Принять\" made no friends";

  // Анна: "Слушать вместе", "Создать комнату", "Позвать" at Борис.
  ASSERT_TRUE(anna.click(kTogetherX, kTogetherY));
  std::this_thread::sleep_for(1500ms);
  shot(anna, "04_anna_landing");
  ASSERT_TRUE(anna.click(kCreateX, kCreateY));
  ASSERT_TRUE(pump_until([&] { return !social.room_codes().empty(); }, 20s)) << "no room was made";
  const std::string code = social.room_codes().front();
  EXPECT_EQ(social.room(code)->host, 7);
  std::this_thread::sleep_for(1500ms);
  shot(anna, "05_anna_room");
  ASSERT_TRUE(anna.click(kInviteX, kInviteY));
  ASSERT_TRUE(
      pump_until([&] { return boris.desktop->find("Анна зовёт слушать вместе").has_value(); }, 30s))
      << "the invitation reached no desktop notification";

  // Борис clicks the desktop's invitation: it routes "r:<code>", he joins.
  boris.desktop->click(boris.desktop->find("Анна зовёт слушать вместе")->id);
  ASSERT_TRUE(pump_until(
      [&] {
        auto r = social.room(code);
        return r && r->members.size() == 2;
      },
      20s))
      << "Борис did not join";
  std::this_thread::sleep_for(1s);
  shot(boris, "06_boris_room");

  // The room's queue starts (as Анна's other device would start it); both
  // programs play it from the room's position.
  const Json queue = Json::array(
      {roomTrack("1001", "Night Drive", "Neon Rider"), roomTrack("2002", "Second Song", "Neon")});
  social.room_action(code, 7, Json{{"action", "set_queue"}, {"queue", queue}, {"index", 0}});
  auto playing = [](Member& m, const std::string& title) {
    return m.run->title() == title && m.run->status() == "Playing";
  };
  ASSERT_TRUE(pump_until([&] { return playing(anna, "Night Drive"); }, 30s))
      << "Анна's player: " << anna.run->title() << " " << anna.run->status().value_or("?");
  ASSERT_TRUE(pump_until([&] { return playing(boris, "Night Drive"); }, 30s))
      << "Борис's player: " << boris.run->title() << " " << boris.run->status().value_or("?");
  // Both PCMs sound the chirp at one position: within 1.5 s, or after a
  // seek within the room's own step (a member 2 s off counts as in step;
  // its seek's own loading time is not made up).
  auto together = [&](double base, double within = 1.5) {
    const auto a = anna.position(base), b = boris.position(base);
    return a && b && std::fabs(*a - *b) <= within;
  };
  auto positions = [&](double base) {
    const auto a = anna.position(base), b = boris.position(base);
    std::string room;
    if (auto r = social.room(code)) {
      long long at = r->position_ms;
      if (r->playing)
        at += std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - r->moved_at)
                  .count();
      room = ", the room at " + std::to_string(at / 1000.0) + " s";
    }
    return "Анна at " + (a ? std::to_string(*a) : std::string("silence")) + " s, Борис at " +
           (b ? std::to_string(*b) : std::string("silence")) + " s" + room;
  };
  EXPECT_TRUE(pump_until([&] { return together(kFirstBase); }, 10s)) << positions(kFirstBase);
  std::printf("after the start: %s\n", positions(kFirstBase).c_str());

  // Анна's Next: the room jumps, Борис's player takes the second track.
  ASSERT_TRUE(anna.run->mpris("Next"));
  ASSERT_TRUE(pump_until([&] { return playing(anna, "Second Song"); }, 20s)) << anna.run->title();
  const auto annaMoved = std::chrono::steady_clock::now();
  ASSERT_TRUE(pump_until([&] { return playing(boris, "Second Song"); }, 20s)) << boris.run->title();
  const auto lag = std::chrono::steady_clock::now() - annaMoved;
  EXPECT_LE(lag, 1500ms) << "Борис took the next track "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(lag).count()
                         << " ms after Анна";
  EXPECT_GE(actions(social, code, "jump"), 1u);
  EXPECT_TRUE(pump_until([&] { return together(kSecondBase); }, 10s)) << positions(kSecondBase);
  std::printf("after the jump (%lld ms behind): %s\n",
              (long long)std::chrono::duration_cast<std::chrono::milliseconds>(lag).count(),
              positions(kSecondBase).c_str());
  shot(boris, "07_boris_second");

  // Анна seeks ahead with the arrow key: Борис's player seeks with her.
  ASSERT_TRUE(anna.click(kQuietX, kQuietY));
  const auto before = anna.position(kSecondBase);
  ASSERT_TRUE(before);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(anna.run->key("Right"));
    std::this_thread::sleep_for(150ms);
  }
  ASSERT_TRUE(pump_until([&] { return actions(social, code, "seek") >= 1; }, 10s))
      << "Анна's arrow key sent no seek";
  ASSERT_TRUE(pump_until(
      [&] {
        const auto a = anna.position(kSecondBase);
        return a && *a > *before + 8;
      },
      10s))
      << "Анна's player did not seek: " << positions(kSecondBase);
  EXPECT_TRUE(pump_until([&] { return together(kSecondBase, 2.0); }, 1500ms))
      << positions(kSecondBase);
  std::printf("after the seek from %.1f s: %s\n", *before, positions(kSecondBase).c_str());

  // Анна pauses: so does Борис, where she stopped.
  ASSERT_TRUE(anna.run->mpris("Pause"));
  ASSERT_TRUE(pump_until([&] { return anna.run->status() == "Paused"; }, 10s));
  EXPECT_TRUE(pump_until([&] { return boris.run->status() == "Paused"; }, 1500ms))
      << boris.run->status().value_or("?");
  shot(boris, "08_boris_paused");

  // Анна plays on: Борис plays on with her, from where they stopped.
  ASSERT_TRUE(anna.run->mpris("Play"));
  ASSERT_TRUE(pump_until([&] { return anna.run->status() == "Playing"; }, 10s));
  EXPECT_TRUE(pump_until([&] { return boris.run->status() == "Playing"; }, 1500ms))
      << boris.run->status().value_or("?");
  EXPECT_TRUE(pump_until([&] { return together(kSecondBase); }, 10s)) << positions(kSecondBase);
  std::printf("after playing on: %s\n", positions(kSecondBase).c_str());

  // Анна closes the room from its dialog; Борис is told "Комната закрыта".
  ASSERT_TRUE(anna.click(kTogetherX, kTogetherY));
  std::this_thread::sleep_for(1500ms);
  shot(anna, "09_anna_room_again");
  const auto closeRoomY =
      firstRunOf(screen.grab(anna.run->window()), kCloseRoomScanX, kTonalFill, 60, 420);
  ASSERT_TRUE(closeRoomY) << "no \"Закрыть комнату\" in Анна's dialog";
  ASSERT_TRUE(anna.click(kCloseRoomX, *closeRoomY));
  const zevo::test::Shot question = zevo::test::changed_shot(screen, anna.run->window(), 0, 0, 0, 0,
                                                             screen.grab(anna.run->window()));
  question.writePng(shotsDir() / "10_anna_close_question.png");
  const auto confirm = question.find(kConfirmFill, 3, 200);
  ASSERT_TRUE(confirm) << "no confirming button in the question";
  ASSERT_TRUE(anna.click(confirm->centreX(), confirm->centreY()));
  ASSERT_TRUE(pump_until([&] { return !social.room(code); }, 20s)) << "the room was not closed";
  ASSERT_TRUE(pump_until([&] { return boris.logged("[app] notice: Комната закрыта"); }, 20s))
      << "Борис was not told the room closed";
  shot(boris, "11_boris_room_closed");
}

}  // namespace
}  // namespace zevo::ui::test
