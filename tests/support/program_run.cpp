/*
 * Drives the real program from a test: starts it in a given home, feeds it mouse and keyboard
 * input through xdotool, asks its state over MPRIS and reads its window's pixels. up() has to
 * succeed before anything that clicks, raises or grabs, because it is what finds the window the
 * other calls address. The settling calls take a picture before acting and then wait for the
 * window to differ from it. The program is ended over the same bus connection that answers the
 * state queries, so that connection is released last.
 */
#include "tests/support/program_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"

namespace zevo::test {

namespace {
// A bus name has one owner at a time, so calls reach whichever program holds it on the chosen bus.
// Runs side by side need a bus each.
constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";

}  // namespace

std::filesystem::path test_shots_dir(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / name;
  std::filesystem::create_directories(dir);
  return dir;
}

ProgramRun::ProgramRun(const std::string& display, const std::filesystem::path& home,
                       const Options& options)
    : display_(display), home_(home) {
  // The log is emptied at each start, so a second run in the same home doesn't show the first
  // one's lines. A failed start leaves app_ null, which up() answers with false.
  app_ = spawn_private_program(ZEVO_BIN_DIR "/zevo_music", options.args, display, home,
                               home / "program.log", options.env);
  if (options.bus_address.empty()) {
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  } else {
    // Opens a connection of this run's own to the given address. The message bus flag makes it
    // register with the bus, which it must do before it can call other names there.
    session_ = g_dbus_connection_new_for_address_sync(
        options.bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
}

ProgramRun::~ProgramRun() {
  quit_over_mpris(app_, kMprisName, session_);
  if (session_) g_object_unref(session_);
}

std::optional<int> ProgramRun::quit() {
  // Clearing app_ hands its reference over, so the destructor doesn't end or release the program a
  // second time. A second quit() finds null and answers none.
  return quit_and_wait(std::exchange(app_, nullptr), kMprisName, session_);
}

bool ProgramRun::type(const std::string& text) {
  return run_tool({"xdotool", "type", "--delay", "60", text}, display_).has_value();
}

bool ProgramRun::raise() {
  // Without a window manager the last window mapped holds the keyboard:
  // the raised one takes it.
  return run_tool({"xdotool", "windowraise", std::to_string(window_), "windowfocus",
                   std::to_string(window_)},
                  display_)
      .has_value();
}

bool ProgramRun::mpris(const char* method) {
  if (!session_) return false;
  // True means the player answered without an error within 3 s, not that playback has already
  // changed; poll status() for that.
  GVariant* r = g_dbus_connection_call_sync(
      session_, kMprisName, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", method,
      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
  if (!r) return false;
  g_variant_unref(r);
  return true;
}

int ProgramRun::pid() const {
  // GLib gives no identifier once the process has exited, so the answer is then 0, as it is when
  // nothing was started.
  const char* id = app_ ? g_subprocess_get_identifier(app_) : nullptr;
  return id ? std::atoi(id) : 0;
}

bool ProgramRun::up() {
  if (!app_) return false;
  const std::string pid = g_subprocess_get_identifier(app_);
  const bool mapped = pump_until(
      [&] {
        auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display_);
        if (!found || found->empty()) return false;
        // xdotool prints one window id per line and the first is taken: "4194307\n4194310\n" gives
        // 4194307.
        window_ = std::stoul(found->substr(0, found->find('\n')));
        return true;
      },
      30000);
  // A mapped window doesn't mean the player is on the bus yet, so this waits separately, up to
  // another 30 s, for the first answered property.
  if (mapped && pump_until([&] { return status().has_value(); }, 30000)) return true;
  // A program that does not come up is rare and only seen on loaded runs: say
  // what was missing and what the program wrote, so the failure can be read.
  const std::string text = log();
  // Only the last 4000 bytes are shown: a log of 10000 is printed from offset 6000, a shorter one
  // whole.
  std::fprintf(stderr, "program %s %s (%s); the end of its log:\n%s\n", pid.c_str(),
               mapped ? "showed no MPRIS2 player" : "mapped no window",
               g_subprocess_get_identifier(app_) ? "still running" : "it has exited",
               text.substr(text.size() > 4000 ? text.size() - 4000 : 0).c_str());
  return false;
}

std::optional<std::string> ProgramRun::status() {
  return mpris_player_property(session_, kMprisName, "PlaybackStatus");
}

std::optional<std::string> ProgramRun::property(const char* name) {
  return mpris_player_property(session_, kMprisName, name);
}

bool ProgramRun::playFirstQuickResult(const TestServer& server, const std::string& query) {
  // The search field and the first quick result below it.
  constexpr int kFieldX = 540, kFieldY = 68;
  // Adds up to 245 in window pixels, so the strip grabbed below spans x 340 to 739 and y 229 to
  // 260. These numbers follow the program's layout and have to move with it.
  constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
  Screen screen(display_);
  auto row = [&] { return screen.grab(window_, kFieldX - 200, kFirstResultY - 16, 400, 32).rgb; };
  const auto before = row();
  // The keys queue behind the click, so the field has the focus when they
  // are handled.
  if (!clickAt(kFieldX, kFieldY)) return false;
  if (!run_tool({"xdotool", "type", "--delay", "50", query}, display_)) return false;
  // Waits until the server has seen exactly this query. Searches for a part of it, sent while the
  // keys were still arriving, don't count.
  const bool asked = pump_until(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == query) return true;
        return false;
      },
      10000);
  if (!asked) return false;
  // The list is drawn once the row differs from before and holds still
  // (its artwork and fades done).
  auto last = row();
  // The outcome isn't checked: after 10 s without a settled row the clicks are tried anyway, and
  // playback decides the result.
  poll_until(
      [&] {
        auto now = row();
        const bool settled = now != before && now == last;
        last = std::move(now);
        return settled;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(200));
  // A title counts as well as "Playing", so a track that is chosen but not yet playing isn't
  // clicked again.
  auto started = [&] {
    const auto s = status();
    return s == "Playing" || !title().empty();
  };
  for (int attempt = 0; attempt < 3 && !started(); ++attempt) {
    if (!clickAt(kFieldX, kFirstResultY)) return false;
    poll_until(started, std::chrono::seconds(5));
  }
  return poll_until([&] { return status() == "Playing"; }, std::chrono::seconds(20));
}

std::string ProgramRun::title() {
  return mpris_player_property(session_, kMprisName, "Metadata").value_or("");
}

// The pointer rests on its target for 250 ms before the press, leaving the window time to handle
// the motion first. clickNow sends both in one xdotool call, without that rest.
bool click_at_rest(const std::string& display, unsigned long window, int x, int y, int button) {
  if (!run_tool({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                 std::to_string(y)},
                display))
    return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  return run_tool({"xdotool", "click", std::to_string(button)}, display).has_value();
}

bool ProgramRun::clickAt(int x, int y, int button) {
  return click_at_rest(display_, window_, x, y, button);
}

bool ProgramRun::clickNow(int x, int y) {
  return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                   std::to_string(y), "click", "1"},
                  display_)
      .has_value();
}

