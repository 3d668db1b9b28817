#pragma once
// The real zevo_music started on a private X server for a program test:
// its window once it shows, its MPRIS player, clicks at window coordinates
// and a track played from the search field's quick results. It quits over
// MPRIS when it goes.

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/test_server.h"

namespace zevo::ui::test {

class RunningProgram {
 public:
  static constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
  // In the 1280 × 820 window: the search field and its first quick result.
  static constexpr int kFieldX = 540, kFieldY = 68;
  static constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;

  RunningProgram(const std::string& display, const std::filesystem::path& home,
                 std::optional<std::filesystem::path> log = std::nullopt)
      : display_(display) {
    app_ = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display, home,
                                             std::move(log));
    if (!app_) return;
    const std::string pid = g_subprocess_get_identifier(app_);
    zevo::test::pump_until(
        [&] {
          auto found =
              zevo::test::run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display);
          if (!found || found->empty()) return false;
          window_ = std::stoul(found->substr(0, found->find('\n')));
          return true;
        },
        30'000);
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (window_)
      zevo::test::pump_until([&] { return mpris("PlaybackStatus").has_value(); }, 30'000);
  }
  ~RunningProgram() {
    if (app_) zevo::test::quit_over_mpris(app_, kMprisName);
    if (session_) g_object_unref(session_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The window shows and the MPRIS player answers.
  bool ok() const { return window_ != 0 && mpris("PlaybackStatus").has_value(); }
  unsigned long window() const { return window_; }
  std::optional<std::string> mpris(const char* property) const {
    return session_ ? zevo::test::mpris_player_property(session_, kMprisName, property)
                    : std::nullopt;
  }
  bool clickAt(int x, int y, int button = 1) const {
    return zevo::test::run_tool(
               {"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                std::to_string(y), "click", std::to_string(button)},
               display_)
        .has_value();
  }
  // Types `query` into the search field and, once `server` was asked for
  // it, plays the first quick result; true when the player then plays.
  bool playFirstQuickResult(const zevo::test::TestServer& server, const std::string& query) const {
    using namespace std::chrono_literals;
    if (!clickAt(kFieldX, kFieldY)) return false;
    std::this_thread::sleep_for(300ms);
    if (!zevo::test::run_tool({"xdotool", "type", "--delay", "50", query}, display_)) return false;
    const bool asked = zevo::test::pump_until(
        [&] {
          for (const auto& r : server.requests())
            if (r.path == "/search/tracks" && r.query_param("q") == query) return true;
          return false;
        },
        10'000);
    if (!asked) return false;
    std::this_thread::sleep_for(1500ms);
    return clickAt(kFieldX, kFirstResultY) &&
           zevo::test::pump_until([&] { return mpris("PlaybackStatus") == "Playing"; }, 20'000);
  }

 private:
  std::string display_;
  GSubprocess* app_ = nullptr;
  GDBusConnection* session_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace zevo::ui::test