bool ProgramRun::moveTo(int x, int y) {
  return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                   std::to_string(y)},
                  display_)
      .has_value();
}

bool ProgramRun::key(const std::string& name) {
  return run_tool({"xdotool", "key", name}, display_).has_value();
}

bool ProgramRun::handOver(const std::vector<std::string>& args) {
  // The second copy shares the first one's home and display. It gets no log file, because opening
  // program.log again would empty the one the running program writes to.
  GSubprocess* second =
      spawn_private_program(ZEVO_BIN_DIR "/zevo_music", args, display_, home_, std::nullopt);
  if (!second) return false;
  // Blocks until the second copy exits; true says that it ended, whatever its exit status.
  const bool ended = g_subprocess_wait(second, nullptr, nullptr);
  g_object_unref(second);
  return ended;
}

std::optional<WindowBox> ProgramRun::geometry() const {
  const auto shell =
      run_tool({"xdotool", "getwindowgeometry", "--shell", std::to_string(window_)}, display_);
  if (!shell) return std::nullopt;
  // Lines of KEY=value.
  const std::string lines = "\n" + *shell;
  auto field = [&](const std::string& key) {
    const auto at = lines.find("\n" + key + "=");
    return at == std::string::npos ? -1 : std::atoi(lines.c_str() + at + key.size() + 2);
  };
  WindowBox box{field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
  // A missing field reads as -1, so output without a size ends here too.
  if (box.width <= 0 || box.height <= 0) return std::nullopt;
  return box;
}

Screen& ProgramRun::screen() {
  if (!screen_) screen_ = std::make_unique<Screen>(display_);
  return *screen_;
}

Shot ProgramRun::settled(std::chrono::milliseconds limit) {
  return settled_shot(screen(), window_, 0, 0, 0, 0, limit);
}

Shot ProgramRun::clickAndSettle(int x, int y, std::chrono::milliseconds limit) {
  // Taken before the click, since a window that reacts at once would otherwise already show the
  // change and nothing would seem to happen.
  const Shot before = screen().grab(window_);
  if (!clickAt(x, y)) return {};
  return changed_shot(screen(), window_, 0, 0, 0, 0, before, limit);
}

Shot ProgramRun::clickUntilChanged(int x, int y, int x0, int y0, int w, int h) {
  // The picture isn't retaken between attempts, so a late effect of an earlier click still counts
  // as the change. Up to three clicks may land, which suits only targets where a repeated click
  // does no harm.
  const Shot before = screen().grab(window_, x0, y0, w, h);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!clickAt(x, y)) return {};
    Shot now = changed_shot(screen(), window_, x0, y0, w, h, before, std::chrono::seconds(10));
    if (!now.empty()) return now;
  }
  return {};
}

Shot ProgramRun::keyAndSettle(const std::string& name, std::chrono::milliseconds limit) {
  const Shot before = screen().grab(window_);
  if (!key(name)) return {};
  return changed_shot(screen(), window_, 0, 0, 0, 0, before, limit);
}

std::string ProgramRun::log() const {
  // A log that can't be read gives empty text, so up() can still print its report.
  try {
    return read_file(home_ / "program.log");
  } catch (...) {
    return {};
  }
}

}  // namespace zevo::test
